// The threat hunting page over the sample backend: every tab in both themes (with a finding from the
// Wi-Fi posture and stored cases), the failed and empty graph, the header while a hunt runs, and
// the page from the keyboard: Tab to a hunt, Enter for its details, the sheet's run, Escape back.
#include "core/platform_messenger.h"
#include "platform/wifi_channel.h"
#include "presentation/kit/graph_view.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_theme.h"
#include "presentation/widgets/glass_badge.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/kit.h"
#include "providers/threat_hunting_provider.h"
#include "sample_backend.h"
#include "screens/threat_hunting/threat_hunting_screen.h"
#include "support/await.h"
#include "support/endpoint_fixture.h"
#include "support/network_fakes.h"
#include "support/sample_routes.h"
#include "support/screen_shots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <memory>

using namespace kav::app;
using kav::test::await;
using kav::test::FakeResponse;

class TestThreatHuntingScreens : public QObject {
    Q_OBJECT

    kav::test::EndpointFixture m_env{kav::test::EndpointFixture::deferred};
    kav::engine::BinaryMessenger m_messenger;
    std::unique_ptr<kav::devbackend::SampleBackend> m_samples;
    std::unique_ptr<kav::test::FakeWifiNative> m_wifi;
    std::unique_ptr<ThreatHuntingProvider> m_provider;
    std::unique_ptr<Navigator> m_navigator;

