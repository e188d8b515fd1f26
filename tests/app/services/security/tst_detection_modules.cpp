// The detection modules against a fake native component: which facts become which findings, in which
// order, and how failing queries end a module.
#include "core/platform_messenger.h"
#include "detection/advanced_detection_modules.h"
#include "platform/system_channel.h"
#include "support/await.h"
#include "support/fake_channel_handler.h"

#include <QTest>

using namespace kav::app;
using kav::test::FakeHandler;

namespace {

using Answers = QVariantMap; // method -> answer

QStringList g_log;
QtMessageHandler g_previous = nullptr;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_log << message;
    if (g_previous)
        g_previous(type, context, message);
}

QVariantMap rec(std::initializer_list<std::pair<QString, QVariant>> values)
{
    QVariantMap map;
    for (const auto &[key, value] : values)
        map.insert(key, value);
    return map;
}

QVariantList accesses(const QString &package, int count)
{
    QVariantList list;
    for (int i = 0; i < count; ++i)
        list << rec({{"packageName", package}, {"timestamp", i}, {"isBackground", i % 2 == 0}});
    return list;
}

QStringList column(const QList<QVariantMap> &findings, const QString &key)
{
    QStringList values;
    for (const QVariantMap &finding : findings)
        values << finding.value(key).toString();
    return values;
}

} // namespace

class TestDetectionModules : public QObject {
    Q_OBJECT

    kav::engine::BinaryMessenger m_messenger;

    QList<QVariantMap> run(const QString &module, const Answers &answers)
    {
        FakeHandler fake(&m_messenger, QString::fromLatin1(SystemChannel::kName));
        for (auto it = answers.cbegin(); it != answers.cend(); ++it)
            fake.answer(it.key(), it.value());
        AdvancedDetectionManager manager;
        return kav::test::await(manager.runModule(module));
    }

private Q_SLOTS:
    void initTestCase() { g_previous = qInstallMessageHandler(capture); }
    void cleanupTestCase() { qInstallMessageHandler(g_previous); }
    void init()
    {
        g_log.clear();
        setPlatformMessenger(&m_messenger);
    }
    void cleanup() { setPlatformMessenger(nullptr); }

