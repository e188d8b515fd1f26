// The enterprise console's pages over the sample backend: each tab rendered in both themes with its
// data, empty, failed and loading; a card opened with Enter and closed with Escape; and the actions
// that change the backend's state (Run Now, Delete, Disconnect) sending nothing until confirmed.
#include "support/endpoint_fixture.h"
#include "support/sample_routes.h"
#include "support/screen_shots.h"

#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_theme.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/glass_tab_page.h"
#include "providers/enterprise_policy_provider.h"
#include "providers/integrations_provider.h"
#include "providers/playbooks_provider.h"
#include "providers/webhooks_provider.h"
#include "screens/enterprise/compliance_reporting_screen.h"
#include "screens/enterprise/enterprise_policy_screen.h"
#include "screens/enterprise/integrations_screen.h"
#include "screens/enterprise/playbooks_screen.h"
#include "screens/enterprise/siem_integration_screen.h"
#include "screens/enterprise/stix_taxii_screen.h"
#include "screens/enterprise/webhooks_screen.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QTest>

#include <functional>
#include <memory>

using namespace kav::app;
using kav::test::FakeResponse;

namespace {

enum class Page { policies, compliance, siem, taxii, playbooks, webhooks, integrations };

// What the backend answers besides the samples: nothing, a 404, a 403 or an answer held back.
enum class Answer { samples, missing, refused, emptyLists, held };

struct Case {
    const char *name;
    Page page;
    int tab;
    Answer answer;
    QStringList texts;
    const char *state;
};

const QList<Case> &cases()
{
    static const QList<Case> all{
        {"policies",
         Page::policies,
         0,
         Answer::samples,
         {"Require MFA for admins", "Block risky sign-ins"},
         "content"},
        {"policies-missing", Page::policies, 0, Answer::missing, {"No Policies"}, "empty"},
        {"policies-refused", Page::policies, 0, Answer::refused, {"Error Loading Policies", "403"}, "error"},
        {"compliance-frameworks",
         Page::compliance,
         0,
         Answer::samples,
         {"EU General Data Protection Regulation", "HIPAA"},
         "content"},
        {"compliance-reports",
         Page::compliance,
         1,
         Answer::samples,
         {"SOC 2 quarterly", "88%", "1/1/2026"},
         "content"},
        {"compliance-controls",
         Page::compliance,
         2,
         Answer::samples,
         {"Logical access security", "Anomalies are detected and analysed"},
         "content"},
        {"compliance-missing",
         Page::compliance,
         1,
         Answer::missing,
         {"Assess GDPR, SOC 2 or CIS controls", "No Reports"},
         "empty"},
        {"compliance-refused", Page::compliance, 0, Answer::refused, {"Failed to Load Data", "403"}, "error"},
        {"siem-connections", Page::siem, 0, Answer::samples, {"splunk (prod)", "Chronicle"}, "content"},
        {"siem-forwarders",
         Page::siem,
         1,
         Answer::samples,
         {"SOC syslog", "Batch: 250", "Batch: 100"},
         "content"},
        {"siem-alerts",
         Page::siem,
         2,
         Answer::samples,
         {"Beaconing detected", "Forward error: Collector refused the batch"},
         "content"},
        {"siem-missing", Page::siem, 0, Answer::missing, {"Chronicle", "No Connections"}, "empty"},
        {"siem-refused", Page::siem, 2, Answer::refused, {"403"}, "error"},
        {"taxii-servers",
         Page::taxii,
         0,
         Answer::samples,
         {"Main exchange", "Trusted Automated Exchange of Intelligence Information"},
         "content"},
        {"taxii-collections", Page::taxii, 1, Answer::samples, {"Server: Main exchange", "1500"}, "content"},
        {"taxii-objects", Page::taxii, 2, Answer::samples, {"Malicious domain", "v2.1"}, "content"},
        {"taxii-missing", Page::taxii, 0, Answer::missing, {"No Servers"}, "empty"},
        {"taxii-refused", Page::taxii, 1, Answer::refused, {"403"}, "error"},
        {"playbooks", Page::playbooks, 0, Answer::samples, {"Isolate host", "2 steps", "16 runs"}, "content"},
        {"playbook-runs",
         Page::playbooks,
         1,
         Answer::samples,
         {"Reset credentials", "1/4 steps", "9s"},
         "content"},
        {"playbooks-empty", Page::playbooks, 0, Answer::emptyLists, {"No Playbooks"}, "empty"},
        {"playbooks-refused",
         Page::playbooks,
         1,
         Answer::refused,
         {"Failed to Load Playbooks", "403"},
         "error"},
        {"webhooks",
         Page::webhooks,
         0,
         Answer::samples,
         {"SOC channel", "https://hooks.example/…", "Healthy", "Unknown"},
         "content"},
        {"webhooks-empty", Page::webhooks, 0, Answer::emptyLists, {"No Webhooks"}, "empty"},
        {"webhooks-missing", Page::webhooks, 0, Answer::missing, {"Failed to Load Webhooks", "404"}, "error"},
        {"integrations",
         Page::integrations,
         0,
         Answer::samples,
         {"Slack", "Tickets for every confirmed threat"},
         "content"},
        {"integrations-missing", Page::integrations, 0, Answer::missing, {"Available"}, "content"},
        {"integrations-refused",
         Page::integrations,
         0,
         Answer::refused,
         {"Error Loading Integrations, Failed to load integrations: ApiError(403)"},
         "error"},
    };
    return all;
}

// The paths each page reads.
QStringList pathsOf(Page page)
{
    switch (page) {
    case Page::policies:
        return {"/api/v1/enterprise/policies"};
    case Page::compliance:
        return {"/api/v1/enterprise/compliance/frameworks", "/api/v1/enterprise/compliance/reports",
                "/api/v1/enterprise/compliance/controls"};
    case Page::siem:
        return {"/api/v1/siem/connections", "/api/v1/siem/forwarders", "/api/v1/siem/alerts"};
    case Page::taxii:
        return {"/taxii2/", "/taxii2/collections/"};
    case Page::playbooks:
        return {"/api/v1/playbooks", "/api/v1/playbooks/executions"};
    case Page::webhooks:
        return {"/api/v1/webhooks"};
    case Page::integrations:
        return {"/api/v1/integrations"};
    }
    return {};
}

} // namespace

