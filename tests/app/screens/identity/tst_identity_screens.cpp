// The identity protection screen: the three tabs rendered in both themes (with data, empty, and after
// a failed load, which shows its error instead of an empty clean list), the add-asset sheet from the
// keyboard, the credit-freeze switches, the bureaus' freeze pages with the launcher refusing or
// failing, alerts acknowledged and resolved, and Escape back.
#include "presentation/kit/state_view.h"
#include "presentation/navigation/navigator.h"
#include "presentation/navigation/snack_bar.h"
#include "presentation/theme/app_theme.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/text_label.h"
#include "providers/identity_protection_provider.h"
#include "screens/identity/identity_protection_screen.h"
#include "support/await.h"
#include "support/endpoint_fixture.h"
#include "support/screen_shots.h"
#include "widgets/settings/settings_widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonArray>
#include <QLineEdit>
#include <QTest>

#include <stdexcept>

using namespace kav::app;
using namespace kav::app::identity;
using kav::test::await;
using kav::test::FakeResponse;

namespace {

const QString kEmailCheck = QStringLiteral("/api/v1/darkweb/check/email");
const QString kFootprint = QStringLiteral("/api/v1/footprint/scan");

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

} // namespace

class TestIdentityScreens : public QObject {
    Q_OBJECT

    kav::test::EndpointFixture m_fixture{kav::test::EndpointFixture::Deferred{}};
    std::unique_ptr<Navigator> m_navigator;

    void serve()
    {
        m_fixture.backend().on(
            "POST", kEmailCheck,
            FakeResponse::json(QJsonObject{
                {"email", "x"},
                {"is_breached", true},
                {"breaches",
                 QJsonArray{QJsonObject{{"name", "Adobe"},
                                        {"domain", "adobe.com"},
                                        {"breach_date", "2013-10-04"},
                                        {"data_classes", QJsonArray{"Email addresses", "Passwords"}}}}}}));
        m_fixture.backend().on(
            "POST", kFootprint,
            FakeResponse::json(QJsonObject{
                {"exposures", QJsonArray{QJsonObject{
                                  {"source_name", "Spokeo"}, {"type", "phone"}, {"severity", "medium"}}}}}));
    }

    // A provider holding an e-mail address with two alerts and a passport number.
    void fill(IdentityProtectionProvider &provider)
    {
        serve();
        await(provider.initialize());
        await(provider.addMonitoredAsset(AssetType::email, QStringLiteral("alex.morgan@example.com")));
        m_fixture.clock().advance(std::chrono::milliseconds(5));
        await(provider.addMonitoredAsset(AssetType::passport, QStringLiteral("X1234567")));
        await(provider.setSelfReportedFreeze(CreditBureau::experian, true));
    }

