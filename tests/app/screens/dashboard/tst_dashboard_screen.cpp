// The dashboard page over a fake backend and the real realtime stack fed by a fake WebSocket server:
// loaded data on the cards, an unreachable backend, live events arriving in the feed, the banner and
// the connection sheet, pull-to-refresh, the pages it opens, the drawer entry, and renders of the page
// in both themes (written as PNG files when KAV_SCREENSHOT_DIR is set).
#include "core/async.h"
#include "presentation/icons/icon_set.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/font_loader.h"
#include "presentation/theme/protection_verdict.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_gradient_background.h"
#include "providers/dashboard_provider.h"
#include "providers/provider_registry.h"
#include "providers/settings_provider.h"
#include "screens/dashboard_screen.h"
#include "screens/home/feature_drawer_entries.h"
#include "screens/scan/scan_page.h"
#include "services/api/kavandor_api_client.h"
#include "widgets/dashboard/connection_indicator.h"
#include "widgets/dashboard/dashboard_parts.h"

#include "app/screens/dashboard/dashboard_test_utils.h"
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/realtime_backend_fixture.h"
#include "support/screen_shots.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <memory>

using namespace kav::app;
using namespace std::chrono_literals;
using kav::test::await;
using kav::test::DashboardStatsPath;
using kav::test::FakeResponse;
using kav::test::RealtimeBackendFixture;
using kav::test::shownTexts;
using kav::test::textOf;

Q_DECLARE_METATYPE(kav::app::Brightness)

namespace {

QString threatFrame(const QString &value, const QString &severity)
{
    return QStringLiteral(
               "{\"type\":\"threat\",\"data\":{\"type\":\"domain\",\"value\":\"%1\",\"severity\":\"%2\"}}")
        .arg(value, severity);
}

QStringList eventValues(const QWidget *root)
{
    QStringList values;
    for (const QWidget *row : root->findChildren<QWidget *>(QStringLiteral("eventTile")))
        values.append(row->property("eventValue").toString());
    return values;
}

QWidget *card(const DashboardScreen &screen, const QString &name)
{
    return screen.findChild<QWidget *>(name);
}

// A page that stands in for a feature screen this build does not have.
class StandInPage : public QWidget {
public:
    explicit StandInPage(const QString &name) { setObjectName(name); }
};

} // namespace

class TestDashboardScreen : public QObject {
    Q_OBJECT

private:
    RealtimeBackendFixture m_env{RealtimeBackendFixture::deferred};

    // The dashboard samples, and every alert request answered as done.
    void serveSamples()
    {
        m_env.serveDashboardSamples();
        const auto done = [](const kav::test::RecordedRequest &) {
            return FakeResponse::json(QJsonObject{{"ok", true}});
        };
        m_env.backend().on("POST", QRegularExpression(QStringLiteral("/api/v1/alerts/.*")), done);
        m_env.backend().on("PUT", QRegularExpression(QStringLiteral("/api/v1/alerts/.*")), done);
    }

    // A screen whose first refresh has ended.
    std::unique_ptr<DashboardScreen> loadedScreen()
    {
        auto screen = std::make_unique<DashboardScreen>();
        [&] { QTRY_VERIFY(screen->isInitialized()); }();
        [&] { QTRY_COMPARE(screen->provider().loadState(), DashboardLoadState::loaded); }();
        return screen;
    }

    // Pushes the frames over the stream, waits until they all arrived and ends the provider's batch
    // interval, so the events that waited for it are shown.
    void sendFrames(const QStringList &frames)
    {
        const qint64 received = m_env.stream().eventsReceived() + frames.size();
        for (const QString &frame : frames)
            m_env.wsServer().sendText(frame);
        QTRY_COMPARE(m_env.stream().eventsReceived(), received);
        m_env.clock().advance(DashboardProvider::EventBatchInterval);
    }

