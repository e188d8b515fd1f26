// The desktop security provider: score and grade, the scan and its one-hour cache, the report, the
// quarantine round trips over fake reg/schtasks/sc tools, and the reputation marks of connections.
#include "providers/desktop_security_provider.h"
#include "services/desktop/linux_host.h"
#include "services/desktop/proc_net.h"
#include "services/desktop/windows_host.h"
#include "support/await.h"
#include "support/endpoint_fixture.h"
#include "support/fake_tools.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

#include <unistd.h>

using namespace kav::app;
using kav::test::await;
using kav::test::FakeTools;

Q_DECLARE_METATYPE(QList<ScanStageGap>)
Q_DECLARE_METATYPE(QList<WindowsPersistenceType>)
Q_DECLARE_METATYPE(ScanCoverage)

namespace {

const QString kRunKey = QStringLiteral("HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
const QString kMachineRunKey = QStringLiteral("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");

WindowsPersistenceItem scanned(const QString &id, WindowsPersistenceType type, WindowsItemRisk risk,
                               const QString &name = {}, const QString &path = {})
{
    WindowsPersistenceItem item;
    item.id = id;
    item.name = name.isEmpty() ? id : name;
    item.path = path;
    item.type = type;
    item.risk = risk;
    return item;
}

QString noWmicReason()
{
    return QStringLiteral("wmic is not on the search path");
}

// A fake reg: "export" writes the backup file it is given; other runs exit with `code`.
QByteArray regScript(int exportCode, int otherCode)
{
    return QStringLiteral("if [[ $1 == export ]]; then\n"
                          "  if [[ %1 != 0 ]]; then echo 'ERROR: The system was unable to find the key.' "
                          ">&2; exit %1; fi\n"
                          "  printf 'Windows Registry Editor Version 5.00\\r\\n' > \"$3\"; exit 0\n"
                          "fi\n"
                          "if [[ %2 != 0 ]]; then echo 'ERROR: Access is denied.' >&2; fi\n"
                          "exit %2\n")
        .arg(exportCode)
        .arg(otherCode)
        .toUtf8();
}

} // namespace

class TestDesktopSecurityProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void scoreAndGrade_data();
    void scoreAndGrade();
    void scanSortsCountsAndCaches();
    void scanFailureBecomesError();
    void coverageDecidesTheResult_data();
    void coverageDecidesTheResult();
    void scanOfTheLastHourServesTheOpening();
    void coverageBeforeAScanIsWhatCanRunHere();
    void exportNeedsAScan();
    void cacheAge_data();
    void cacheAge();
    void cacheItemShapes();
    void cacheReaderReadsWhatTheScanWrote();
    void cacheReaderRefusals_data();
    void cacheReaderRefusals();

    void registryRoundTrip();
    void sameNameInTwoHives();
    void failedBackupKeepsValue();
    void unsupportedKindsAndForeignItems_data();
    void unsupportedKindsAndForeignItems();
    void serviceGetsItsStartTypeBack();
    void taskAddressedByPath();
    void untrustedIndex();
    void damagedIndexIsKeptAside();
    void deleteStrayAndUnknown();
    void intentRecordedBeforeTheChange();
    void interruptedChangeSettles_data();
    void interruptedChangeSettles();
    void indexKeepsQuarantineOrder();
    void changeUnderWayIsLeftAlone();
    void missingToolLeavesNoEntry();

    void reputationMarks();
    void reputationCountOutOfRange();
    void linuxConnectionsMarked();

    void listEntryFromBackend();
    void kindIcons_data();
    void kindIcons();

private:
    DesktopSecurityProvider &provider() { return *m_provider; }
    // Scans `items` through a stand-in scanner.
    void scanWith(QList<WindowsPersistenceItem> items);
    QString quarantine() const { return m_home.path() + QStringLiteral("/.kavandor/quarantine"); }
    QJsonObject index() const;

    kav::test::EndpointFixture m_fixture{kav::test::EndpointFixture::deferred};
    QTemporaryDir m_home;
    std::unique_ptr<WindowsHost> m_host;
    std::unique_ptr<DesktopSecurityProvider> m_provider;
};

void TestDesktopSecurityProvider::init()
{
    m_fixture.setUp();
    m_fixture.clock().setNow(QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9, 123)));
    QDir(m_home.path()).removeRecursively();
    QDir().mkpath(m_home.path());
    m_host = std::make_unique<WindowsHost>();
    m_host->setVariable(QStringLiteral("HOME"), m_home.path());
    WindowsHost::setInstance(m_host.get());
    // The Windows tools are fakes on any system, unless a test reads a fixture /proc.
    setHostSystem(HostSystem::Windows);
    m_provider = std::make_unique<DesktopSecurityProvider>();
}

void TestDesktopSecurityProvider::cleanup()
{
    m_provider.reset();
    WindowsHost::setInstance(nullptr);
    LinuxHost::setInstance(nullptr);
    setHostSystem(std::nullopt);
    m_fixture.tearDown();
}

void TestDesktopSecurityProvider::scanWith(QList<WindowsPersistenceItem> items)
{
    provider().setScanRunner(
        [items](DesktopScanConfig, WindowsPersistenceScannerService::ProgressCallback progress)
            -> QCoro::Task<WindowsScanResult> {
            progress(QStringLiteral("Scanning registry Run keys..."), 0.5);
            WindowsScanResult result;
            result.items = items;
            result.errors = {QStringLiteral("wmic: not found")};
            co_return result;
        });
    await(provider().runFullScan());
}