    ThreatHuntingScreen *open()
    {
        auto *screen = new ThreatHuntingScreen(*m_provider);
        m_navigator->push(screen);
        return screen;
    }

private Q_SLOTS:
    void initTestCase() { kav::test::loadAppAssets(); }
    void init()
    {
        m_env.setUp();
        kav::devbackend::SampleBackendOptions options;
        options.requireToken = false; // the fixture's client holds a token of its own
        m_samples = std::make_unique<kav::devbackend::SampleBackend>(options);
        kav::test::serveSampleRoutes(m_env.backend(), *m_samples);
        setPlatformMessenger(&m_messenger);
        m_wifi = std::make_unique<kav::test::FakeWifiNative>(&m_messenger);
        m_wifi->answers.insert(QStringLiteral("getCurrentNetwork"),
                               QVariantMap{{QStringLiteral("ssid"), QStringLiteral("Lobby")},
                                           {QStringLiteral("bssid"), QStringLiteral("aa:bb:cc:dd:ee:ff")},
                                           {QStringLiteral("security"), QStringLiteral("OPEN")}});
        m_env.prefs().setString(
            QStringLiteral("threat_hunting.cases"),
            QStringLiteral(R"([{"id":"c1","title":"Open network at the lobby","description":"Follow-up",
                               "status":"investigating","created_at":"2025-12-24T09:00:00"}])"));
        m_provider = std::make_unique<ThreatHuntingProvider>();
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(420, 860);
    }
    void cleanup()
    {
        m_navigator.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_provider.reset();
        m_wifi.reset();
        setPlatformMessenger(nullptr);
        m_samples.reset();
        m_env.tearDown();
    }

    void rendersEveryTab_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("state");
        QTest::newRow("hunts") << 0 << QStringList{"CRITICAL PRIORITY", "Network Anomaly Detection"}
                               << "content";
        QTest::newRow("findings")
            << 1 << QStringList{"Connected Wi-Fi network \"Lobby\" uses unencrypted (open) network"}
            << "content";
        QTest::newRow("cases") << 2
                               << QStringList{"Open network at the lobby", "0 related findings", "Opened "}
                               << "content";
        QTest::newRow("mitre") << 3
                               << QStringList{"MITRE ATT&CK techniques covered by available hunts",
                                              "Non-Standard Port - Use unusual ports for C2"}
                               << "content";
        QTest::newRow("graph") << 4 << QStringList{"Threat Relationship Graph", "Legend"} << "content";
        QTest::newRow("correlate") << 5
                                   << QStringList{"Correlate recent indicators across engines",
                                                  "High Confidence"}
                                   << "content";
        QTest::newRow("ml") << 6 << QStringList{"ML Engine", "Avg Accuracy"} << "content";
    }
    void rendersEveryTab()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, texts);
        QFETCH(QString, state);
        await(m_provider->initialize());
        kav::test::await(m_provider->executeAllCriticalHunts());
        QVERIFY(m_provider->getHuntResult(QStringLiteral("hunt_network"))->findings.size() == 1);
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark})
            kav::test::renderScreenShots(
                QStringLiteral("threat-hunting-tab%1").arg(tab), brightness,
                [this] { return new ThreatHuntingScreen(*m_provider); }, kav::test::OnScreen{texts, state},
                [this, tab](QWidget *screen) {
                    QTRY_VERIFY(!m_provider->isLoading() && !m_provider->isLoadingGraph() &&
                                !m_provider->isLoadingML() && !m_provider->isLoadingCorrelations());
                    static_cast<ThreatHuntingScreen *>(screen)->tabPage()->animateToTab(tab);
                },
                500);
        AppTheme::apply(qApp, Brightness::Dark);
    }

    // Before any run every tab that lists results says so, and a failed tab names what failed over why.
    void rendersEmptyAndFailedStates_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("state");
        QTest::newRow("no findings") << 1 << "No Findings"
                                     << "empty";
        QTest::newRow("graph failed") << 4 << "Graph Unavailable, Failed to load graph data: "
                                      << "error";
        QTest::newRow("correlations failed")
            << 5 << "Correlations Unavailable, Failed to load correlation results: "
            << "error";
    }
    void rendersEmptyAndFailedStates()
    {
        QFETCH(int, tab);
        QFETCH(QString, text);
        QFETCH(QString, state);
        m_env.backend().on("GET", QStringLiteral("/api/v1/graph/nodes"),
                           FakeResponse::json(QJsonObject{}, 404));
        m_env.backend().on("GET", QStringLiteral("/api/v1/correlation"),
                           FakeResponse::json(QJsonObject{}, 404));
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark})
            kav::test::renderScreenShots(
                QStringLiteral("threat-hunting-state-tab%1").arg(tab), brightness,
                [this] { return new ThreatHuntingScreen(*m_provider); }, kav::test::OnScreen{{text}, state},
                [this, tab](QWidget *screen) {
                    QTRY_VERIFY(!m_provider->isLoading() && !m_provider->isLoadingGraph() &&
                                !m_provider->isLoadingCorrelations());
                    static_cast<ThreatHuntingScreen *>(screen)->tabPage()->animateToTab(tab);
                },
                500);
        AppTheme::apply(qApp, Brightness::Dark);
    }

    void headerFollowsARunningHunt()
    {
        m_env.backend().on("POST", QStringLiteral("/api/v1/url/check/batch"),
                           FakeResponse::json(QJsonObject{{"results", QJsonArray{}}}));
        ThreatHuntingScreen *screen = open();
        m_navigator->show();
        QTRY_VERIFY(!m_provider->isLoading() && m_provider->hunts().size() == 6);
        QTRY_VERIFY(screen->findChild<QWidget *>(QStringLiteral("huntStats")));
        // A Wi-Fi reply that takes a while holds the network hunt in its first rule.
        m_wifi.reset();
        kav::engine::MethodChannel slow(&m_messenger, QString::fromLatin1(WifiChannel::kName));
        std::optional<kav::engine::MethodResult> pending;
        slow.setMethodCallHandler([&pending](const kav::engine::MethodCall &,
                                             kav::engine::MethodResult result) { pending = result; });
        const auto runButton = [screen] {
            return screen->findChild<QAbstractButton *>(QStringLiteral("runHunt_hunt_network"));
        };
        QTRY_VERIFY(runButton() && runButton()->isEnabled()); // once the page has slid in
        QAbstractButton *run = runButton();
        run->setFocus(Qt::TabFocusReason);
        QTest::keyClick(run, Qt::Key_Space);
        QTRY_VERIFY(pending.has_value());
        QTRY_VERIFY(screen->findChild<QWidget *>(QStringLiteral("huntProgress")));
        QTRY_VERIFY2(textWithin(screen).contains(QStringLiteral("Executing: Unusual Port Communication")),
                     qPrintable(textWithin(screen)));
        QVERIFY(!screen->findChild<QAbstractButton *>(QStringLiteral("runHunt_hunt_spyware"))->isEnabled());
        QVERIFY(
            !qobject_cast<QAbstractButton *>(screen->findChild<QWidget *>(QStringLiteral("runAllCritical"))));
        pending->success(QVariant());
        slow.setMethodCallHandler({});
        QTRY_VERIFY(!m_provider->isHunting());
        // No finding and unevaluated rules: never "Clean".
        QTRY_VERIFY(screen->findChild<GlassBadge *>(QStringLiteral("huntBadge_hunt_network")));
        QCOMPARE(screen->findChild<GlassBadge *>(QStringLiteral("huntBadge_hunt_network"))->text(),
                 QStringLiteral("Inconclusive"));
    }

    void huntDetailsFromTheKeyboard()
    {
        ThreatHuntingScreen *screen = open();
        m_navigator->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_navigator.get()));
        QTRY_VERIFY(!m_provider->isLoading() && m_provider->hunts().size() == 6);
        await(m_provider->executeHunt(QStringLiteral("hunt_privesc")));
        QTRY_VERIFY(screen->findChild<QWidget *>(QStringLiteral("huntBadge_hunt_privesc")));
        QWidget *card = screen->findChild<QWidget *>(QStringLiteral("hunt_hunt_privesc"));
        QVERIFY(card && card->focusPolicy() & Qt::TabFocus);
        QTRY_VERIFY(card->isEnabled()); // once the page has slid in
        // Tab from the card reaches its run button, Shift+Tab comes back.
        card->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), card);
        int presses = 0;
        while (QApplication::focusWidget()->objectName() != QLatin1String("runHunt_hunt_privesc") &&
               presses < 6) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ++presses;
        }
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("runHunt_hunt_privesc"));
        for (int i = 0; i < presses; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), card);
        QTest::keyClick(card, Qt::Key_Return);
        QTRY_VERIFY(m_navigator->topRouteWidget() != screen);
        QWidget *sheet = m_navigator->topRouteWidget();
        QTRY_VERIFY(textWithin(sheet).contains(QStringLiteral("Rules Not Evaluated")));
        QVERIFY(textWithin(sheet).contains(QStringLiteral("Root Access Attempt")));
        QVERIFY(textWithin(sheet).contains(QStringLiteral("requires runtime telemetry")));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : sheet, Qt::Key_Escape);
        QTRY_COMPARE(m_navigator->topRouteWidget(), static_cast<QWidget *>(screen));
    }

    void runsTheCriticalHuntsFromTheTitleAction()
    {
        ThreatHuntingScreen *screen = open();
        m_navigator->show();
        QTRY_VERIFY(!m_provider->isLoading() && m_provider->hunts().size() == 6);
        const auto action = [screen] {
            return screen->findChild<QAbstractButton *>(QStringLiteral("runAllCritical"));
        };
        QTRY_VERIFY(action() && action()->isVisibleTo(screen) && action()->isEnabled());
        QCOMPARE(action()->accessibleName(), QStringLiteral("Run All Critical Hunts"));
        QTRY_VERIFY(action()->width() > 0 && action()->height() > 0);
        action()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(action(), Qt::Key_Return);
        QTRY_COMPARE(m_provider->huntResults().size(), 5);
        QVERIFY(!m_provider->getHuntResult(QStringLiteral("hunt_persistence")));
    }

    // A run reports what it found and reloads the list; a failed run says so in red and can run again.
    void correlationRunsFromItsCard_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("notice");
        QTest::newRow("found") << false << "Correlation run complete — 1 correlation found";
        QTest::newRow("failed") << true << "Correlation failed: ";
    }
    void correlationRunsFromItsCard()
    {
        QFETCH(bool, fails);
        QFETCH(QString, notice);
        m_env.backend().on(
            "POST", QStringLiteral("/api/v1/correlation/run"),
            fails ? FakeResponse::json(QJsonObject{{"detail", "engine down"}}, 400)
                  : FakeResponse::json(QJsonObject{{"correlations", QJsonArray{QJsonObject{}}}}));
        ThreatHuntingScreen *screen = open();
        m_navigator->show();
        screen->tabPage()->animateToTab(5);
        const auto card = [screen] { return screen->findChild<QWidget *>(QStringLiteral("runCorrelation")); };
        QTRY_VERIFY(card() && card()->isEnabled() && !m_provider->isLoadingCorrelations());
        const int loads = m_env.backend().count("GET", QStringLiteral("/api/v1/correlation"));
        card()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(card(), Qt::Key_Space);
        QTRY_VERIFY(m_navigator->snackBars()->currentText().startsWith(notice));
        QVERIFY(!screen->isRunningCorrelation());
        if (fails)
            QCOMPARE(m_navigator->snackBars()->currentBackground(), QColor::fromRgba(0xFFFF5C6C));
        else
            QTRY_COMPARE(m_env.backend().count("GET", QStringLiteral("/api/v1/correlation")), loads + 1);
        QTRY_VERIFY(card() && card()->isEnabled());
    }

    void searchNarrowsTheHunts()
    {
        ThreatHuntingScreen *screen = open();
        m_navigator->show();
        QTRY_VERIFY(!m_provider->isLoading() && m_provider->hunts().size() == 6);
        QTest::mouseClick(screen->tabPage()->searchButton(), Qt::LeftButton);
        QTest::keyClicks(screen->tabPage()->searchField(), QStringLiteral("T1571"));
        QTRY_VERIFY(!screen->findChild<QWidget *>(QStringLiteral("hunt_hunt_spyware")));
        QTRY_VERIFY(screen->findChild<QWidget *>(QStringLiteral("hunt_hunt_network")));
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("hunt_hunt_spyware")));
    }

    void graphEntityOpensItsDetails()
    {
        ThreatHuntingScreen *screen = open();
        m_navigator->show();
        QTRY_VERIFY(screen->graphView() && screen->graphView()->nodeCount() > 0);
        const QString first = screen->graphView()->keyboardOrder().first();
        screen->showEntityDetails(first);
        QTRY_VERIFY(m_navigator->topRouteWidget() != screen);
        QTRY_VERIFY(textWithin(m_navigator->topRouteWidget()).contains(QStringLiteral("Connected to ")));
    }
};

QTEST_MAIN(TestThreatHuntingScreens)
#include "tst_threat_hunting_screens.moc"
