// Reading findings: the severity order, the progress fraction, the two errors' texts, the home shell's
// typed record, and which system screen a finding's fix opens.
#include "core/platform_messenger.h"
#include "models/security/scan_finding.h"
#include "platform/system_channel.h"
#include "services/security/remediation.h"
#include "services/security/threat_detection.h"
#include "support/await.h"
#include "support/fake_channel_handler.h"

#include <QTest>

using namespace kav::app;
using kav::test::FakeHandler;

Q_DECLARE_METATYPE(kav::app::RemediationKind)

namespace {

// Findings "<id>:<severity>"; "-" stands for no severity at all.
QList<QVariantMap> findings(const QStringList &entries)
{
    QList<QVariantMap> list;
    for (const QString &entry : entries) {
        const QString id = entry.section(':', 0, 0);
        const QString severity = entry.section(':', 1);
        QVariantMap finding{{"id", id}};
        if (severity == QLatin1String("7"))
            finding.insert("severity", 7);
        else if (severity != QLatin1String("-"))
            finding.insert("severity", severity);
        list << finding;
    }
    return list;
}

QStringList ids(const QList<QVariantMap> &list)
{
    QStringList out;
    for (const QVariantMap &finding : list)
        out << finding.value("id").toString();
    return out;
}

} // namespace

class TestScanFindings : public QObject {
    Q_OBJECT

    kav::engine::BinaryMessenger m_messenger;

private Q_SLOTS:
    void init() { setPlatformMessenger(&m_messenger); }
    void cleanup() { setPlatformMessenger(nullptr); }

    void severityOrder_data()
    {
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QStringList>("sorted");
        QTest::addColumn<QString>("mostSevere");
        QTest::newRow("ties keep their order")
            << QStringList{"a:HIGH", "b:LOW", "c:HIGH"} << QStringList{"a", "c", "b"} << "a";
        QTest::newRow("case does not matter")
            << QStringList{"a:info", "b:medium", "c:Critical"} << QStringList{"c", "b", "a"} << "c";
        QTest::newRow("unknown words, numbers and none come last")
            << QStringList{"a:severe", "b:-", "c:INFO", "d:7", "e:low"}
            << QStringList{"e", "c", "a", "b", "d"} << "e";
        QTest::newRow("high, critical and none")
            << QStringList{"a:high", "b:CRITICAL", "c:-"} << QStringList{"b", "a", "c"} << "b";
    }
    void severityOrder()
    {
        QFETCH(QStringList, input);
        QFETCH(QStringList, sorted);
        QFETCH(QString, mostSevere);
        const QList<QVariantMap> list = findings(input);
        QCOMPARE(ids(sortedBySeverity(list)), sorted);
        QCOMPARE(kav::app::mostSevere(list).value("id").toString(), mostSevere);
    }

