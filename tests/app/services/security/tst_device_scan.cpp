// The eleven-stage device scan against a native component that is absent, partly present or failing:
// the progress reports, each stage's outcome, the findings collected and when the whole scan fails.
#include "core/platform_messenger.h"
#include "platform/system_channel.h"
#include "services/security/device_scan_service.h"
#include "support/await.h"
#include "support/fake_channel_handler.h"

#include <QTest>

#include <optional>

using namespace kav::app;
using kav::test::FakeHandler;

namespace {

const QString Unavailable = QStringLiteral("unavailable on this build");
const QString NotSupported = QStringLiteral("not supported on this device");

QVariantMap threats(const QList<QVariantMap> &findings)
{
    QVariantList list;
    for (const QVariantMap &finding : findings)
        list << finding;
    return {{QStringLiteral("threats"), list}};
}

QVariantMap finding(const QString &id)
{
    return {{QStringLiteral("id"), id}, {QStringLiteral("severity"), QStringLiteral("HIGH")}};
}

struct Outcome {
    QList<DeviceScanProgress> reports;
    QList<QVariantMap> findings;
    std::optional<QString> unavailableError;
    int reportsBeforeFailure = -1;
};

Outcome scan(bool deepScan = false, bool hasRoot = false)
{
    DeviceScanService service;
    Outcome outcome;
    try {
        outcome.findings = kav::test::await(service.performScan(
            deepScan, hasRoot, [&outcome](const DeviceScanProgress &p) { outcome.reports << p; }));
    } catch (const DeviceScanUnavailableException &error) {
        outcome.unavailableError = QString::fromUtf8(error.what());
        outcome.reportsBeforeFailure = int(outcome.reports.size());
    }
    return outcome;
}

// The end reports' reasons, one per stage ("" when the stage ran).
QStringList endReasons(const QList<DeviceScanProgress> &reports)
{
    QStringList reasons;
    for (const DeviceScanProgress &report : reports)
        if (report.done)
            reasons << report.unavailableReason.value_or(QString());
    return reasons;
}

QStringList reasons(const QString &native, const QString &modules, const QString &malware)
{
    QStringList list;
    for (int i = 0; i < 5; ++i)
        list << native;
    for (int i = 0; i < 5; ++i)
        list << modules;
    list << malware;
    return list;
}

QStringList methodsCalled(const FakeHandler &fake)
{
    QStringList methods;
    for (const auto &call : fake.calls)
        methods << call.method;
    return methods;
}

} // namespace

class TestDeviceScan : public QObject {
    Q_OBJECT

    kav::engine::BinaryMessenger m_messenger;

private Q_SLOTS:
    void init() { setPlatformMessenger(&m_messenger); }
    void cleanup() { setPlatformMessenger(nullptr); }

    void withoutAHandlerTheScanFindsNothingAndSaysWhy()
    {
        const Outcome outcome = scan();

        QVERIFY(!outcome.unavailableError);
        QVERIFY(outcome.findings.isEmpty());
        QCOMPARE(outcome.reports.size(), 22);
        QCOMPARE(endReasons(outcome.reports), reasons(Unavailable, QString(), NotSupported));
        for (int i = 0; i < 22; ++i) {
            const DeviceScanProgress &report = outcome.reports[i];
            QCOMPARE(report.stageIndex, i / 2);
            QCOMPARE(report.stageCount, 11);
            QCOMPARE(report.stageName, DeviceScanService::stageNames()[i / 2]);
            QCOMPARE(report.done, i % 2 == 1);
            if (!report.done)
                QVERIFY(!report.unavailableReason);
            QCOMPARE(report.fraction(), double((i + 1) / 2) / 11);
        }
        QCOMPARE(outcome.reports.last().fraction(), 1.0);
    }

    void withoutProgressCallbackTheScanStillRuns()
    {
        DeviceScanService service;
        QVERIFY(kav::test::await(service.performScan()).isEmpty());
    }

    void initializeSendsADeepScanWhenRooted_data()
    {
        QTest::addColumn<bool>("deepScan");
        QTest::addColumn<bool>("hasRoot");
        QTest::addColumn<bool>("sentDeep");
        QTest::newRow("neither") << false << false << false;
        QTest::newRow("deep") << true << false << true;
        QTest::newRow("root") << false << true << true;
    }
    void initializeSendsADeepScanWhenRooted()
    {
        QFETCH(bool, deepScan);
        QFETCH(bool, hasRoot);
        QFETCH(bool, sentDeep);
        FakeHandler fake(&m_messenger, QString::fromLatin1(SystemChannel::kName));
        fake.answer(QStringLiteral("initializeScan"), QVariant());
        scan(deepScan, hasRoot);
        QCOMPARE(fake.calls.first().method, QStringLiteral("initializeScan"));
        const QVariantMap sent{{QStringLiteral("deepScan"), sentDeep}, {QStringLiteral("hasRoot"), hasRoot}};
        QCOMPARE(fake.calls.first().arguments, QVariant(sent));
    }

