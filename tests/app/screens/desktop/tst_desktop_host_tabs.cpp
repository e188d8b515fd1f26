// The Firewall and Code Signing tabs, the permissions page and the scanner settings page, driven
// through their widgets over fake tools and fake backend calls, by mouse and keyboard, and rendered
// in both themes.
#include "app/services/desktop/desktop_tools.h"

#include "core/async.h"
#include "core/preference_store.h"
#include "presentation/navigation/motion.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_badge.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/sheet_panel.h"
#include "presentation/widgets/text_label.h"
#include "providers/code_signing_provider.h"
#include "providers/host_firewall_provider.h"
#include "screens/desktop/code_signing_tab.h"
#include "screens/desktop/desktop_permissions_screen.h"
#include "screens/desktop/desktop_scanner_settings_screen.h"
#include "screens/desktop/firewall_tab.h"
#include "services/desktop/desktop_scan_config.h"
#include "services/desktop/windows_host.h"
#include "support/await.h"
#include "support/fake_tools.h"
#include "support/screen_shots.h"
#include "widgets/settings/settings_widgets.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>
#include <stdexcept>

using namespace kav::app;
using kav::test::await;
using kav::test::FakeTools;

namespace {

const QColor kLime = QColor::fromRgba(0xFFC6FF3D);
const QColor kMagenta = QColor::fromRgba(0xFFFF3DA6);
const QColor kRed = QColor::fromRgba(0xFFFF5C6C);

// A label's text without the markup a wrapped label carries.
QString plain(const QLabel *label)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    return QString(label->text()).remove(tags);
}

// The text a label of either kind (or a badge) shows; nullopt for any other widget.
std::optional<QString> shownText(const QWidget *widget)
{
    if (const auto *painted = qobject_cast<const TextLabel *>(widget))
        return painted->text();
    if (const auto *badge = qobject_cast<const GlassBadge *>(widget))
        return badge->text();
    if (const auto *brand = qobject_cast<const BrandTextLabel *>(widget))
        return brand->plainText();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return plain(label);
    return std::nullopt;
}

QStringList texts(const QWidget *root)
{
    QStringList all;
    for (const QWidget *widget : root->findChildren<QWidget *>())
        if (const std::optional<QString> text = shownText(widget))
            all.append(*text);
    return all;
}

// The states of the state views shown under `root`, in tree order.
QStringList viewStates(const QWidget *root)
{
    QStringList states;
    for (const QWidget *widget : root->findChildren<QWidget *>())
        if (const QVariant state = widget->property("viewState"); state.isValid() && !widget->isHidden())
            states.append(state.toString());
    return states;
}

QString labelText(const QWidget *root, const QString &name)
{
    const auto *widget = root->findChild<QWidget *>(name);
    const std::optional<QString> text = widget ? shownText(widget) : std::nullopt;
    return text ? *text : QStringLiteral("<none>");
}

// Server rules kept in memory, as the backend would.
struct FakeRules {
    QJsonArray rules = QJsonDocument::fromJson(R"([
        {"id":"r-1","name":"Block telnet","action":"block","direction":"outbound","protocol":"tcp","dest_port":"23"},
        {"id":"r-2","name":"Old SMB block","action":"BLOCK","enabled":false},
        {"id":"r-3","name":"Allow VPN","action":"allow","protocol":"udp","dest_port":"51820"}])")
                           .array();
    QList<QJsonObject> added;
    bool failDelete = false;

    HostFirewallProvider::ServerRuleApi api()
    {
        HostFirewallProvider::ServerRuleApi api;
        api.list = [this]() -> QCoro::Task<QJsonArray> {
            const QJsonArray copy = rules; // co_return of the member itself would move from it
            co_return copy;
        };
        api.add = [this](QJsonObject body) -> QCoro::Task<> {
            added.append(body);
            body.insert(QStringLiteral("id"), QStringLiteral("r-new"));
            rules.append(body);
            co_return;
        };
        api.remove = [this](QString id) -> QCoro::Task<> {
            if (failDelete)
                throw std::runtime_error("HTTP 500");
            Q_UNUSED(id)
            co_return;
        };
        return api;
    }
};

} // namespace

