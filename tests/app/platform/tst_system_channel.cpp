// The system channel's client against a fake native component: the method and arguments of every
// call, how the answers are read, and the three classes of failure (no handler, "UNSUPPORTED", any
// other failure including a malformed answer).
#include "core/platform_messenger.h"
#include "platform/system_channel.h"
#include "support/await.h"
#include "support/fake_channel_handler.h"

#include <QTest>

using namespace kav;
using app::SystemChannel;
using app::SystemFailure;
using kav::test::FakeHandler;

namespace {

// One call of the client, its result turned into a QVariant (lists of records into a QVariantList).
using Call = std::function<QVariant()>;

template<typename T> QVariant run(QCoro::Task<T> task)
{
    if constexpr (std::is_void_v<T>) {
        kav::test::await(task);
        return {};
    } else {
        const T value = kav::test::await(task);
        if constexpr (std::is_same_v<T, QList<QVariantMap>>) {
            QVariantList list;
            for (const QVariantMap &record : value)
                list << record;
            return list;
        } else if constexpr (std::is_same_v<T, app::SystemAccess>) {
            return QVariantMap{{QStringLiteral("hasRoot"), value.hasRoot},
                               {QStringLiteral("method"), value.method}};
        } else {
            return QVariant::fromValue(value);
        }
    }
}

const QVariantMap Finding{{QStringLiteral("id"), QStringLiteral("proc_inject_1")},
                          {QStringLiteral("severity"), QStringLiteral("high")}};

struct Row {
    const char *name;
    Call call;
    QString method;
    QVariant arguments;
    QVariant answer;
    QVariant result;
};

// Every method of the channel, with the arguments the client sends and what it makes of an answer.
QList<Row> methodTable()
{
    QList<Row> rows;
    rows << Row{"initializeScan",
                [] { return run(SystemChannel::initializeScan(true, false)); },
                "initializeScan",
                QVariantMap{{QStringLiteral("deepScan"), true}, {QStringLiteral("hasRoot"), false}},
                QStringLiteral("ignored"),
                QVariant()};
    const QList<std::pair<app::NativeScan, const char *>> scans{
        {app::NativeScan::network, "scanNetwork"},       {app::NativeScan::processes, "scanProcesses"},
        {app::NativeScan::fileSystem, "scanFileSystem"}, {app::NativeScan::databases, "scanDatabases"},
        {app::NativeScan::memory, "scanMemory"},         {app::NativeScan::imeAbuse, "detectIMEAbuse"}};
    for (const auto &[scan, method] : scans)
        rows << Row{method,
                    [scan] { return run(SystemChannel::runScan(scan)); },
                    method,
                    QVariant(),
                    QVariantMap{{QStringLiteral("threats"), QVariantList{Finding}}},
                    QVariantList{Finding}};
    const QVariantMap app{{QStringLiteral("packageName"), QStringLiteral("com.x")},
                          {QStringLiteral("appName"), QStringLiteral("X")}};
    rows << Row{"getAppInfo", [] { return run(SystemChannel::getAppInfo(QStringLiteral("com.x"))); },
                "getAppInfo", QVariantMap{{QStringLiteral("packageName"), QStringLiteral("com.x")}},
                app,          app};
    rows << Row{"getLocationAccessHistory",
                [] { return run(SystemChannel::getLocationAccessHistory()); },
                "getLocationAccessHistory",
                QVariantMap{{QStringLiteral("hours"), 24}},
                QVariantMap{{QStringLiteral("accesses"), QVariantList{app}}},
                QVariantList{app}};
    const QList<std::tuple<const char *, std::function<QCoro::Task<QList<QVariantMap>>()>, QString>> lists{
        {"getInstalledKeyboards", &SystemChannel::getInstalledKeyboards, QStringLiteral("keyboards")},
        {"getEnabledAccessibilityServices", &SystemChannel::getEnabledAccessibilityServices,
         QStringLiteral("services")},
        {"getInstalledApps", &SystemChannel::getInstalledApps, QStringLiteral("apps")},
        {"getInstalledCertificates", &SystemChannel::getInstalledCertificates,
         QStringLiteral("certificates")}};
    for (const auto &[method, query, key] : lists)
        rows << Row{method,     [query] { return run(query()); },           method,
                    QVariant(), QVariantMap{{key, QVariantList{app, app}}}, QVariantList{app, app}};
    rows << Row{"checkBackgroundPermissionUsage",
                [] { return run(SystemChannel::checkBackgroundPermissionUsage(QStringLiteral("com.x"))); },
                "checkBackgroundPermissionUsage",
                QVariantMap{{QStringLiteral("packageName"), QStringLiteral("com.x")}},
                QVariantMap{{QStringLiteral("permissions"), QVariantList{QStringLiteral("CAMERA")}}},
                QStringList{QStringLiteral("CAMERA")}};
    const QList<std::tuple<app::UsageMetric, const char *, const char *>> metrics{
        {app::UsageMetric::batteryDrain, "getBatteryDrain", "drainRate"},
        {app::UsageMetric::cpuUsage, "getCPUUsage", "percentage"},
        {app::UsageMetric::networkActivity, "getNetworkActivity", "bytesPerSecond"},
        {app::UsageMetric::screenOnTime, "getScreenOnTime", "minutes"},
        {app::UsageMetric::dataUsage, "getDataUsage", "megabytes"},
        {app::UsageMetric::backgroundProcessCount, "getBackgroundProcessCount", "count"}};
    for (const auto &[metric, method, key] : metrics) {
        const QVariantMap answer{{QString::fromLatin1(key), 2.5}};
        rows << Row{method, [metric] { return run(SystemChannel::getUsageMetric(metric)); },
                    method, QVariant(),
                    answer, answer};
    }
    rows << Row{
        "checkRootAccess",
        [] { return run(SystemChannel::checkRootAccess()); },
        "checkRootAccess",
        QVariant(),
        QVariantMap{{QStringLiteral("hasRoot"), true}, {QStringLiteral("method"), QStringLiteral("Shell")}},
        QVariantMap{{QStringLiteral("hasRoot"), true}, {QStringLiteral("method"), QStringLiteral("Shell")}}};
    rows << Row{"openAppDetails",
                [] { return run(SystemChannel::openAppDetails(QStringLiteral("com.x"))); },
                "openAppDetails",
                QVariantMap{{QStringLiteral("package"), QStringLiteral("com.x")}},
                true,
                true};
    rows << Row{"openVpnSettings",
                [] { return run(SystemChannel::openVpnSettings()); },
                "openVpnSettings",
                QVariant(),
                false,
                false};
    rows << Row{"openAccessibilitySettings",
                [] { return run(SystemChannel::openAccessibilitySettings()); },
                "openAccessibilitySettings",
                QVariant(),
                QVariant(),
                QVariant()};
    rows << Row{"openUsageStatsSettings",
                [] { return run(SystemChannel::openUsageStatsSettings()); },
                "openUsageStatsSettings",
                QVariant(),
                true,
                QVariant()};
    return rows;
}

} // namespace

Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(SystemFailure)