QJsonObject TestDesktopSecurityProvider::index() const
{
    QFile file(quarantine() + QStringLiteral("/.metadata.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

void TestDesktopSecurityProvider::scoreAndGrade_data()
{
    QTest::addColumn<int>("critical");
    QTest::addColumn<int>("high");
    QTest::addColumn<int>("medium");
    QTest::addColumn<int>("safe");
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("grade");
    QTest::newRow("nothing found") << 0 << 0 << 0 << 0 << 100 << "A";
    QTest::newRow("one critical") << 1 << 0 << 0 << 0 << 75 << "C";
    QTest::newRow("four critical") << 4 << 0 << 0 << 0 << 0 << "F";
    QTest::newRow("2 high + 5 medium") << 0 << 2 << 5 << 0 << 65 << "D";
    QTest::newRow("one high") << 0 << 1 << 0 << 0 << 90 << "A";
    QTest::newRow("ten medium") << 0 << 0 << 10 << 0 << 70 << "C";
    QTest::newRow("34 medium, floored") << 0 << 0 << 34 << 0 << 0 << "F";
    QTest::newRow("only low and safe") << 0 << 0 << 0 << 9 << 100 << "A";
    QTest::newRow("B boundary") << 0 << 2 << 0 << 0 << 80 << "B";
}

void TestDesktopSecurityProvider::scoreAndGrade()
{
    QFETCH(int, critical);
    QFETCH(int, high);
    QFETCH(int, medium);
    QFETCH(int, safe);
    DesktopScanResult result;
    result.criticalCount = critical;
    result.highCount = high;
    result.mediumCount = medium;
    result.safeCount = safe;
    result.totalItems = critical + high + medium + safe;
    QTEST(result.riskScore(), "score");
    QTEST(result.riskGrade(), "grade");
}

void TestDesktopSecurityProvider::scanSortsCountsAndCaches()
{
    using T = WindowsPersistenceType;
    using R = WindowsItemRisk;
    QStringList statuses;
    connect(&provider(), &DesktopSecurityProvider::changed, this,
            [&] { statuses.append(provider().scanStatus()); });
    scanWith({scanned("a", T::startupFolder, R::safe), scanned("b", T::registryRunKey, R::medium),
              scanned("c", T::windowsService, R::critical), scanned("d", T::scheduledTask, R::low),
              scanned("e", T::comObject, R::high)});

    QStringList order;
    for (const DesktopPersistenceItem &item : provider().items())
        order.append(item.id + u':' + memberName(item.risk));
    QCOMPARE(order, (QStringList{"c:critical", "e:high", "b:medium", "d:low", "a:safe"}));
    QCOMPARE(statuses,
             (QStringList{"Initializing scan...", "Scanning registry Run keys...", "Scan complete"}));
    const DesktopScanResult &result = *provider().lastScanResult();
    QCOMPARE(result.totalItems, 5);
    QCOMPARE(result.safeCount, 2);
    QCOMPARE(result.riskScore(), 100 - 25 - 10 - 3);
    QVERIFY(!provider().isScanning());
    QCOMPARE(provider().scanProgress(), 1.0);
    QCOMPARE(provider().items().at(0).typeDisplayName, QStringLiteral("Windows Service"));

    // The cache: compact, fixed key order, owner-only.
    QFile cache(DesktopSecurityProvider::cacheFilePath());
    QVERIFY(cache.open(QIODevice::ReadOnly));
    const QByteArray bytes = cache.readAll();
    QVERIFY(bytes.startsWith(
        R"({"cached_at":"2025-03-05T14:07:09.123","platform":"Windows","items":[{"id":"c",)"));
    QVERIFY(!bytes.contains('\n'));
    QCOMPARE(cache.permissions() &
                 (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
             QFile::Permissions());

    const QJsonObject report = provider().exportResults().toJsonValue().toObject();
    QCOMPARE(report.value("risk_grade").toString(), QStringLiteral("D"));
    QCOMPARE(report.value("summary").toObject().value("safe").toInt(), 2);
    QCOMPARE(report.value("errors").toArray().size(), 1);
    QVERIFY(!report.value("items").toArray().at(0).toObject().contains("type_display_name"));
}

void TestDesktopSecurityProvider::scanFailureBecomesError()
{
    provider().setScanRunner(
        [](DesktopScanConfig,
           WindowsPersistenceScannerService::ProgressCallback) -> QCoro::Task<WindowsScanResult> {
            throw std::runtime_error("scanner gone");
            co_return {};
        });
    const DesktopScanResult result = await(provider().runFullScan());
    QCOMPARE(result.errors, QStringList{"Scan error: scanner gone"});
    QCOMPARE(result.riskGrade(), QStringLiteral("A"));
    QVERIFY(provider().lastScanResult());
    // Nothing is known to have been checked: no score, no grade, no report.
    QCOMPARE(result.coverage, ScanCoverage::failed);
    QVERIFY(!result.score() && !result.grade());
    QCOMPARE(provider().exportRefusal(), std::optional<QString>("Scan failed: Scan error: scanner gone"));
    QVERIFY(provider().exportResults().members().isEmpty());
}

void TestDesktopSecurityProvider::coverageDecidesTheResult_data()
{
    using T = WindowsPersistenceType;
    QTest::addColumn<QList<T>>("checked");
    QTest::addColumn<QList<ScanStageGap>>("notChecked");
    QTest::addColumn<ScanCoverage>("coverage");
    QTest::addColumn<int>("score"); // -1: none
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QStringList>("rowsNotChecked");
    const QString noReg = QStringLiteral("reg is not on the search path");
    const QString noWmic = QStringLiteral("wmic is not on the search path");
    const QString noFolders = QStringLiteral("the Windows folders cannot be opened here");
    QTest::newRow("none ran")
        << QList<T>{}
        << QList<ScanStageGap>{{T::registryRunKey, noReg},
                               {T::windowsService, noWmic},
                               {T::startupFolder, noFolders},
                               {T::officeAddin, noReg + QStringLiteral("; ") + noFolders}}
        << ScanCoverage::notRun << -1
        << QStringLiteral("The persistence scan cannot run on this system: reg is not on the search path; "
                          "wmic is not on the search path; the Windows folders cannot be opened here.")
        << QStringList{"Registry Run Keys", "Windows Services", "Startup Folders"};
    QTest::newRow("some ran") << QList<T>{T::registryRunKey, T::startupFolder}
                              << QList<ScanStageGap>{{T::windowsService, noWmic},
                                                     {T::wmiSubscription, noWmic}}
                              << ScanCoverage::partial << 90
                              << QStringLiteral("Partial scan: 1 items found; not checked: Windows Service, "
                                                "WMI Subscription")
                              << QStringList{"Windows Services", "WMI Subscriptions"};
    QTest::newRow("all ran") << QList<T>{T::registryRunKey, T::windowsService} << QList<ScanStageGap>{}
                             << ScanCoverage::complete << 90
                             << QStringLiteral("Native scan complete: 1 items found") << QStringList{};
}

void TestDesktopSecurityProvider::coverageDecidesTheResult()
{
    QFETCH(QList<WindowsPersistenceType>, checked);
    QFETCH(QList<ScanStageGap>, notChecked);
    QFETCH(ScanCoverage, coverage);
    QFETCH(int, score);
    QFETCH(QString, summary);
    QFETCH(QStringList, rowsNotChecked);
    // An earlier full scan found one entry; its items and cache stay unless the new scan checked something.
    scanWith({scanned("old", WindowsPersistenceType::registryRunKey, WindowsItemRisk::low)});
    m_fixture.clock().advance(std::chrono::minutes(2));
    QFile::remove(DesktopSecurityProvider::cacheFilePath());
    const QList<WindowsPersistenceItem> found =
        coverage == ScanCoverage::notRun
            ? QList<WindowsPersistenceItem>{}
            : QList<WindowsPersistenceItem>{
                  scanned("new", WindowsPersistenceType::registryRunKey, WindowsItemRisk::high)};
    provider().setScanRunner(
        [=](DesktopScanConfig,
            WindowsPersistenceScannerService::ProgressCallback) -> QCoro::Task<WindowsScanResult> {
            WindowsScanResult result;
            result.items = found;
            result.checkedStages = checked;
            result.notChecked = notChecked;
            co_return result;
        });
    const DesktopScanResult result = await(provider().runFullScan());

    QCOMPARE(result.coverage, coverage);
    QCOMPARE(result.notChecked, notChecked);
    QCOMPARE(result.score().value_or(-1), score);
    QCOMPARE(result.grade().has_value(), score >= 0);
    QCOMPARE(result.summaryText(), summary);
    QStringList rows;
    for (const ScanCoverageRow &row : provider().scanCoverage()) {
        if (!row.checked)
            rows.append(row.label);
        QCOMPARE(row.reason.isEmpty(), row.checked);
    }
    QCOMPARE(rows, rowsNotChecked);

    const QJsonObject report = provider().exportResults().toJsonValue().toObject();
    QFile cache(DesktopSecurityProvider::cacheFilePath());
    if (coverage == ScanCoverage::notRun) {
        // Not run here: no report, no score, the earlier items kept, no cache of an empty scan.
        QCOMPARE(provider().exportRefusal(), std::optional<QString>(summary));
        QVERIFY(report.isEmpty());
        QCOMPARE(provider().items().size(), 1);
        QCOMPARE(provider().items().at(0).id, QStringLiteral("old"));
        QVERIFY(!cache.exists());
        return;
    }
    QVERIFY(!provider().exportRefusal());
    QCOMPARE(report.value("risk_score").toInt(), score);
    QCOMPARE(provider().items().at(0).id, QStringLiteral("new"));
    QVERIFY(cache.open(QIODevice::ReadOnly));
    const QJsonObject cached = QJsonDocument::fromJson(cache.readAll()).object();
    if (coverage == ScanCoverage::complete) {
        QVERIFY(!report.contains("coverage") && !report.contains("not_checked"));
        QVERIFY(!cached.contains("not_checked"));
        return;
    }
    // Partial: the score is of what ran, and the report and the cache name what did not.
    QCOMPARE(report.value("coverage").toString(), QStringLiteral("partial"));
    const QJsonArray gaps = report.value("not_checked").toArray();
    QCOMPARE(gaps.size(), notChecked.size());
    QCOMPARE(gaps.at(0).toObject().value("stage").toString(), QStringLiteral("windowsService"));
    QCOMPARE(gaps.at(0).toObject().value("reason").toString(), noWmicReason());
    QCOMPARE(cached.value("not_checked").toArray(), gaps);
}

void TestDesktopSecurityProvider::coverageBeforeAScanIsWhatCanRunHere()
{
    // Before any scan, on a system without the Windows tools and folders, no row reads as checked.
    QTemporaryDir noTools;
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(noTools.path()));
    m_host->setDriveRoot(noTools.path());
    DesktopSecurityProvider fresh;
    const QList<ScanCoverageRow> rows = fresh.scanCoverage();
    qputenv("PATH", savedPath);
    QCOMPARE(rows.size(), 10);
    for (const ScanCoverageRow &row : rows) {
        QVERIFY2(!row.checked, qPrintable(row.label));
        QVERIFY(row.reason.endsWith(QStringLiteral("is not on the search path")) ||
                row.reason == QStringLiteral("the Windows folders cannot be opened here"));
    }
}

void TestDesktopSecurityProvider::scanOfTheLastHourServesTheOpening()
{
    DesktopScanConfig config;
    QVERIFY(provider().scanOnOpen(config));
    provider().setScanRunner(
        [](DesktopScanConfig,
           WindowsPersistenceScannerService::ProgressCallback) -> QCoro::Task<WindowsScanResult> {
            WindowsScanResult result;
            result.items = {scanned("a", WindowsPersistenceType::registryRunKey, WindowsItemRisk::high)};
            result.checkedStages = {WindowsPersistenceType::registryRunKey};
            result.notChecked = {{WindowsPersistenceType::windowsService, noWmicReason()}};
            co_return result;
        });
    await(provider().runFullScan());

    // Reopened within the hour: the cached scan, with its gaps, stands in for a new one.
    DesktopSecurityProvider reopened;
    await(reopened.init());
    QVERIFY(reopened.hasCachedScan());
    QVERIFY(!reopened.scanOnOpen(config));
    QCOMPARE(reopened.items().size(), 1);
    QStringList rows;
    for (const ScanCoverageRow &row : reopened.scanCoverage())
        if (!row.checked)
            rows << row.label + QStringLiteral(": ") + row.reason;
    QCOMPARE(rows, QStringList{"Windows Services: " + noWmicReason()});
    config.autoStartup = false;
    QVERIFY(!provider().scanOnOpen(config));

    // An hour later it is stale: opening scans again.
    m_fixture.clock().advance(std::chrono::minutes(61));
    DesktopSecurityProvider later;
    await(later.init());
    QVERIFY(!later.hasCachedScan());
    QVERIFY(later.scanOnOpen(DesktopScanConfig()));
}

void TestDesktopSecurityProvider::exportNeedsAScan()
{
    // Items restored from the cache are no report: exporting needs a scan of this run.
    scanWith({scanned("a", WindowsPersistenceType::registryRunKey, WindowsItemRisk::high)});
    DesktopSecurityProvider fresh;
    await(fresh.init());
    QCOMPARE(fresh.items().size(), 1);
    QVERIFY(fresh.exportResults().members().isEmpty());
    QCOMPARE(DesktopSecurityProvider::exportFilePath(QDateTime(QDate(2025, 3, 7), QTime(14, 5, 9, 123))),
             m_home.path() + QStringLiteral("/kavandor_scan_2025-03-07T14-05-09.json"));
}

void TestDesktopSecurityProvider::cacheAge_data()
{
    QTest::addColumn<int>("minutesAgo");
    QTest::addColumn<bool>("restored");
    QTest::newRow("59 minutes") << 59 << true;
    QTest::newRow("61 minutes") << 61 << false;
    QTest::newRow("in the future") << -30 << true;
}

void TestDesktopSecurityProvider::cacheAge()
{
    QFETCH(int, minutesAgo);
    QFETCH(bool, restored);
    scanWith({scanned("a", WindowsPersistenceType::registryRunKey, WindowsItemRisk::high)});
    m_fixture.clock().setNow(m_fixture.clock().now().addSecs(60 * minutesAgo));
    DesktopSecurityProvider later;
    await(later.init());
    QCOMPARE(later.items().size(), restored ? 1 : 0);
}

void TestDesktopSecurityProvider::cacheItemShapes()
{
    const QString path = DesktopSecurityProvider::cacheFilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto write = [&](const QJsonArray &items) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(
            QJsonDocument(QJsonObject{{"cached_at", "2025-03-05T14:00:00.000"}, {"items", items}}).toJson());
    };
    const QJsonObject good{{"id", "x"},           {"name", "X"},
                           {"path", "C:\\x.exe"}, {"command", QJsonValue()},
                           {"type", "t"},         {"type_display_name", "T"},
                           {"risk", "bogus"}};
    write({good});
    DesktopSecurityProvider provider;
    await(provider.init());
    QCOMPARE(provider.items().size(), 1);
    const DesktopPersistenceItem item = provider.items().at(0);
    QCOMPARE(item.risk, WindowsItemRisk::low);
    QCOMPARE(item.signingStatus, QStringLiteral("Unknown"));
    QVERIFY(item.indicators.isEmpty() && item.isEnabled);

    // One item without "id" spoils the whole load; what was there stays.
    QJsonObject noId = good;
    noId.remove("id");
    write({good, noId});
    await(provider.init());
    QCOMPARE(provider.items(), QList<DesktopPersistenceItem>{item});
    DesktopSecurityProvider other;
    await(other.init());
    QVERIFY(other.items().isEmpty());
}

void TestDesktopSecurityProvider::cacheReaderReadsWhatTheScanWrote()
{
    using T = WindowsPersistenceType;
    WindowsPersistenceItem first =
        scanned("k1", T::registryRunKey, WindowsItemRisk::critical, QStringLiteral("Updater \"beta\""),
                QStringLiteral("C:\\u\\up.exe"));
    first.command = QStringLiteral("\"C:\\u\\up.exe\" --quiet \u00e9");
    first.signingStatus = WindowsSigningStatus::unsigned_;
    first.indicators = {QStringLiteral("Runs from a user folder"), QStringLiteral("Unsigned")};
    const WindowsPersistenceItem second = scanned("s1", T::windowsService, WindowsItemRisk::safe);
    const QList<ScanStageGap> gaps{{T::wmiSubscription, noWmicReason()}};
    provider().setScanRunner(
        [=](DesktopScanConfig,
            WindowsPersistenceScannerService::ProgressCallback) -> QCoro::Task<WindowsScanResult> {
            WindowsScanResult result;
            result.items = {first, second};
            result.checkedStages = {T::registryRunKey, T::windowsService};
            result.notChecked = gaps;
            co_return result;
        });
    await(provider().runFullScan());
    QFile cache(DesktopSecurityProvider::cacheFilePath());
    QVERIFY(cache.open(QIODevice::ReadOnly));
    const auto read = readScanCache(cache.readAll());
    QVERIFY(read);
    QCOMPARE(read->cachedAt, m_fixture.clock().now());
    QCOMPARE(read->items, provider().items());
    QCOMPARE(read->items.size(), 2);
    QCOMPARE(read->notChecked, gaps);
}

void TestDesktopSecurityProvider::cacheReaderRefusals_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("outcome"); // "read <items> <stages>", "none", or the failure's text
    const QByteArray at = R"("cached_at":"2025-03-05T14:00:00.000")";
    const QByteArray item =
        R"({"id":"x","name":"X","path":"C:\\x.exe","command":null,"type":"t","type_display_name":"T"})";
    QTest::newRow("empty") << QByteArray() << "none";
    QTest::newRow("an array") << QByteArray("[]") << "none";
    QTest::newRow("no date") << QByteArray(R"({"items":[]})") << "none";
    QTest::newRow("no ISO date") << QByteArray(R"({"cached_at":"yesterday","items":[]})") << "none";
    QTest::newRow("no items") << "{" + at + "}"
                              << "none";
    QTest::newRow("items not a list") << "{" + at + R"(,"items":{}})"
                                      << "none";
    QTest::newRow("an item not an object") << "{" + at + R"(,"items":[)" + item + ",3]}"
                                           << "none";
    QTest::newRow("indicators not a list")
        << "{" + at +
               R"(,"items":[{"id":"x","name":"X","path":"p","type":"t","type_display_name":"T",)"
               R"("indicators":"bad"}]})"
        << "none";
    QTest::newRow("an indicator not a text")
        << "{" + at +
               R"(,"items":[{"id":"x","name":"X","path":"p","type":"t","type_display_name":"T",)"
               R"("indicators":["a",1]}]})"
        << "none";
    QTest::newRow("no path") << "{" + at +
                                    R"(,"items":[{"id":"x","name":"X","type":"t","type_display_name":"T"}]})"
                             << "cached item without text path";
    QTest::newRow("a number for a command")
        << "{" + at +
               R"(,"items":[{"id":"x","name":"X","path":"p","command":5,"type":"t","type_display_name":"T"}]})"
        << "cached item with a non-text command";
    QTest::newRow("no items, unknown stage skipped")
        << "{" + at +
               R"(,"items":[],"not_checked":[{"stage":"nope","reason":"r"},)"
               R"({"stage":"windowsService","reason":"r"},7]})"
        << "read 0 1";
    QTest::newRow("one item") << "{" + at + R"(,"items":[)" + item + "]}"
                              << "read 1 0";
}

void TestDesktopSecurityProvider::cacheReaderRefusals()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, outcome);
    QString got;
    try {
        const auto scan = readScanCache(bytes);
        got = scan ? QStringLiteral("read %1 %2").arg(scan->items.size()).arg(scan->notChecked.size())
                   : QStringLiteral("none");
    } catch (const std::runtime_error &error) {
        got = QString::fromUtf8(error.what());
    }
    QCOMPARE(got, outcome);
}

