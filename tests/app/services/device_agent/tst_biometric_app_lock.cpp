// The app lock: when a resume relocks (on the manual clock, at the exact time-out), failed attempts and
// the photo from the third on, single-flight requests, and the photo's preconditions and upload.
#include "core/clock.h"
#include "core/platform_messenger.h"
#include "platform/camera_feed.h"
#include "services/device_agent/biometric_app_lock.h"
#include "services/device_agent/device_agent.h"

#include "support/await.h"
#include "support/endpoint_fixture.h"
#define KAV_TEST_CHANNEL_HANDLER_LONG_NAME
#include "support/fake_channel_handler.h"

#include <kavengine/messenger.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

using namespace kav::app;
using kav::test::await;
using kav::test::EndpointFixture;
using kav::test::FakeChannelHandler;
using kav::test::FakeResponse;

namespace {

// One camera whose start delivers one picture on the next turn.
class OneShotCamera : public CameraFeed {
public:
    using CameraFeed::CameraFeed;
    int cameraCount() const override { return 1; }
    void start() override
    {
        QTimer::singleShot(0, this, [this] {
            QImage image(8, 8, QImage::Format_RGB32);
            image.fill(Qt::gray);
            Q_EMIT frame(image);
        });
    }
    void stop() override { ++*stops; }
    void switchCamera() override {}
    bool hasTorch() const override { return false; }
    void setTorch(bool) override {}
    int *stops = nullptr;
};

} // namespace

