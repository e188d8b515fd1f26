// The analyst's ML, analytics, campaign and actor pages over the fake backend (answered by the sample
// backend unless a test says otherwise): every state drawn in both themes and at both sizes, the ML
// run from its header with its snack bar and the untrained model, the analytics page refreshing the
// application's dashboard holder only when it holds nothing, and the pages used from the keyboard
// (Tab reaches every control, Enter opens a card's details, Escape closes them).
#include "core/async.h"
#include "presentation/navigation/navigator.h"
#include "presentation/navigation/snack_bar.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/text_label.h"
#include "providers/analytics_provider.h"
#include "providers/dashboard_provider.h"
#include "providers/ml_analysis_provider.h"
#include "providers/provider_registry.h"
#include "providers/threat_actors_provider.h"
#include "screens/actors/threat_actors_screen.h"
#include "screens/analytics/analytics_dashboard_screen.h"
#include "screens/campaigns/campaigns_screen.h"
#include "screens/ml/ml_analysis_screen.h"

#include "support/endpoint_fixture.h"
#include "support/sample_routes.h"
#include "support/screen_shots.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

using namespace kav::app;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;
using kav::test::OnScreen;

namespace {

using Factory = std::function<QWidget *(DashboardProvider &)>;

Factory page(const QString &name)
{
    if (name == QLatin1String("ml"))
        return [](DashboardProvider &) -> QWidget * { return new MlAnalysisScreen; };
    if (name == QLatin1String("analytics"))
        return [](DashboardProvider &d) -> QWidget * { return new AnalyticsDashboardScreen(d); };
    if (name == QLatin1String("campaigns"))
        return [](DashboardProvider &) -> QWidget * { return new CampaignsScreen; };
    return [](DashboardProvider &) -> QWidget * { return new ThreatActorsScreen; };
}

FakeResponse failure(int status)
{
    return FakeResponse::json(QJsonObject{{"message", "Backend unavailable"}}, status);
}

// The accessible names (or texts) of the controls that Tab reaches from the start of `root`, once
// round.
QStringList tabStops(QWidget *root)
{
    QStringList names;
    QWidget *first = nullptr;
    for (int i = 0; i < 80; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : root, Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        if (!focused || focused == first)
            break;
        if (!first)
            first = focused;
        QString name = focused->accessibleName();
        if (name.isEmpty())
            if (auto *button = qobject_cast<QAbstractButton *>(focused))
                name = button->text();
        names << name;
    }
    return names;
}

} // namespace

Q_DECLARE_METATYPE(kav::test::FakeResponse)

class TestIntelligenceAnalyticsScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { kav::test::loadAppAssets(); }
    void init()
    {
        m_env.setUp();
        kav::devbackend::SampleBackendOptions options;
        options.requireToken = false;
        options.reference = m_env.clock().now().toUTC();
        m_samples = std::make_unique<kav::devbackend::SampleBackend>(options);
        kav::test::serveSampleRoutes(m_env.backend(), *m_samples);
        m_dashboard = std::make_unique<DashboardProvider>();
    }
    void cleanup()
    {
        m_dashboard.reset();
        m_env.tearDown();
        m_samples.reset();
    }

    void renders_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("state");
        const FakeResponse none;
        const FakeResponse slow = FakeResponse::json(QJsonObject{}).after(std::chrono::seconds(20));
        for (const char *theme : {"light", "dark"}) {
            QTest::addRow("%s-%s", "ml-models", theme)
                << "ml" << QString() << none << 0
                << QStringList{"Isolation Forest", "Last trained 3d ago", "Never trained"} << "content";
            QTest::addRow("%s-%s", "ml-anomalies", theme)
                << "ml" << QString() << none << 1
                << QStringList{"Contributing features: domain_age, entropy", "40m ago", "Score: 97%"}
                << "content";
            QTest::addRow("%s-%s", "ml-insights", theme)
                << "ml" << QString() << none << 2
                << QStringList{"AI Insights", "Phishing domains up this week", "Model Performance"}
                << "content";
            QTest::addRow("%s-%s", "ml-not-trained", theme)
                << "ml"
                << "/api/v1/ml/anomalies"
                << FakeResponse::json(QJsonObject{{"message", "Not enough indicators to train"}}, 409) << 1
                << QStringList{"Anomaly Model Not Trained", "Not enough indicators to train"}
                << "unavailable";
            QTest::addRow("%s-%s", "ml-models-failed", theme)
                << "ml"
                << "/api/v1/ml/models" << failure(403) << 0
                << QStringList{"Failed to load ML data — models: ApiError(403): Backend unavailable"}
                << "error";
            QTest::addRow("%s-%s", "ml-loading", theme)
                << "ml"
                << "/api/v1/ml/models" << slow << 0 << QStringList{QString()} << "loading";
            QTest::addRow("%s-%s", "analytics-overview", theme)
                << "analytics" << QString() << none << 0
                << QStringList{"Total Indicators", "Detection Quality", "96.2%", "Top Threat Origins",
                               "Russia",           "Recent Activity"}
                << "content";
            QTest::addRow("%s-%s", "analytics-threats", theme)
                << "analytics" << QString() << none << 1
                << QStringList{"Active Threats", "Phishing URLs", "By Severity"} << "content";
            QTest::addRow("%s-%s", "analytics-protection", theme)
                << "analytics" << QString() << none << 2
                << QStringList{"Protection Score", "URL Protection", "Protection Stats", "High Risk"}
                << "content";
            QTest::addRow("%s-%s", "analytics-failed", theme)
                << "analytics"
                << "/api/v1/analytics/alerts" << failure(403) << 0
                << QStringList{"Failed to load analytics — alerts: ApiError(403): Backend unavailable"}
                << "error";
            QTest::addRow("%s-%s", "campaigns-active", theme)
                << "campaigns" << QString() << none << 0
                << QStringList{"Operation Nightfall", "Credential theft wave (finance)."} << "content";
            QTest::addRow("%s-%s", "campaigns-stats", theme)
                << "campaigns" << QString() << none << 2 << QStringList{"Campaign Overview", "Total IOCs"}
                << "content";
            QTest::addRow("%s-%s", "campaigns-empty", theme)
                << "campaigns"
                << "/api/v1/campaigns" << FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}) << 0
                << QStringList{"No Campaigns", "Active threat campaigns will appear here"} << "empty";
            QTest::addRow("%s-%s", "campaigns-failed", theme)
                << "campaigns"
                << "/api/v1/campaigns" << failure(404) << 3
                << QStringList{"Error Loading Campaigns, Failed to load campaigns: ApiError(404): Backend "
                               "unavailable"}
                << "error";
            QTest::addRow("%s-%s", "campaigns-loading", theme)
                << "campaigns"
                << "/api/v1/campaigns" << slow << 0 << QStringList{QString()} << "loading";
            QTest::addRow("%s-%s", "actors", theme) << "actors" << QString() << none << 0
                                                    << QStringList{"Grey Heron", "2 campaigns"} << "content";
            QTest::addRow("%s-%s", "actors-empty", theme)
                << "actors"
                << "/api/v1/actors" << FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}) << 0
                << QStringList{"No Threat Actors", "Threat actor profiles will appear here"} << "empty";
            QTest::addRow("%s-%s", "actors-failed", theme)
                << "actors"
                << "/api/v1/actors" << failure(403) << 0
                << QStringList{"Error Loading Data, Failed to load threat actors. Please try again."}
                << "error";
        }
    }
    void renders()
    {
        QFETCH(QString, screen);
        QFETCH(QString, path);
        QFETCH(FakeResponse, answer);
        QFETCH(int, tab);
        QFETCH(QStringList, texts);
        QFETCH(QString, state);
        if (!path.isEmpty())
            m_env.backend().on("GET", path, answer);
        const Brightness brightness =
            QString::fromLatin1(QTest::currentDataTag()).endsWith(QLatin1String("dark")) ? Brightness::Dark
                                                                                         : Brightness::Light;
        const Factory make = page(screen);
        const QString shotName = QString::fromLatin1(QTest::currentDataTag()).section(u'-', 0, -2);
        kav::test::renderScreenShots(
            shotName, brightness,
            [this, make] {
                auto *navigator = new Navigator;
                navigator->setHome(make(*m_dashboard));
                return navigator;
            },
            OnScreen{texts, state},
            [this, tab](QWidget *root) {
                auto *feature = root->findChild<FeatureScreen *>();
                QVERIFY(feature);
                if (feature->tabPage()) {
                    feature->tabPage()->animateToTab(tab);
                    QTest::qWait(400);
                }
                // Every answer in before the picture, a held one excepted.
                m_env.backend().clearRequests();
            });
    }

    void runAnalysisFromTheHeader_data()
    {
        QTest::addColumn<FakeResponse>("second");
        QTest::addColumn<QString>("snack");
        QTest::addColumn<bool>("notTrained");
        QTest::newRow("found") << FakeResponse() << "Analysis complete — 4 anomalies detected" << false;
        QTest::newRow("untrained, no snack")
            << FakeResponse::json(QJsonObject{{"message", "untrained"}}, 409) << QString() << true;
        QTest::newRow("failed") << failure(403) << "Analysis failed: ApiError(403): Backend unavailable"
                                << false;
    }
    void runAnalysisFromTheHeader()
    {
        QFETCH(FakeResponse, second);
        QFETCH(QString, snack);
        QFETCH(bool, notTrained);
        Navigator navigator;
        MlAnalysisScreen *screen = openMl(navigator);
        QVERIFY(screen);
        if (second.status != 200)
            m_env.backend().on("GET", QStringLiteral("/api/v1/ml/anomalies"), second);
        m_env.clock().advance(std::chrono::seconds(301));
        auto *run = screen->findChild<QAbstractButton *>();
        for (auto *button : screen->findChildren<QAbstractButton *>())
            if (button->accessibleName() == QLatin1String("Run Analysis"))
                run = button;
        QCOMPARE(run->accessibleName(), QStringLiteral("Run Analysis"));
        run->setFocus();
        QTest::keyClick(run, Qt::Key_Space);
        QTRY_VERIFY(!screen->provider().isAnalyzing());
        QCOMPARE(screen->provider().modelsNotTrained(), notTrained);
        if (!snack.isEmpty())
            QTRY_COMPARE(navigator.snackBars()->currentText(), snack);
        else
            QTRY_COMPARE(screen->tabPage()->currentIndex(), 1);
    }

    // Lists that did not come count nothing and are not called clean: no "0 models", no "No
    // Anomalies Detected", no "No insights yet".
    void mlFailedListsClaimNothing()
    {
        for (const char *path : {"/api/v1/ml/models", "/api/v1/ml/anomalies", "/api/v1/ml/insights"})
            m_env.backend().on("GET", QString::fromLatin1(path), failure(503));
        Navigator navigator;
        MlAnalysisScreen *screen = openMl(navigator);
        QVERIFY(screen);
        QVERIFY(!screen->provider().modelsRead() && !screen->provider().anomaliesRead() &&
                !screen->provider().insightsRead());
        // The page renders a turn after its provider changes.
        for (const char *name : {"mlLoadError", "mlAnomaliesError", "mlInsightsError"}) {
            QTRY_VERIFY2(screen->findChild<QWidget *>(QString::fromLatin1(name)), name);
            QCOMPARE(
                screen->findChild<QWidget *>(QString::fromLatin1(name))->property("viewState").toString(),
                QStringLiteral("error"));
        }
        QStringList shown;
        for (const QLabel *label : screen->findChildren<QLabel *>())
            shown << label->text();
        for (const BrandTextLabel *label : screen->findChildren<BrandTextLabel *>())
            shown << label->plainText();
        for (const TextLabel *label : screen->findChildren<TextLabel *>())
            shown << label->text();
        for (const QString &claim : {QStringLiteral("Trained"), QStringLiteral("No Anomalies Detected"),
                                     QStringLiteral("No Models Reported")})
            QVERIFY2(!shown.contains(claim), qPrintable(claim));
        for (const QString &text : std::as_const(shown))
            QVERIFY2(!text.startsWith(QStringLiteral("No insights yet")), qPrintable(text));

        // Once the lists come, the counts and the clean states are back.
        kav::test::serveSampleRoutes(m_env.backend(), *m_samples);
        m_env.clock().advance(std::chrono::seconds(3601));
        startDetached(screen->provider().loadData(), "test.loadData");
        QTRY_VERIFY(screen->provider().modelsRead() && screen->provider().anomaliesRead() &&
                    screen->provider().insightsRead());
        QTRY_VERIFY(!screen->findChild<QWidget *>(QStringLiteral("mlAnomaliesError")));
    }

    // Refresh loads all three again and starts over on the Models tab.
    void mlRefreshStartsOverOnTheModels()
    {
        Navigator navigator;
        MlAnalysisScreen *screen = openMl(navigator);
        QVERIFY(screen);
        screen->tabPage()->animateToTab(2);
        QTRY_COMPARE(screen->tabPage()->currentIndex(), 2);
        m_env.clock().advance(std::chrono::seconds(3601)); // past the models' cache lifetime
        QAbstractButton *refresh = nullptr;
        for (auto *button : screen->findChildren<QAbstractButton *>())
            if (button->accessibleName() == QLatin1String("Refresh"))
                refresh = button;
        QVERIFY(refresh);
        refresh->setFocus();
        QTest::keyClick(refresh, Qt::Key_Space);
        QTRY_COMPARE(m_env.backend().count("GET", QStringLiteral("/api/v1/ml/insights")), 2);
        QTRY_VERIFY(!screen->provider().isLoading());
        QCOMPARE(m_env.backend().count("GET", QStringLiteral("/api/v1/ml/models")), 2);
        QCOMPARE(screen->tabPage()->currentIndex(), 0);
    }

    void analyticsRefreshesAnEmptyDashboardOnly()
    {
        const QString summary = QStringLiteral("/api/v1/stats/dashboard");
        {
            AnalyticsDashboardScreen screen(*m_dashboard);
            screen.resize(420, 860);
            screen.show();
            QTRY_VERIFY(m_dashboard->summary().has_value());
            QTRY_VERIFY(!screen.provider().isLoading());
        }
        QCOMPARE(m_env.backend().count("GET", summary), 1);
        // A second visit shows what the holder has, without asking for it again.
        AnalyticsDashboardScreen again(*m_dashboard);
        again.show();
        QTRY_VERIFY(!again.provider().isLoading() && again.provider().threatAnalytics());
        QCOMPARE(m_env.backend().count("GET", summary), 1);
    }

    // The report dialog sends the chosen type and format with the page's period; a dialog closed
    // without Generate sends nothing.
    void reportDialogAndTimeRange()
    {
        Navigator navigator;
        navigator.resize(420, 860);
        auto *screen = new AnalyticsDashboardScreen(*m_dashboard);
        navigator.setHome(screen);
        navigator.show();
        QTRY_VERIFY(!screen->provider().isLoading() && screen->provider().threatAnalytics());

        // A range chosen in the period sheet loads the four answers for it.
        screen->showTimeRanges();
        QTRY_COMPARE(navigator.routeCount(), 2);
        QAbstractButton *month = nullptr;
        for (auto *button : navigator.topRouteWidget()->findChildren<QAbstractButton *>())
            if (button->accessibleName() == QLatin1String("Last 30 Days"))
                month = button;
        QVERIFY(month);
        QTest::keyClick(month, Qt::Key_Space);
        QTRY_COMPARE(navigator.routeCount(), 1);
        QTRY_VERIFY(!screen->provider().isLoading());
        QCOMPARE(screen->provider().timeRange(), QStringLiteral("30d"));
        QCOMPARE(m_env.backend()
                     .requests("GET", QStringLiteral("/api/v1/analytics/geo"))
                     .last()
                     .queryItem("period"),
                 QStringLiteral("30d"));

        const QString reports = QStringLiteral("/api/v1/analytics/reports");
        screen->showReportDialog();
        QTRY_COMPARE(navigator.routeCount(), 2);
        QTest::keyClick(navigator.topRouteWidget(), Qt::Key_Escape);
        QTRY_COMPARE(navigator.routeCount(), 1);
        QTest::qWait(100);
        QCOMPARE(m_env.backend().count("POST", reports), 0);

        screen->showReportDialog();
        QTRY_COMPARE(navigator.routeCount(), 2);
        QWidget *dialog = navigator.topRouteWidget();
        auto *type = dialog->findChild<QComboBox *>();
        QVERIFY(type);
        type->setCurrentIndex(2);
        QWidget *generate = nullptr;
        for (auto *widget : dialog->findChildren<QWidget *>())
            if (widget->accessibleName() == QLatin1String("Generate"))
                generate = widget;
        QVERIFY(generate);
        generate->setFocus();
        QTest::keyClick(generate, Qt::Key_Space);
        QTRY_COMPARE(m_env.backend().count("POST", reports), 1);
        QCOMPARE(m_env.backend().requests("POST", reports).first().json().toObject(),
                 (QJsonObject{{"report_type", "source_health"}, {"format", "json"}, {"period", "30d"}}));
        QTRY_COMPARE(navigator.snackBars()->currentText(), QStringLiteral("Report queued — rep-1"));
        QCOMPARE(navigator.snackBars()->currentBackground(), argb(Palette::lime));
    }

    // The search dialog narrows the actors by a trimmed name or alias, in any letter case.
    void actorSearchFromItsDialog()
    {
        Navigator navigator;
        navigator.resize(420, 860);
        auto *screen = new ThreatActorsScreen;
        navigator.setHome(screen);
        navigator.show();
        navigator.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&navigator));
        QTRY_VERIFY(!screen->provider().isLoading());
        screen->showSearchDialog();
        QTRY_COMPARE(navigator.routeCount(), 2);
        auto *field = navigator.topRouteWidget()->findChild<QLineEdit *>();
        QVERIFY(field);
        QTest::keyClicks(field, QStringLiteral("  HERON "));
        QTest::keyClick(field, Qt::Key_Return);
        QTRY_COMPARE(navigator.routeCount(), 1);
        QCOMPARE(screen->provider().searchQuery(), QStringLiteral("HERON"));
        QCOMPARE(screen->provider().visibleActors().size(), 1);
        QTRY_VERIFY(textWithin(screen).contains(QLatin1String("Grey Heron")));
        QTRY_VERIFY(!textWithin(screen).contains(QLatin1String("Amber Vole")));
    }

    void keyboardReach_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QStringList>("reached");
        QTest::newRow("ml") << "ml" << QStringList{"Run Analysis", "Refresh"};
        QTest::newRow("campaigns") << "campaigns" << QStringList{"Show all campaigns", "Refresh"};
        QTest::newRow("actors") << "actors" << QStringList{"Search Actors", "Refresh", "All", "APT"};
        QTest::newRow("analytics") << "analytics" << QStringList{"Time range", "Generate Report", "Refresh"};
    }
    void keyboardReach()
    {
        QFETCH(QString, screen);
        QFETCH(QStringList, reached);
        Navigator navigator;
        navigator.resize(1280, 720);
        QWidget *home = page(screen)(*m_dashboard);
        navigator.setHome(home);
        navigator.show();
        navigator.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&navigator));
        QTRY_VERIFY(!home->findChildren<QWidget *>().isEmpty());
        QTest::qWait(600); // the first load and its render
        const QStringList stops = tabStops(&navigator);
        for (const QString &name : reached)
            QVERIFY2(stops.contains(name), qPrintable(name + QStringLiteral(" not reached; reached: ") +
                                                      stops.join(QStringLiteral(", "))));
        // Enter on the first tappable card opens its details; Escape closes them. The ML page's
        // tappable cards are its anomalies.
        if (screen == QLatin1String("ml")) {
            static_cast<FeatureScreen *>(home)->tabPage()->animateToTab(1);
            QTest::qWait(500);
        }
        QWidget *card = nullptr;
        for (auto *widget : home->findChildren<QWidget *>())
            if (widget->focusPolicy() & Qt::TabFocus && widget->inherits("kav::app::GlassCard") &&
                widget->isVisible())
                card = card ? card : widget;
        if (!card && screen == QLatin1String("analytics"))
            return; // its cards are not tappable
        QVERIFY(card);
        card->setFocus();
        QTest::keyClick(card, Qt::Key_Return);
        QTRY_COMPARE(navigator.routeCount(), 2);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &navigator,
                        Qt::Key_Escape);
        QTRY_COMPARE(navigator.routeCount(), 1);
        // Escape on the page leaves it when it is not the first route; here it stays the home.
    }

private:
    // The ML page as the home of `navigator`, shown, once its first load has ended; null if it did
    // not end.
    static MlAnalysisScreen *openMl(Navigator &navigator)
    {
        navigator.resize(420, 860);
        auto *screen = new MlAnalysisScreen;
        navigator.setHome(screen);
        navigator.show();
        const bool loaded = QTest::qWaitFor(
            [screen] { return screen->provider().hasLoaded() && !screen->provider().isLoading(); });
        return loaded ? screen : nullptr;
    }

    EndpointFixture m_env{EndpointFixture::deferred};
    std::unique_ptr<kav::devbackend::SampleBackend> m_samples;
    std::unique_ptr<DashboardProvider> m_dashboard;
};

QTEST_MAIN(TestIntelligenceAnalyticsScreens)
#include "tst_intelligence_analytics_screens.moc"