    // Shows a navigator filled by `fill` over the gradient background at a phone-like and a desktop
    // size, checks that it drew, and writes the pictures when asked to.
    void render(const QString &name, Brightness brightness, const std::function<void(Navigator &)> &fill)
    {
        kav::test::renderScreenShots(
            name, brightness, [] { return new Navigator; },
            [&fill](QWidget *widget) {
                auto *navigator = static_cast<Navigator *>(widget);
                fill(*navigator);
                QTest::qWait(500);
                if (auto *sheet = navigator->findChild<ConnectionBottomSheet *>()) {
                    // Let the sheet finish sliding in.
                    QWidget *frame = sheet->parentWidget()->parentWidget();
                    QTRY_COMPARE(frame->geometry().bottom() + 1, navigator->height());
                }
            },
            0);
    }

private Q_SLOTS:
    void initTestCase() { kav::test::loadAppAssets(); }

    void init()
    {
        AppTheme::apply(qApp, Brightness::Dark);
        m_env.setUp();
    }

    void cleanup()
    {
        DashboardScreen::setAnalyticsPageFactory({});
        DashboardScreen::setScanPageFactory({});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_env.tearDown();
    }

    void showsTheLoadedData()
    {
        serveSamples();
        auto screen = std::make_unique<DashboardScreen>();
        QVERIFY(screen->findChild<Spinner *>()); // the spinner until the provider is initialised
        QTRY_VERIFY(screen->isInitialized());
        QTRY_COMPARE(screen->provider().loadState(), DashboardLoadState::loaded);

        QWidget *protection = card(*screen, QStringLiteral("protectionStatusCard"));
        QCOMPARE(textOf(protection, QStringLiteral("protectionLabel")), QStringLiteral("Good protection"));
        QCOMPARE(textOf(protection, QStringLiteral("lastScanLabel")).left(11), QStringLiteral("Last scan: "));

        QWidget *threats = card(*screen, QStringLiteral("threatStatsCard"));
        QCOMPARE(textOf(threats->findChild<QWidget *>(QStringLiteral("statBlockedToday")),
                        QStringLiteral("statValue")),
                 QStringLiteral("3"));
        QCOMPARE(textOf(threats->findChild<QWidget *>(QStringLiteral("statThisWeek")),
                        QStringLiteral("statValue")),
                 QStringLiteral("11"));
        QCOMPARE(textOf(threats->findChild<QWidget *>(QStringLiteral("severityChip_Critical")),
                        QStringLiteral("severityCount")),
                 QStringLiteral("12"));
        QCOMPARE(textOf(threats->findChild<QWidget *>(QStringLiteral("severityChip_Medium")),
                        QStringLiteral("severityCount")),
                 QStringLiteral("800"));
        QCOMPARE(textOf(threats, QStringLiteral("campaignWarningText")),
                 QStringLiteral("2 active threats targeting your device"));

        QWidget *alerts = card(*screen, QStringLiteral("recentAlertsWidget"));
        QCOMPARE(textOf(alerts, QStringLiteral("unreadCount")), QStringLiteral("1 unread"));
        QVERIFY(alerts->findChild<QWidget *>(QStringLiteral("alertTile_al-1")));
        QVERIFY(alerts->findChild<QWidget *>(QStringLiteral("alertTile_al-2")));

        QWidget *health = card(*screen, QStringLiteral("deviceHealthCard"));
        QCOMPARE(textOf(health, QStringLiteral("gradeText")), QStringLiteral("C"));
        QCOMPARE(textOf(health, QStringLiteral("issuesCount")), QStringLiteral("2 issues found"));

        QCOMPARE(textOf(screen.get(), QStringLiteral("updatedLine")), QStringLiteral("Updated Just now"));
        // No network: the banner says so and ignores taps.
        QVERIFY(screen->banner());
        QCOMPARE(screen->banner()->look().text, QStringLiteral("No network connection"));
        QVERIFY(!screen->banner()->look().tappable);

        // A tap on an alert marks it read at once and tells the backend.
        screen->resize(420, 860);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        auto *row = alerts->findChild<DashTapRow *>(QStringLiteral("alertTile_al-1"));
        const int before = m_env.backend().requests().size();
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(10, 10)); // the page is made anew under the click
        QTRY_VERIFY(!labelNamedUnread(*screen));
        const auto markedRead = [this] {
            for (const kav::test::RecordedRequest &request : m_env.backend().requests()) {
                if (request.path.contains(QStringLiteral("/alerts/al-1/read")))
                    return true;
            }
            return false;
        };
        QTRY_VERIFY(markedRead());
        QVERIFY(m_env.backend().requests().size() > before);
    }

    void rendersWithoutAnyBackend()
    {
        m_env.backend().setFallback([](const kav::test::RecordedRequest &) { return FakeResponse::drop(); });
        auto screen = loadedScreen();
        const QStringList texts = shownTexts(screen.get());
        for (const char *expected :
             {"Not assessed yet", "Unable to load threat data", "Unable to load alerts",
              "Health status unavailable", "Not connected to threat stream", "Updated Just now"})
            QVERIFY2(texts.contains(QString::fromUtf8(expected)), expected);
        // Nothing was loaded, so nothing may read as an all-clear.
        QVERIFY(!texts.contains(QStringLiteral("Your device is secure")));
        QVERIFY(!texts.contains(QStringLiteral("No recent alerts")));
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("lastScanLabel")));
        QVERIFY(screen->findChild<DashButton *>(QStringLiteral("startScanButton")));
    }

    void liveFeedShowsPushedEvents()
    {
        m_env.startRealtime(true);
        serveSamples();
        auto screen = loadedScreen();
        QTRY_COMPARE(screen->provider().connectionState(), WebSocketState::connected);
        QTRY_VERIFY(!screen->banner()); // no banner while connected
        QWidget *feed = card(*screen, QStringLiteral("realtimeEventsWidget"));
        QCOMPARE(textOf(feed, QStringLiteral("feedStatusText")), QStringLiteral("Live"));
        QVERIFY(shownTexts(feed).contains(QStringLiteral("Waiting for threat events...")));

        sendFrames({threatFrame(QStringLiteral("bad.example"), QStringLiteral("medium")),
                    threatFrame(QStringLiteral("worse.example"), QStringLiteral("critical"))});
        QTRY_COMPARE(eventValues(card(*screen, QStringLiteral("realtimeEventsWidget"))),
                     (QStringList{QStringLiteral("worse.example"), QStringLiteral("bad.example")}));
        feed = card(*screen, QStringLiteral("realtimeEventsWidget"));
        QVERIFY(shownTexts(feed).contains(QStringLiteral("CRITICAL")));
        QVERIFY(shownTexts(feed).contains(QStringLiteral("MEDIUM")));
    }

    void bannerAndConnectionSheet()
    {
        m_env.startRealtime(true);
        serveSamples();
        Navigator navigator;
        navigator.resize(420, 860);
        auto *screen = new DashboardScreen;
        navigator.setHome(screen);
        navigator.show();
        QTRY_VERIFY(screen->isInitialized());
        QTRY_COMPARE(screen->provider().connectionState(), WebSocketState::connected);
        QTRY_VERIFY(!screen->banner());

        // The sheet shows a snapshot; "Disconnect" closes it and closes the stream.
        auto sheetTask = screen->showConnectionSheet();
        ConnectionHealthCard *health = nullptr;
        QTRY_VERIFY((health = navigator.findChild<ConnectionHealthCard *>()));
        QCOMPARE(textOf(health, QStringLiteral("connectionStatusText")), QStringLiteral("Connected"));
        QCOMPARE(health->actionButton()->label(), QStringLiteral("Disconnect"));
        health->actionButton()->click();
        await(sheetTask);
        QTRY_COMPARE(screen->provider().connectionState(), WebSocketState::disconnected);

        // Disconnected: the banner invites a connect, and a tap reconnects.
        QTRY_VERIFY(screen->banner());
        QCOMPARE(screen->banner()->look().text, QStringLiteral("Not connected to live threat stream"));
        QVERIFY(screen->banner()->look().showsArrow);
        QCOMPARE(
            textOf(card(*screen, QStringLiteral("realtimeEventsWidget")), QStringLiteral("feedStatusText")),
            QStringLiteral("Offline"));
        screen->banner()->click();
        QTRY_COMPARE(screen->provider().connectionState(), WebSocketState::connected);
        QTRY_VERIFY(!screen->banner());
    }

    void pullToRefreshRunsAVisibleRefresh()
    {
        serveSamples();
        auto screen = loadedScreen();
        screen->resize(420, 860);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        QList<DashboardLoadState> states;
        connect(&screen->provider(), &DashboardProvider::changed, this,
                [&] { states.append(screen->provider().loadState()); });
        QWidget *viewport = screen->scrollArea()->viewport();
        for (int i = 0; i < 2; ++i) {
            QWheelEvent wheel(QPointF(100, 100), viewport->mapToGlobal(QPointF(100, 100)), QPoint(),
                              QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewport, &wheel);
        }
        QTRY_VERIFY(!screen->isPullRefreshing());
        // A visible refresh: loading, then loaded.
        QCOMPARE(states,
                 (QList<DashboardLoadState>{DashboardLoadState::loading, DashboardLoadState::loaded}));

        // One wheel step is not enough.
        states.clear();
        QTest::qWait(500); // the pull gesture resets
        QWheelEvent step(QPointF(100, 100), viewport->mapToGlobal(QPointF(100, 100)), QPoint(),
                         QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &step);
        QVERIFY(!screen->isPullRefreshing());
        QVERIFY(states.isEmpty());
    }

    void destinations()
    {
        serveSamples();
        Navigator navigator;
        navigator.resize(420, 860);
        auto *screen = new DashboardScreen;
        navigator.setHome(screen);
        navigator.show();
        QTRY_COMPARE(screen->provider().loadState(), DashboardLoadState::loaded);

        // Neither analytics nor the scanning page is part of this build: the taps do nothing.
        screen->openAnalytics();
        await(screen->navigateToScan());
        QCOMPARE(navigator.routeCount(), 1);

        screen->setAnalyticsPage([] { return new StandInPage(QStringLiteral("analytics")); });
        QTest::mouseClick(card(*screen, QStringLiteral("threatStatsCard")), Qt::LeftButton);
        QCOMPARE(navigator.topRouteName(), QStringLiteral("analytics"));
        navigator.pop();
        QTRY_COMPARE(navigator.routeCount(), 1);

        // A scan that ran to its end brings a silent refresh; leaving early brings none. Meanwhile
        // the card shows the scan running.
        const auto scanButton = [&] {
            return screen->findChild<DashButton *>(QStringLiteral("startScanButton"));
        };
        const auto protectionText = [&](const char *name) {
            return textOf(card(*screen, QStringLiteral("protectionStatusCard")), QString::fromLatin1(name));
        };
        const QString backendLine = protectionText("lastScanLabel"); // the backend's last scan
        QVERIFY(backendLine.startsWith(QStringLiteral("Last scan: ")));
        QVERIFY(backendLine != QStringLiteral("Last scan: Just now"));
        screen->setScanPage([] { return new StandInPage(QStringLiteral("scanning")); });
        const int before = m_env.backend().count("GET", DashboardStatsPath);
        auto early = screen->navigateToScan();
        QTRY_COMPARE(navigator.topRouteName(), QStringLiteral("scanning"));
        QCOMPARE(scanButton()->label(), QStringLiteral("Scanning..."));
        QVERIFY(!scanButton()->isEnabled());
        navigator.pop();
        await(early);
        QTest::qWait(100);
        QCOMPARE(m_env.backend().count("GET", DashboardStatsPath), before);
        QCOMPARE(scanButton()->label(), QStringLiteral("Start Scan"));
        QVERIFY(scanButton()->isEnabled());
        QCOMPARE(protectionText("lastScanLabel"), backendLine);

        // The backend still answers its older last scan: the page keeps the one that just ended,
        // with what it found.
        m_env.clock().advance(2min); // within the refresh period
        auto completed = screen->navigateToScan();
        QTRY_COMPARE(navigator.topRouteName(), QStringLiteral("scanning"));
        ScanResult result;
        result.threats = {QVariantMap{{QStringLiteral("severity"), QStringLiteral("HIGH")}}};
        navigator.pop(QVariant::fromValue(result));
        await(completed);
        QTRY_COMPARE(m_env.backend().count("GET", DashboardStatsPath), before + 1);
        QTRY_COMPARE(screen->provider().loadState(), DashboardLoadState::loaded);
        QCOMPARE(scanButton()->label(), QStringLiteral("Start Scan"));
        QCOMPARE(protectionText("lastScanLabel"), QStringLiteral("Last scan: Just now"));
        QCOMPARE(protectionText("lastScanResultLabel"), QStringLiteral("1 threat found"));

        // A page that closes with a result of another kind: the time only.
        auto other = screen->navigateToScan();
        QTRY_COMPARE(navigator.topRouteName(), QStringLiteral("scanning"));
        navigator.pop(QVariant(QStringLiteral("scan result")));
        await(other);
        QTRY_COMPARE(m_env.backend().count("GET", DashboardStatsPath), before + 2);
        QCOMPARE(protectionText("lastScanLabel"), QStringLiteral("Last scan: Just now"));
        QCOMPARE(protectionText("lastScanResultLabel"), QStringLiteral("<none>"));
    }

    // Texts from the backend wrap or are cut where they must and never widen the page: a
    // 5,000-character word in an alert and in a live event, at 420 pixels.
    void longTextsNeverWidenThePage()
    {
        m_env.startRealtime(true);
        const QString word(5000, QLatin1Char('w'));
        QJsonObject summary =
            RealtimeBackendFixture::dashboardSample(QStringLiteral("dashboard_summary.json"));
        QJsonArray alerts = summary.value(QStringLiteral("recent_alerts")).toArray();
        QJsonObject alert = alerts.at(0).toObject();
        alert.insert(QStringLiteral("title"), word);
        alert.insert(QStringLiteral("description"), word);
        alert.insert(QStringLiteral("category"), word);
        alerts.replace(0, alert);
        summary.insert(QStringLiteral("recent_alerts"), alerts);
        QJsonObject health = summary.value(QStringLiteral("device_health")).toObject();
        health.insert(QStringLiteral("issues"), QJsonArray{word});
        summary.insert(QStringLiteral("device_health"), health);
        m_env.serveDashboardSamples(summary);

        Navigator navigator;
        navigator.resize(420, 860);
        auto *screen = new DashboardScreen;
        navigator.setHome(screen);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        QTRY_COMPARE(screen->provider().loadState(), DashboardLoadState::loaded);
        QTRY_COMPARE(screen->provider().connectionState(), WebSocketState::connected);
        sendFrames({QStringLiteral(R"({"type":"threat","data":{"type":"%1","value":"%1","severity":"high",)"
                                   R"("description":"%1"}})")
                        .arg(word)});
        QTRY_VERIFY(!eventValues(screen).isEmpty());
        QTRY_COMPARE(screen->provider().loadState(), DashboardLoadState::loaded);
        QTest::qWait(50);

        QScrollArea *scroll = screen->scrollArea();
        QCOMPARE(scroll->horizontalScrollBar()->maximum(), 0);
        QVERIFY2(
            scroll->widget()->width() <= scroll->viewport()->width(),
            qPrintable(
                QStringLiteral("%1 > %2").arg(scroll->widget()->width()).arg(scroll->viewport()->width())));
        QVERIFY(screen->width() <= 420);
        for (const char *name : {"protectionStatusCard", "threatStatsCard", "recentAlertsWidget",
                                 "realtimeEventsWidget", "deviceHealthCard"}) {
            const QWidget *shown = card(*screen, QString::fromLatin1(name));
            QVERIFY2(shown, name);
            const QRect inViewport(shown->mapTo(scroll->viewport(), QPoint(0, 0)), shown->size());
            QVERIFY2(inViewport.right() < scroll->viewport()->width(), name);
        }
    }

    void settingsAndResume()
    {
        serveSamples();
        ProviderRegistry registry;
        registry.add<SettingsProvider>(ProviderRegistry::construct<SettingsProvider>());
        Navigator navigator;
        registry.attachTo(&navigator);
        navigator.resize(420, 860);
        auto *screen = new DashboardScreen;
        navigator.setHome(screen);
        navigator.show();
        QTRY_COMPARE(screen->provider().loadState(), DashboardLoadState::loaded);

        // The header's settings icon pushes the settings hub as a page of its own.
        auto *settings = screen->findChild<DashTapRow *>(QStringLiteral("settingsAction"));
        QVERIFY(settings);
        settings->click();
        QTRY_COMPARE(navigator.routeCount(), 2);
        QCOMPARE(navigator.topRouteWidget()->objectName(), QStringLiteral("settingsScreen"));
        navigator.pop();
        QTRY_COMPARE(navigator.routeCount(), 1);

        // Coming back to the foreground refreshes silently (fetching anew); other changes do not.
        const int before = m_env.backend().count("GET", DashboardStatsPath);
        QMetaObject::invokeMethod(qApp, "applicationStateChanged",
                                  Q_ARG(Qt::ApplicationState, Qt::ApplicationInactive));
        QTest::qWait(100);
        QCOMPARE(m_env.backend().count("GET", DashboardStatsPath), before);
        QMetaObject::invokeMethod(qApp, "applicationStateChanged",
                                  Q_ARG(Qt::ApplicationState, Qt::ApplicationActive));
        QTRY_COMPARE(m_env.backend().count("GET", DashboardStatsPath), before + 1);
        QTRY_COMPARE(screen->provider().loadState(), DashboardLoadState::loaded);
    }

    void followsTheBrightness()
    {
        serveSamples();
        auto screen = loadedScreen();
        AppTheme::apply(qApp, Brightness::Light);
        for (const char *name : {"connectionAction", "settingsAction"}) {
            auto *icon = screen->findChild<QWidget *>(QString::fromLatin1(name))->findChild<DuotoneIcon *>();
            QCOMPARE(icon->color(), std::optional<QColor>(AppTheme::light().scheme.onSurfaceVariant));
        }
        // The cards are made anew in the light inks.
        auto *label = screen->findChild<TextLabel *>(QStringLiteral("protectionLabel"));
        QCOMPARE(label->textStyle().color, ProtectionVerdict::fromScore(87.5).ink());
        AppTheme::apply(qApp, Brightness::Dark);
        label = screen->findChild<TextLabel *>(QStringLiteral("protectionLabel"));
        QCOMPARE(label->textStyle().color, ProtectionVerdict::fromScore(87.5).ink());
    }

    void closingKeepsTheSharedStream()
    {
        m_env.startRealtime(true);
        serveSamples();
        auto screen = loadedScreen();
        QTRY_COMPARE(screen->provider().connectionState(), WebSocketState::connected);
        screen.reset();
        QTest::qWait(100);
        QCOMPARE(m_env.manager().connectionState(), WebSocketState::connected);
        QCOMPARE(m_env.wsServer().connectionCount(), 1);

        // Closed while the provider is still starting: nothing goes on afterwards.
        auto early = std::make_unique<DashboardScreen>();
        early.reset();
        QTest::qWait(100);
    }

    void drawerOpensTheDashboard()
    {
        const QList<DrawerEntry> &entries = featureDrawerEntries();
        const auto entry = std::find_if(entries.cbegin(), entries.cend(),
                                        [](const DrawerEntry &e) { return e.title == u"Dashboard"; });
        QVERIFY(entry != entries.cend());
        QVERIFY(entry->isAvailable());
        std::unique_ptr<QWidget> page(entry->screen());
        QVERIFY(qobject_cast<DashboardScreen *>(page.get()));
    }

    void renders_data()
    {
        QTest::addColumn<Brightness>("brightness");
        QTest::newRow("dark") << Brightness::Dark;
        QTest::newRow("light") << Brightness::Light;
    }

    void renders()
    {
        QFETCH(Brightness, brightness);
        m_env.startRealtime(true);
        serveSamples();
        render(QStringLiteral("dashboard-loaded"), brightness, [this](Navigator &navigator) {
            auto *screen = new DashboardScreen;
            navigator.setHome(screen);
            QTRY_COMPARE(screen->provider().loadState(), DashboardLoadState::loaded);
            QTRY_COMPARE(screen->provider().connectionState(), WebSocketState::connected);
            sendFrames({threatFrame(QStringLiteral("login-verify.example"), QStringLiteral("critical")),
                        threatFrame(QStringLiteral("203.0.113.9"), QStringLiteral("low"))});
            QTRY_COMPARE(screen->provider().realtimeEvents().size(), 2);
            QTRY_COMPARE(screen->provider().loadState(), DashboardLoadState::loaded);
        });
        render(QStringLiteral("dashboard-feed"), brightness, [this](Navigator &navigator) {
            auto *screen = new DashboardScreen;
            navigator.setHome(screen);
            QTRY_COMPARE(screen->provider().loadState(), DashboardLoadState::loaded);
            m_env.wsServer().sendText(
                threatFrame(QStringLiteral("pay-update.example"), QStringLiteral("high")));
            QTRY_VERIFY(!screen->provider().realtimeEvents().isEmpty());
            QTRY_COMPARE(screen->provider().loadState(), DashboardLoadState::loaded);
            QScrollArea *scroll = screen->scrollArea();
            QTest::qWait(50);
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        });
        render(QStringLiteral("dashboard-sheet"), brightness, [](Navigator &navigator) {
            auto *screen = new DashboardScreen;
            navigator.setHome(screen);
            QTRY_COMPARE(screen->provider().loadState(), DashboardLoadState::loaded);
            startDetachedSheet(screen);
        });
        // The first refresh still running: every card busy.
        m_env.backend().clearRoutes();
        m_env.backend().setFallback(
            [](const kav::test::RecordedRequest &) { return FakeResponse::json(QJsonObject{}).after(3s); });
        KavandorApiClient::resetInstance();
        await(KavandorApiClient::instance().init(m_env.backend().baseUrl().toString()));
        await(KavandorApiClient::instance().registrationSettled());
        render(QStringLiteral("dashboard-busy"), brightness, [](Navigator &navigator) {
            auto *screen = new DashboardScreen;
            navigator.setHome(screen);
            QTRY_VERIFY(screen->isInitialized());
            QCOMPARE(screen->provider().loadState(), DashboardLoadState::loading);
        });

        // Nothing reachable and nothing cached.
        m_env.backend().clearRoutes();
        m_env.backend().setFallback([](const kav::test::RecordedRequest &) { return FakeResponse::drop(); });
        m_env.startClient(m_env.backend().baseUrl().toString());
        m_env.startRealtime(false);
        render(QStringLiteral("dashboard-offline"), brightness, [](Navigator &navigator) {
            auto *screen = new DashboardScreen;
            navigator.setHome(screen);
            QTRY_COMPARE(screen->provider().loadState(), DashboardLoadState::loaded);
        });
    }

private:
    static bool labelNamedUnread(const DashboardScreen &screen)
    {
        return screen.findChild<QWidget *>(QStringLiteral("unreadCount")) != nullptr;
    }
    static void startDetachedSheet(DashboardScreen *screen)
    {
        // The sheet stays open for the picture; its task ends when the navigator goes.
        startDetached(screen->showConnectionSheet(), "connection sheet");
    }
};

QTEST_MAIN(TestDashboardScreen)
#include "tst_dashboard_screen.moc"