    // initializeScan fails with a platform error: the native stages are still tried. The first answers
    // two findings, the second has no handler, so it and the later native stages end unavailable
    // without a call, while the detection stages still run.
    void aFailedInitializeStillTriesTheNativeStages()
    {
        FakeHandler fake(&m_messenger, QString::fromLatin1(SystemChannel::kName));
        fake.fail(QStringLiteral("initializeScan"), QStringLiteral("ENGINE"), QStringLiteral("engine busy"));
        fake.answer(QStringLiteral("scanNetwork"), threats({finding(QStringLiteral("net_proxy_a")),
                                                            finding(QStringLiteral("net_proxy_b"))}));

        const Outcome outcome = scan();

        QVERIFY(!outcome.unavailableError);
        QCOMPARE(outcome.findings.size(), 2);
        QCOMPARE(outcome.findings[1].value(QStringLiteral("id")).toString(), QStringLiteral("net_proxy_b"));
        QStringList expected = reasons(Unavailable, QString(), NotSupported);
        expected[0] = QString();
        QCOMPARE(endReasons(outcome.reports), expected);
        const QStringList called = methodsCalled(fake);
        QVERIFY(called.contains(QStringLiteral("scanProcesses")));
        for (const char *skipped : {"scanFileSystem", "scanDatabases", "scanMemory"})
            QVERIFY2(!called.contains(QLatin1String(skipped)), skipped);
        QVERIFY(called.contains(QStringLiteral("getInstalledCertificates")));
        // The end report of the first stage counts its findings; the next start report carries them on.
        QCOMPARE(outcome.reports[1].threatsSoFar, 2);
        QCOMPARE(outcome.reports[2].threatsSoFar, 2);
    }

    // Native stages: no "threats" key runs clean, "UNSUPPORTED" is a failure with its own text, a
    // malformed answer is a failure of the stage.
    void nativeStageOutcomes()
    {
        FakeHandler fake(&m_messenger, QString::fromLatin1(SystemChannel::kName));
        fake.answer(QStringLiteral("initializeScan"), QVariant());
        fake.answer(QStringLiteral("scanNetwork"), QVariantMap{{QStringLiteral("other"), 1}});
        fake.fail(QStringLiteral("scanProcesses"), QStringLiteral("UNSUPPORTED"),
                  QStringLiteral("no procfs"));
        fake.answer(QStringLiteral("scanFileSystem"), QStringLiteral("not a record"));
        fake.answer(QStringLiteral("scanDatabases"), threats({finding(QStringLiteral("db_1"))}));
        fake.answer(QStringLiteral("scanMemory"), QVariant());

        const Outcome outcome = scan();

        const QStringList got = endReasons(outcome.reports);
        QCOMPARE(got[0], QString());
        QCOMPARE(got[1], QStringLiteral("no procfs"));
        QVERIFY2(got[2].contains(QLatin1String("scanFileSystem")), qPrintable(got[2]));
        QCOMPARE(got[3], QString());
        QCOMPARE(got[4], QString());
        QCOMPARE(outcome.findings.size(), 1);
    }

    // Nothing runs to completion: the native stages fail, the list queries answer "UNSUPPORTED" and
    // the location history holds a record of the wrong shape. The scan fails after all 22 reports.
    void noStageRunningFailsTheScanAfterTheLastReport()
    {
        FakeHandler fake(&m_messenger, QString::fromLatin1(SystemChannel::kName));
        fake.answer(QStringLiteral("initializeScan"), QVariant());
        for (const char *method :
             {"scanNetwork", "scanProcesses", "scanFileSystem", "scanDatabases", "scanMemory"})
            fake.fail(QString::fromLatin1(method), QStringLiteral("IO"), QStringLiteral("broken"));
        for (const char *method : {"getInstalledCertificates", "getInstalledApps",
                                   "getEnabledAccessibilityServices", "getInstalledKeyboards"})
            fake.fail(QString::fromLatin1(method), QStringLiteral("UNSUPPORTED"), QString());
        fake.answer(QStringLiteral("getLocationAccessHistory"),
                    QVariantMap{{QStringLiteral("accesses"),
                                 QVariantList{QVariantMap{{QStringLiteral("packageName"), 7}}}}});

        const Outcome outcome = scan();

        QCOMPARE(outcome.unavailableError, DeviceScanUnavailableException::DefaultMessage);
        QCOMPARE(outcome.reportsBeforeFailure, 22);
        const QStringList got = endReasons(outcome.reports);
        QCOMPARE(got.mid(0, 5), QStringList(5, QStringLiteral("broken")));
        QCOMPARE(got.mid(5, 4), QStringList(4, NotSupported));
        QVERIFY(!got[9].isEmpty() && got[9] != NotSupported);
        QCOMPARE(got[10], NotSupported);
    }

    void anErrorOfTheProgressCallbackEndsTheScan()
    {
        DeviceScanService service;
        int reports = 0;
        auto task = service.performScan(false, false, [&reports](const DeviceScanProgress &) {
            if (++reports == 3)
                throw std::runtime_error("screen gone");
        });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, kav::test::await(task));
        QCOMPARE(reports, 3);
    }
};

QTEST_GUILESS_MAIN(TestDeviceScan)
#include "tst_device_scan.moc"