void TestDesktopSecurityProvider::registryRoundTrip()
{
    FakeTools tools;
    tools.addScript(QStringLiteral("reg"), regScript(0, 0));
    scanWith({scanned("run-1", WindowsPersistenceType::registryRunKey, WindowsItemRisk::high,
                      QStringLiteral("My App (x86)"), kRunKey)});
    QVERIFY(await(provider().disableItem(provider().items().at(0))));
    QVERIFY(provider().items().isEmpty());

    const QString backup =
        quarantine() +
        QStringLiteral("/registry_My_App__x86__%1.reg").arg(m_fixture.clock().now().toMSecsSinceEpoch());
    QVERIFY(QFile::exists(backup));
    const auto runs = tools.invocations(QStringLiteral("reg"));
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs.at(1), (QStringList{"delete", kRunKey, "/v", "My App (x86)", "/f"}));

    const QList<QuarantinedItem> listed = await(provider().getQuarantinedItems());
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.at(0).id, kRunKey + QStringLiteral("\\My App (x86)"));
    QCOMPARE(listed.at(0).typeLabel, QStringLiteral("Registry Run Key"));
    QVERIFY(listed.at(0).registryEntry && listed.at(0).canAutoRestore());
    QCOMPARE(listed.at(0).quarantineTime, std::optional(m_fixture.clock().now()));

    QVERIFY(await(provider().restoreItem(listed.at(0).id)));
    QCOMPARE(tools.invocations(QStringLiteral("reg")).last(), (QStringList{"import", backup}));
    QVERIFY(!QFile::exists(backup));
    QVERIFY(index().isEmpty());
    QVERIFY(await(provider().getQuarantinedItems()).isEmpty());
}