    void findings_data()
    {
        QTest::addColumn<QString>("module");
        QTest::addColumn<Answers>("answers");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("severities");

        QTest::newRow("100 location accesses")
            << "location"
            << Answers{{"getLocationAccessHistory", rec({{"accesses", accesses("com.a", 100)}})}}
            << QStringList() << QStringList();
        QTest::newRow("101 location accesses")
            << "location"
            << Answers{{"getLocationAccessHistory",
                        rec({{"accesses", accesses("com.b", 3) + accesses("com.a", 101)}})},
                       {"getAppInfo", rec({{"appName", "Tracker"}})}}
            << QStringList{"location_com.a"} << QStringList{"HIGH"};

        const QVariantList internet{"INTERNET", "VIBRATE"};
        QTest::newRow("keyboards, then input-method findings")
            << "Keylogger"
            << Answers{{"getInstalledKeyboards",
                        rec({{"keyboards", QVariantList{rec({{"packageName", "com.offline.kb"},
                                                             {"permissions", QVariantList{"VIBRATE"}}}),
                                                        rec({{"packageName", "com.android.inputmethod.latin"},
                                                             {"permissions", internet}}),
                                                        rec({{"packageName", "com.evil.kb"},
                                                             {"appName", "Evil"},
                                                             {"permissions", internet}})}}})},
                       {"detectIMEAbuse",
                        rec({{"threats", QVariantList{rec({{"id", "ime_1"}, {"severity", "LOW"}})}}})}}
            << QStringList{"keyboard_com.evil.kb", "ime_1"} << QStringList{"CRITICAL", "LOW"};

        QTest::newRow("accessibility services")
            << "accessibility"
            << Answers{{"getEnabledAccessibilityServices",
                        rec({{"services",
                              QVariantList{rec({{"packageName", "com.google.android.marvin.talkback"}}),
                                           rec({{"packageName", "com.android.settings"}}),
                                           rec({{"packageName", "com.spy.app"}})}}})}}
            << QStringList{"accessibility_com.spy.app"} << QStringList{"HIGH"};

        const QVariantList both{"READ_CONTACTS",
                                "READ_SMS",
                                "READ_CALL_LOG",
                                "GET_ACCOUNTS",
                                "INTERNET",
                                "ACCESS_FINE_LOCATION",
                                "ACCESS_BACKGROUND_LOCATION"};
        QTest::newRow("two combinations and background use")
            << "permission"
            << Answers{{"getInstalledApps", rec({{"apps", QVariantList{rec({{"packageName", "com.p"},
                                                                            {"appName", "P"},
                                                                            {"permissions", both}})}}})},
                       {"checkBackgroundPermissionUsage", rec({{"permissions", QVariantList{"CAMERA"}}})}}
            << QStringList{"perm_com.p", "perm_com.p", "bg_perm_com.p"}
            << QStringList{"HIGH", "HIGH", "HIGH"};

        QTest::newRow("a certificate with every flag")
            << "certificate"
            << Answers{{"getInstalledCertificates",
                        rec({{"certificates",
                              QVariantList{
                                  rec({{"serial", "S1"},
                                       {"subject", "CN=x"},
                                       {"isUserInstalled", true},
                                       {"isExpired", true},
                                       {"isActive", true},
                                       {"isSelfSigned", true}}),
                                  rec({{"serial", "S2"}, {"isExpired", true}, {"isActive", false}})}}})}}
            << QStringList{"cert_S1", "cert_expired_S1", "cert_selfsigned_S1"}
            << QStringList{"HIGH", "MEDIUM", "MEDIUM"};

        QTest::newRow("rooting") << "rooting" << Answers{} << QStringList() << QStringList();
        QTest::newRow("no handler") << "certificate" << Answers{} << QStringList() << QStringList();
    }
    void findings()
    {
        QFETCH(QString, module);
        QFETCH(Answers, answers);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, severities);
        const QList<QVariantMap> found = run(module, answers);
        QCOMPARE(column(found, QStringLiteral("id")), ids);
        QCOMPARE(column(found, QStringLiteral("severity")), severities);
    }

    void findingsCarryTheirDetails()
    {
        const QList<QVariantMap> location =
            run(QStringLiteral("location"),
                {{"getLocationAccessHistory", rec({{"accesses", accesses("com.a", 101)}})},
                 {"getAppInfo", rec({{"appName", "Tracker"}})}});
        QCOMPARE(location.size(), 1);
        QCOMPARE(location[0].value("description").toString(),
                 QStringLiteral("Tracker accessed location 101 times"));
        const QVariantMap metadata = location[0].value("metadata").toMap();
        QCOMPARE(metadata.value("accessCount").toInt(), 101);
        QCOMPARE(metadata.value("backgroundAccess").toInt(), 51);
        QCOMPARE(metadata.value("lastAccess").toInt(), 100);

        const QList<QVariantMap> certificates =
            run(QStringLiteral("certificate"),
                {{"getInstalledCertificates",
                  rec({{"certificates", QVariantList{rec({{"serial", "S"}, {"isSelfSigned", true}})}}})}});
        QCOMPARE(certificates[0].value("path").toString(), QStringLiteral("System Certificate Store"));
        QCOMPARE(certificates[0].value("requiresRoot").toBool(), true);
    }

    void anUnsupportedListQueryMeansTheModuleCannotRun_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no message") << QString() << "not supported on this device";
        QTest::newRow("message") << "no trust store"
                                 << "no trust store";
    }
    void anUnsupportedListQueryMeansTheModuleCannotRun()
    {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        FakeHandler fake(&m_messenger, QString::fromLatin1(SystemChannel::kName));
        fake.fail(QStringLiteral("getInstalledCertificates"), QStringLiteral("UNSUPPORTED"), message);
        AdvancedDetectionManager manager;
        try {
            kav::test::await(manager.runModule(QStringLiteral("certificate")));
            QFAIL("the module ran");
        } catch (const DetectionUnsupportedException &error) {
            QCOMPARE(error.message(), expected);
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("DetectionUnsupportedException: ") + expected);
        }
    }

    void aMissingHandlerIsLoggedAndCountsAsEmpty()
    {
        QVERIFY(run(QStringLiteral("certificate"), {}).isEmpty());
        QVERIFY(std::any_of(g_log.cbegin(), g_log.cend(), [](const QString &line) {
            return line.startsWith("Error getting certificates: ");
        }));
    }

    void modulesThatCannotRun()
    {
        AdvancedDetectionManager manager;
        try {
            kav::test::await(manager.runModule(QStringLiteral("Heuristic")));
            QFAIL("an unknown module ran");
        } catch (const std::invalid_argument &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Unknown module: Heuristic"));
        }
        try {
            kav::test::await(manager.runModule(QStringLiteral("behavioral")));
            QFAIL("the behavioural module ran without baselines");
        } catch (const UnsupportedOperationError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), BehavioralAnomalyDetector::LearningPeriodMessage);
        }
    }

    void behaviouralAnomaliesAgainstBaselines()
    {
        FakeHandler fake(&m_messenger, QString::fromLatin1(SystemChannel::kName));
        fake.answer(QStringLiteral("getCPUUsage"), rec({{"percentage", 90.0}}));
        fake.answer(QStringLiteral("getDataUsage"), rec({{"megabytes", 15}}));
        BehavioralAnomalyDetector detector;
        // A baseline without a positive average cannot measure a deviation and reports nothing.
        detector.baselines = {{"cpuUsage", {50, 30}},
                              {"dataUsage", {10, 10}},
                              {"batteryDrain", {1, 0.5}},
                              {"cpuUsage", {5, 0}}};
        const QList<QVariantMap> found = kav::test::await(detector.detectAnomalies());
        QCOMPARE(column(found, "name"),
                 (QStringList{"Behavioral Anomaly: cpu Usage", "Behavioral Anomaly: data Usage"}));
        QCOMPARE(column(found, "description"), (QStringList{"cpuUsage is 200% above normal baseline",
                                                            "dataUsage is 50% above normal baseline"}));
        QCOMPARE(column(found, "severity"), (QStringList{"HIGH", "MEDIUM"}));
    }
};

QTEST_GUILESS_MAIN(TestDetectionModules)
#include "tst_detection_modules.moc"