class TestSystemChannel : public QObject {
    Q_OBJECT
private:
    engine::BinaryMessenger m_messenger;

    static void addMethodColumns()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QVariant>("result");
        for (const Row &row : methodTable())
            QTest::newRow(row.name) << row.call << row.method << row.arguments << row.answer << row.result;
    }

private Q_SLOTS:
    void init() { app::setPlatformMessenger(&m_messenger); }
    void cleanup() { app::setPlatformMessenger(nullptr); }

    void speaksTheMethodTable_data() { addMethodColumns(); }
    void speaksTheMethodTable()
    {
        QFETCH(Call, call);
        QFETCH(QString, method);
        QFETCH(QVariant, arguments);
        QFETCH(QVariant, answer);
        QFETCH(QVariant, result);
        FakeHandler fake(&m_messenger, QString::fromLatin1(SystemChannel::kName));
        fake.answer(method, answer);

        QCOMPARE(call(), result);
        QCOMPARE(fake.calls.size(), 1);
        QCOMPARE(fake.calls.first().method, method);
        QCOMPARE(fake.calls.first().arguments, arguments);
    }

    // The desktop case: nothing serves the channel, so every call fails as a missing handler.
    void everyCallMeetsTheMissingHandler_data() { addMethodColumns(); }
    void everyCallMeetsTheMissingHandler()
    {
        QFETCH(Call, call);
        QFETCH(QString, method);
        try {
            call();
            QFAIL("the call succeeded without a handler");
        } catch (const app::SystemChannelError &error) {
            QCOMPARE(error.failure(), SystemFailure::missingHandler);
            QCOMPARE(error.method(), method);
            QVERIFY(error.code().isEmpty());
        }
    }

    void failuresKeepTheirClass_data()
    {
        QTest::addColumn<QString>("code"); // empty: answer `answer` instead of failing
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<SystemFailure>("failure");
        QTest::newRow("UNSUPPORTED") << "UNSUPPORTED" << QVariant() << SystemFailure::unsupported;
        QTest::newRow("another platform error") << "EIO" << QVariant() << SystemFailure::failed;
        QTest::newRow("not a record") << "" << QVariant(QStringLiteral("apps")) << SystemFailure::failed;
        QTest::newRow("an element that is not a record")
            << "" << QVariant(QVariantMap{{QStringLiteral("apps"), QVariantList{1}}})
            << SystemFailure::failed;
    }
    void failuresKeepTheirClass()
    {
        QFETCH(QString, code);
        QFETCH(QVariant, answer);
        QFETCH(SystemFailure, failure);
        FakeHandler fake(&m_messenger, QString::fromLatin1(SystemChannel::kName));
        if (code.isEmpty())
            fake.answer(QStringLiteral("getInstalledApps"), answer);
        else
            fake.fail(QStringLiteral("getInstalledApps"), code, QStringLiteral("no app list here"));
        try {
            kav::test::await(SystemChannel::getInstalledApps());
            QFAIL("the call succeeded");
        } catch (const app::SystemChannelError &error) {
            QCOMPARE(error.failure(), failure);
            QCOMPARE(error.method(), QStringLiteral("getInstalledApps"));
            if (!code.isEmpty()) {
                QCOMPARE(error.code(), code);
                QCOMPARE(error.message(), QStringLiteral("no app list here"));
            }
        }
    }

    void answersAreReadLeniently_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("answer");
        QTest::addColumn<QVariant>("result");
        const Call scan = [] { return run(SystemChannel::runScan(app::NativeScan::memory)); };
        const Call root = [] { return run(SystemChannel::checkRootAccess()); };
        const QVariantMap standard{{QStringLiteral("hasRoot"), false},
                                   {QStringLiteral("method"), QStringLiteral("Standard")}};
        QTest::newRow("no answer") << scan << "scanMemory" << QVariant() << QVariant(QVariantList());
        QTest::newRow("no threats key")
            << scan << "scanMemory" << QVariant(QVariantMap()) << QVariant(QVariantList());
        QTest::newRow("threats not a list")
            << scan << "scanMemory" << QVariant(QVariantMap{{QStringLiteral("threats"), 3}})
            << QVariant(QVariantList());
        QTest::newRow("root: empty record")
            << root << "checkRootAccess" << QVariant(QVariantMap()) << QVariant(standard);
        QTest::newRow("root: nulls") << root << "checkRootAccess"
                                     << QVariant(QVariantMap{{QStringLiteral("hasRoot"), QVariant()},
                                                             {QStringLiteral("method"), QVariant()}})
                                     << QVariant(standard);
    }
    void answersAreReadLeniently()
    {
        QFETCH(Call, call);
        QFETCH(QString, method);
        QFETCH(QVariant, answer);
        QFETCH(QVariant, result);
        FakeHandler fake(&m_messenger, QString::fromLatin1(SystemChannel::kName));
        fake.answer(method, answer);
        QCOMPARE(call(), result);
    }

    void malformedAnswersFail_data()
    {
        QTest::addColumn<Call>("call");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("answer");
        const Call root = [] { return run(SystemChannel::checkRootAccess()); };
        QTest::newRow("root: no answer") << root << "checkRootAccess" << QVariant();
        QTest::newRow("root: hasRoot a text")
            << root << "checkRootAccess"
            << QVariant(QVariantMap{{QStringLiteral("hasRoot"), QStringLiteral("yes")},
                                    {QStringLiteral("method"), QStringLiteral("Shell")}});
        QTest::newRow("root: method a number")
            << root << "checkRootAccess" << QVariant(QVariantMap{{QStringLiteral("method"), 1}});
        QTest::newRow("opener: no bool")
            << Call([] { return run(SystemChannel::openVpnSettings()); }) << "openVpnSettings" << QVariant();
        QTest::newRow("permissions: not texts")
            << Call([] { return run(SystemChannel::checkBackgroundPermissionUsage(QStringLiteral("a"))); })
            << "checkBackgroundPermissionUsage"
            << QVariant(QVariantMap{{QStringLiteral("permissions"), QVariantList{true}}});
    }
    void malformedAnswersFail()
    {
        QFETCH(Call, call);
        QFETCH(QString, method);
        QFETCH(QVariant, answer);
        FakeHandler fake(&m_messenger, QString::fromLatin1(SystemChannel::kName));
        fake.answer(method, answer);
        try {
            call();
            QFAIL("a malformed answer was accepted");
        } catch (const app::SystemChannelError &error) {
            QCOMPARE(error.failure(), SystemFailure::failed);
            QCOMPARE(error.code(), QStringLiteral("malformed-reply"));
        }
    }
};

QTEST_GUILESS_MAIN(TestSystemChannel)
#include "tst_system_channel.moc"