class TestDesktopHostTabs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void freshFirewallTab();
    void localisedFirewall();
    void serverRuleCountsAndEdits();
    void localRuleResults();
    void declinedElevationIsMagenta();
    void blockSetUnavailableWithoutTheTools();
    void keyboardReachesTheControls();
    void dialogsByKeyboard();
    void messageColours();
    void codeSigningTab();
    void signingResultsByKeyboard();
    void signingDetails();
    void scannerSettings();
    void scannerSettingsSaveFailure();
    void permissionsPage_data();
    void permissionsPage();
    void renders_data();
    void renders();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PreferenceStore> m_store;
};

void TestDesktopHostTabs::initTestCase()
{
    kav::test::loadAppAssets();
}

void TestDesktopHostTabs::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<PreferenceStore>(m_dir->filePath(QStringLiteral("prefs.json")));
    PreferenceStore::setInstance(m_store.get());
}

void TestDesktopHostTabs::cleanup()
{
    PreferenceStore::setInstance(nullptr);
    m_store.reset();
    m_dir.reset();
}

void TestDesktopHostTabs::freshFirewallTab()
{
    FakeTools tools; // no netsh: nothing read yet when the tab is built
    HostFirewallProvider provider;
    FakeRules rules;
    provider.setServerRuleApi(rules.api());
    FirewallTab tab(provider);
    QCOMPARE(labelText(&tab, QStringLiteral("hostFirewallState")),
             QStringLiteral("Reading firewall state\u2026"));
    QVERIFY(tab.findChild<QAbstractButton *>(QStringLiteral("refreshHostFirewall")));
    QVERIFY(!tab.findChild<SettingsSwitch *>(QStringLiteral("hostFirewallSwitch")));
    QCOMPARE(labelText(&tab, QStringLiteral("enforcementState")),
             QStringLiteral("Checking malicious-IP enforcement\u2026"));
    auto *enforcement = tab.findChild<SettingsSwitch *>(QStringLiteral("enforcementSwitch"));
    QVERIFY(enforcement && !enforcement->isChecked() && enforcement->isEnabled());
    // With no rules after the load the empty state stands under the header; during the load the
    // list is loading.
    QVERIFY(!texts(&tab).contains(QStringLiteral("No Server-Side Rules")));
    QCOMPARE(viewStates(&tab), QStringList{QStringLiteral("loading")});
    rules.rules = {};
    await(tab.loadData());
    QVERIFY(texts(&tab).contains(QStringLiteral("No Server-Side Rules")));
    // (beside them the host's firewall and block set, which the tools here cannot read)
    QTRY_VERIFY(viewStates(&tab).contains(QStringLiteral("empty")) &&
                !viewStates(&tab).contains(QStringLiteral("loading")));
}

void TestDesktopHostTabs::localisedFirewall()
{
    FakeTools tools;
    tools.addFromFile(QStringLiteral("netsh"),
                      kav::test::desktopDataDir() + QStringLiteral("/tools/netsh_allprofiles_de.txt"));
    HostFirewallProvider provider;
    FakeRules rules;
    provider.setServerRuleApi(rules.api());
    FirewallTab tab(provider);
    await(provider.refreshHostFirewallStatus());
    QCOMPARE(labelText(&tab, QStringLiteral("hostFirewallState")),
             QStringLiteral("Could not parse profile states from netsh output (localized Windows?)"));
    QVERIFY(tab.findChild<QAbstractButton *>(QStringLiteral("refreshHostFirewall")));
    QVERIFY(!tab.findChild<SettingsSwitch *>(QStringLiteral("hostFirewallSwitch")));

    tools.addFromFile(QStringLiteral("netsh"),
                      kav::test::desktopDataDir() + QStringLiteral("/tools/netsh_allprofiles.txt"));
    await(provider.refreshHostFirewallStatus());
    auto *toggle = tab.findChild<SettingsSwitch *>(QStringLiteral("hostFirewallSwitch"));
    QVERIFY(toggle && toggle->isChecked());
    QCOMPARE(labelText(&tab, QStringLiteral("hostFirewallState")),
             QStringLiteral("Domain: ON, Private: ON, Public: OFF"));
}

