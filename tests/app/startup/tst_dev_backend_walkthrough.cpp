// The program against the dev backend, as someone trying every screen on one machine: the test starts
// the sample backend (tools/devbackend) on a free loopback port, seeds a new profile's preferences
// with its address (backend, public feeds), the mode (KAV_TEST_MODE: "guard", the default, or "pro")
// and the theme (KAV_TEST_THEME: "light" or "dark"), loads the real host and bin/data/app.so, and
// walks every tab of the bottom bar and every drawer entry, and every inner tab of the tabbed screens
// among them. No screen may show an error view (in a label or in the kit's painted text), the
// dashboard must show the sample alerts and a pushed realtime event, the desktop Code Signing tab
// must verify the scanned programs over the development fake tools and look one up by its digest,
// the desktop Firewall tab must turn the firewall off and on, and every request the program made
// must have been answered; one heading off this machine ends the program (LoopbackGuard). With
// KAV_SCREENSHOT_DIR set, every step is saved as a PNG there.
#include "qt_window_system.h"
#include "run_host.h"
#include "sample_server.h"
#include "support/cut_content.h"
#include "support/loopback_guard.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

using kav::host::QtWindowSystem;

namespace {

QString theme()
{
    return qEnvironmentVariable("KAV_TEST_THEME", QStringLiteral("light"));
}

QString mode()
{
    return qEnvironmentVariable("KAV_TEST_MODE", QStringLiteral("guard"));
}

QJsonObject typed(const char *type, const QJsonValue &value)
{
    return {{QStringLiteral("type"), QString::fromLatin1(type)}, {QStringLiteral("value"), value}};
}

// The preference file in the store's own format (typed values, version 1).
bool writePreferences(const QJsonObject &typedValues)
{
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                         QStringLiteral("/preferences.json");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QJsonObject document{{QStringLiteral("values"), typedValues}, {QStringLiteral("version"), 1}};
    file.write(QJsonDocument(document).toJson());
    return file.commit();
}

QList<QWidget *> visibleChildren(QWidget *root, const QString &name = {})
{
    QList<QWidget *> found;
    if (!root)
        return found;
    for (QWidget *widget : root->findChildren<QWidget *>(name))
        if (widget->isVisible())
            found.append(widget);
    return found;
}

QWidget *visibleChild(QWidget *root, const char *name)
{
    const QList<QWidget *> found = visibleChildren(root, QString::fromLatin1(name));
    return found.isEmpty() ? nullptr : found.first();
}

// The kit's widgets that paint their own text: QLabel::text() never sees it, and each of them carries
// what it shows as its accessible name (as a screen reader reads it).
constexpr const char *kPaintedTextWidgets[] = {"kav::app::TextLabel", "kav::app::GlassBadge",
                                               "kav::app::GlassSectionHeader", "kav::app::BrandButton",
                                               "kav::app::GlassTabItem"};

struct ShownText {
    QString kind;
    QString text;
};

// The text a widget shows, for labels, the kit's painted text widgets and buttons.
std::optional<ShownText> shownText(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget))
        return ShownText{QStringLiteral("QLabel"), label->text()};
    for (const char *kind : kPaintedTextWidgets)
        if (widget->inherits(kind))
            return ShownText{QString::fromLatin1(kind), widget->accessibleName()};
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return ShownText{QStringLiteral("QAbstractButton"), button->text()};
    return std::nullopt;
}

// The first visible widget whose shown text `matches`.
QWidget *visibleWithText(QWidget *root, const std::function<bool(const QString &)> &matches)
{
    for (QWidget *widget : visibleChildren(root)) {
        const std::optional<ShownText> shown = shownText(widget);
        if (shown && matches(shown->text))
            return widget;
    }
    return nullptr;
}

QWidget *visibleWithAccessibleName(QWidget *root, const QString &name)
{
    for (QWidget *widget : visibleChildren(root))
        if (widget->accessibleName() == name)
            return widget;
    return nullptr;
}

