// The intelligence analyst pages over the sample backend: every state of each page rendered in the
// light and dark themes, and the pages used from the keyboard (filters, a check and its history, a
// graph node opened with Enter, a technique opened from the matrix, the sources' Add Source form).
#include "presentation/kit/graph_view.h"
#include "presentation/kit/matrix_view.h"
#include "presentation/kit/text_area.h"
#include "presentation/navigation/navigator.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/text_label.h"
#include "providers/correlation_provider.h"
#include "providers/intel_sources_provider.h"
#include "providers/intelligence_core_provider.h"
#include "providers/mitre_provider.h"
#include "providers/threat_hunting_provider.h"
#include "screens/intelligence/correlation_screen.h"
#include "screens/intelligence/intelligence_core_screen.h"
#include "screens/intelligence/intelligence_sources_screen.h"
#include "screens/intelligence/mitre_screen.h"
#include "screens/intelligence/threat_graph_screen.h"

#include "support/await.h"
#include "support/endpoint_fixture.h"
#include "support/sample_routes.h"
#include "support/screen_shots.h"

#include <QApplication>
#include <QLineEdit>
#include <QLineF>
#include <QTest>

#include <memory>

using namespace kav::app;
using namespace std::chrono_literals;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;
using kav::test::OnScreen;

namespace {

const FakeResponse kDown = FakeResponse::json(QJsonObject{{"message", "Service down"}}, 503);

// A change the row makes to the sample backend before the page opens.
using Spoil = std::function<void(kav::test::FakeBackend &)>;

void failing(kav::test::FakeBackend &backend, const char *path)
{
    backend.on("GET", QString::fromLatin1(path), kDown);
}

void showTab(QWidget *screen, int index)
{
    if (GlassTabPage *page = static_cast<FeatureScreen *>(screen)->tabPage())
        page->animateToTab(index);
}

} // namespace

class TestIntelligenceScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { kav::test::loadAppAssets(); }
    void init()
    {
        m_env.setUp();
        kav::test::serveSampleRoutes(m_env.backend(), m_samples);
        m_lists = std::make_unique<ThreatHuntingProvider>();
    }
    void cleanup()
    {
        m_lists.reset();
        m_env.tearDown();
    }

    void renders_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("tab");
        QTest::addColumn<Spoil>("spoil");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("state");
        const Spoil none = [](kav::test::FakeBackend &) {};
        QTest::newRow("core browse") << "core" << 0 << none
                                     << QStringList{"Total", "Critical", "Medium", "% conf"} << "content";
        QTest::newRow("core loading") << "core" << 0 << Spoil([](kav::test::FakeBackend &b) {
            b.on("GET", "/api/v1/indicators",
                 FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}).after(1h));
        }) << QStringList{"Loading indicators..."}
                                      << "loading";
        QTest::newRow("core failed") << "core" << 0 << Spoil([](auto &b) {
            failing(b, "/api/v1/indicators");
        }) << QStringList{"Failed to load indicators, Failed to load indicators: ApiError(503): Service down"}
                                     << "error";
        QTest::newRow("core check") << "core" << 1 << none
                                    << QStringList{"Check Indicator", "Check file hash", "File Hash"}
                                    << "content";
        QTest::newRow("core history") << "core" << 2 << none << QStringList{"No Check History"} << "empty";
        QTest::newRow("sources") << "sources" << 0 << none
                                 << QStringList{"Total IOCs",    "64.7K",
                                                "48210 IOCs",    "TAXII",
                                                "Fetched never", "Feed answered 401: API key expired"}
                                 << "content";
        QTest::newRow("sources empty") << "sources" << 0 << Spoil([](kav::test::FakeBackend &b) {
            b.on("GET", "/api/v1/intel/sources", FakeResponse::json(QJsonObject{{"data", QJsonArray{}}}));
        }) << QStringList{"No Intelligence Sources"}
                                       << "empty";
        QTest::newRow("sources failed")
            << "sources" << 0 << Spoil([](auto &b) { failing(b, "/api/v1/intel/sources"); })
            << QStringList{"Failed to Load Sources, Failed to load intelligence sources: "} << "error";
        QTest::newRow("graph") << "graph" << 0 << none
                               << QStringList{"Showing 60 of 80 entities", "9 relations",
                                              "Tap a node for details"}
                               << "content";
        QTest::newRow("graph failed")
            << "graph" << 0 << Spoil([](auto &b) { failing(b, "/api/v1/graph/relations"); })
            << QStringList{"Graph Unavailable, Failed to load graph data: "} << "error";
        QTest::newRow("graph empty") << "graph" << 0 << Spoil([](kav::test::FakeBackend &b) {
            b.on("GET", "/api/v1/graph/nodes", FakeResponse::json(QJsonObject{{"nodes", QJsonArray{}}}));
        }) << QStringList{"No Graph Data"}
                                     << "empty";
        QTest::newRow("correlation") << "correlation" << 0 << none
                                     << QStringList{"High Confidence", "Temporal correlation (weak)",
                                                    "Unknown correlation", "confidence"}
                                     << "content";
        // A counter of one says so in the singular.
        QTest::newRow("correlation of one") << "correlation" << 0 << Spoil([](kav::test::FakeBackend &b) {
            const QJsonObject one{{"type", "temporal"},
                                  {"strength", "weak"},
                                  {"confidence", 0.5},
                                  {"indicators", QJsonArray{"ioc-1"}},
                                  {"created_at", "2026-01-01T00:00:00Z"}};
            b.on("GET", "/api/v1/correlation",
                 FakeResponse::json(QJsonObject{{"correlations", QJsonArray{one}}}));
        }) << QStringList{"1 entity"} << "content";
        QTest::newRow("correlation empty") << "correlation" << 0 << Spoil([](kav::test::FakeBackend &b) {
            b.on("GET", "/api/v1/correlation",
                 FakeResponse::json(QJsonObject{{"correlations", QJsonArray{}}}));
        }) << QStringList{"No Correlations"}
                                           << "empty";
        QTest::newRow("mitre") << "mitre" << 0 << none
                               << QStringList{"MITRE ATT&CK Coverage", "Total Techniques", "Selected"}
                               << "content";
        QTest::newRow("mitre failed")
            << "mitre" << 0 << Spoil([](auto &b) { failing(b, "/api/v1/mitre/tactics"); })
            << QStringList{"Failed to load MITRE data: ApiError(503): Service down"} << "error";
        QTest::newRow("mitre detections")
            << "mitre" << 1 << none << QStringList{"No Techniques Detected"} << "empty";
    }

    void renders()
    {
        QFETCH(QString, page);
        QFETCH(int, tab);
        QFETCH(Spoil, spoil);
        QFETCH(QStringList, texts);
        QFETCH(QString, state);
        spoil(m_env.backend());
        const auto make = [this, page]() -> QWidget * {
            if (page == u"core")
                return new IntelligenceCoreScreen;
            if (page == u"sources")
                return new IntelligenceSourcesScreen;
            if (page == u"graph")
                return new ThreatGraphScreen(*m_lists);
            if (page == u"correlation")
                return new CorrelationScreen;
            return new MitreScreen;
        };
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark})
            kav::test::renderScreenShots(
                QStringLiteral("intelligence_%1_%2")
                    .arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'))
                    .arg(tab),
                brightness, make, OnScreen{texts, state}, [tab](QWidget *screen) { showTab(screen, tab); },
                400);
    }

    // The Browse filters and the Check tab from the keyboard: a filter chosen with Space, values typed
    // and checked with Enter, the verdicts at the top of History and the input cleared.
    void coreFromTheKeyboard()
    {
        Navigator navigator;
        navigator.resize(420, 860);
        auto *screen = new IntelligenceCoreScreen;
        navigator.setHome(screen);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        QTRY_VERIFY(!screen->provider().indicators().isEmpty());

        auto *chosen = screen->findChild<QAbstractButton *>(QStringLiteral("choice_Domain"));
        QVERIFY(chosen);
        chosen->setFocus(Qt::TabFocusReason);
        QTest::keyClick(chosen, Qt::Key_Space);
        QTRY_COMPARE(screen->provider().selectedType(), QStringLiteral("Domain"));
        for (const ThreatIndicator &shown : screen->provider().shownIndicators())
            QCOMPARE(shown.type, IndicatorType::domain);

        screen->tabPage()->animateToTab(1);
        TextArea *input = screen->checkInput();
        QTRY_VERIFY(input->isVisible());
        QTest::qWait(400); // the page slides in
        input->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(input, QStringLiteral(" 198.51.100.7 "));
        QTest::keyClick(input, Qt::Key_Return);
        QTest::keyClicks(input, QStringLiteral("evil.example"));
        // Tab leaves the input for the Check button, which Enter presses.
        QTest::keyClick(input, Qt::Key_Tab);
        QWidget *button = QApplication::focusWidget();
        QVERIFY(button);
        QCOMPARE(button->objectName() + u' ' + QString::fromLatin1(button->metaObject()->className()),
                 QStringLiteral("checkIndicators kav::app::TintButton"));
        QTest::keyClick(button, Qt::Key_Return);
        QTRY_COMPARE(screen->provider().history().size(), 2);
        QCOMPARE(screen->provider().history().at(0).value, QStringLiteral("198.51.100.7"));
        QTRY_VERIFY(input->toPlainText().isEmpty());
    }

    // A node of the graph reached with Tab opens its details sheet with Enter; Escape closes it.
    void graphFromTheKeyboard()
    {
        Navigator navigator;
        navigator.resize(1280, 720);
        auto *screen = new ThreatGraphScreen(*m_lists);
        navigator.setHome(screen);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        QTRY_VERIFY(screen->graphView() && screen->graphView()->nodeCount() > 0);
        GraphView *graph = screen->graphView();
        QCOMPARE(graph->nodeCount(), int(screen->model().layout()->nodes.size()));
        graph->setFocus(Qt::TabFocusReason);
        QTest::keyClick(graph, Qt::Key_Tab);
        QVERIFY(!graph->focusedNode().isEmpty());
        QTest::keyClick(graph, Qt::Key_Return);
        QTRY_COMPARE(navigator.topRouteName(), QStringLiteral("entity_details"));
        QTest::keyClick(navigator.topRouteWidget(), Qt::Key_Escape);
        QTRY_COMPARE(navigator.routeNames().size(), 1);
    }

    // The sample graph (entities with and without relations) drawn in a wide and a narrow window: no
    // two node discs overlap and the nodes spread over most of the view both ways.
    void graphFillsItsView_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("wide") << QSize(1280, 720);
        QTest::newRow("narrow") << QSize(420, 860);
    }

    void graphFillsItsView()
    {
        QFETCH(QSize, window);
        Navigator navigator;
        navigator.resize(window);
        auto *screen = new ThreatGraphScreen(*m_lists);
        navigator.setHome(screen);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        QTRY_VERIFY(screen->graphView() && screen->graphView()->nodeCount() > 0);
        QTest::qWait(100);
        GraphView *graph = screen->graphView();
        const QList<threatgraph::GraphNode> &laidOut = screen->model().layout()->nodes;
        QVERIFY(laidOut.size() >= 40);
        QRectF spread;
        for (qsizetype i = 0; i < laidOut.size(); ++i) {
            const QRectF disc = graph->nodeRect(laidOut.at(i).id);
            spread = spread.isNull() ? disc : spread.united(disc);
            for (qsizetype j = i + 1; j < laidOut.size(); ++j) {
                const QRectF other = graph->nodeRect(laidOut.at(j).id);
                const double apart = QLineF(disc.center(), other.center()).length();
                QVERIFY2(apart >= (disc.width() + other.width()) / 2,
                         qPrintable(laidOut.at(i).id + QStringLiteral(" on ") + laidOut.at(j).id));
            }
        }
        QVERIFY2(spread.width() >= 0.7 * graph->width() && spread.height() >= 0.7 * graph->height(),
                 qPrintable(QStringLiteral("nodes over %1 x %2 of %3 x %4")
                                .arg(spread.width())
                                .arg(spread.height())
                                .arg(graph->width())
                                .arg(graph->height())));
    }

    // A technique opened with Enter in the matrix is selected while its sheet is open, and no longer
    // once the sheet is closed.
    void matrixFromTheKeyboard()
    {
        Navigator navigator;
        navigator.resize(1280, 720);
        auto *screen = new MitreScreen;
        navigator.setHome(screen);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        QTRY_VERIFY(screen->matrix() && !screen->matrix()->columns().isEmpty());
        // Both paths of the short name: the sample leaves it out of every third tactic.
        bool generated = false, given = false;
        for (const mitre::MitreTactic &tactic : screen->provider().tactics())
            (tactic.shortName.contains(u'-') || tactic.shortName == tactic.shortName.toLower() ? given
                                                                                               : generated) =
                true;
        QVERIFY(generated && given);
        MatrixView *matrix = screen->matrix();
        matrix->setFocus(Qt::TabFocusReason);
        QTest::keyClick(matrix, Qt::Key_Return);
        QTRY_COMPARE(navigator.topRouteName(), QStringLiteral("technique_detail"));
        QVERIFY(screen->provider().selectedTechniqueId());
        QTest::keyClick(navigator.topRouteWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!screen->provider().selectedTechniqueId());
    }

    // The Add Source form: the slug follows the name until it is edited, and a slug that is not one
    // path segment's worth of a-z, 0-9, _ and - is refused before anything is sent.
    void addSourceForm()
    {
        Navigator navigator;
        navigator.resize(420, 860);
        auto *screen = new IntelligenceSourcesScreen;
        navigator.setHome(screen);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        QTRY_VERIFY(!screen->provider().sources().isEmpty());
        screen->showAddSource();
        QTRY_COMPARE(navigator.topRouteName(), QStringLiteral("add_source"));
        QWidget *dialog = navigator.topRouteWidget();
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("sourceName"));
        auto *slug = dialog->findChild<QLineEdit *>(QStringLiteral("sourceSlug"));
        QTest::keyClicks(name, QStringLiteral("My Feed (Beta)"));
        QCOMPARE(slug->text(), QStringLiteral("my_feed_beta"));
        slug->clear();
        QTest::keyClicks(slug, QStringLiteral("../x"));
        QTest::keyClicks(name, QStringLiteral(" 2"));
        QCOMPARE(slug->text(), QStringLiteral("../x"));
        const qsizetype sent = m_env.backend().requests().size();
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("addSourceSubmit")),
                          Qt::LeftButton);
        const auto errorShown = [dialog] {
            for (const TextLabel *label : dialog->findChildren<TextLabel *>())
                if (label->isVisible())
                    return label->text();
            return QString();
        };
        QTRY_COMPARE(errorShown(), QStringLiteral("Slug may hold only a-z, 0-9, _ and - (at most 64)"));
        QCOMPARE(m_env.backend().requests().size(), sent);

        slug->clear();
        QTest::keyClicks(slug, QStringLiteral("mine"));
        QTest::keyClicks(dialog->findChild<QLineEdit *>(QStringLiteral("sourceUrl")),
                         QStringLiteral("https://f.example/x"));
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(QStringLiteral("addSourceSubmit")),
                          Qt::LeftButton);
        QTRY_COMPARE(navigator.routeNames().size(), 1);
        QTRY_VERIFY(navigator.snackBars()->currentText().startsWith(QStringLiteral("Source \"")));
    }

    // A page closed while its load runs takes the late answer without touching anything.
    void lateAnswersReachNoPage()
    {
        m_env.backend().on("GET", "/api/v1/correlation",
                           FakeResponse::json(QJsonObject{{"correlations", QJsonArray{}}}).after(100ms));
        auto *screen = new CorrelationScreen;
        screen->show();
        QTRY_VERIFY(screen->provider().isLoading());
        delete screen;
        QTest::qWait(300);
    }

private:
    EndpointFixture m_env{EndpointFixture::Deferred{}};
    // Open routes, and data generated for the fixture's clock.
    kav::devbackend::SampleBackend m_samples{
        {.requireToken = false, .reference = QDateTime(QDate(2026, 1, 1), QTime(12, 0))}};
    std::unique_ptr<ThreatHuntingProvider> m_lists;
};

QTEST_MAIN(TestIntelligenceScreens)
#include "tst_intelligence_screens.moc"