    void progressFraction_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("done");
        QTest::addColumn<double>("fraction");
        QTest::newRow("no stages") << 0 << 0 << true << 0.0;
        QTest::newRow("first start") << 0 << 11 << false << 0.0;
        QTest::newRow("first end") << 0 << 11 << true << 1.0 / 11;
        QTest::newRow("last end") << 10 << 11 << true << 1.0;
        QTest::newRow("past the end") << 12 << 11 << true << 1.0;
    }
    void progressFraction()
    {
        QFETCH(int, index);
        QFETCH(int, count);
        QFETCH(bool, done);
        QFETCH(double, fraction);
        QCOMPARE(DeviceScanProgress({index, count, "stage", done, 0, std::nullopt}).fraction(), fraction);
    }

    void errorTexts()
    {
        QCOMPARE(
            QString::fromUtf8(DeviceScanUnavailableException().what()),
            QStringLiteral("Device scan engine is not available on this build: no scan stage could run "
                           "(native channel \"com.kav.andor/system\" is not registered and the detection "
                           "modules failed)."));
        QCOMPARE(QString::fromUtf8(DetectionUnsupportedException("x").what()),
                 QStringLiteral("DetectionUnsupportedException: x"));
    }

    void threatDetectionDefaults()
    {
        const ThreatDetection detection =
            ThreatDetection::fromJson({{"id", "a"}, {"metadata", QVariantMap{{"k", 1}}}});
        QCOMPARE(detection.severity, QStringLiteral("MEDIUM"));
        QCOMPARE(detection.name, QString());
        QCOMPARE(detection.requiresRoot, false);
        QCOMPARE(detection.metadata, (QVariantMap{{"k", 1}}));
        QCOMPARE(ThreatDetection::fromJson(detection.toJson()), detection);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ThreatDetection::fromJson({{"name", 3}}));
        // In a list, an unreadable finding is left out and the others stay.
        const QList<ThreatDetection> list =
            ThreatDetection::fromJsonList({{{"id", "a"}}, {{"id", "b"}, {"metadata", "x"}}, {{"id", "c"}}});
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[1].id, QStringLiteral("c"));
    }

    void remediationKind_data()
    {
        QTest::addColumn<QVariantMap>("finding");
        QTest::addColumn<RemediationKind>("kind");
        QTest::addColumn<QString>("package");
        const QVariantMap pkg{{"package", "com.bad.app"}};
        QTest::newRow("malware, package in metadata")
            << QVariantMap{{"type", "MALWARE"}, {"path", "/data/x"}, {"metadata", pkg}}
            << RemediationKind::appInfo << "com.bad.app";
        QTest::newRow("malware, package as path") << QVariantMap{{"type", "malware"}, {"path", "com.evil"}}
                                                  << RemediationKind::appInfo << "com.evil";
        QTest::newRow("malware, path with a slash")
            << QVariantMap{{"type", "malware"}, {"path", "/sdcard/a.apk"}} << RemediationKind::guidanceOnly
            << "";
        QTest::newRow("app risk, empty package falls back to the path")
            << QVariantMap{{"type", "app_risk"},
                           {"path", "com.r"},
                           {"metadata", QVariantMap{{"package", ""}}}}
            << RemediationKind::appInfo << "com.r";
        QTest::newRow("network") << QVariantMap{{"type", "network"}, {"path", "com.x"}}
                                 << RemediationKind::vpnSettings << "com.x";
        QTest::newRow("permission naming a VPN")
            << QVariantMap{{"type", "permission"}, {"name", "Hidden vPn profile"}}
            << RemediationKind::vpnSettings << "";
        QTest::newRow("path VPN") << QVariantMap{{"type", "behavioral"}, {"path", "VPN"}}
                                  << RemediationKind::vpnSettings << "";
        QTest::newRow("keylogger") << QVariantMap{{"type", "keylogger"}, {"path", "com.evil.kb"}}
                                   << RemediationKind::guidanceOnly << "com.evil.kb";
    }
    void remediationKind()
    {
        QFETCH(QVariantMap, finding);
        QFETCH(RemediationKind, kind);
        QFETCH(QString, package);
        QCOMPARE(Remediation::kindFor(finding), kind);
        QCOMPARE(Remediation::packageOf(finding).value_or(QString()), package);
    }

    void fixOpensTheSystemScreen_data()
    {
        QTest::addColumn<QString>("answer"); // "true", "false", "none", "error", "missing"
        QTest::addColumn<bool>("opened");
        QTest::newRow("opened") << "true" << true;
        QTest::newRow("refused") << "false" << false;
        QTest::newRow("no answer") << "none" << false;
        QTest::newRow("platform error") << "error" << false;
        QTest::newRow("no handler") << "missing" << false;
    }
    void fixOpensTheSystemScreen()
    {
        QFETCH(QString, answer);
        QFETCH(bool, opened);
        FakeHandler fake(&m_messenger, QString::fromLatin1(SystemChannel::kName));
        const QString method = QStringLiteral("openAppDetails");
        if (answer == QLatin1String("error"))
            fake.fail(method, "DENIED", "no");
        else if (answer != QLatin1String("missing"))
            fake.answer(method, answer == QLatin1String("none") ? QVariant()
                                                                : QVariant(answer == QLatin1String("true")));
        Remediation remediation;
        QCOMPARE(kav::test::await(remediation.fix({{"type", "malware"}, {"path", "com.evil"}})), opened);
        QCOMPARE(fake.calls.size(), 1);
        QCOMPARE(fake.calls[0].arguments, QVariant(QVariantMap{{"package", "com.evil"}}));

        // Guidance-only findings never call.
        QVERIFY(!kav::test::await(remediation.fix({{"type", "location"}})));
        QCOMPARE(fake.calls.size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestScanFindings)
#include "tst_scan_findings.moc"
