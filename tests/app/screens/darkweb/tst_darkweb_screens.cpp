// The dark-web monitor's screen: every tab rendered in both themes with data, the empty and failed
// alert states, the check forms from the keyboard (validation, Enter, the password never sent), the
// add-asset sheet (added, refused as a duplicate), removal behind its confirmation, the breach
// details' recommendations, and Escape back.
#include "presentation/kit/form.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_theme.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/text_label.h"
#include "providers/darkweb_provider.h"
#include "screens/darkweb/darkweb_screen.h"
#include "support/await.h"
#include "support/endpoint_fixture.h"
#include "support/screen_shots.h"
#include "widgets/darkweb/darkweb_widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QTest>

using namespace kav::app;
using kav::test::await;
using kav::test::FakeResponse;

namespace {

const QString kMonitor = QStringLiteral("/api/v1/darkweb/monitor");
const QString kEmailCheck = QStringLiteral("/api/v1/darkweb/check/email");
const QString kPasswordCheck = QStringLiteral("/api/v1/darkweb/check/password");
const QString kAlerts = QStringLiteral("/api/v1/darkweb/alerts");

QStringList textsIn(QWidget *root)
{
    QStringList all;
    for (QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root))
            continue;
        if (auto *label = qobject_cast<BrandTextLabel *>(widget))
            all << label->plainText();
        else if (auto *text = qobject_cast<TextLabel *>(widget))
            all << text->text();
    }
    return all;
}

QJsonObject alert(const char *id, const char *severity, bool read)
{
    return QJsonObject{
        {"id", id},
        {"asset_type", "email"},
        {"asset_value", "al***@example.com"},
        {"severity", severity},
        {"detected_at", "2026-01-01T08:00:00"},
        {"is_read", read},
        {"breach", QJsonObject{{"name", "Adobe"},
                               {"domain", "adobe.com"},
                               {"data_classes", QJsonArray{"Emails", "Passwords", "Names", "IPs"}}}}};
}

} // namespace

class TestDarkWebScreens : public QObject {
    Q_OBJECT

    kav::test::EndpointFixture m_fixture{kav::test::EndpointFixture::Deferred{}};
    std::unique_ptr<Navigator> m_navigator;

    void serve(bool withAlerts = true)
    {
        auto &backend = m_fixture.backend();
        backend.on("GET", kMonitor,
                   FakeResponse::json(QJsonObject{
                       {"assets", QJsonArray{QJsonObject{{"id", "dwm-1"},
                                                         {"asset_type", "email"},
                                                         {"asset_value", "alex.morgan@example.com"},
                                                         {"display_name", "al***@example.com"},
                                                         {"breach_count", 2}},
                                             QJsonObject{{"id", "dwm-2"},
                                                         {"asset_type", "phone"},
                                                         {"display_name", "***4821"}}}}}));
        backend.on("GET", kAlerts,
                   FakeResponse::json(QJsonObject{
                       {"unread", withAlerts ? QJsonArray{alert("a1", "critical", false)} : QJsonArray{}},
                       {"read", withAlerts ? QJsonArray{alert("a2", "high", true)} : QJsonArray{}}}));
        backend.on("POST", kEmailCheck,
                   FakeResponse::json(QJsonObject{
                       {"email", "alex.morgan@example.com"},
                       {"is_breached", true},
                       {"breach_count", 2},
                       {"breaches", QJsonArray{QJsonObject{{"name", "Adobe"},
                                                           {"domain", "adobe.com"},
                                                           {"breach_date", "2013-10-04"},
                                                           {"pwn_count", 152445165},
                                                           {"is_verified", true},
                                                           {"data_classes", QJsonArray{"Passwords"}}},
                                               QJsonObject{{"name", "Canva"}, {"is_sensitive", true}}}}}));
        backend.on("POST", kPasswordCheck,
                   FakeResponse::json(QJsonObject{{"is_breached", true}, {"breach_count", 3}}));
        backend.on("POST", kMonitor, FakeResponse::json(QJsonObject{{"id", "dwm-9"}}, 201));
        backend.on("DELETE", kMonitor + "/dwm-2", FakeResponse::empty(204));
    }

    DarkWebScreen *open(DarkWebProvider &provider)
    {
        auto *screen = new DarkWebScreen(provider);
        m_navigator->setHome(new QWidget);
        m_navigator->push(screen);
        m_navigator->show();
        [&] { QVERIFY(QTest::qWaitForWindowExposed(m_navigator.get())); }();
        return screen;
    }

private Q_SLOTS:
    void initTestCase() { kav::test::loadAppAssets(); }
    void init()
    {
        m_fixture.setUp();
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(420, 860);
    }
    void cleanup()
    {
        m_navigator.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_fixture.tearDown();
    }