bool reportsFailure(const QString &text)
{
    static const QStringList failures{QStringLiteral("Unable to load"),   QStringLiteral("unavailable"),
                                      QStringLiteral("Connection error"), QStringLiteral("Failed"),
                                      QStringLiteral("went wrong"),       QStringLiteral("Error loading"),
                                      QStringLiteral("couldn't reach")};
    // A status row's value ("URL Scanning: Error") says it in one word.
    if (text.trimmed().compare(QLatin1String("Error"), Qt::CaseInsensitive) == 0)
        return true;
    for (const QString &failure : failures)
        if (text.contains(failure, Qt::CaseInsensitive))
            return true;
    return false;
}

// What counts as an error view: the cards' "could not load" placeholders, the connection banner in
// its failed state, and any visible text that reports a failure. `kindsRead` collects the kinds of
// widget whose text was read.
QStringList errorViews(QWidget *root, QSet<QString> &kindsRead)
{
    QStringList found;
    for (const char *card : {"threatStatsCard", "deviceHealthCard", "protectionStatusCard"})
        for (QWidget *widget : visibleChildren(root, QString::fromLatin1(card)))
            if (visibleChild(widget, "emptyState"))
                found << QStringLiteral("%1 shows its empty state").arg(QLatin1String(card));
    for (QWidget *widget : visibleChildren(root)) {
        const std::optional<ShownText> shown = shownText(widget);
        if (!shown || shown->text.isEmpty())
            continue;
        kindsRead.insert(shown->kind);
        if (reportsFailure(shown->text))
            found << QStringLiteral("%1 \"%2\"").arg(shown->kind, shown->text);
    }
    return found;
}

// The screens whose pages sit behind a tab bar of their own, each tab loading from the backend.
constexpr const char *kTabbedScreens[] = {"desktopSecurityScreen", "NetworkSecurityScreen"};

class Driver {
public:
    explicit Driver(QtWindowSystem &system)
    {
        QObject::connect(&system, &QtWindowSystem::windowCreated, &m_context,
                         [this](kav::win::NativeWindow, QWidget *widget) { window = widget; });
    }

    QPointer<QWidget> window;
    QString shotDir = qEnvironmentVariable("KAV_SCREENSHOT_DIR");
    QStringList steps;
    QSet<QString> kindsRead;
    // Per tabbed screen, the tabs walked.
    QHash<QString, int> innerTabsWalked;

    // With KAV_TEST_FIT_CHECK set, every step also checks the window for cut or squeezed texts.
    bool fitCheck = qEnvironmentVariableIsSet("KAV_TEST_FIT_CHECK");
    QStringList cutFaults;

    void shoot(const QString &step)
    {
        steps << step;
        if ((shotDir.isEmpty() && !fitCheck) || !window)
            return;
        QTest::qWait(350); // let slides and fades finish
        if (fitCheck) {
            // A page still sliding in or a sheet still rising reaches out of its holder for a
            // moment: a fault counts when it is still there once the window has settled.
            QStringList faults = kav::test::cutContent(window, kav::test::plainLabelText);
            for (int wait = 0; wait < 4 && !faults.isEmpty(); ++wait) {
                QTest::qWait(400);
                const QStringList again = kav::test::cutContent(window, kav::test::plainLabelText);
                QStringList lasting;
                for (const QString &fault : again)
                    if (faults.contains(fault))
                        lasting << fault;
                faults = lasting;
            }
            for (const QString &fault : faults)
                cutFaults << step + QStringLiteral(": ") + fault;
        }
        if (shotDir.isEmpty())
            return;
        QDir().mkpath(shotDir);
        const QString name = QStringLiteral("dev-backend-%1-%2-%3-%4.png")
                                 .arg(mode(), theme())
                                 .arg(steps.size(), 2, 10, QLatin1Char('0'))
                                 .arg(QString(step).replace(u'/', u'-')); // "STIX/TAXII"
        QPixmap picture = window->screen()->grabWindow(window->winId());
        // Scaled (QT_SCALE_FACTOR) the offscreen screen hands back only part of the window.
        if (picture.isNull() || picture.size() != window->size() * window->devicePixelRatioF())
            picture = window->grab();
        picture.save(QDir(shotDir).filePath(name));
    }