void TestDesktopHostTabs::serverRuleCountsAndEdits()
{
    HostFirewallProvider provider;
    FakeRules rules;
    provider.setServerRuleApi(rules.api());
    FirewallTab tab(provider);
    await(tab.loadData());
    // A disabled block rule counts under "Blocking" but not under "Server Rules".
    QCOMPARE(labelText(&tab, QStringLiteral("Server Rules")), QStringLiteral("2"));
    QCOMPARE(labelText(&tab, QStringLiteral("Blocking")), QStringLiteral("2"));
    QVERIFY(
        texts(&tab).contains(QStringLiteral("Port 23 \u2022 Any address \u2022 enforced on server host")));

    ServerFirewallRuleDraft draft;
    draft.target = QStringLiteral("server");
    draft.name = QStringLiteral("No RDP");
    draft.protocol = QStringLiteral("Any");
    draft.port = QStringLiteral("3389");
    await(tab.submitFirewallRule(draft));
    QCOMPARE(rules.added.size(), 1);
    QCOMPARE(rules.added.first().value(QStringLiteral("protocol")).toString(), QStringLiteral("any"));
    QCOMPARE(tab.serverRules().size(), 4);
    QCOMPARE(tab.lastMessage(), QStringLiteral("Rule \"No RDP\" added on the Kavandor server"));
    QCOMPARE(tab.lastMessageColor(), kLime);

    rules.failDelete = true;
    await(tab.deleteServerFirewallRule(tab.serverRules().first()));
    QCOMPARE(tab.lastMessage(), QStringLiteral("Failed to delete rule: HTTP 500"));
    QCOMPARE(tab.lastMessageColor(), kRed);
    QCOMPARE(tab.serverRules().size(), 4);
    rules.failDelete = false;
    await(tab.deleteServerFirewallRule(tab.serverRules().first()));
    QCOMPARE(tab.lastMessage(), QStringLiteral("Rule \"Block telnet\" deleted from the server"));
    QCOMPARE(tab.serverRules().size(), 3);
    QCOMPARE(labelText(&tab, QStringLiteral("Blocking")),
             QStringLiteral("2")); // the SMB rule and the new one
}

void TestDesktopHostTabs::localRuleResults()
{
    FakeTools tools;
    tools.add(QStringLiteral("netsh"), "Ok.\r\n");
    HostFirewallProvider provider;
    FakeRules rules;
    provider.setServerRuleApi(rules.api());
    FirewallTab tab(provider);
    ServerFirewallRuleDraft draft;
    draft.name = QStringLiteral("web");
    draft.protocol = QStringLiteral("Any");
    draft.port = QStringLiteral("80");
    await(tab.submitFirewallRule(draft));
    QCOMPARE(tab.lastMessage(),
             QStringLiteral("Windows requires a protocol (TCP or UDP) for port-based rules."));
    QCOMPARE(tab.lastMessageColor(), kMagenta);
    QVERIFY(tools.invocations(QStringLiteral("netsh")).isEmpty());

    draft.protocol = QStringLiteral("TCP");
    await(tab.submitFirewallRule(draft));
    QCOMPARE(tab.lastMessage(), QStringLiteral("Local firewall rule \"web\" created on this device"));
    QCOMPARE(tools.invocations(QStringLiteral("netsh")).first(),
             (QStringList{"advfirewall", "firewall", "add", "rule", "name=web", "dir=in", "action=block",
                          "protocol=TCP", "localport=80"}));
    QVERIFY(rules.added.isEmpty());
}

void TestDesktopHostTabs::declinedElevationIsMagenta()
{
    FakeTools tools;
    tools.add(QStringLiteral("netsh"), "The requested operation requires elevation.\r\n", 1);
    tools.add(QStringLiteral("powershell"), {}, 1, "The operation was canceled by the user.\r\n");
    HostFirewallProvider provider;
    FakeRules rules;
    provider.setServerRuleApi(rules.api());
    FirewallTab tab(provider);
    await(tab.toggleHostFirewall(false));
    QCOMPARE(tab.lastMessage(),
             QStringLiteral("You declined the User Account Control prompt \u2014 no changes were made."));
    QCOMPARE(tab.lastMessageColor(), kMagenta);
    // The state was read again after the change (netsh: set, then show).
    QCOMPARE(tools.invocations(QStringLiteral("netsh")).size(), 2);
    QVERIFY(provider.hostFirewallStatus().has_value());
}