    void rendersEveryTab()
    {
        serve();
        DarkWebProvider provider;
        await(provider.init());
        await(provider.checkEmail(QStringLiteral("alex.morgan@example.com")));
        await(provider.checkPassword(QStringLiteral("password")));
        const QList<kav::test::OnScreen> expected{
            {{"Found in 2 data breaches", "Monitored Emails", "al***@example.com", "2013-10-04", "152.4M"}},
            {{"Password Compromised", "Seen 3 times in data breaches", "How It Works"}},
            {{"2 alerts", "Critical", "Exposed: Emails, Passwords, Names..."}},
            {{"Monitoring Overview", "1 unread alert", "***4821", "Paused"}},
        };
        provider.toggleMonitoring(QStringLiteral("dwm-2"));
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark})
            for (int tab = 0; tab < 4; ++tab)
                kav::test::renderScreenShots(
                    QStringLiteral("darkweb-tab%1").arg(tab), brightness,
                    [&provider] { return new DarkWebScreen(provider); }, expected.at(tab),
                    [tab](QWidget *screen) {
                        static_cast<DarkWebScreen *>(screen)->tabPage()->animateToTab(tab);
                    },
                    500);
        AppTheme::apply(qApp, Brightness::Dark);
    }

    void rendersAlertStates_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << 200 << "empty"
                              << "No breach alerts";
        QTest::newRow("failed") << 500 << "error"
                                << "Failed to refresh alerts: ";
    }
    void rendersAlertStates()
    {
        QFETCH(int, status);
        QFETCH(QString, state);
        QFETCH(QString, shown);
        serve(false);
        if (status != 200)
            m_fixture.backend().on("GET", kAlerts, FakeResponse::json(QJsonObject{}, status));
        DarkWebProvider provider;
        await(provider.init());
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark})
            kav::test::renderScreenShots(
                QStringLiteral("darkweb-alerts-") + state, brightness,
                [&provider] { return new DarkWebScreen(provider); },
                {{state == "empty" ? shown : QString()}, state},
                [](QWidget *screen) { static_cast<DarkWebScreen *>(screen)->tabPage()->animateToTab(2); },
                500);
        AppTheme::apply(qApp, Brightness::Dark);
    }

    void emailCheckFromTheKeyboard()
    {
        serve();
        DarkWebProvider provider;
        DarkWebScreen *screen = open(provider);
        auto *edit = screen->findChild<QLineEdit *>(QStringLiteral("emailCheckEdit"));
        auto *check = screen->findChild<QAbstractButton *>(QStringLiteral("checkEmailButton"));
        QVERIFY(edit && check);
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("not-an-address"));
        QTest::keyClick(edit, Qt::Key_Return);
        auto *field = screen->findChild<FormField *>(QStringLiteral("emailCheckField"));
        QCOMPARE(field->error(), QStringLiteral("Please enter a valid email"));
        QCOMPARE(m_fixture.backend().count("POST", kEmailCheck), 0);
        // Tab reaches the button, which keeps the focus ring and presses with Space.
        edit->clear();
        QTest::keyClicks(edit, QStringLiteral("alex.morgan@example.com"));
        QCOMPARE(field->error(), QString());
        QTest::keyClick(edit, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), check);
        QTest::keyClick(check, Qt::Key_Space);
        QTRY_VERIFY(provider.lastEmailResult());
        const auto sent = m_fixture.backend().requests("POST", kEmailCheck);
        QCOMPARE(sent.last().json().toObject().value("email").toString(),
                 QStringLiteral("alex.morgan@example.com"));
        QTRY_VERIFY(textsIn(screen).contains("Found in 2 data breaches"));

        QTest::keyClick(m_navigator->topRouteWidget(), Qt::Key_Escape);
        QTRY_COMPARE(m_navigator->routeCount(), 1);
    }

    void passwordCheckFromTheKeyboard()
    {
        serve();
        DarkWebProvider provider;
        DarkWebScreen *screen = open(provider);
        screen->tabPage()->animateToTab(1);
        auto *edit = screen->findChild<QLineEdit *>(QStringLiteral("passwordCheckEdit"));
        QTRY_VERIFY(edit->isVisible());
        QTest::qWait(400); // the slide to the tab
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return); // empty: nothing happens
        QTest::keyClicks(edit, QStringLiteral("password"));
        QTest::keyClick(edit, Qt::Key_Tab);
        auto *reveal = screen->findChild<QAbstractButton *>(QStringLiteral("revealPasswordButton"));
        QCOMPARE(QApplication::focusWidget(), reveal);
        QTest::keyClick(reveal, Qt::Key_Space);
        QCOMPARE(edit->echoMode(), QLineEdit::Normal);
        QTest::keyClick(reveal, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(provider.lastPasswordResult());
        const auto sent = m_fixture.backend().requests("POST", kPasswordCheck);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).body, QByteArray(R"({"password_hash_prefix":"5BAA6"})"));
        QTRY_VERIFY(textsIn(screen).contains("Password Compromised"));
    }

    void addAssetSheet()
    {
        serve();
        DarkWebProvider provider;
        await(provider.init());
        DarkWebScreen *screen = open(provider);
        screen->showAddAssetSheet();
        QTRY_COMPARE(m_navigator->routeCount(), 3);
        QWidget *sheet =
            m_navigator->topRouteWidget()->findChild<QWidget *>(QStringLiteral("addDarkWebAssetSheet"));
        QVERIFY(sheet);
        auto *emailChip = sheet->findChild<QAbstractButton *>(QStringLiteral("assetTypeChip_email"));
        QVERIFY(emailChip->isChecked());
        QVERIFY(!sheet->findChild<QAbstractButton *>(QStringLiteral("assetTypeChip_password")));
        auto *edit = sheet->findChild<QLineEdit *>(QStringLiteral("assetValueEdit"));
        QTRY_COMPARE(QApplication::focusWidget(), edit); // the sheet's one text input
        // An e-mail already monitored is refused; the sheet stays with the reason.
        QTest::keyClicks(edit, QStringLiteral("alex.morgan@example.com"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_VERIFY(textsIn(sheet).contains("This email is already being monitored"));
        QCOMPARE(m_navigator->routeCount(), 3);
        QCOMPARE(m_fixture.backend().count("POST", kMonitor), 0);
        // A domain is registered and the sheet closes.
        QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("assetTypeChip_domain")),
                          Qt::LeftButton);
        QCOMPARE(edit->placeholderText(), QStringLiteral("Enter domain (e.g., example.com)"));
        QCOMPARE(edit->text(), QStringLiteral("alex.morgan@example.com")); // the text stays
        edit->setText(QStringLiteral("morgan-design.example"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE(m_navigator->routeCount(), 2);
        QCOMPARE(m_fixture.backend().requests("POST", kMonitor).at(0).body,
                 QByteArray(R"({"asset_type":"domain","value":"morgan-design.example"})"));
        QCOMPARE(provider.assets().last().id, QStringLiteral("dwm-9"));
    }

    void removalIsConfirmed()
    {
        serve();
        DarkWebProvider provider;
        await(provider.init());
        DarkWebScreen *screen = open(provider);
        screen->tabPage()->animateToTab(3);
        auto *remove = screen->findChild<QAbstractButton *>(QStringLiteral("removeAsset_dwm-2"));
        QVERIFY(remove);
        QCOMPARE(remove->accessibleName(), QStringLiteral("Remove"));
        QTest::mouseClick(remove, Qt::LeftButton);
        QTRY_COMPARE(m_navigator->routeCount(), 3);
        auto *sheet = m_navigator->topRouteWidget()->findChild<ConfirmSheet *>();
        QVERIFY(sheet);
        QVERIFY(textsIn(sheet).contains("Stop monitoring ***4821?"));
        QTest::mouseClick(static_cast<QWidget *>(sheet->confirmButton()), Qt::LeftButton);
        QTRY_COMPARE(provider.assets().size(), 1);
        QCOMPARE(m_fixture.backend().count("DELETE", kMonitor + "/dwm-2"), 1);
    }

    void breachRecommendations()
    {
        BreachInfo breach;
        QCOMPARE(DarkWebScreen::recommendations(breach),
                 (QStringList{"Change your password for ", "Enable two-factor authentication if available"}));
        breach.domain = QStringLiteral("adobe.com");
        breach.dataClasses = {"Email addresses", "Passwords"};
        QCOMPARE(DarkWebScreen::recommendations(breach),
                 (QStringList{"Change your password for adobe.com",
                              "Update passwords on other sites using the same password",
                              "Be alert for phishing emails targeting this address",
                              "Enable two-factor authentication if available"}));
    }
};

QTEST_MAIN(TestDarkWebScreens)
#include "tst_darkweb_screens.moc"