void TestDesktopSecurityProvider::sameNameInTwoHives()
{
    FakeTools tools;
    tools.addScript(QStringLiteral("reg"), regScript(0, 0));
    using T = WindowsPersistenceType;
    scanWith(
        {scanned("u", T::registryRunKey, WindowsItemRisk::high, QStringLiteral("Updater"), kRunKey),
         scanned("m", T::registryRunKey, WindowsItemRisk::high, QStringLiteral("Updater"), kMachineRunKey)});
    QVERIFY(await(provider().disableItem(provider().items().at(0))));
    m_fixture.clock().setNow(m_fixture.clock().now().addMSecs(5));
    QVERIFY(await(provider().disableItem(provider().items().at(0))));
    const QList<QuarantinedItem> listed = await(provider().getQuarantinedItems());
    QCOMPARE(listed.size(), 2); // two entries, no stray backup
    QVERIFY(listed.at(0).id != listed.at(1).id);
}

void TestDesktopSecurityProvider::failedBackupKeepsValue()
{
    FakeTools tools;
    tools.addScript(QStringLiteral("reg"), regScript(1, 0));
    scanWith({scanned("run-1", WindowsPersistenceType::registryRunKey, WindowsItemRisk::high,
                      QStringLiteral("Evil"), kRunKey)});
    QVERIFY(!await(provider().disableItem(provider().items().at(0))));
    QCOMPARE(*provider().error(),
             QStringLiteral("Registry backup failed for %1 (exit 1): ERROR: The system was unable "
                            "to find the key.. Value was NOT deleted.")
                 .arg(kRunKey));
    QCOMPARE(tools.invocations(QStringLiteral("reg")).size(), 1); // no delete
    QCOMPARE(provider().items().size(), 1);

    // A refused delete changed nothing: neither its entry nor its backup stays behind.
    tools.addScript(QStringLiteral("reg"), regScript(0, 1));
    QVERIFY(!await(provider().disableItem(provider().items().at(0))));
    QVERIFY(provider().error()->startsWith(
        QStringLiteral("reg delete failed for %1\\Evil (exit 1): ").arg(kRunKey)));
    QVERIFY(await(provider().getQuarantinedItems()).isEmpty());
    QVERIFY(index().isEmpty());
    QCOMPARE(QDir(quarantine()).entryList(QDir::Files | QDir::Hidden), QStringList{".metadata.json"});
    QCOMPARE(provider().items().size(), 1);
}