// On a system without the Windows firewall tools the block set is not offered: its state view says
// why, and neither the switch nor a late click asks the threat feed.
void TestDesktopHostTabs::blockSetUnavailableWithoutTheTools()
{
    FakeTools tools;
    const QByteArray path = qgetenv("PATH");
    auto restore = qScopeGuard([path] { qputenv("PATH", path); });
    qputenv("PATH", QFile::encodeName(tools.dir()));
    const QString reason = QStringLiteral("Blocking malicious IPs needs Windows Defender Firewall and its "
                                          "administrator prompt: netsh and powershell were not found on "
                                          "this system.");
    HostFirewallProvider provider;
    FakeRules rules;
    provider.setServerRuleApi(rules.api());
    int fetches = 0;
    provider.setAddressFetch([&fetches]() -> QCoro::Task<QStringList> {
        ++fetches;
        co_return QStringList{"45.133.1.20"};
    });
    FirewallTab tab(provider);
    // The switch is shown while the state is read; used then, it asks nothing either.
    QVERIFY(tab.findChild<SettingsSwitch *>(QStringLiteral("enforcementSwitch")));
    await(tab.toggleFirewallEnforcement(true));
    QCOMPARE(tab.lastMessage(), reason);
    QCOMPARE(tab.lastMessageColor(), kMagenta);
    await(tab.loadData());
    QCOMPARE(provider.firewallEnforcementStatus()->state, FirewallEnforcementState::unavailable);
    auto *view = tab.findChild<QWidget *>(QStringLiteral("enforcementState"));
    QVERIFY(view);
    QCOMPARE(view->property("viewState").toString(), QStringLiteral("unavailable"));
    QCOMPARE(view->property("viewMessage").toString(), reason);
    QVERIFY(!tab.findChild<SettingsSwitch *>(QStringLiteral("enforcementSwitch")));
    await(tab.toggleFirewallEnforcement(false));
    QCOMPARE(fetches, 0);
    QVERIFY(tools.invocations(QStringLiteral("powershell")).isEmpty());
}

void TestDesktopHostTabs::keyboardReachesTheControls()
{
    FakeTools tools;
    tools.addFromFile(QStringLiteral("netsh"),
                      kav::test::desktopDataDir() + QStringLiteral("/tools/netsh_allprofiles_de.txt"));
    tools.add(QStringLiteral("powershell"), {}); // Windows: the block set's elevation tool is there
    HostFirewallProvider provider;
    FakeRules rules;
    provider.setServerRuleApi(rules.api());
    FirewallTab tab(provider);
    tab.resize(420, 860);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    QTRY_COMPARE(tools.invocations(QStringLiteral("netsh")).size(), 2); // firewall state and rule set on show
    // Every answer is in (each one draws the tab again) before its controls are looked up.
    QTRY_VERIFY(provider.hostFirewallStatus() && provider.firewallEnforcementStatus() && !tab.isLoading());

    auto *refresh = tab.findChild<QAbstractButton *>(QStringLiteral("refreshHostFirewall"));
    QVERIFY(refresh);
    tab.activateWindow();
    QWidget *first = tab.nextInFocusChain();
    first->setFocus();
    // Tab walks to the refresh button; Enter presses it and the state is read again.
    for (int i = 0; i < 10 && QApplication::focusWidget() != refresh; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), refresh);
    QTest::keyClick(refresh, Qt::Key_Return);
    QTRY_COMPARE(tools.invocations(QStringLiteral("netsh")).size(), 3);
    // After the rebuild the focus is back on the new refresh button.
    QTRY_COMPARE(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(),
                 QStringLiteral("refreshHostFirewall"));

    auto *add = tab.findChild<QAbstractButton *>(QStringLiteral("addRule"));
    QCOMPARE(add->focusPolicy(), Qt::StrongFocus);
    for (const QString &quick :
         {QStringLiteral("block_all"), QStringLiteral("stealth"), QStringLiteral("open_settings")})
        QCOMPARE(tab.findChild<QAbstractButton *>(quick)->focusPolicy(), Qt::StrongFocus);
}