    IdentityProtectionScreen *open(IdentityProtectionProvider &provider,
                                   IdentityProtectionScreen::OpenUrl openUrl = {})
    {
        auto *screen = new IdentityProtectionScreen(provider, std::move(openUrl));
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
        IdentityProtectionProvider provider;
        fill(provider);
        const QList<kav::test::OnScreen> expected{
            {{"Protection Score", "Good protection", "1/3 Self-Reported", "Frozen (self-reported)",
              "Review and resolve 2 active alert(s)"}},
            {{"Email Address", "Passport", "al***@example.com", "******567",
              "Unavailable \u2014 no live data source", "2 alerts"}},
            {{"Active Alerts", "Breach: Adobe", "Exposure on Spokeo", "Recommended Actions:"}},
        };
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark})
            for (int tab = 0; tab < 3; ++tab)
                kav::test::renderScreenShots(
                    QStringLiteral("identity-tab%1").arg(tab), brightness,
                    [&provider] { return new IdentityProtectionScreen(provider); }, expected.at(tab),
                    [&provider, tab](QWidget *screen) {
                        QTRY_VERIFY(!provider.isLoading());
                        static_cast<IdentityProtectionScreen *>(screen)->tabPage()->animateToTab(tab);
                    },
                    500);
        AppTheme::apply(qApp, Brightness::Dark);
    }

    void rendersEmptyAndFailedStates_data()
    {
        QTest::addColumn<bool>("corrupt");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no assets") << false << 1 << "empty"
                                   << "No Assets Monitored";
        QTest::newRow("no alerts") << false << 2 << "empty"
                                   << "No Alerts";
        for (int tab = 0; tab < 3; ++tab)
            QTest::addRow("failed load tab %d", tab) << true << tab << "error" << QString();
    }
    void rendersEmptyAndFailedStates()
    {
        QFETCH(bool, corrupt);
        QFETCH(int, tab);
        QFETCH(QString, state);
        QFETCH(QString, shown);
        if (corrupt)
            m_fixture.prefs().setString(QString::fromLatin1(kAssetsKey), QStringLiteral("[{\"id\": 1}]"));
        IdentityProtectionProvider provider;
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark})
            kav::test::renderScreenShots(
                QStringLiteral("identity-%1-tab%2").arg(state).arg(tab), brightness,
                [&provider] { return new IdentityProtectionScreen(provider); }, {{shown}, state},
                [&provider, tab](QWidget *screen) {
                    QTRY_VERIFY(provider.isLoaded() || provider.loadError());
                    static_cast<IdentityProtectionScreen *>(screen)->tabPage()->animateToTab(tab);
                },
                500);
        AppTheme::apply(qApp, Brightness::Dark);
        if (corrupt) // the unreadable entry is still there for a later, fixed reader
            QCOMPARE(*m_fixture.prefs().getString(QString::fromLatin1(kAssetsKey)),
                     QStringLiteral("[{\"id\": 1}]"));
    }

    void addAssetFromTheKeyboard()
    {
        serve();
        IdentityProtectionProvider provider;
        IdentityProtectionScreen *screen = open(provider);
        QTRY_VERIFY(provider.isLoaded());
        screen->showAddAssetSheet();
        QTRY_COMPARE(m_navigator->routeCount(), 3);
        QWidget *sheet =
            m_navigator->topRouteWidget()->findChild<QWidget *>(QStringLiteral("addIdentityAssetSheet"));
        QVERIFY(sheet);
        auto *edit = sheet->findChild<QLineEdit *>(QStringLiteral("identityValueEdit"));
        auto *add = sheet->findChild<QAbstractButton *>(QStringLiteral("addIdentityAssetButton"));
        QVERIFY(!edit->isEnabled() && !add->isEnabled());
        QCOMPARE(edit->accessibleName(), QStringLiteral("Select asset type first"));
        QCOMPARE(sheet->findChildren<QAbstractButton *>().size() - 1, 11); // eleven kinds and the button
        auto *ssn = sheet->findChild<QAbstractButton *>(QStringLiteral("identityTypeChip_ssn"));
        ssn->setFocus();
        QTest::keyClick(ssn, Qt::Key_Space);
        QVERIFY(ssn->isChecked());
        QCOMPARE(edit->accessibleName(), QStringLiteral("Enter Social Security Number"));
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        QCOMPARE(QApplication::focusWidget(), edit);
        QVERIFY(!add->isEnabled());
        QTest::keyClicks(edit, QStringLiteral("123-45-6789"));
        QVERIFY(add->isEnabled());
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE(m_navigator->routeCount(), 2);
        QTRY_COMPARE(provider.assets().size(), 1);
        QCOMPARE(provider.assets().at(0).maskedValue, QStringLiteral("***-**-6789"));
        QCOMPARE(m_fixture.backend().count("POST", kEmailCheck), 0);
        QTRY_VERIFY(textsIn(screen).contains("***-**-6789") || textsIn(screen).contains("Protection Score"));

        QTest::keyClick(m_navigator->topRouteWidget(), Qt::Key_Escape);
        QTRY_COMPARE(m_navigator->routeCount(), 1);
    }

    void failedAddIsTold()
    {
        m_fixture.backend().on("POST", kEmailCheck, FakeResponse::json(QJsonObject{}, 503));
        IdentityProtectionProvider provider;
        IdentityProtectionScreen *screen = open(provider);
        QTRY_VERIFY(provider.isLoaded());
        screen->showAddAssetSheet();
        QTRY_COMPARE(m_navigator->routeCount(), 3);
        QWidget *sheet =
            m_navigator->topRouteWidget()->findChild<QWidget *>(QStringLiteral("addIdentityAssetSheet"));
        QTest::mouseClick(sheet->findChild<QAbstractButton *>(QStringLiteral("identityTypeChip_email")),
                          Qt::LeftButton);
        auto *edit = sheet->findChild<QLineEdit *>(QStringLiteral("identityValueEdit"));
        QTest::keyClicks(edit, QStringLiteral("alex@example.com"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_COMPARE(m_navigator->routeCount(), 2);
        QTRY_VERIFY(m_navigator->snackBars()->currentText().startsWith("Failed to add asset: "));
        QCOMPARE(provider.assets().size(), 1); // stored, to be scanned again
    }

    void freezeSwitchesAndPages()
    {
        QList<QUrl> opened;
        bool refuse = false;
        bool fail = false;
        IdentityProtectionProvider provider;
        IdentityProtectionScreen *screen = open(provider, [&](QUrl url) -> QCoro::Task<bool> {
            opened << url;
            if (fail)
                throw std::runtime_error("no browser");
            co_return !refuse;
        });
        QTRY_VERIFY(provider.isLoaded());
        QTRY_VERIFY(screen->findChild<SettingsSwitch *>(QStringLiteral("freezeSwitch_transunion")));
        auto *toggle = screen->findChild<SettingsSwitch *>(QStringLiteral("freezeSwitch_transunion"));
        QVERIFY(!toggle->isChecked());
        toggle->setFocus();
        QTest::keyClick(toggle, Qt::Key_Space);
        QTRY_VERIFY(provider.isFrozen(CreditBureau::transunion));
        QTRY_VERIFY(textsIn(screen).contains("1/3 Self-Reported"));
        QVERIFY(m_fixture.prefs().getString(QString::fromLatin1(kFreezeKey))->contains("transunion"));

        auto *link = screen->findChild<QAbstractButton *>(QStringLiteral("freezePage_equifax"));
        QCOMPARE(link->accessibleName(), QStringLiteral("Open Equifax's official freeze page"));
        QTest::keyClick(link, Qt::Key_Return);
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(opened.at(0).scheme(), QStringLiteral("https"));
        refuse = true;
        QTest::keyClick(screen->findChild<QAbstractButton *>(QStringLiteral("freezePage_equifax")),
                        Qt::Key_Return);
        QTRY_COMPARE(m_navigator->snackBars()->currentText(),
                     QStringLiteral("Could not open Equifax's freeze page (") +
                         bureauFreezePage(CreditBureau::equifax) +
                         QStringLiteral("). Open it manually in your browser."));
        fail = true;
        QTest::keyClick(screen->findChild<QAbstractButton *>(QStringLiteral("freezePage_experian")),
                        Qt::Key_Return);
        QTRY_COMPARE(m_navigator->snackBars()->currentText(),
                     QStringLiteral("Could not open Experian's freeze page: no browser"));
    }

    void alertsAreAcknowledgedAndResolved()
    {
        IdentityProtectionProvider provider;
        fill(provider);
        IdentityProtectionScreen *screen = open(provider);
        screen->tabPage()->animateToTab(2);
        const QString id = provider.alerts().at(0).id;
        auto *acknowledge = screen->findChild<QAbstractButton *>(QStringLiteral("acknowledge_") + id);
        QVERIFY(acknowledge);
        QTest::mouseClick(acknowledge, Qt::LeftButton);
        QTRY_VERIFY(provider.alerts().at(0).isAcknowledged);
        QTRY_VERIFY(!screen->findChild<QAbstractButton *>(QStringLiteral("acknowledge_") + id));
        QTest::mouseClick(screen->findChild<QAbstractButton *>(QStringLiteral("resolve_") + id),
                          Qt::LeftButton);
        QTRY_VERIFY(provider.alerts().at(0).isResolved);
        QTRY_VERIFY(textsIn(screen).contains("Resolved Alerts"));
        QTRY_VERIFY(textsIn(screen).contains("RESOLVED"));
    }
};

QTEST_MAIN(TestIdentityScreens)
#include "tst_identity_screens.moc"