class TestBiometricAppLock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_env.setUp();
        setPlatformMessenger(&m_messenger);
        m_auth = std::make_unique<FakeChannelHandler>(&m_messenger, QStringLiteral("kavandor/local_auth"));
        m_permissions =
            std::make_unique<FakeChannelHandler>(&m_messenger, QStringLiteral("kavandor/permissions"));
        m_permissions->answers.insert(
            QStringLiteral("requestPermissions"),
            [](const kav::engine::MethodCall &call, kav::engine::MethodResult result) {
                QVariantMap answer;
                for (const QVariant &p : call.arguments.toMap().value(QStringLiteral("permissions")).toList())
                    answer.insert(p.toString(), QStringLiteral("granted"));
                result.success(answer);
            });
        m_agent = std::make_unique<DeviceAgent>();
        DeviceAgent::setInstance(m_agent.get());
        m_lock = std::make_unique<BiometricAppLock>();
        m_stops = 0;
        m_lock->setSelfieCapture(SelfieCapture([this](QObject *parent) {
            auto *camera = new OneShotCamera(parent);
            camera->stops = &m_stops;
            return camera;
        }));
    }
    void cleanup()
    {
        m_lock.reset();
        DeviceAgent::setInstance(nullptr);
        m_agent.reset();
        m_permissions.reset();
        m_auth.reset();
        setPlatformMessenger(nullptr);
        m_env.tearDown();
    }

    void relockBoundary_data()
    {
        QTest::addColumn<int>("timeoutMinutes");
        QTest::addColumn<int>("hiddenSeconds"); // -1: never hidden
        QTest::addColumn<bool>("relocks");
        QTest::newRow("timeout 0, never hidden") << 0 << -1 << true;
        QTest::newRow("timeout 0, at once") << 0 << 0 << true;
        QTest::newRow("timeout 5, 4 minutes") << 5 << 240 << false;
        QTest::newRow("timeout 5, a second short") << 5 << 299 << false;
        QTest::newRow("timeout 5, exactly 5 minutes") << 5 << 300 << true;
        QTest::newRow("timeout 5, longer") << 5 << 3600 << true;
        QTest::newRow("timeout 5, never hidden") << 5 << -1 << false;
    }
    void relockBoundary()
    {
        QFETCH(int, timeoutMinutes);
        QFETCH(int, hiddenSeconds);
        QFETCH(bool, relocks);
        m_env.prefs().setInt(QStringLiteral("priv_lock_timeout"), timeoutMinutes);
        m_auth->answer(QStringLiteral("authenticate"), true);
        QVERIFY(await(m_lock->authenticate()));
        QVERIFY(!m_lock->isLocked());
        std::optional<QDateTime> pausedAt;
        if (hiddenSeconds >= 0) {
            pausedAt = m_env.clock().now();
            m_env.clock().advance(std::chrono::seconds(hiddenSeconds));
        }
        m_auth->answer(QStringLiteral("authenticate"), false); // the request after a relock is refused
        m_auth->calls.clear();
        await(m_lock->resume(pausedAt));
        QCOMPARE(m_lock->isLocked(), relocks);
        QTRY_COMPARE(m_auth->calls.size(), relocks ? 1 : 0);
    }

    void aResumeWhileLockedAsksAgain()
    {
        m_env.prefs().setInt(QStringLiteral("priv_lock_timeout"), 5);
        m_auth->answer(QStringLiteral("authenticate"), false);
        await(m_lock->resume(std::nullopt));
        QTRY_COMPARE(m_auth->calls.size(), 1);
        QVERIFY(m_lock->isLocked());
    }

    // Two failures count, the third starts a photo with attempt count 3 and the fourth another with
    // 4; a success sets the count back. Nothing is photographed while the agent's policy forbids it.
    void failedAttemptsAndThePhoto()
    {
        m_auth->answer(QStringLiteral("authenticate"), false);
        QSignalSpy changed(m_lock.get(), &BiometricAppLock::changed);
        QVERIFY(!await(m_lock->authenticate()));
        QVERIFY(!await(m_lock->authenticate()));
        QCOMPARE(m_lock->failedAttempts(), 2);
        QCOMPARE(m_lock->selfieAttempts(), 0);
        QCOMPARE(changed.count(), 2);

        QSignalSpy finished(m_lock.get(), &BiometricAppLock::selfieAttemptFinished);
        QVERIFY(!await(m_lock->authenticate()));
        QCOMPARE(m_lock->selfieAttempts(), 1);
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(m_lock->lastSelfieStatus(),
                 QStringLiteral("failed-unlock selfie skipped: thief selfie disabled in settings"));

        AgentPolicy policy;
        policy.enableThiefSelfie = true;
        await(m_agent->updatePolicy(policy));
        m_env.prefs().remove(QStringLiteral("kavandor_device_id"));
        QVERIFY(!await(m_lock->authenticate()));
        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(m_lock->lastSelfieStatus(),
                 QStringLiteral("failed-unlock selfie skipped: device not registered yet"));
        QCOMPARE(m_env.backend().requests().size(), 0);

        m_env.prefs().setString(QStringLiteral("kavandor_device_id"), QStringLiteral("dev-1"));
        m_env.backend().on("POST", QStringLiteral("/api/v1/device/dev-1/selfie"),
                           FakeResponse::json(QJsonObject{{QStringLiteral("selfie_id"), 0}}));
        QVERIFY(!await(m_lock->authenticate()));
        QTRY_COMPARE(finished.count(), 3);
        QCOMPARE(m_lock->lastSelfieStatus(), QStringLiteral("failed-unlock selfie uploaded (id=0)"));
        const QJsonObject upload = m_env.backend().requests().last().json().toObject();
        QCOMPARE(upload.value(QStringLiteral("trigger_type")).toString(), QStringLiteral("wrong_pin"));
        QCOMPARE(upload.value(QStringLiteral("attempt_count")).toInt(), 5);
        QVERIFY(upload.value(QStringLiteral("image_url"))
                    .toString()
                    .startsWith(QStringLiteral("data:image/jpeg;base64,")));
        QCOMPARE(upload.value(QStringLiteral("image_hash")).toString().size(), 64);
        QCOMPARE(m_stops, 1); // the camera is released

        m_auth->answer(QStringLiteral("authenticate"), true);
        QVERIFY(await(m_lock->authenticate()));
        QCOMPARE(m_lock->failedAttempts(), 0);
        QVERIFY(!m_lock->isLocked());
    }

    void aSelfieWithoutAnIdIsAFailure()
    {
        AgentPolicy policy;
        policy.enableThiefSelfie = true;
        await(m_agent->updatePolicy(policy));
        m_env.backend().on("POST", QStringLiteral("/api/v1/device/dev-1/selfie"),
                           FakeResponse::json(QJsonObject{}));
        SelfieCapture capture([this](QObject *parent) {
            auto *camera = new OneShotCamera(parent);
            camera->stops = &m_stops;
            return camera;
        });
        const SelfieCaptureResult result = await(capture.captureAndUpload(
            DeviceAgentApi(QStringLiteral("dev-1")), QStringLiteral("remote_command")));
        QCOMPARE(result.error, QStringLiteral("backend did not return a selfie_id"));
        QCOMPARE(m_stops, 1);
        const SelfieCaptureResult noCamera = await(
            SelfieCapture([](QObject *) -> CameraFeed * {
                return nullptr;
            }).captureAndUpload(DeviceAgentApi(QStringLiteral("dev-1")), QStringLiteral("remote_command")));
        QVERIFY(noCamera.error->startsWith(QStringLiteral("failed to enumerate cameras: ")));
    }

    void oneRequestAtATime()
    {
        std::optional<kav::engine::MethodResult> held;
        m_auth->answers.insert(
            QStringLiteral("authenticate"),
            [&held](const kav::engine::MethodCall &, kav::engine::MethodResult result) { held = result; });
        QCoro::Task<bool> first = m_lock->authenticate();
        QTRY_VERIFY(held.has_value());
        QVERIFY(m_lock->isAuthenticating());
        QVERIFY(!await(m_lock->authenticate())); // an Unlock press meanwhile starts nothing
        QCOMPARE(m_auth->calls.size(), 1);
        held->success(true);
        QVERIFY(await(first));
        QVERIFY(!m_lock->isLocked());
    }

    void availabilityAndTheSwitch()
    {
        QVERIFY(!await(m_lock->isEnabled()));
        m_env.prefs().setBool(QStringLiteral("priv_biometric"), true);
        QVERIFY(await(m_lock->isEnabled()));
        QVERIFY(!await(m_lock->isAvailable())); // no answer: no way to verify the user
        m_auth->fail(QStringLiteral("isDeviceSupported"), QStringLiteral("NotAvailable"), QString());
        QVERIFY(!await(m_lock->isAvailable()));
        m_auth->answer(QStringLiteral("isDeviceSupported"), true);
        QVERIFY(await(m_lock->isAvailable()));
        m_env.prefs().setString(QStringLiteral("priv_lock_timeout"), QStringLiteral("five"));
        QCOMPARE(await(m_lock->lockTimeoutMinutes()), 0);
    }

private:
    EndpointFixture m_env{EndpointFixture::deferred};
    kav::engine::BinaryMessenger m_messenger;
    std::unique_ptr<FakeChannelHandler> m_auth;
    std::unique_ptr<FakeChannelHandler> m_permissions;
    std::unique_ptr<DeviceAgent> m_agent;
    std::unique_ptr<BiometricAppLock> m_lock;
    int m_stops = 0;
};

QTEST_GUILESS_MAIN(TestBiometricAppLock)
#include "tst_biometric_app_lock.moc"