void TestDesktopHostTabs::dialogsByKeyboard()
{
    setAnimationsEnabled(false);
    auto animations = qScopeGuard([] { setAnimationsEnabled(true); });
    FakeTools tools;
    tools.add(QStringLiteral("netsh"), "Ok.\r\n");
    HostFirewallProvider provider;
    FakeRules rules;
    Navigator navigator;
    navigator.resize(420, 860);
    provider.setServerRuleApi(rules.api());
    auto *tab = new FirewallTab(provider);
    navigator.setHome(tab);
    navigator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&navigator));

    // The add-rule dialog: Enter with an empty name keeps it open; a name and Enter add the rule.
    tab->showAddRuleDialog();
    QLineEdit *name = nullptr;
    QTRY_VERIFY((name = navigator.findChild<QLineEdit *>(QStringLiteral("ruleName"))));
    // Typing starts in the rule name.
    QTRY_COMPARE(navigator.focusWidget(), name);
    QTest::keyClick(name, Qt::Key_Return);
    QTest::qWait(50);
    QVERIFY(navigator.findChild<QLineEdit *>(QStringLiteral("ruleName")));
    QTest::keyClicks(name, QStringLiteral("Block SSH"));
    QTest::keyClicks(navigator.findChild<QLineEdit *>(QStringLiteral("rulePort")), QStringLiteral(" 22 "));
    QTest::keyClick(name, Qt::Key_Return);
    QTRY_COMPARE(tab->lastMessage(),
                 QStringLiteral("Local firewall rule \"Block SSH\" created on this device"));
    QCOMPARE(tools.invocations(QStringLiteral("netsh")).last(),
             (QStringList{"advfirewall", "firewall", "add", "rule", "name=Block SSH", "dir=in",
                          "action=block", "protocol=TCP", "localport=22"}));

    // Escape closes it without an answer.
    tab->showAddRuleDialog();
    QTRY_VERIFY((name = navigator.findChild<QLineEdit *>(QStringLiteral("ruleName"))));
    QTest::keyClick(name, Qt::Key_Escape);
    QTRY_VERIFY(!navigator.findChild<QLineEdit *>(QStringLiteral("ruleName")));

    // Block All Incoming: "Disable" sets the policy that blocks only what no rule allows.
    startDetached(tab->runQuickFirewallAction(QStringLiteral("block_all")), "test");
    BrandButton *disable = nullptr;
    QTRY_VERIFY((disable = [&]() -> BrandButton * {
        for (BrandButton *button : navigator.findChildren<BrandButton *>())
            if (button->label() == QStringLiteral("Disable") && button->isVisible())
                return button;
        return nullptr;
    }()));
    disable->setFocus();
    QTest::keyClick(disable, Qt::Key_Space);
    QTRY_COMPARE(tab->lastMessage(), QStringLiteral("Block All Incoming disabled"));
    QVERIFY(tools.invocations(QStringLiteral("netsh"))
                .contains(QStringList{"advfirewall", "set", "allprofiles", "firewallpolicy",
                                      "blockinbound,allowoutbound"}));
}

void TestDesktopHostTabs::messageColours()
{
    using S = FirewallEnforcementState;
    auto status = [](S state, bool failed) {
        return FirewallEnforcementStatus{state, {}, 0, {}, false, failed};
    };
    QCOMPARE(FirewallTab::enforcementMessageColor(true, status(S::enforcing, false)), kLime);
    QCOMPARE(FirewallTab::enforcementMessageColor(false, status(S::notEnforcing, false)), kLime);
    // An empty feed on turning on is an error for the user.
    QCOMPARE(FirewallTab::enforcementMessageColor(true, status(S::notEnforcing, false)), kRed);
    QCOMPARE(FirewallTab::enforcementMessageColor(true, status(S::needsElevation, false)), kMagenta);
    QCOMPARE(FirewallTab::enforcementMessageColor(false, status(S::notEnforcing, true)), kRed);
    QCOMPARE(FirewallTab::actionMessageColor({false, false, false, true, {}}), kMagenta);
    QCOMPARE(FirewallTab::actionMessageColor({false, false, true, false, {}}), kRed);
}

void TestDesktopHostTabs::codeSigningTab()
{
    CodeSigningProvider provider;
    CodeSigningTab tab(provider, [] { return QStringList(); });
    QCOMPARE(tab.counters(), (QList<int>{0, 0, 0, 0}));
    QVERIFY(texts(&tab).contains(QStringLiteral("Nothing Verified Yet")));

    FakeTools tools;
    tools.add(QStringLiteral("certutil"), {}, 2, "CertUtil: The system cannot find the file specified.\r\n");
    await(tab.lookupOnVirusTotal(
        SignedApp::fromJson(QJsonDocument::fromJson(R"({"name":"a.exe","path":"C:\\a.exe"})").object())));
    QCOMPARE(tab.lastMessage(),
             QStringLiteral(
                 "VirusTotal lookup failed: certutil failed (exit 2): CertUtil: The system cannot find the "
                 "file specified."));

    FileReputation flagged;
    flagged.found = true;
    flagged.detections = 0;
    flagged.totalEngines = 70;
    QCOMPARE(CodeSigningTab::reputationLine(flagged), QStringLiteral("0 of 70 engines flagged this file."));
    QCOMPARE(CodeSigningTab::reputationLine({}),
             QStringLiteral("This file hash is not known to VirusTotal."));
}

