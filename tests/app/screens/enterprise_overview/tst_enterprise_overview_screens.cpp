// The enterprise overview page over the fake backend (answered by the sample backend unless a row says
// otherwise): every state drawn in both themes and at both sizes, a missing enterprise feature shown
// as dashes and not as an error, and the page from the keyboard (Refresh and Retry reached by Tab and
// used with Space, F5 pulling the page down for a reload).
#include "presentation/navigation/navigator.h"
#include "presentation/widgets/kit.h"
#include "providers/enterprise_overview_provider.h"
#include "screens/enterprise/enterprise_overview_screen.h"
#include "widgets/dashboard/pull_to_refresh.h"

#include "support/endpoint_fixture.h"
#include "support/sample_routes.h"
#include "support/screen_shots.h"

#include <QTest>

#include <memory>

using namespace kav::app;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;
using kav::test::OnScreen;

Q_DECLARE_METATYPE(kav::test::FakeResponse)

namespace {

const QString kStats = QStringLiteral("/api/v1/enterprise/stats");
const QString kPolicies = QStringLiteral("/api/v1/enterprise/policies");

// The control named `name` once Tab has reached it (nullptr when Tab never does).
QWidget *focusedAfterTabs(QWidget *root, const QString &name)
{
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : root, Qt::Key_Tab);
        QWidget *focused = QApplication::focusWidget();
        if (focused && focused->accessibleName() == name)
            return focused;
    }
    return nullptr;
}

} // namespace

class TestEnterpriseOverviewScreens : public QObject {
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
    }
    void cleanup()
    {
        m_env.tearDown();
        m_samples.reset();
    }

    void renders_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QString>("state");
        for (const char *theme : {"light", "dark"}) {
            QTest::addRow("enterprise-overview-%s", theme)
                << QString() << FakeResponse() << QStringList{"Avg Posture",
                                                              "82.4",
                                                              "Access decisions today",
                                                              "2384",
                                                              "Overall compliance score",
                                                              "91.3%"}
                << "content";
            QTest::addRow("enterprise-overview-absent-%s", theme)
                << kPolicies << FakeResponse::json(QJsonObject{{"message", "Not Found"}}, 404)
                << QStringList{"Policies", "—", "Events Sent Today"} << "content";
            QTest::addRow("enterprise-overview-failed-%s", theme)
                << kStats << FakeResponse::json(QJsonObject{{"message", "Forbidden"}}, 403)
                << QStringList{"Error Loading Data, Failed to load enterprise data: ApiError(403): Forbidden"}
                << "error";
            QTest::addRow("enterprise-overview-loading-%s", theme)
                << kStats << FakeResponse::json(QJsonObject{}).after(std::chrono::seconds(20))
                << QStringList{QString()} << "loading";
        }
    }
    void renders()
    {
        QFETCH(QString, path);
        QFETCH(FakeResponse, answer);
        QFETCH(QStringList, texts);
        QFETCH(QString, state);
        if (!path.isEmpty())
            m_env.backend().on("GET", path, answer);
        const QString tag = QString::fromLatin1(QTest::currentDataTag());
        const Brightness brightness =
            tag.endsWith(QLatin1String("dark")) ? Brightness::Dark : Brightness::Light;
        kav::test::renderScreenShots(
            tag.section(u'-', 0, -2), brightness,
            [] {
                auto *navigator = new Navigator;
                navigator->setHome(new EnterpriseOverviewScreen);
                return navigator;
            },
            OnScreen{texts, state});
    }

    void retryAndRefreshFromTheKeyboard()
    {
        m_env.backend().onSequence("GET", kStats,
                                   {FakeResponse::json(QJsonObject{{"message", "Forbidden"}}, 403),
                                    FakeResponse::json(QJsonObject{{"open_findings", 5}})});
        Navigator navigator;
        navigator.resize(420, 860);
        auto *screen = new EnterpriseOverviewScreen;
        navigator.setHome(screen);
        navigator.show();
        navigator.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&navigator));
        QTRY_VERIFY(screen->provider().error().has_value());
        QWidget *retry = focusedAfterTabs(&navigator, QStringLiteral("Retry"));
        QVERIFY(retry);
        QTest::keyClick(retry, Qt::Key_Space);
        QTRY_VERIFY(!screen->provider().isLoading() && !screen->provider().error());
        QTRY_VERIFY(textWithin(&navigator).contains(QLatin1String("Open Findings")));
        QWidget *refresh = focusedAfterTabs(&navigator, QStringLiteral("Refresh"));
        QVERIFY(refresh);
        const int before = m_env.backend().count("GET", kPolicies);
        m_env.clock().advance(std::chrono::seconds(301));
        QTest::keyClick(refresh, Qt::Key_Space);
        QTRY_COMPARE(m_env.backend().count("GET", kPolicies), before + 1);
        QTRY_VERIFY(!screen->provider().isLoading());
        // F5 pulls the page down for another load, once the render after the load has let the pull
        // act again (the provider is done a little before that render); the key goes where focus is.
        auto *pull = screen->findChild<PullToRefresh *>();
        QVERIFY(pull);
        QTRY_VERIFY(pull->isEnabled());
        QTRY_VERIFY(QApplication::focusWidget() && screen->isAncestorOf(QApplication::focusWidget()));
        m_env.clock().advance(std::chrono::seconds(301));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QTRY_COMPARE(m_env.backend().count("GET", kPolicies), before + 2);
    }

private:
    EndpointFixture m_env{EndpointFixture::deferred};
    std::unique_ptr<kav::devbackend::SampleBackend> m_samples;
};

QTEST_MAIN(TestEnterpriseOverviewScreens)
#include "tst_enterprise_overview_screens.moc"