void TestDesktopSecurityProvider::unsupportedKindsAndForeignItems_data()
{
    QTest::addColumn<bool>("scannedHere");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("message");
    QTest::newRow("startup folder") << true << int(WindowsPersistenceType::startupFolder)
                                    << "Quarantine is not supported for item type \"Startup Folder\"";
    QTest::newRow("browser extension") << true << int(WindowsPersistenceType::browserExtension)
                                       << "Quarantine is not supported for item type \"Browser Extension\"";
    QTest::newRow("listed by the backend only")
        << false << int(WindowsPersistenceType::registryRunKey)
        << "Only items found by a scan of this computer can be quarantined. Run a scan first.";
}

void TestDesktopSecurityProvider::unsupportedKindsAndForeignItems()
{
    QFETCH(bool, scannedHere);
    QFETCH(int, type);
    QFETCH(QString, message);
    FakeTools tools;
    tools.addScript(QStringLiteral("reg"), regScript(0, 0));
    const auto item =
        scanned("x", WindowsPersistenceType(type), WindowsItemRisk::high, QStringLiteral("X"), kRunKey);
    scanWith(scannedHere ? QList{item} : QList<WindowsPersistenceItem>{});
    DesktopPersistenceItem target = DesktopSecurityProvider::convertWindowsItems({item}).at(0);
    QVERIFY(!await(provider().disableItem(target)));
    QCOMPARE(provider().error(), std::optional(message));
    QVERIFY(tools.invocations(QStringLiteral("reg")).isEmpty());
    QVERIFY(!QFile::exists(quarantine() + QStringLiteral("/.metadata.json")));
}

void TestDesktopSecurityProvider::serviceGetsItsStartTypeBack()
{
    FakeTools tools;
    tools.addByArguments(
        QStringLiteral("sc"),
        {{QStringLiteral("qc Updater"),
          "[SC] QueryServiceConfig SUCCESS\r\n\r\nSERVICE_NAME: Updater\r\n        TYPE               : 10  "
          "WIN32_OWN_PROCESS\r\n        START_TYPE         : 3   DEMAND_START\r\n"},
         {QStringLiteral("config Updater start= disabled"), "[SC] ChangeServiceConfig SUCCESS\r\n"},
         {QStringLiteral("config Updater start= demand"), "[SC] ChangeServiceConfig SUCCESS\r\n"}});
    scanWith({scanned("svc", WindowsPersistenceType::windowsService, WindowsItemRisk::critical,
                      QStringLiteral("Updater"), QStringLiteral("C:\\Temp\\upd.exe -k"))});
    QVERIFY(await(provider().disableItem(provider().items().at(0))));
    const QList<QuarantinedItem> listed = await(provider().getQuarantinedItems());
    QCOMPARE(listed.size(), 1);
    QVERIFY(listed.at(0).serviceEntry);
    QVERIFY(await(provider().restoreItem(listed.at(0).id)));
    QCOMPARE(tools.invocations(QStringLiteral("sc")).last(),
             (QStringList{"config", "Updater", "start=", "demand"}));
}

void TestDesktopSecurityProvider::taskAddressedByPath()
{
    FakeTools tools;
    tools.add(QStringLiteral("schtasks"), "SUCCESS\r\n");
    const QString taskPath = QStringLiteral("\\Vendor\\Update");
    scanWith({scanned("t", WindowsPersistenceType::scheduledTask, WindowsItemRisk::high,
                      QStringLiteral("Update"), taskPath)});
    QVERIFY(await(provider().disableItem(provider().items().at(0))));
    QVERIFY(await(provider().restoreItem(taskPath)));
    QCOMPARE(tools.invocations(QStringLiteral("schtasks")),
             (QList<QStringList>{{"/Change", "/TN", taskPath, "/Disable"},
                                 {"/Change", "/TN", taskPath, "/Enable"}}));
}