void TestDesktopHostTabs::signingResultsByKeyboard()
{
    QTemporaryDir drive;
    WindowsHost host;
    host.setDriveRoot(drive.path());
    WindowsHost::setInstance(&host);
    auto restore = qScopeGuard([] { WindowsHost::setInstance(nullptr); });
    const QStringList programs{"C:\\Program Files\\Google\\Chrome\\chrome.exe", "C:\\Tools\\tool.exe",
                               "C:\\Apps\\outlook.exe", "C:\\Apps\\broken.exe"};
    for (const QString &program : programs) {
        QDir().mkpath(QFileInfo(host.localPath(program)).path());
        QFile(host.localPath(program)).open(QIODevice::WriteOnly);
    }
    FakeTools tools;
    tools.addScript(QStringLiteral("powershell"),
                    "case \"$KAV_SIGNING_PATH\" in\n"
                    "*tool*) echo '{\"Status\":2,\"Subject\":null}' ;;\n"
                    "*broken*) echo '{\"Status\":3,\"Subject\":\"CN=Broken Ltd\"}' ;;\n"
                    "*) echo '{\"Status\":0,\"Subject\":\"CN=Foo Inc, O=Foo\"}' ;;\nesac\n");
    CodeSigningProvider provider;
    QStringList commands;
    for (const QString &program : programs)
        commands.append(u'"' + program + QStringLiteral("\" --background"));
    CodeSigningTab tab(provider, [commands] { return commands; });
    tab.resize(420, 860);
    tab.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tab));
    auto *verify = tab.findChild<QAbstractButton *>(QStringLiteral("verifySignatures"));
    QVERIFY(verify);
    verify->setFocus();
    QTest::keyClick(verify, Qt::Key_Return);
    QTRY_COMPARE(tools.invocations(QStringLiteral("powershell")).size(), 4);
    QTRY_VERIFY(!provider.isVerifyingCodeSigning());
    QTRY_COMPARE(tab.counters(), (QList<int>{2, 1, 1, 4}));
    const QStringList shown = texts(&tab);
    QVERIFY(shown.contains(QStringLiteral("Unsigned")) && shown.contains(QStringLiteral("Invalid")));
    QVERIFY(shown.contains(QStringLiteral("Foo Inc")));
    QVERIFY(!shown.contains(QStringLiteral("Nothing Verified Yet")));
    tab.hide();

    kav::test::renderScreenShots(
        QStringLiteral("code_signing_results"), Brightness::Dark,
        [&]() -> QWidget * { return new CodeSigningTab(provider, [] { return QStringList(); }); });
}

void TestDesktopHostTabs::signingDetails()
{
    auto rows = [](const char *json) {
        QStringList out;
        for (const auto &[label, value] :
             CodeSigningTab::detailRows(SignedApp::fromJson(QJsonDocument::fromJson(json).object())))
            out.append(label + u'=' + value);
        return out;
    };
    QCOMPARE(rows(R"({"is_signed":true,"is_valid":false,"developer":"Foo Inc","source":"local"})"),
             (QStringList{"Signed=Yes", "Valid=No", "Developer=Foo Inc", "Team ID=N/A",
                          "Verified=Locally on this device"}));
    QCOMPARE(rows(R"({"is_signed":false})"),
             (QStringList{"Signed=No", "Verified=On the Kavandor server host"}));

    // The sheet lies on its own surface, titled with the app, so nothing of the list shows through.
    setAnimationsEnabled(false);
    auto animations = qScopeGuard([] { setAnimationsEnabled(true); });
    CodeSigningProvider provider;
    Navigator navigator;
    navigator.resize(420, 715);
    auto *tab = new CodeSigningTab(provider, [] { return QStringList(); });
    navigator.setHome(tab);
    navigator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&navigator));
    tab->showSigningDetails(SignedApp::fromJson(
        QJsonDocument::fromJson(R"({"name":"tool.exe","path":"C:\\Tools\\tool.exe","is_signed":false})")
            .object()));
    SheetFrame *sheet = nullptr;
    QTRY_VERIFY((sheet = navigator.findChild<SheetFrame *>()));
    QCOMPARE(sheet->title(), QStringLiteral("tool.exe"));
    QTRY_VERIFY(sheet->isVisible() && sheet->height() > 100);
    const QImage picture = sheet->grab().toImage();
    QCOMPARE(qAlpha(picture.pixel(picture.width() / 2, picture.height() * 3 / 4)), 255);
}

