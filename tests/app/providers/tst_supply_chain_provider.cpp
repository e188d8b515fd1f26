// The supply-chain monitor and its provider against a fake backend: tables, tracker signatures,
// the refused app scan on this platform, and results and alerts filed once however often the
// provider is initialised.
#include "providers/supply_chain_provider.h"

#include "support/await.h"
#include "support/endpoint_fixture.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace kav::app;
using kav::test::await;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;

namespace {
const QString kTrackersPath = QStringLiteral("/api/v1/supply-chain/trackers");

// Lets the background tracker load finish.
void settle()
{
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}
} // namespace

class TestSupplyChainProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_env.setUp(); }
    void cleanup() { m_env.tearDown(); }

    void initializeLoadsTablesAndTrackers()
    {
        m_env.backend().on(
            "GET", kTrackersPath,
            FakeResponse::json(QJsonDocument::fromJson(R"({"trackers": ["a", {"signature": "b"},
                {"package_prefix": "c"}, {"name": "d"}, 5]})")
                                   .object()));
        SupplyChainProvider provider;
        await(provider.initialize());
        QVERIFY(!provider.isLoading());
        QCOMPARE(provider.service().sdkTable().size(), 27);
        QTRY_COMPARE(provider.service().trackerSignatures(), (QSet<QString>{"a", "b", "c", "d"}));
    }

    void initializeWithoutTrackersStillEndsLoaded()
    {
        m_env.backend().on("GET", kTrackersPath, FakeResponse::json(QJsonObject{}, 500));
        SupplyChainProvider provider;
        await(provider.initialize());
        settle();
        QVERIFY(!provider.isLoading());
        QCOMPARE(provider.service().sdkTable().size(), 27);
        QVERIFY(provider.service().trackerSignatures().isEmpty());
    }

    void scanIsRefusedHere()
    {
        SupplyChainProvider provider;
        QSignalSpy changed(&provider, &SupplyChainProvider::changed);
        QCoro::Task<> first = provider.scanAllApps();
        QVERIFY(provider.isScanning());
        await(provider.scanAllApps()); // a second call while the first runs returns at once
        QVERIFY(provider.isScanning());
        await(first);
        QVERIFY(!provider.isScanning());
        QVERIFY(provider.scanResults().isEmpty());
        QCOMPARE(provider.progress(), 0.0);
        QCOMPARE(provider.statusMessage(), QStringLiteral("Starting full scan..."));
        QVERIFY(provider.error()->startsWith(QStringLiteral("Scan failed: ")));
        QVERIFY(provider.error()->contains(QStringLiteral("Full app scan only supported on Android")));
        QCOMPARE(changed.count(), 2);
        // Nothing was scanned: the screen is told why, not shown zero counts.
        QCOMPARE(provider.unavailableReason(), SupplyChainMonitorService::scanUnavailableReason());
        QVERIFY(provider.error()->endsWith(SupplyChainMonitorService::scanUnavailableReason()));
        QCOMPARE(provider.totalAppsScanned(), 0);
        QCOMPARE(provider.totalTrackers(), 0);
        QVERIFY(provider.allVulnerabilities().isEmpty());
        QVERIFY(provider.highRiskLibraries().isEmpty());
    }

    // Every opening of the screen initialises again: a result and an alert are filed once.
    void repeatedInitializeFilesEachEventOnce()
    {
        m_env.backend().on("GET", kTrackersPath, FakeResponse::json(QJsonObject{{"trackers", QJsonArray{}}}));
        SupplyChainProvider provider;
        await(provider.initialize());
        await(provider.initialize());
        await(provider.initialize());
        DependencyScanResult result;
        result.appName = QStringLiteral("Demo");
        result.libraries = {ThirdPartyLibrary{QStringLiteral("Mixpanel"), QStringLiteral("com.mixpanel"),
                                              LibraryCategory::analytics, true, LibraryRisk::high}};
        result.vulnerabilities = {Vulnerability{
            QStringLiteral("CVE-2026-1"), QStringLiteral("Mixpanel"), QStringLiteral("critical"), {}, 9.8}};
        emit provider.service().scanResult(result);
        emit provider.service().vulnerabilityAlert(result.vulnerabilities.first());
        QCOMPARE(provider.scanResults().size(), 1);
        QCOMPARE(provider.criticalAlerts().size(), 1);
        QCOMPARE(provider.unavailableReason(), std::nullopt); // a published result is shown
        QCOMPARE(provider.libraryCategories().value(QStringLiteral("Analytics")).size(), 1);
        QCOMPARE(provider.totalTrackers(), 1);
        QCOMPARE(provider.criticalVulnerabilities(), 1);
        QCOMPARE(provider.highRiskLibraries().size(), 1);
        settle();
    }

private:
    EndpointFixture m_env{EndpointFixture::Deferred{}};
};

QTEST_GUILESS_MAIN(TestSupplyChainProvider)
#include "tst_supply_chain_provider.moc"
