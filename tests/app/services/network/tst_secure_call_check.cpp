// The secure-call posture: no channel call and seven unavailable items off the phone, error items
// naming the missing bridge, Android's readings through a fake system channel (accessibility,
// certificates, root, microphone apps), certificate labels and the verdict rules.
#include "core/platform_messenger.h"
#include "platform/system_channel.h"
#include "services/security/secure_call_check.h"
#include "support/await.h"

#include <kavengine/channels.h>

#include <QTest>

using namespace kav::app;
using kav::test::await;

class TestSecureCallCheck : public QObject {
    Q_OBJECT

    kav::engine::BinaryMessenger m_messenger;
    QStringList m_calls;

    void serveAndroid(const QHash<QString, QVariant> &answers)
    {
        kav::engine::MethodChannel(&m_messenger, QString::fromLatin1(SystemChannel::kName))
            .setMethodCallHandler(
                [this, answers](const kav::engine::MethodCall &call, kav::engine::MethodResult result) {
                    m_calls << call.method;
                    if (answers.contains(call.method))
                        result.success(answers.value(call.method));
                    else
                        result.error("BROKEN", "reader failed");
                });
    }

private Q_SLOTS:
    void init()
    {
        m_calls.clear();
        setPlatformMessenger(&m_messenger);
    }
    void cleanup()
    {
        kav::engine::MethodChannel(&m_messenger, QString::fromLatin1(SystemChannel::kName))
            .setMethodCallHandler({});
        setPlatformMessenger(nullptr);
    }

    void offThePhone()
    {
        serveAndroid({});
        const SecureCallPosture posture = await(SecureCallCheck(DetectorPlatform::windows).run());
        QVERIFY(m_calls.isEmpty());
        QCOMPARE(posture.items.size(), 7);
        for (int i = 0; i < 7; ++i) {
            QCOMPARE(posture.items[i].id, static_cast<CallCheckId>(i));
            QCOMPARE(posture.items[i].status, CallCheckStatus::unavailable);
        }
        QCOMPARE(posture.verdict(), CallPostureVerdict::cannotCheck);
        QCOMPARE(posture.warningCount(), 0);
    }

    void androidWithoutBridge()
    {
        const SecureCallPosture posture = await(SecureCallCheck(DetectorPlatform::android).run());
        QList<CallCheckStatus> statuses;
        for (const SecureCallCheckItem &item : posture.items)
            statuses << item.status;
        using S = CallCheckStatus;
        QCOMPARE(statuses, QList<S>({S::unavailable, S::error, S::unavailable, S::error, S::error,
                                     S::unavailable, S::error}));
        QCOMPARE(
            posture.items[1].detail,
            QStringLiteral("Couldn't run this check: the device-check bridge is not part of this build"));
        QCOMPARE(posture.verdict(), CallPostureVerdict::cannotCheck);
    }

    void androidReadings()
    {
        const auto record = [](std::initializer_list<std::pair<const char *, QVariant>> values) {
            QVariantMap map;
            for (const auto &[key, value] : values)
                map.insert(QLatin1String(key), value);
            return QVariant(map);
        };
        serveAndroid({
            {"getEnabledAccessibilityServices",
             record({{"services",
                      QVariantList{record({{"packageName", "com.google.android.marvin.talkback"}}),
                                   record({{"packageName", "org.spy.reader"}, {"appName", "Reader"}}),
                                   record({{"packageName", "org.spy.reader"}, {"appName", "Reader"}})}}})},
            {"getInstalledCertificates",
             record(
                 {{"certificates",
                   QVariantList{record({{"isUserInstalled", true}, {"subjectDN", "CN= Corp Root ,O=Corp"}}),
                                record({{"isUserInstalled", false}, {"subject", "CN=System"}}),
                                record({{"isUserInstalled", true}})}}})},
            {"getInstalledApps",
             record({{"apps",
                      QVariantList{
                          record({{"appName", "Zoom"},
                                  {"permissions", QVariantList{"android.permission.RECORD_AUDIO"}}}),
                          record({{"appName", "Recorder"},
                                  {"isSystemApp", true},
                                  {"permissions", QVariantList{"android.permission.RECORD_AUDIO"}}})}}})},
            {"checkRootAccess", record({{"hasRoot", false}})},
        });
        const SecureCallPosture posture = await(SecureCallCheck(DetectorPlatform::android).run());
        QCOMPARE(m_calls, QStringList({"getEnabledAccessibilityServices", "getInstalledCertificates",
                                       "getInstalledApps", "checkRootAccess"}));
        QCOMPARE(posture.items[1].status, CallCheckStatus::warning);
        QCOMPARE(posture.items[1].findings, QStringList({"Reader"}));
        QCOMPARE(posture.items[3].findings, QStringList({"Corp Root", "Unknown certificate"}));
        QCOMPARE(posture.items[4].status, CallCheckStatus::clear);
        QCOMPARE(posture.items[6].status, CallCheckStatus::info);
        QVERIFY(posture.items[6].detail.startsWith("1 app can use the microphone."));
        QCOMPARE(posture.verdict(), CallPostureVerdict::warnings);
        QCOMPARE(posture.warningCount(), 2);
        QVERIFY(posture.anyHighSeverity());
    }

    void certificateLabels()
    {
        QCOMPARE(SecureCallCheck::certificateLabel({{"subject", "O=Corp, CN=Inner"}}),
                 QStringLiteral("Inner"));
        QCOMPARE(SecureCallCheck::certificateLabel({{"subject", "O=Corp"}}), QStringLiteral("O=Corp"));
        QCOMPARE(SecureCallCheck::certificateLabel({{"alias", "user:1"}}), QStringLiteral("user:1"));
        QCOMPARE(SecureCallCheck::certificateLabel({}), QStringLiteral("Unknown certificate"));
    }
};

QTEST_GUILESS_MAIN(TestSecureCallCheck)
#include "tst_secure_call_check.moc"