void TestDesktopHostTabs::scannerSettings()
{
    m_store->setString(DesktopScanConfig::kDeepKey, QStringLiteral("yes")); // a wrong type: defaults shown
    DesktopScannerSettingsScreen screen;
    QStringList shown;
    for (SettingsSwitchTile *tile : screen.switches())
        shown.append(tile->title() + u'=' + (tile->value() ? u'1' : u'0'));
    QCOMPARE(shown, (QStringList{"Auto Scan on Startup=1", "Launch Agents=1", "Launch Daemons=1",
                                 "Login Items=1", "Kernel Extensions=1", "Browser Extensions=1",
                                 "Cron Jobs=1", "Deep Scan=0", "Hash Verification=1"}));
    QCOMPARE(screen.intervalBox()->currentText(), QStringLiteral("Daily"));

    screen.intervalBox()->setCurrentIndex(3);
    const int writes = m_store->writeCount();
    emit screen.intervalBox()->activated(3);
    QCOMPARE(m_store->intOr(DesktopScanConfig::kIntervalHoursKey, 0), 168);
    // Every change writes all ten keys with their proper types, in one write of the file.
    QCOMPARE(m_store->getBool(DesktopScanConfig::kDeepKey), std::optional<bool>(false));
    QCOMPARE(m_store->writeCount() - writes, 1);

    screen.switches().first()->switchButton()->click();
    QVERIFY(!screen.intervalCard()->isVisibleTo(&screen));
    QCOMPARE(m_store->getBool(DesktopScanConfig::kAutoStartupKey), std::optional<bool>(false));
    screen.switches().first()->switchButton()->click();
    QVERIFY(screen.intervalCard()->isVisibleTo(&screen));
    QCOMPARE(screen.intervalBox()->currentText(), QStringLiteral("Weekly"));
    QCOMPARE(DesktopScanConfig::load().intervalHours, 168);
}