class TestEnterpriseConsoleScreens : public QObject {
    Q_OBJECT

    kav::test::EndpointFixture m_fixture{kav::test::EndpointFixture::deferred};
    std::unique_ptr<kav::devbackend::SampleBackend> m_samples;
    std::unique_ptr<EnterprisePolicyProvider> m_policies;

    QWidget *make(Page page)
    {
        switch (page) {
        case Page::policies:
            return new EnterprisePolicyScreen(*m_policies);
        case Page::compliance:
            return new ComplianceReportingScreen;
        case Page::siem:
            return new SiemIntegrationScreen;
        case Page::taxii:
            return new StixTaxiiScreen;
        case Page::playbooks:
            return new PlaybooksScreen;
        case Page::webhooks:
            return new WebhooksScreen;
        case Page::integrations:
            return new IntegrationsScreen;
        }
        return nullptr;
    }

    void answer(Page page, Answer kind)
    {
        for (const QString &path : pathsOf(page)) {
            switch (kind) {
            case Answer::samples:
                break;
            case Answer::missing:
                m_fixture.backend().on("GET", path,
                                       FakeResponse::json(QJsonObject{{"detail", "Not Found"}}, 404));
                break;
            case Answer::refused:
                m_fixture.backend().on("GET", path,
                                       FakeResponse::json(QJsonObject{{"detail", "Forbidden"}}, 403));
                break;
            case Answer::emptyLists:
                m_fixture.backend().on("GET", path, FakeResponse::json(QJsonArray{}));
                break;
            case Answer::held:
                m_fixture.backend().on("GET", path,
                                       FakeResponse::json(QJsonArray{}).after(std::chrono::seconds(20)));
                break;
            }
        }
    }

