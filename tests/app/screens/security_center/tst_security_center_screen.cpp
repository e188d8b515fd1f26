// The Security Center on real widgets over a fake backend (and over none): the score and its
// verdict, the alert strip, the intelligence figures and severity bar, the recent alerts, the
// protection switches writing their settings, and the shortcuts opening their pages.
#include "support/await.h"
#include "support/fake_backend.h"
#include "support/realtime_backend_fixture.h"
#include "support/screen_shots.h"

#include "core/preference_store.h"
#include "presentation/icons/icon_set.h"
#include "presentation/navigation/navigator.h"
#include "presentation/navigation/snack_bar.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/theme/font_loader.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_gradient_background.h"
#include "providers/dashboard_provider.h"
#include "providers/settings_provider.h"
#include "screens/security_center_screen.h"
#include "widgets/home/home_card_parts.h"
#include "widgets/settings/settings_widgets.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <memory>

using namespace kav::app;
using kav::test::await;
using kav::test::DashboardStatsPath;
using kav::test::RealtimeBackendFixture;

namespace {

QJsonObject summarySample()
{
    return RealtimeBackendFixture::dashboardSample(QStringLiteral("dashboard_summary.json"));
}

QJsonObject summaryWithScore(double score)
{
    QJsonObject summary = summarySample();
    QJsonObject protection = summary.value(QStringLiteral("protection")).toObject();
    protection.insert(QStringLiteral("score"), score);
    summary.insert(QStringLiteral("protection"), protection);
    return summary;
}

QString labelText(const QWidget *root, const QString &name)
{
    auto *label = root->findChild<BrandTextLabel *>(name);
    return label ? label->plainText() : QStringLiteral("<missing %1>").arg(name);
}

void click(QWidget *widget)
{
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

} // namespace

Q_DECLARE_METATYPE(kav::app::Brightness)

class TestSecurityCenterScreen : public QObject {
    Q_OBJECT

private:
    // No WebSocket server and no network: the stream stays closed. Each test starts the client itself.
    RealtimeBackendFixture m_env{RealtimeBackendFixture::deferred};
    std::unique_ptr<SettingsProvider> m_settings;
    std::unique_ptr<Navigator> m_navigator;

    // The screen as the first page of a navigator, shown; waits until its provider has loaded.
    SecurityCenterScreen *open(SecurityCenterScreen::Destinations destinations = {})
    {
        auto *screen = new SecurityCenterScreen(*m_settings, std::move(destinations));
        m_navigator->setHome(screen);
        m_navigator->show();
        [&] { QTRY_VERIFY_WITH_TIMEOUT(screen->isInitialized(), 10000); }();
        [&] {
            QTRY_COMPARE_WITH_TIMEOUT(screen->provider().loadState(), DashboardLoadState::loaded, 10000);
        }();
        return screen;
    }

private Q_SLOTS:
    void initTestCase() { kav::test::loadAppAssets(); }

    void init()
    {
        kav::test::RealtimeBackendOptions options;
        options.webSocketServer = false;
        options.startClient = false;
        m_env.setUp(std::move(options));
        m_settings = std::make_unique<SettingsProvider>();
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(420, 860);
    }

    void cleanup()
    {
        m_navigator.reset();
        m_settings.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_env.tearDown();
    }