    bool waitFor(const char *name, int timeoutMs = 10000)
    {
        return QTest::qWaitFor([&] { return visibleChild(window, name) != nullptr; }, timeoutMs);
    }

    void click(QWidget *target) { QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center()); }

    void verifyNoErrorView(const QString &where)
    {
        // Answers arrive within moments; a placeholder still up after that is an error view.
        QTest::qWait(300);
        const QStringList errors = errorViews(window, kindsRead);
        QVERIFY2(errors.isEmpty(),
                 qPrintable(where + QStringLiteral(": ") + errors.join(QStringLiteral("; "))));
    }

    // The n-th of `count` items of the bottom bar, tapped at its centre.
    void tapTab(int index, int count)
    {
        QWidget *bar = visibleChild(window, "homeNavBar");
        QVERIFY(bar);
        const QPoint centre(bar->width() * (2 * index + 1) / (2 * count), 28);
        QTest::mousePress(bar, Qt::LeftButton, {}, centre);
        QTest::mouseRelease(bar, Qt::LeftButton, {}, centre);
        QTest::qWait(500);
    }

    void goBack()
    {
        QWidget *back = nullptr;
        for (QWidget *widget : visibleChildren(window))
            if (widget->accessibleName() == u"Back")
                back = widget; // the last one: the top page's
        QVERIFY2(back, "no back button on the pushed page");
        click(back);
        QTest::qWait(500);
    }

    // Every tab of a tabbed screen on show, checked like a screen of its own, then the first tab again.
    void walkInnerTabs(const QString &where)
    {
        for (const char *name : kTabbedScreens) {
            QWidget *screen = visibleChild(window, name);
            if (!screen)
                continue;
            QWidget *bar = visibleChild(screen, "tabBar");
            QVERIFY2(bar, qPrintable(where + QStringLiteral(": no tab bar on ") + QLatin1String(name)));
            auto item = [bar](int index) {
                return visibleChild(bar, qPrintable(QStringLiteral("tabItem_%1").arg(index)));
            };
            int count = 0;
            while (item(count))
                ++count;
            QVERIFY2(count >= 2, qPrintable(where + QStringLiteral(": %1 tabs").arg(count)));
            for (int i = 0; i < count; ++i) {
                const QString label = item(i)->accessibleName();
                click(item(i));
                QTest::qWait(600);
                verifyNoErrorView(where + QStringLiteral(" / ") + label);
                if (QTest::currentTestFailed())
                    return;
                if (qstrcmp(name, "desktopSecurityScreen") == 0) {
                    if (label == u"Code Signing" && !codeSigningChecked)
                        checkCodeSigning(screen);
                    if (label == u"Firewall" && !hostFirewallChecked)
                        checkHostFirewall(screen);
                    if (QTest::currentTestFailed())
                        return;
                }
                shoot(QStringLiteral("%1-%2").arg(QLatin1String(name), label.toLower().replace(u' ', u'-')));
            }
            click(item(0));
            QTest::qWait(400);
            innerTabsWalked[QLatin1String(name)] += count;
        }
    }

    // The Code Signing tab over the development fake tools and stand-in drive: a program under
    // Program Files verifies as validly signed and one elsewhere as unsigned, and certutil's digest of
    // the first leads to the sample reputation answer.
    void checkCodeSigning(QWidget *screen)
    {
        codeSigningChecked = true;
        const QString valid = QStringLiteral("vmtoolsd.exe: Valid");
        // The programs come from the scan started when the screen opened; a verification run before
        // it has ended finds none, so it is run again.
        const bool verified = QTest::qWaitFor(
            [&] {
                if (visibleWithAccessibleName(screen, valid))
                    return true;
                if (QWidget *verify = visibleChild(screen, "verifySignatures"))
                    click(verify);
                return false;
            },
            // The fake tools are scripts; in the sanitized build on a loaded machine a run of them has
            // taken over 30 s.
            90000);
        QVERIFY2(verified, "the Code Signing tab verified no program under Program Files");
        // A run the loop started last has ended too.
        QVERIFY(waitFor("verifySignatures"));
        QVERIFY2(
            QTest::qWaitFor(
                [&] { return visibleWithAccessibleName(screen, QStringLiteral("svchost32.exe: Unsigned")); },
                5000),
            "the Code Signing tab shows no unsigned program");
        verifyNoErrorView(QStringLiteral("Code Signing, verified"));
        shoot(QStringLiteral("code-signing-verified"));

        click(visibleWithAccessibleName(screen, valid));
        QVERIFY2(waitFor("checkHash"), "no hash lookup on the signing details");
        click(visibleChild(window, "checkHash"));
        QWidget *answer = nullptr;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         answer = visibleWithText(window, [](const QString &text) {
                             return text.contains(QLatin1String("engines flagged this file")) ||
                                    text.contains(QLatin1String("not known to VirusTotal"));
                         });
                         return answer != nullptr;
                     },
                     10000),
                 qPrintable(QStringLiteral("no reputation answer for the digest: ") +
                            errorViews(window, kindsRead).join(QStringLiteral("; "))));
        verifyNoErrorView(QStringLiteral("Code Signing, hash lookup"));
        shoot(QStringLiteral("code-signing-reputation"));
        QWidget *close = visibleWithText(window, [](const QString &text) { return text == u"Close"; });
        QVERIFY(close);
        click(close);
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !visibleWithText(window, [](const QString &text) {
                    return text.contains(QLatin1String("engines flagged this file"));
                });
            },
            5000));
    }

    // The Windows Firewall switch over the development fake tools: turning the firewall off and on
    // again succeeds, and the state read back after each change follows it.
    void checkHostFirewall(QWidget *screen)
    {
        hostFirewallChecked = true;
        for (const bool on : {false, true}) {
            QWidget *toggle = visibleChild(screen, "hostFirewallSwitch");
            QVERIFY2(toggle, "the Firewall tab has no Windows Firewall switch");
            click(toggle);
            const QString expected =
                QStringLiteral("Domain: %1, Private: %1, Public: %1").arg(on ? "ON" : "OFF");
            QString shown;
            const bool followed = QTest::qWaitFor(
                [&] {
                    QWidget *state = visibleChild(screen, "hostFirewallState");
                    const std::optional<ShownText> text = state ? shownText(state) : std::nullopt;
                    shown = text ? text->text : QString();
                    return shown.contains(expected); // a line-height wrapper may surround it
                },
                10000);
            QVERIFY2(followed,
                     qPrintable(QStringLiteral("firewall state \"%1\", expected \"%2\"; %3")
                                    .arg(shown, expected,
                                         errorViews(window, kindsRead).join(QStringLiteral("; ")))));
            verifyNoErrorView(QStringLiteral("Firewall turned ") + (on ? "on" : "off"));
            if (QTest::currentTestFailed())
                return;
        }
    }

    void checkDashboard(const QString &where)
    {
        QVERIFY2(waitFor("dashboardContent"), "the dashboard never left its spinner");
        // The sample alerts, and a threat event pushed over the realtime stream.
        QVERIFY2(waitFor("alertTile_al-1"), "the dashboard shows no sample alert");
        QVERIFY2(waitFor("eventTile", 15000), "no realtime event reached the dashboard");
        QVERIFY2(QTest::qWaitFor([&] { return !visibleChild(window, "connectionBanner"); }, 10000),
                 "the realtime stream never connected");
        QVERIFY(visibleChild(window, "gradePill"));
        verifyNoErrorView(where);
    }

    void walk()
    {
        QVERIFY(QTest::qWaitFor([&] { return window && window->isVisible(); }, 10000));
        QVERIFY2(waitFor("homeScreen"), "the home shell never showed");
        QVERIFY(waitFor("homeNavBar"));

        // Every tab of the bottom bar, left to right, then back home.
        const int tabs = 4;
        for (int i = 0; i < tabs; ++i) {
            tapTab(i, tabs);
            if (QTest::currentTestFailed())
                return;
            if (i == 0 && mode() == u"pro") {
                // The security centre counts the catalogue's indicators.
                QVERIFY2(QTest::qWaitFor(
                             [&] {
                                 auto *known =
                                     qobject_cast<QLabel *>(visibleChild(window, "intelKnownThreats"));
                                 return known && known->text().toInt() > 0;
                             },
                             10000),
                         "the security centre shows no indicator count");
            }
            verifyNoErrorView(QStringLiteral("tab %1").arg(i));
            if (QTest::currentTestFailed())
                return;
            walkInnerTabs(QStringLiteral("tab %1").arg(i));
            if (QTest::currentTestFailed())
                return;
            shoot(QStringLiteral("tab-%1").arg(i));
            // A full-page tab (the pro mode's Intel) hides the bar; its home button leads back.
            if (!visibleChild(window, "homeNavBar")) {
                goBack();
                QVERIFY2(waitFor("homeNavBar"), "no way back from a full-page tab");
            }
        }
        tapTab(0, tabs);

        // Every entry of the drawer.
        QWidget *menu = visibleChild(window, "homeMenuButton");
        QVERIFY(menu);
        click(menu);
        QVERIFY(waitFor("featureDrawer"));
        QTest::qWait(400);
        const int entries = int(visibleChildren(window, QStringLiteral("drawerItem")).size());
        QVERIFY2(entries >= 2, qPrintable(QString::number(entries)));
        shoot(QStringLiteral("drawer"));
        for (int i = 0; i < entries; ++i) {
            if (!visibleChild(window, "drawerItem")) {
                click(visibleChild(window, "homeMenuButton"));
                QVERIFY(waitFor("drawerItem"));
                QTest::qWait(400);
            }
            auto *item =
                qobject_cast<QAbstractButton *>(visibleChildren(window, QStringLiteral("drawerItem")).at(i));
            QVERIFY(item);
            const QString title = item->text();
            click(item);
            QTest::qWait(600);
            if (visibleChild(window, "dashboardScreen"))
                checkDashboard(title);
            else
                verifyNoErrorView(title);
            if (QTest::currentTestFailed())
                return;
            walkInnerTabs(title);
            if (QTest::currentTestFailed())
                return;
            const QString step = QStringLiteral("drawer-%1").arg(title.toLower().replace(u' ', u'-'));
            shoot(step);
            // Long pages once more, scrolled to their end.
            const QList<QWidget *> scrolls = visibleChildren(window);
            for (QWidget *widget : scrolls) {
                auto *area = qobject_cast<QAbstractScrollArea *>(widget);
                if (area && area->verticalScrollBar()->maximum() > 0) {
                    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
                    shoot(step + QStringLiteral("-end"));
                    break;
                }
            }
            goBack();
            if (QTest::currentTestFailed())
                return;
            ++visited;
        }
    }

    int visited = 0;
    bool codeSigningChecked = false;
    bool hostFirewallChecked = false;