    // `screen` pushed on a navigator shown at the phone size, once its first load has ended.
    struct Shown {
        std::unique_ptr<Navigator> navigator;
        FeatureScreen *screen = nullptr;
    };
    Shown show(Page page)
    {
        Shown shown{std::make_unique<Navigator>(), nullptr};
        shown.navigator->resize(420, 860);
        shown.navigator->setHome(new QWidget, QStringLiteral("home"));
        shown.screen = static_cast<FeatureScreen *>(make(page));
        shown.navigator->push(shown.screen, QStringLiteral("console"));
        shown.navigator->show();
        if (!QTest::qWaitForWindowExposed(shown.navigator.get()))
            qWarning("navigator not exposed");
        return shown;
    }

private Q_SLOTS:
    void initTestCase() { kav::test::loadAppAssets(); }
    void init()
    {
        m_fixture.setUp();
        kav::devbackend::SampleBackendOptions options;
        options.requireToken = false;
        options.reference = m_fixture.clock().now().toUTC(); // the generated times lie before the clock's now
        m_samples = std::make_unique<kav::devbackend::SampleBackend>(options);
        kav::test::serveSampleRoutes(m_fixture.backend(), *m_samples);
        m_policies = std::make_unique<EnterprisePolicyProvider>();
    }
    void cleanup()
    {
        m_policies.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_fixture.tearDown();
        m_samples.reset();
        AppTheme::apply(qApp, Brightness::Dark);
    }