// A change that cannot be stored is said, not shown as saved; the page keeps the value chosen.
void TestDesktopHostTabs::scannerSettingsSaveFailure()
{
    setAnimationsEnabled(false);
    auto animations = qScopeGuard([] { setAnimationsEnabled(true); });
    // A folder that is a file: no write succeeds there, whoever runs the test.
    QFile blocker(m_dir->filePath(QStringLiteral("blocker")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    PreferenceStore unwritable(m_dir->filePath(QStringLiteral("blocker/prefs.json")));
    PreferenceStore::setInstance(&unwritable);
    Navigator navigator;
    navigator.resize(420, 860);
    auto *screen = new DesktopScannerSettingsScreen;
    navigator.setHome(screen);
    navigator.show();
    QVERIFY(QTest::qWaitForWindowExposed(&navigator));
    QVERIFY(navigator.snackBars()->currentText().isEmpty());
    SettingsSwitchTile *deep = screen->switches().at(7);
    QCOMPARE(deep->title(), QStringLiteral("Deep Scan"));
    deep->switchButton()->click();
    QTRY_COMPARE(
        navigator.snackBars()->currentText(),
        QStringLiteral("Failed to save the scanner settings: the preference file could not be written"));
    QVERIFY(screen->config().deep);
    QVERIFY(deep->value());
    PreferenceStore::setInstance(m_store.get());
}

// The page says where the scanner reads; it never advises running the program as administrator all
// the time or excluding it from the malware scanner (firewall changes ask for rights per change). Only
// Windows has a registry: elsewhere the right is not available, never "Auto-granted".
void TestDesktopHostTabs::permissionsPage_data()
{
    QTest::addColumn<QString>("system");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("windows") << QStringLiteral("Windows")
                             << QStringList{QStringLiteral("Auto-granted"),
                                            QStringLiteral(
                                                "These are automatically accessible when running as admin.")}
                             << QStringList{QStringLiteral("Not available on this system")};
    QTest::newRow("linux") << QStringLiteral("Linux")
                           << QStringList{QStringLiteral("Not available on this system"),
                                          QStringLiteral("Linux has no registry: these locations are read on "
                                                         "Windows only.")}
                           << QStringList{QStringLiteral("Auto-granted"), QStringLiteral("running as admin")};
}

void TestDesktopHostTabs::permissionsPage()
{
    QFETCH(QString, system);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, absent);
    DesktopPermissionsScreen screen(system);
    QString all = textWithin(&screen);
    for (const GlassBadge *badge : screen.findChildren<GlassBadge *>())
        all += u'\n' + badge->text();
    shown << QStringLiteral("Registry Access") << QStringLiteral("Registry locations scanned:")
          << QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Active Setup");
    for (const QString &text : std::as_const(shown))
        QVERIFY2(all.contains(text), qPrintable(text));
    absent << QStringLiteral("Run as administrator") << QStringLiteral("Run this program as administrator")
           << QStringLiteral("exclusions") << QStringLiteral("Exclusions")
           << QStringLiteral("Windows Security Exception") << QStringLiteral("Administrator Access");
    for (const QString &text : std::as_const(absent))
        QVERIFY2(!all.contains(text), qPrintable(text));
    QVERIFY(!screen.findChild<QAbstractButton *>(QStringLiteral("openSettings")));
}

void TestDesktopHostTabs::renders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("brightness");
    for (const char *name : {"firewall_tab", "firewall_tab_linux", "code_signing_tab", "desktop_permissions",
                             "desktop_scanner_settings"}) {
        QTest::addRow("%s light", name) << name << int(Brightness::Light);
        QTest::addRow("%s dark", name) << name << int(Brightness::Dark);
    }
}

void TestDesktopHostTabs::renders()
{
    QFETCH(QString, name);
    QFETCH(int, brightness);
    FakeTools tools;
    const QByteArray path = qgetenv("PATH");
    auto restore = qScopeGuard([path] { qputenv("PATH", path); });
    const bool linux = name == u"firewall_tab_linux";
    if (linux) {
        qputenv("PATH", QFile::encodeName(tools.dir())); // no Windows tools at all
    } else {
        tools.addFromFile(QStringLiteral("netsh"),
                          kav::test::desktopDataDir() + QStringLiteral("/tools/netsh_allprofiles.txt"));
        tools.add(QStringLiteral("powershell"), {});
    }
    HostFirewallProvider firewall;
    await(firewall.refreshHostFirewallStatus());
    CodeSigningProvider signing;
    FakeRules rules;
    firewall.setServerRuleApi(rules.api());
    if (name.startsWith(u"firewall_tab")) {
        kav::test::OnScreen expected{{QStringLiteral("Block Malicious IPs (threat intel)"),
                                      QStringLiteral("Server Rules"), QStringLiteral("Block telnet")}};
        if (linux) {
            expected.texts << QStringLiteral("netsh and powershell were not found on this system.");
            expected.state = QStringLiteral("unavailable");
        } else {
            expected.texts << QStringLiteral("Domain: ON, Private: ON, Public: OFF");
        }
        kav::test::renderScreenShots(
            name, Brightness(brightness), [&]() -> QWidget * { return new FirewallTab(firewall); }, expected);
        return;
    }
    if (name == u"code_signing_tab") {
        kav::test::renderScreenShots(
            name, Brightness(brightness),
            [&]() -> QWidget * { return new CodeSigningTab(signing, [] { return QStringList(); }); },
            {{QStringLiteral("Verify Code Signatures Locally"), QStringLiteral("Nothing Verified Yet")},
             QStringLiteral("empty")});
        return;
    }
    kav::test::renderScreenShots(name, Brightness(brightness), [&]() -> QWidget * {
        if (name == u"code_signing_tab")
            return new CodeSigningTab(signing, [] { return QStringList(); });
        if (name == u"desktop_permissions")
            return new DesktopPermissionsScreen;
        return new DesktopScannerSettingsScreen;
    });
}

QTEST_MAIN(TestDesktopHostTabs)
#include "tst_desktop_host_tabs.moc"