private:
    QObject m_context;
};

} // namespace

class TestDevBackendWalkthrough : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyScreenShowsSampleData()
    {
        kav::devbackend::SampleServer server;
        QVERIFY(server.listenOnLoopback(0));
        server.setEventInterval(std::chrono::milliseconds(2000));
        QStringList unanswered;
        connect(
            &server, &kav::devbackend::SampleServer::requestServed, this,
            [&unanswered](const QByteArray &method, const QString &path, int status) {
                if (status >= 400)
                    unanswered
                        << QStringLiteral("%1 %2 -> %3").arg(QString::fromLatin1(method), path).arg(status);
            });
        const QString base = server.baseUrl().toString();
        QVERIFY(writePreferences({
            {QStringLiteral("api_custom"), typed("bool", true)},
            {QStringLiteral("api_url"), typed("string", base)},
            {QStringLiteral("threat_intel_feed_urlhaus_url"),
             typed("string", base + "/feeds/urlhaus/v1/urls/recent/")},
            {QStringLiteral("threat_intel_feed_openphish_url"),
             typed("string", base + "/feeds/openphish/feed.txt")},
            {QStringLiteral("onboarding_complete"), typed("bool", true)},
            {QStringLiteral("permissions_primed"), typed("bool", true)},
            {QStringLiteral("app_theme_mode"), typed("string", theme())},
            {QStringLiteral("app_mode"), typed("string", mode())},
        }));

        QtWindowSystem system(std::vector<QByteArray>{"kavandor"});
        Driver driver(system);
        QTimer::singleShot(0, qApp, [&driver] {
            driver.walk();
            if (driver.window)
                driver.window->close();
        });
        kav::host::HostOptions options;
        options.engineBaseDirectory =
            qEnvironmentVariable("KAV_BIN_DIR", QStringLiteral(KAV_TEST_APP_BIN_DIR));
        const int exitCode = kav::host::RunHost(system, options);
        if (QTest::currentTestFailed())
            return;

        QCOMPARE(exitCode, 0);
        QVERIFY(driver.visited >= 2);
        // The error check read every kind of text, and the tabbed screens were walked tab by tab.
        for (const char *kind : kPaintedTextWidgets)
            QVERIFY2(driver.kindsRead.contains(QLatin1String(kind)), kind);
        QVERIFY(driver.kindsRead.contains(QStringLiteral("QLabel")));
        for (const char *name : kTabbedScreens)
            QVERIFY2(driver.innerTabsWalked.value(QLatin1String(name)) >= 2, name);
        QVERIFY2(driver.codeSigningChecked && driver.hostFirewallChecked,
                 "no desktop Code Signing and Firewall tabs were walked");
        QVERIFY2(unanswered.isEmpty(), qPrintable(unanswered.join(QStringLiteral(", "))));
        QVERIFY(server.eventsSent() > 0);
        driver.cutFaults.removeDuplicates();
        QVERIFY2(driver.cutFaults.isEmpty(), qPrintable(driver.cutFaults.join(u'\n')));
    }
};