    void renders_data()
    {
        QTest::addColumn<int>("index");
        for (qsizetype i = 0; i < cases().size(); ++i)
            QTest::newRow(cases().at(i).name) << int(i);
    }
    void renders()
    {
        QFETCH(int, index);
        const Case &c = cases().at(index);
        answer(c.page, c.answer);
        for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
            kav::test::renderScreenShots(
                QStringLiteral("enterprise-") + QString::fromLatin1(c.name), brightness,
                [this, &c] { return make(c.page); }, {c.texts, QString::fromLatin1(c.state)},
                [&c](QWidget *screen) {
                    if (auto *tabs = static_cast<FeatureScreen *>(screen)->tabPage())
                        tabs->animateToTab(c.tab);
                },
                500);
        }
    }

    // While the answers are on their way every page shows its spinner, not an empty list.
    void loadingShowsTheSpinner()
    {
        answer(Page::webhooks, Answer::held);
        answer(Page::integrations, Answer::held);
        for (const Page page : {Page::webhooks, Page::integrations}) {
            Shown shown = show(page);
            QTRY_VERIFY([&] {
                for (QWidget *view : shown.screen->findChildren<QWidget *>())
                    if (view->property("viewState").toString() == u"loading" && view->isVisible())
                        return true;
                return false;
            }());
            QVERIFY(!textWithin(shown.screen).contains(QStringLiteral("No Webhooks")));
        }
    }

    // Enter on a card opens its details; Escape closes them, and a second Escape leaves the page.
    void cardsOpenFromTheKeyboard_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("detail");
        QTest::newRow("policy") << int(Page::policies) << 0 << "Require MFA for admins"
                                << "Assignment";
        QTest::newRow("report") << int(Page::compliance) << 1 << "SOC 2 quarterly"
                                << "Findings";
        QTest::newRow("control") << int(Page::compliance) << 2 << "CC6.1 Logical access security"
                                 << "Requirements";
        QTest::newRow("connection") << int(Page::siem) << 0 << "splunk (prod)"
                                    << "Total Sent";
        QTest::newRow("server") << int(Page::taxii) << 0 << "Main exchange"
                                << "Discovery URL";
        QTest::newRow("object") << int(Page::taxii) << 2 << "Malicious domain"
                                << "Spec Version";
        QTest::newRow("playbook") << int(Page::playbooks) << 0 << "Isolate host"
                                  << "Executions";
        QTest::newRow("webhook") << int(Page::webhooks) << 0 << "SOC channel"
                                 << "Last Status";
        QTest::newRow("integration") << int(Page::integrations) << 0 << "Jira"
                                     << "Features";
    }
    void cardsOpenFromTheKeyboard()
    {
        QFETCH(int, page);
        QFETCH(int, tab);
        QFETCH(QString, card);
        QFETCH(QString, detail);
        Shown shown = show(Page(page));
        if (auto *tabs = shown.screen->tabPage())
            tabs->animateToTab(tab);
        GlassCard *target = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                for (GlassCard *candidate : shown.screen->findChildren<GlassCard *>())
                    if (candidate->accessibleName() == card && candidate->isVisible())
                        target = candidate;
                return target != nullptr;
            }(),
            10000);
        target->setFocus(Qt::TabFocusReason);
        QVERIFY(target->hasFocus());
        const int routes = shown.navigator->routeCount();
        QTest::keyClick(target, Qt::Key_Return);
        QTRY_COMPARE(shown.navigator->routeCount(), routes + 1);
        QTRY_VERIFY2(textWithin(shown.navigator->topRouteWidget()).contains(detail),
                     qPrintable(shown.navigator->topRouteName() + u' ' +
                                textWithin(shown.navigator->topRouteWidget())));
        QTest::qWait(400); // the sheet's slide
        kav::test::saveScreenShot(shown.navigator->grab().toImage(),
                                  QStringLiteral("enterprise-sheet-") +
                                      QString::fromLatin1(QTest::currentDataTag()),
                                  AppColors::uiBrightness());
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : shown.navigator.get(),
                        Qt::Key_Escape);
        QTRY_COMPARE(shown.navigator->routeCount(), routes);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : shown.screen,
                        Qt::Key_Escape);
        QTRY_COMPARE(shown.navigator->routeCount(), routes - 1);
    }

    // The search narrows both lists of the Playbooks page to the playbooks it names.
    void playbookSearchNarrowsTheLists()
    {
        Shown shown = show(Page::playbooks);
        auto *screen = static_cast<PlaybooksScreen *>(shown.screen);
        QTRY_VERIFY(!screen->provider().playbooks().isEmpty());
        QTRY_VERIFY(textWithin(screen).contains(QStringLiteral("Block domain")));
        screen->tabPage()->toggleSearch();
        QTest::keyClicks(screen->tabPage()->searchField(), QStringLiteral("isolate"));
        QTRY_VERIFY(!textWithin(screen).contains(QStringLiteral("Block domain")));
        QTRY_VERIFY2(textWithin(screen).contains(QStringLiteral("Isolate host")),
                     qPrintable(textWithin(screen)));
        screen->tabPage()->animateToTab(1);
        QTRY_VERIFY(textWithin(screen).contains(QStringLiteral("2/2 steps")));
        QVERIFY(!textWithin(screen).contains(QStringLiteral("1/4 steps")));
    }

    // Run Now, Delete and Disconnect ask first: nothing is sent while the confirmation is open or
    // after it is cancelled.
    void changesWaitForConfirmation()
    {
        {
            Shown shown = show(Page::webhooks);
            auto *screen = static_cast<WebhooksScreen *>(shown.screen);
            QTRY_VERIFY(!screen->provider().webhooks().isEmpty());
            screen->confirmDelete(QStringLiteral("wh-1"));
            QTRY_COMPARE(shown.navigator->routeCount(), 3);
            QCOMPARE(m_fixture.backend().count("DELETE", "/api/v1/webhooks/wh-1"), 0);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QTRY_COMPARE(shown.navigator->routeCount(), 2);
            QTest::qWait(100);
            QCOMPARE(m_fixture.backend().count("DELETE", "/api/v1/webhooks/wh-1"), 0);
        }
        {
            Shown shown = show(Page::playbooks);
            auto *screen = static_cast<PlaybooksScreen *>(shown.screen);
            QTRY_VERIFY(!screen->provider().playbooks().isEmpty());
            const qsizetype runs = screen->provider().executions().size();
            screen->confirmRun(QStringLiteral("pb-1"));
            QTRY_COMPARE(shown.navigator->routeCount(), 3);
            QCOMPARE(screen->provider().executions().size(), runs);
            QCOMPARE(m_fixture.backend().count("POST", "/api/v1/playbooks/pb-1/execute"), 0);
        }
        {
            Shown shown = show(Page::integrations);
            auto *screen = static_cast<IntegrationsScreen *>(shown.screen);
            QTRY_VERIFY(screen->provider().connectedCount() == 1);
            screen->confirmDisconnect(QStringLiteral("int-slack"));
            QTRY_COMPARE(shown.navigator->routeCount(), 3);
            QCOMPARE(m_fixture.backend().count("PATCH", "/api/v1/integrations/int-slack"), 0);
            QCOMPARE(screen->provider().connectedCount(), 1);
        }
    }
};

QTEST_MAIN(TestEnterpriseConsoleScreens)
#include "tst_enterprise_console_screens.moc"