    void withBackend()
    {
        m_env.serveDashboardSamples();
        m_env.startClient(m_env.backend().baseUrl().toString());
        SecurityCenterScreen *screen = open();
        QCOMPARE(screen->securityScore(), 88); // 87.5, half away from zero
        QCOMPARE(screen->scoreText(), QStringLiteral("88"));
        QCOMPARE(screen->statusText(), QStringLiteral("Good protection"));
        QVERIFY(!screen->alertStripShown());
        QCOMPARE(labelText(screen, QStringLiteral("blockedToday")), QStringLiteral("3"));
        QCOMPARE(labelText(screen, QStringLiteral("pastSevenDays")), QStringLiteral("11"));
        QCOMPARE(labelText(screen, QStringLiteral("intelKnownThreats")), QStringLiteral("15.2K"));
        QCOMPARE(labelText(screen, QStringLiteral("intelLast24h")), QStringLiteral("12"));
        QCOMPARE(labelText(screen, QStringLiteral("intelLast7d")), QStringLiteral("90"));

        // Severity: critical 12, high none, medium 800, low none: two segments, all four labels.
        auto *bar = screen->findChild<SegmentBar *>(QStringLiteral("severityBar"));
        QCOMPARE(bar->segments().size(), 2);
        QCOMPARE(bar->segments().at(0).first, 12.0);
        QCOMPARE(bar->segments().at(0).second, QColor::fromRgba(0xFFE0354A));
        QCOMPARE(bar->segments().at(1).first, 800.0);
        QCOMPARE(bar->segments().at(1).second, QColor::fromRgba(0xFFFF3DA6));
        QStringList counts;
        for (auto *label : screen->findChildren<BrandTextLabel *>(QStringLiteral("severityCount")))
            counts << label->plainText();
        QCOMPARE(counts, (QStringList{"12", "0", "800", "0"}));
        QVERIFY(screen->findChild<QWidget *>(QStringLiteral("severityLabels"))->isVisibleTo(screen));

        // The two recent alerts, in server order; the severe one in the error ink.
        QStringList titles;
        for (auto *title : screen->findChildren<TextLabel *>(QStringLiteral("recentAlertTitle")))
            titles << title->text();
        QCOMPARE(titles, (QStringList{"Phishing link blocked", "Untrusted Wi-Fi"}));
        QCOMPARE(
            screen->findChildren<TextLabel *>(QStringLiteral("recentAlertTitle")).first()->textStyle().color,
            AppColors::errorInk());
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("noRecentActivity")));
    }

    void scoreBands_data()
    {
        QTest::addColumn<double>("score");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("strip");
        QTest::newRow("49.5 rounds up") << 49.5 << "50"
                                        << "Needs attention" << false;
        QTest::newRow("49.4 rounds down") << 49.4 << "49"
                                          << "At risk" << true;
        QTest::newRow("0") << 0.0 << "0"
                           << "At risk" << true;
        QTest::newRow("89.5") << 89.5 << "90"
                              << "Excellent protection" << false;
    }

    void scoreBands()
    {
        QFETCH(double, score);
        QFETCH(QString, shown);
        QFETCH(QString, status);
        QFETCH(bool, strip);
        m_env.serveDashboardSamples(summaryWithScore(score));
        m_env.startClient(m_env.backend().baseUrl().toString());
        int settingsPages = 0;
        SecurityCenterScreen::Destinations destinations;
        destinations.settings = [&settingsPages] {
            ++settingsPages;
            auto *page = new QWidget;
            page->setObjectName(QStringLiteral("settingsPage"));
            return page;
        };
        SecurityCenterScreen *screen = open(std::move(destinations));
        QCOMPARE(screen->scoreText(), shown);
        QCOMPARE(screen->statusText(), status);
        QCOMPARE(screen->alertStripShown(), strip);
        if (strip) {
            click(screen->findChild<Pressable *>(QStringLiteral("securityAlertStrip")));
            QCOMPARE(settingsPages, 1);
            QCOMPARE(m_navigator->routeCount(), 2);
        }
    }

    void noBackend()
    {
        m_env.startClient(QStringLiteral("http://127.0.0.1:1")); // nothing listens there
        auto *screen = new SecurityCenterScreen(*m_settings);
        // Until the answers are in the activity card is loading, not empty.
        const QWidget *pending = screen->findChild<QWidget *>(QStringLiteral("recentActivityLoading"));
        QVERIFY(pending);
        QCOMPARE(pending->property("viewState").toString(), QStringLiteral("loading"));
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("noRecentActivity")));
        m_navigator->setHome(screen);
        m_navigator->show();
        QTRY_VERIFY_WITH_TIMEOUT(screen->isInitialized(), 10000);
        QTRY_COMPARE_WITH_TIMEOUT(screen->provider().loadState(), DashboardLoadState::loaded, 10000);
        DashboardProvider &provider = screen->provider();
        QVERIFY(!provider.summary());
        QVERIFY(!provider.stats());
        QVERIFY(!provider.protectionStatus());
        QCOMPARE(provider.timeSinceRefresh(), std::optional<QString>(QStringLiteral("Just now")));
        QCOMPARE(screen->scoreText(), QStringLiteral("—"));
        QCOMPARE(screen->statusText(), QStringLiteral("Not assessed yet"));
        QVERIFY(!screen->alertStripShown());
        QCOMPARE(labelText(screen, QStringLiteral("blockedToday")), QStringLiteral("0"));
        QCOMPARE(labelText(screen, QStringLiteral("pastSevenDays")), QStringLiteral("0"));
        QCOMPARE(labelText(screen, QStringLiteral("intelKnownThreats")), QStringLiteral("0"));
        auto *bar = screen->findChild<SegmentBar *>(QStringLiteral("severityBar"));
        QVERIFY(bar->segments().isEmpty());
        QCOMPARE(bar->trackColor(), Brand::surface2());
        QVERIFY(!screen->findChild<QWidget *>(QStringLiteral("severityLabels"))->isVisibleTo(screen));
        QTRY_VERIFY(screen->findChild<QWidget *>(QStringLiteral("noRecentActivity")));
        QCOMPARE(screen->findChild<QWidget *>(QStringLiteral("noRecentActivity"))->property("viewState"),
                 QVariant(QStringLiteral("empty")));
        QTRY_VERIFY(!screen->findChild<QWidget *>(QStringLiteral("recentActivityLoading")));
    }

    void onlyTheFirstThreeAlerts()
    {
        QJsonObject summary = summarySample();
        QJsonArray alerts;
        for (int i = 0; i < 5; ++i) {
            alerts.append(QJsonObject{{"id", QStringLiteral("a%1").arg(i)},
                                      {"category", "url"},
                                      {"title", QStringLiteral("Alert %1").arg(i)},
                                      {"description", "d"},
                                      {"severity", "low"},
                                      {"created_at", "2026-01-01T10:00:00"}});
        }
        summary.insert(QStringLiteral("recent_alerts"), alerts);
        m_env.serveDashboardSamples(summary);
        m_env.startClient(m_env.backend().baseUrl().toString());
        SecurityCenterScreen *screen = open();
        QStringList titles;
        for (auto *title : screen->findChildren<TextLabel *>(QStringLiteral("recentAlertTitle")))
            titles << title->text();
        QCOMPARE(titles, (QStringList{"Alert 0", "Alert 1", "Alert 2"}));
        // Local times without a zone: two hours before the clock's noon.
        QCOMPARE(labelText(screen, QStringLiteral("recentAlertAge")), QStringLiteral("2h ago"));
    }

    void alertTexts()
    {
        const QDateTime now(QDate(2026, 1, 2), QTime(12, 0));
        QCOMPARE(SecurityCenterScreen::alertAge(now.addSecs(-90 * 60), now), QStringLiteral("1h ago"));
        QCOMPARE(SecurityCenterScreen::alertAge(now.addSecs(-25 * 3600), now), QStringLiteral("1d ago"));
        QCOMPARE(SecurityCenterScreen::alertAge(now.addSecs(-30), now), QStringLiteral("Just now"));
        QCOMPARE(SecurityCenterScreen::categoryIcon(QStringLiteral("sms")), QStringLiteral("chat_dots"));
        QCOMPARE(SecurityCenterScreen::categoryIcon(QStringLiteral("network")),
                 QStringLiteral("wi_fi_router"));
        QCOMPARE(SecurityCenterScreen::categoryIcon(QStringLiteral("phishing")), QStringLiteral("shield"));
    }

    void switchesWriteTheirSettings_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("key");
        QTest::newRow("sms") << "sms"
                             << "prot_sms";
        QTest::newRow("url") << "url"
                             << "prot_url";
        QTest::newRow("qr") << "qr"
                            << "prot_qr";
        QTest::newRow("network") << "network"
                                 << "prot_network";
    }

    void switchesWriteTheirSettings()
    {
        QFETCH(QString, row);
        QFETCH(QString, key);
        m_env.startClient(QStringLiteral("http://127.0.0.1:1"));
        SecurityCenterScreen *screen = open();
        // The screen loaded the settings once after its first frame, and nothing keeps reloading them.
        QTRY_VERIFY(m_settings->isLoaded());
        QSignalSpy settingsChanged(m_settings.get(), &SettingsProvider::changed);
        QTest::qWait(100);
        QCOMPARE(settingsChanged.count(), 0);

        const ProtectionSettings before = m_settings->protectionSettings();
        auto *toggle = screen->findChild<SettingsSwitch *>(QStringLiteral("protectionSwitch_") + row);
        QVERIFY(toggle);
        QVERIFY(toggle->isChecked());
        click(toggle);
        QTRY_COMPARE(m_env.prefs().boolOr(key, true), false);
        QVERIFY(!toggle->isChecked());
        // Only that switch changed.
        const ProtectionSettings after = m_settings->protectionSettings();
        const QStringList keys{"prot_sms",     "prot_url",     "prot_qr",       "prot_app",
                               "prot_network", "prot_darkweb", "prot_realtime", "prot_autoblock"};
        for (const QString &other : keys) {
            if (other != key)
                QCOMPARE(m_env.prefs().boolOr(other, other != QStringLiteral("prot_autoblock")),
                         other != QStringLiteral("prot_autoblock"));
        }
        QVERIFY(!(after == before));

        // A change made elsewhere shows at once.
        await(m_settings->updateProtection(ProtectionSettings()));
        QVERIFY(toggle->isChecked());
    }

    // A switch whose write fails says so in a snack bar instead of passing for stored.
    void failedSwitchWriteIsSaid()
    {
        m_env.startClient(QStringLiteral("http://127.0.0.1:1"));
        // A folder that is a file: no write succeeds there, whoever runs the test.
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        PreferenceStore unwritable(dir.filePath(QStringLiteral("blocker/prefs.json")));
        PreferenceStore::setInstance(&unwritable);
        auto restore = qScopeGuard([this] { PreferenceStore::setInstance(&m_env.prefs()); });
        SettingsProvider settings;
        kav::test::await(settings.init());
        auto *screen = new SecurityCenterScreen(settings);
        m_navigator->setHome(screen);
        m_navigator->show();
        QTRY_VERIFY_WITH_TIMEOUT(screen->isInitialized(), 10000);
        QVERIFY(!m_navigator->snackBars()->isShowingNotice());
        click(screen->findChild<SettingsSwitch *>(QStringLiteral("protectionSwitch_sms")));
        QTRY_VERIFY(m_navigator->snackBars()->isShowingNotice());
        const QString text = m_navigator->snackBars()->currentText();
        QVERIFY2(text.startsWith(QStringLiteral("Failed to save settings: Could not save the preference")),
                 qPrintable(text));
        m_navigator->setHome(new QWidget); // the screen goes before the provider it shows
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void shortcutsOpenTheirPages()
    {
        m_env.startClient(QStringLiteral("http://127.0.0.1:1"));
        QStringList opened;
        auto page = [&opened](const QString &name) -> ScreenFactory {
            return [&opened, name] {
                opened << name;
                auto *widget = new QWidget;
                widget->setObjectName(name);
                return widget;
            };
        };
        SecurityCenterScreen::Destinations destinations;
        destinations.qrScanner = page(QStringLiteral("qr"));
        destinations.intelligenceCore = page(QStringLiteral("intel"));
        destinations.darkWeb = page(QStringLiteral("darkweb"));
        SecurityCenterScreen *screen = open(std::move(destinations));
        click(screen->findChild<QWidget *>(QStringLiteral("quickAction_qr")));
        click(screen->findChild<QWidget *>(QStringLiteral("quickAction_sms"))); // not in this build
        click(screen->findChild<QWidget *>(QStringLiteral("intelViewAll")));
        click(screen->findChild<QWidget *>(QStringLiteral("feature_darkweb")));
        click(screen->findChild<QWidget *>(QStringLiteral("feature_footprint"))); // not in this build
        QCOMPARE(opened, (QStringList{"qr", "intel", "darkweb"}));
        QCOMPARE(m_navigator->routeCount(), 4);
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
        m_env.serveDashboardSamples(summaryWithScore(49.4));
        m_env.startClient(m_env.backend().baseUrl().toString());
        auto make = [this]() -> QWidget * { return new SecurityCenterScreen(*m_settings); };
        auto scrolledTo = [](int eighths) {
            return [eighths](QWidget *w) {
                auto *screen = static_cast<SecurityCenterScreen *>(w);
                QTRY_COMPARE_WITH_TIMEOUT(screen->provider().loadState(), DashboardLoadState::loaded, 10000);
                QTest::qWait(50);
                QScrollBar *bar = w->findChild<QScrollArea *>()->verticalScrollBar();
                bar->setValue(bar->maximum() * eighths / 8);
            };
        };
        kav::test::renderScreenShots(QStringLiteral("security-center"), brightness, make, scrolledTo(0));
        kav::test::renderScreenShots(QStringLiteral("security-center-middle"), brightness, make,
                                     scrolledTo(4));
        kav::test::renderScreenShots(QStringLiteral("security-center-bottom"), brightness, make,
                                     scrolledTo(8));
        m_env.startClient(QStringLiteral("http://127.0.0.1:1"));
        // Without answers the score is not assessed and the activity card says there is none.
        const kav::test::OnScreen offline{
            {QStringLiteral("Not assessed yet"), QStringLiteral("No recent security activity")},
            QStringLiteral("empty")};
        kav::test::renderScreenShots(QStringLiteral("security-center-offline"), brightness, make, offline,
                                     scrolledTo(0));
        kav::test::renderScreenShots(QStringLiteral("security-center-offline-bottom"), brightness, make,
                                     offline, scrolledTo(8));
    }

    void pullingTheTopOrTheKeysRefreshVisibly()
    {
        m_env.serveDashboardSamples();
        m_env.startClient(m_env.backend().baseUrl().toString());
        SecurityCenterScreen *screen = open();
        m_navigator->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_navigator.get()));
        QList<DashboardLoadState> states;
        connect(&screen->provider(), &DashboardProvider::changed, this,
                [&] { states.append(screen->provider().loadState()); });
        auto *spinner = screen->findChild<QWidget *>(QStringLiteral("pullRefreshIndicator"));
        QVERIFY(spinner);
        QCOMPARE(spinner->y(), 74);

        // The wheel turned up twice at the top of the page.
        QWidget *viewport = screen->findChild<QScrollArea *>()->viewport();
        for (int i = 0; i < 2; ++i) {
            QWheelEvent wheel(QPointF(100, 100), viewport->mapToGlobal(QPointF(100, 100)), QPoint(),
                              QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(viewport, &wheel);
        }
        QTRY_VERIFY(!screen->isPullRefreshing());
        QCOMPARE(states,
                 (QList<DashboardLoadState>{DashboardLoadState::loading, DashboardLoadState::loaded}));
        QVERIFY(!spinner->isVisible());

        // Ctrl+R does the same.
        states.clear();
        QTest::qWait(500); // the wheel pull starts over
        screen->findChild<QScrollArea *>()->setFocus();
        QTest::keyClick(screen->findChild<QScrollArea *>(), Qt::Key_R, Qt::ControlModifier);
        QTRY_COMPARE(states,
                     (QList<DashboardLoadState>{DashboardLoadState::loading, DashboardLoadState::loaded}));
    }

    void refreshKeepsTheScreensOwnProvider()
    {
        m_env.serveDashboardSamples();
        m_env.startClient(m_env.backend().baseUrl().toString());
        SecurityCenterScreen *screen = open();
        const int before = m_env.backend().count("GET", DashboardStatsPath);
        // The screen's provider runs its own quiet refresh, which fetches fresh answers.
        m_env.clock().advance(std::chrono::seconds(300));
        QTRY_COMPARE(m_env.backend().count("GET", DashboardStatsPath), before + 1);
        QTRY_COMPARE(screen->provider().loadState(), DashboardLoadState::loaded);
        QSignalSpy changed(&screen->provider(), &DashboardProvider::changed);
        await(screen->refreshNow());
        QCOMPARE(screen->provider().loadState(), DashboardLoadState::loaded);
        QVERIFY(changed.count() >= 2); // loading, then loaded
        QPointer<DashboardProvider> provider(&screen->provider());
        m_navigator->setHome(new QWidget);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTRY_VERIFY(!provider); // gone with the screen
    }
};

QTEST_MAIN(TestSecurityCenterScreen)
#include "tst_security_center_screen.moc"