void TestDesktopSecurityProvider::untrustedIndex()
{
    FakeTools tools;
    tools.addScript(QStringLiteral("reg"), regScript(0, 0));
    QDir().mkpath(quarantine());
    const QString outside = m_home.path() + QStringLiteral("/precious.reg");
    QFile precious(outside);
    QVERIFY(precious.open(QIODevice::WriteOnly));
    precious.write("keep");
    precious.close();
    const QJsonObject entries{
        {"bad",
         QJsonObject{{"original_path", "HKCU\\X"}, {"is_registry", true}, {"registry_backup", outside}}},
        {"../precious.reg", QJsonObject{{"original_path", "/tmp/x"}}},
        {"0-odd", 5},
    };
    QFile file(quarantine() + QStringLiteral("/.metadata.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(entries).toJson());
    file.close();

    // A member of the wrong shape neither hides the ones after it nor becomes a restorable entry.
    QStringList ids;
    for (const QuarantinedItem &item : await(provider().getQuarantinedItems()))
        ids.append(item.id);
    QCOMPARE(ids, (QStringList{"../precious.reg", "0-odd", "bad"}));
    QVERIFY(!await(provider().restoreItem(QStringLiteral("0-odd"))));
    QVERIFY(await(provider().deleteQuarantinedItem(QStringLiteral("0-odd"))));

    QVERIFY(!await(provider().restoreItem(QStringLiteral("bad"))));
    QCOMPARE(*provider().error(),
             QStringLiteral("No registry backup found for this item; it must be restored manually."));
    QVERIFY(tools.invocations(QStringLiteral("reg")).isEmpty());
    QVERIFY(!await(provider().restoreItem(QStringLiteral("../precious.reg"))));
    QVERIFY(await(provider().deleteQuarantinedItem(QStringLiteral("bad"))));
    QVERIFY(await(provider().deleteQuarantinedItem(QStringLiteral("../precious.reg"))));
    QVERIFY(QFile::exists(outside));
    QVERIFY(index().isEmpty());
}

void TestDesktopSecurityProvider::damagedIndexIsKeptAside()
{
    FakeTools tools;
    tools.add(QStringLiteral("schtasks"), "SUCCESS\r\n");
    QDir().mkpath(quarantine());
    QFile file(quarantine() + QStringLiteral("/.metadata.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("{\"half\": ");
    file.close();

    scanWith({scanned("t", WindowsPersistenceType::scheduledTask, WindowsItemRisk::high,
                      QStringLiteral("Update"), QStringLiteral("\\Update"))});
    QVERIFY(await(provider().disableItem(provider().items().at(0))));
    QVERIFY(index().contains(QStringLiteral("\\Update")));
    const QStringList aside =
        QDir(quarantine())
            .entryList({QStringLiteral(".metadata.json.damaged-*")}, QDir::Files | QDir::Hidden);
    QCOMPARE(aside.size(), 1);
    QFile kept(quarantine() + u'/' + aside.at(0));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("{\"half\": "));
}

void TestDesktopSecurityProvider::deleteStrayAndUnknown()
{
    QVERIFY(await(provider().getQuarantinedItems()).isEmpty());
    QFile stray(quarantine() + QStringLiteral("/leftover.reg"));
    QVERIFY(stray.open(QIODevice::WriteOnly));
    stray.close();
    const QList<QuarantinedItem> listed = await(provider().getQuarantinedItems());
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.at(0).name, QStringLiteral("leftover.reg"));
    QVERIFY(await(provider().deleteQuarantinedItem(QStringLiteral("leftover.reg"))));
    QVERIFY(!stray.exists());
    QVERIFY(!await(provider().deleteQuarantinedItem(QStringLiteral("nothing"))));
    QCOMPARE(*provider().error(), QStringLiteral("Quarantined item not found: nothing"));
}

void TestDesktopSecurityProvider::intentRecordedBeforeTheChange()
{
    // The fake tools keep a copy of the index as it was when the change ran.
    FakeTools tools;
    const QByteArray keepIndex = "cp \"$KAV_QUARANTINE/.metadata.json\" \"$KAV_FAKE_DATA/index-at-change\"\n";
    tools.addScript(QStringLiteral("reg"),
                    "if [[ $1 == delete ]]; then " + keepIndex + "fi\n" + regScript(0, 0));
    tools.addScript(QStringLiteral("schtasks"), keepIndex + "echo SUCCESS");
    qputenv("KAV_QUARANTINE", QFile::encodeName(quarantine()));
    const QString seen = tools.dir() + QStringLiteral("/.data/index-at-change");
    auto indexAtChange = [&seen] {
        QFile file(seen);
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object()
                                              : QJsonObject();
    };
    scanWith({scanned("run-1", WindowsPersistenceType::registryRunKey, WindowsItemRisk::high,
                      QStringLiteral("Evil"), kRunKey)});
    QVERIFY(await(provider().disableItem(provider().items().at(0))));
    const QString id = kRunKey + QStringLiteral("\\Evil");
    const QJsonObject during = indexAtChange().value(id).toObject();
    QCOMPARE(during.value("pending").toString(), QStringLiteral("disable"));
    QCOMPARE(during.value("registry_backup").toString(),
             index().value(id).toObject().value("registry_backup"));
    QVERIFY(!index().value(id).toObject().contains("pending"));

    const QString task = QStringLiteral("\\Vendor\\Update");
    scanWith({scanned("t", WindowsPersistenceType::scheduledTask, WindowsItemRisk::high,
                      QStringLiteral("Update"), task)});
    QVERIFY(await(provider().disableItem(provider().items().at(0))));
    QCOMPARE(indexAtChange().value(task).toObject().value("pending").toString(), QStringLiteral("disable"));
    QVERIFY(await(provider().restoreItem(task)));
    QCOMPARE(indexAtChange().value(task).toObject().value("pending").toString(), QStringLiteral("restore"));
    QVERIFY(!index().contains(task));
    qunsetenv("KAV_QUARANTINE");
}

void TestDesktopSecurityProvider::interruptedChangeSettles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("pending");
    QTest::addColumn<int>("systemState"); // 0 active, 1 disabled, 2 the tool cannot tell
    QTest::addColumn<QString>("outcome"); // "quarantined", "gone" or "pending"
    for (const char *kind : {"registry", "task", "service"}) {
        for (const char *pending : {"disable", "restore"}) {
            const QString name = QStringLiteral("%1 %2, ").arg(kind, pending);
            QTest::newRow(qPrintable(name + "active")) << kind << pending << 0 << "gone";
            QTest::newRow(qPrintable(name + "disabled")) << kind << pending << 1 << "quarantined";
            QTest::newRow(qPrintable(name + "unknown")) << kind << pending << 2 << "pending";
        }
    }
}

void TestDesktopSecurityProvider::interruptedChangeSettles()
{
    QFETCH(QString, kind);
    QFETCH(QString, pending);
    QFETCH(int, systemState);
    QFETCH(QString, outcome);
    FakeTools tools;
    const int unknownExit = 5;
    const int regExit = systemState == 0 ? 0 : systemState == 1 ? 1 : unknownExit;
    tools.addScript(QStringLiteral("reg"), QByteArray("exit ") + QByteArray::number(regExit));
    tools.add(QStringLiteral("schtasks"),
              systemState == 2 ? QByteArray("ERROR: The system cannot find the file specified.\r\n")
                               : QByteArray("TaskName:  \\Update\r\nStatus:    ") +
                                     (systemState == 1 ? "Disabled" : "Ready") + "\r\n",
              systemState == 2 ? 1 : 0);
    tools.add(QStringLiteral("sc"),
              QByteArray("SERVICE_NAME: Updater\r\n        START_TYPE         : ") +
                  (systemState == 1 ? "4   DISABLED" : "2   AUTO_START") + "\r\n",
              systemState == 2 ? 1060 : 0);

    QDir().mkpath(quarantine());
    const QString backup = quarantine() + QStringLiteral("/registry_Evil_1.reg");
    QJsonObject entry{{"original_path", kind == "task" ? "\\Update" : kRunKey},
                      {"name", kind == "service" ? "Updater" : "Evil"},
                      {"is_registry", kind == "registry"},
                      {"is_task", kind == "task"},
                      {"is_service", kind == "service"},
                      {"pending", pending}};
    if (kind == "registry") {
        entry.insert("registry_backup", backup);
        entry.insert("registry_key", kRunKey);
        QFile file(backup);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Windows Registry Editor Version 5.00\r\n");
    }
    const QString id = kind == "task" ? "\\Update" : kind == "service" ? "Updater" : kRunKey + "\\Evil";
    QFile file(quarantine() + QStringLiteral("/.metadata.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{id, entry}}).toJson());
    file.close();

    await(provider().init());
    const QList<QuarantinedItem> listed = await(provider().getQuarantinedItems());
    if (outcome == "gone") {
        QVERIFY(listed.isEmpty());
        QVERIFY(index().isEmpty());
        QVERIFY(!QFile::exists(backup));
        return;
    }
    QCOMPARE(listed.size(), 1);
    QCOMPARE(listed.at(0).id, id);
    QCOMPARE(listed.at(0).pendingChange, outcome == "pending" ? pending : QString());
    QCOMPARE(listed.at(0).pendingNote().isEmpty(), outcome != "pending");
    QCOMPARE(index().value(id).toObject().contains("pending"), outcome == "pending");
    if (kind == "registry") {
        QVERIFY(QFile::exists(backup));
        QVERIFY(listed.at(0).canAutoRestore());
    }
}

void TestDesktopSecurityProvider::indexKeepsQuarantineOrder()
{
    FakeTools tools;
    tools.add(QStringLiteral("schtasks"), "SUCCESS\r\n");
    // An index as earlier versions wrote it (keys sorted, no pending marks) loads as it stands.
    QDir().mkpath(quarantine());
    QFile file(quarantine() + QStringLiteral("/.metadata.json"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"\\Old":{"is_registry":false,"is_service":false,"is_task":true,"name":"Old",)"
               R"("original_path":"\\Old","quarantined_at":"2025-03-01T10:00:00.000",)"
               R"("type_display_name":"Scheduled Task"}})");
    file.close();
    scanWith({scanned("z", WindowsPersistenceType::scheduledTask, WindowsItemRisk::high,
                      QStringLiteral("Zeta"), QStringLiteral("\\Zeta")),
              scanned("a", WindowsPersistenceType::scheduledTask, WindowsItemRisk::high,
                      QStringLiteral("Alpha"), QStringLiteral("\\Alpha"))});
    QVERIFY(await(provider().disableItem(provider().items().at(0))));
    QVERIFY(await(provider().disableItem(provider().items().at(0))));
    QStringList ids;
    for (const QuarantinedItem &item : await(provider().getQuarantinedItems()))
        ids.append(item.id);
    QCOMPARE(ids, (QStringList{"\\Old", "\\Zeta", "\\Alpha"}));

    // The entries and their keys stay in their fixed order on disk.
    QFile written(quarantine() + QStringLiteral("/.metadata.json"));
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    QVERIFY(text.indexOf("\\\\Old") < text.indexOf("\\\\Zeta"));
    QVERIFY(text.indexOf("\\\\Zeta") < text.indexOf("\\\\Alpha"));
    const qsizetype zeta = text.indexOf("\"\\\\Zeta\":{");
    QVERIFY(zeta >= 0);
    QVERIFY(text.mid(zeta).startsWith(
        "\"\\\\Zeta\":{\"original_path\":\"\\\\Zeta\",\"name\":\"Zeta\",\"type\":"));
    // The old entry keeps its place and its keys after a restore of the one after it.
    QVERIFY(await(provider().restoreItem(QStringLiteral("\\Zeta"))));
    ids.clear();
    for (const QuarantinedItem &item : await(provider().getQuarantinedItems()))
        ids.append(item.id);
    QCOMPARE(ids, (QStringList{"\\Old", "\\Alpha"}));
}

void TestDesktopSecurityProvider::changeUnderWayIsLeftAlone()
{
    // reg delete takes a while; meanwhile the entry is pending and the system still has the value.
    FakeTools tools;
    tools.addScript(QStringLiteral("reg"), "if [[ $1 == delete ]]; then sleep 0.3; fi\n" + regScript(0, 0));
    scanWith({scanned("run-1", WindowsPersistenceType::registryRunKey, WindowsItemRisk::high,
                      QStringLiteral("Evil"), kRunKey)});
    const DesktopPersistenceItem item = provider().items().at(0);
    QCoro::Task<bool> first = provider().disableItem(item);
    QTRY_VERIFY(index().value(kRunKey + QStringLiteral("\\Evil")).toObject().contains("pending"));

    // A second change of the same item is refused, and a listing does not settle it.
    QVERIFY(!await(provider().disableItem(item)));
    QCOMPARE(*provider().error(),
             QStringLiteral("This item is being changed already; try again when it is done."));
    const QList<QuarantinedItem> during = await(provider().getQuarantinedItems());
    QCOMPARE(during.size(), 1);
    QCOMPARE(during.at(0).pendingChange, QStringLiteral("disable"));
    QVERIFY(!await(provider().deleteQuarantinedItem(during.at(0).id)));

    QVERIFY(await(std::move(first)));
    const QList<QuarantinedItem> after = await(provider().getQuarantinedItems());
    QCOMPARE(after.size(), 1);
    QVERIFY(after.at(0).pendingChange.isEmpty() && after.at(0).canAutoRestore());
    for (const QStringList &run : tools.invocations(QStringLiteral("reg")))
        QVERIFY(run.at(0) != QStringLiteral("query")); // nothing was settled against the system
}

void TestDesktopSecurityProvider::missingToolLeavesNoEntry()
{
    // No reg on the search path: nothing ran, so nothing is recorded and no file stays.
    scanWith({scanned("run-1", WindowsPersistenceType::registryRunKey, WindowsItemRisk::high,
                      QStringLiteral("Evil"), kRunKey)});
    QVERIFY(!await(provider().disableItem(provider().items().at(0))));
    QVERIFY(provider().error()->startsWith(QStringLiteral("Failed to disable item: ")));
    QVERIFY(index().isEmpty());
    QCOMPARE(QDir(quarantine()).entryList(QDir::Files | QDir::Hidden), QStringList{".metadata.json"});
    QCOMPARE(provider().items().size(), 1);
}

void TestDesktopSecurityProvider::reputationMarks()
{
    FakeTools tools;
    QByteArray netstat = "  Proto  Local Address  Foreign Address  State  PID\r\n";
    for (const char *remote :
         {"10.1.2.3", "8.8.8.8", "8.8.8.8", "1.1.1.1", "9.9.9.9", "4.4.4.4", "172.20.0.1"})
        netstat += QByteArray("  TCP    192.168.1.2:5000   ") + remote + ":443   ESTABLISHED   42\r\n";
    tools.add(QStringLiteral("netstat"), netstat);
    tools.add(QStringLiteral("tasklist"), "\"app.exe\",\"42\"\r\n");
    auto &backend = m_fixture.backend();
    backend.on("GET", QStringLiteral("/api/v1/desktop/virustotal/ip/8.8.8.8"),
               kav::test::FakeResponse::json(QJsonObject{{"malicious", 3}, {"tags", QJsonArray{"c2", 7}}}));
    backend.on("GET", QStringLiteral("/api/v1/desktop/virustotal/ip/1.1.1.1"),
               kav::test::FakeResponse::json(
                   QJsonObject{{"malicious", 5}, {"is_known_bad", false}, {"country", "AU"}}));
    backend.on("GET", QStringLiteral("/api/v1/desktop/virustotal/ip/9.9.9.9"),
               kav::test::FakeResponse::json(QJsonObject{{"detail", "boom"}}, 500));

    await(provider().loadHostNetworkConnections());
    const auto &connections = provider().hostNetworkConnections();
    QCOMPARE(connections.size(), 7);
    QVERIFY(connections.at(1).isKnownBad && connections.at(2).isKnownBad);
    QCOMPARE(connections.at(1).threatTags, QStringList{"c2"});
    QVERIFY(!connections.at(3).isKnownBad);
    QCOMPARE(connections.at(3).remoteCountry, QStringLiteral("AU"));
    QVERIFY(!connections.at(4).reputationChecked && !connections.at(0).reputationChecked);
    QCOMPARE(provider().hostNetworkErrors().size(), 1);
    QVERIFY(provider().hostNetworkErrors().at(0).startsWith(
        QStringLiteral("VirusTotal enrichment unavailable for 9.9.9.9: ")));
    QStringList asked;
    for (const auto &request : backend.requests())
        asked.append(request.path.section(u'/', -1));
    asked.removeDuplicates();                                        // the client retries a server error
    QCOMPARE(asked, (QStringList{"8.8.8.8", "1.1.1.1", "9.9.9.9"})); // 4.4.4.4 never asked after the failure
}

void TestDesktopSecurityProvider::reputationCountOutOfRange()
{
    // A count no int holds is an answer of another shape, not a verdict (its cast was undefined).
    FakeTools tools;
    tools.add(QStringLiteral("netstat"), "  Proto  Local Address  Foreign Address  State  PID\r\n"
                                         "  TCP    192.168.1.2:5000   8.8.8.8:443   ESTABLISHED   42\r\n");
    tools.add(QStringLiteral("tasklist"), "\"app.exe\",\"42\"\r\n");
    m_fixture.backend().on("GET", QStringLiteral("/api/v1/desktop/virustotal/ip/8.8.8.8"),
                           kav::test::FakeResponse::json(QJsonObject{{"malicious", 1e99}}));
    await(provider().loadHostNetworkConnections());
    QCOMPARE(provider().hostNetworkConnections().size(), 1);
    QVERIFY(!provider().hostNetworkConnections().at(0).reputationChecked);
    QCOMPARE(provider().hostNetworkErrors(),
             QStringList{"VirusTotal enrichment unavailable for 8.8.8.8: \"malicious\" is not a count"});
}

void TestDesktopSecurityProvider::linuxConnectionsMarked()
{
    // On Linux the same marks land on the sockets of /proc, with the owning process from its fd links.
    if (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
        QSKIP("the fixture table is written as a little-endian kernel writes it");
    const QString proc = m_home.path() + QStringLiteral("/proc");
    QVERIFY(QDir().mkpath(proc + QStringLiteral("/net")) && QDir().mkpath(proc + QStringLiteral("/42/fd")));
    QFile tcp(proc + QStringLiteral("/net/tcp"));
    QVERIFY(tcp.open(QIODevice::WriteOnly));
    tcp.write(
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
        "   0: 0201A8C0:1388 08080808:01BB 01 00000000:00000000 00:00000000 00000000  1000  0 777 1\n"
        "   1: 0201A8C0:1389 0302010A:01BB 01 00000000:00000000 00:00000000 00000000  1000  0 778 1\n");
    tcp.close();
    QCOMPARE(::symlink("socket:[777]", QFile::encodeName(proc + QStringLiteral("/42/fd/3")).constData()), 0);
    QFile comm(proc + QStringLiteral("/42/comm"));
    QVERIFY(comm.open(QIODevice::WriteOnly) && comm.write("curl\n") == 5);
    comm.close();
    LinuxHost host;
    host.setProcRoot(proc);
    LinuxHost::setInstance(&host);
    setHostSystem(HostSystem::Linux);
    m_fixture.backend().on("GET", QStringLiteral("/api/v1/desktop/virustotal/ip/8.8.8.8"),
                           kav::test::FakeResponse::json(QJsonObject{{"malicious", 2}, {"country", "US"}}));

    await(provider().loadHostNetworkConnections());
    const auto &connections = provider().hostNetworkConnections();
    QCOMPARE(connections.size(), 2);
    QCOMPARE(connections.at(0).remoteAddress, QStringLiteral("8.8.8.8"));
    QVERIFY(connections.at(0).isKnownBad && connections.at(0).reputationChecked);
    QCOMPARE(connections.at(0).remoteCountry, QStringLiteral("US"));
    QCOMPARE(connections.at(0).processName, std::optional<QString>(QStringLiteral("curl")));
    QCOMPARE(connections.at(1).remoteAddress, QStringLiteral("10.1.2.3")); // private: never looked up
    QVERIFY(!connections.at(1).reputationChecked && !connections.at(1).processId);
    QCOMPARE(provider().hostNetworkSource(), kProcNetSource);
    QVERIFY(provider().hostNetworkErrors().isEmpty());
}

void TestDesktopSecurityProvider::listEntryFromBackend()
{
    const PersistenceItem empty = PersistenceItem::fromJson({});
    QCOMPARE(empty.name, QStringLiteral("Unknown"));
    QCOMPARE(empty.type, QStringLiteral("Unknown"));
    QVERIFY(!empty.risk);
    QVERIFY(!empty.enabled && !empty.runAtLoad && !empty.isSuspicious() && !empty.codeSigning);

    const PersistenceItem mixed = PersistenceItem::fromJson(QJsonObject{
        {"risk_level", "High"}, {"risk_reasons", QJsonArray{"a", 1, "b"}}, {"code_signing", QJsonValue()}});
    QCOMPARE(mixed.riskReasons, (QStringList{"a", "b"}));
    QVERIFY(!mixed.isSuspicious()); // the level is compared as written
    QVERIFY(PersistenceItem::fromJson(QJsonObject{{"risk_level", "high"}}).isSuspicious());
    QVERIFY(PersistenceItem::fromJson(QJsonObject{{"is_known_bad", true}}).isSuspicious());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, PersistenceItem::fromJson(QJsonObject{{"name", 3}}));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, PersistenceItem::fromJson(QJsonObject{{"enabled", "yes"}}));
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             PersistenceItem::fromJson(QJsonObject{{"risk_reasons", "x"}}));

    DesktopPersistenceItem scannedItem;
    scannedItem.risk = WindowsItemRisk::safe;
    QCOMPARE(PersistenceItem::fromScanned(scannedItem).risk, WindowsItemRisk::safe);
    scannedItem.risk = WindowsItemRisk::critical;
    QVERIFY(PersistenceItem::fromScanned(scannedItem).isKnownBad);
}

void TestDesktopSecurityProvider::kindIcons_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("icon");
    QTest::newRow("service") << "Windows Service"
                             << "settings";
    QTest::newRow("powershell before profile") << "PowerShell Profile"
                                               << "code_square";
    QTest::newRow("run key") << "Registry RunOnce"
                             << "key";
    QTest::newRow("print monitor") << "Print Monitor"
                                   << "document";
    QTest::newRow("no keyword") << "Mystery"
                                << "code";
}

void TestDesktopSecurityProvider::kindIcons()
{
    QFETCH(QString, kind);
    QTEST(persistenceIcon(kind), "icon");
}

QTEST_GUILESS_MAIN(TestDesktopSecurityProvider)
#include "tst_desktop_security_provider.moc"