int main(int argc, char *argv[])
{
    // A new profile: every per-user folder lies in a temporary HOME.
    QTemporaryDir profile;
    if (!profile.isValid())
        return 2;
    const QByteArray home = QFile::encodeName(profile.path());
    qputenv("HOME", home);
    qputenv("XDG_DATA_HOME", home + "/.local/share");
    qputenv("XDG_CONFIG_HOME", home + "/.config");
    qputenv("XDG_CACHE_HOME", home + "/.cache");
    qputenv("XDG_STATE_HOME", home + "/.local/state");

    // The desktop scanner's host as the development session sets it up: the Windows tools are fakes
    // printing recorded outputs, first on PATH, and the application-data folders are the recorded
    // sample user's.
    const QString source = qEnvironmentVariable("KAV_TEST_SOURCE_DIR");
    const QString fakeTools = profile.path() + QStringLiteral("/fake-tools");
    QProcess make;
    make.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    make.start(QStringLiteral("bash"),
               {source + QStringLiteral("/tools/desktop-fake-tools/make.sh"), fakeTools});
    if (!make.waitForFinished(-1) || make.exitStatus() != QProcess::NormalExit || make.exitCode() != 0) {
        qCritical("the fake Windows tools could not be written (KAV_TEST_SOURCE_DIR: \"%s\")",
                  qPrintable(source));
        return 2;
    }
    qputenv("PATH", QFile::encodeName(fakeTools) + ':' + qgetenv("PATH"));
    // Off Windows the program opens "C:\..." as the relative path "C:/...": it starts from the stand-in
    // drive, as in the development session.
    if (!QDir::setCurrent(fakeTools + QStringLiteral("/drive"))) {
        qCritical("the fake Windows tools wrote no stand-in drive");
        return 2;
    }
    const QByteArray sampleUser =
        QFile::encodeName(source + QStringLiteral("/tests/data/desktop/drive/C/Users/alice"));
    qputenv("APPDATA", sampleUser + "/AppData/Roaming");
    qputenv("LOCALAPPDATA", sampleUser + "/AppData/Local");
    // On Linux the Browser tab reads the Chromium profile folder in the configuration folder.
    QDir().mkpath(profile.path() + QStringLiteral("/.config"));
    QFile::link(QFile::decodeName(sampleUser) + QStringLiteral("/AppData/Local/Google/Chrome/User Data"),
                profile.path() + QStringLiteral("/.config/google-chrome"));

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kavandor"));
    // The program's requests and sockets, like the test's own, stay on this machine.
    kav::test::LoopbackGuard::install();
    TestDevBackendWalkthrough test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dev_backend_walkthrough.moc"
