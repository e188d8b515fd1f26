// The small device plug-ins (audio, geolocation, local authentication, permissions, SIM, cloud core),
// each through its module client.
#include "audio_playback/audio_playback_plugin.h"
#include "cloud_core/cloud_core_plugin.h"
#include "core/platform_messenger.h"
#include "geolocation/geolocation_plugin.h"
#include "local_auth/local_auth_plugin.h"
#include "permissions/permissions_plugin.h"
#include "platform/audio_player.h"
#include "platform/cloud_core.h"
#include "platform/geolocation.h"
#include "platform/local_auth.h"
#include "platform/permissions.h"
#include "platform/sim_info.h"
#include "sim_info/sim_info_plugin.h"
#include "support/await.h"

#include <QTest>
#include <QTimer>

using namespace kav;

namespace {
template<typename T> T wait(QCoro::Task<T> task)
{
    return kav::test::await(std::move(task));
}

// Runs `task` and answers the PlatformException's code and message ("" when it did not throw).
template<typename T> QPair<QString, QString> platformError(QCoro::Task<T> task)
{
    try {
        kav::test::await(std::move(task));
    } catch (const engine::PlatformException &e) {
        return {e.code(), e.message()};
    }
    return {};
}

class FakePositionSource final : public QGeoPositionInfoSource {
public:
    explicit FakePositionSource(QObject *parent) : QGeoPositionInfoSource(parent) {}
    QGeoPositionInfo next;
    bool timeOut = false;
    int requests = 0;
    QGeoPositionInfo lastKnownPosition(bool) const override { return next; }
    PositioningMethods supportedPositioningMethods() const override { return AllPositioningMethods; }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return NoError; }
    void startUpdates() override {}
    void stopUpdates() override {}
    void requestUpdate(int) override
    {
        ++requests;
        QTimer::singleShot(10, this, [this] {
            if (timeOut)
                Q_EMIT errorOccurred(UpdateTimeoutError);
            else
                Q_EMIT positionUpdated(next);
        });
    }
};
} // namespace

class TestDevicePlugins : public QObject {
    Q_OBJECT
private:
    engine::BinaryMessenger m_messenger;

private Q_SLOTS:
    void init() { app::setPlatformMessenger(&m_messenger); }

    void localAuthenticationIsUnavailable()
    {
        plugins::LocalAuthPlugin plugin(&m_messenger);
        QCOMPARE(wait(app::LocalAuthentication::isDeviceSupported()), false);
        QCOMPARE(wait(app::LocalAuthentication::canCheckBiometrics()), false);
        QCOMPARE(platformError(app::LocalAuthentication::authenticate(
                                   QStringLiteral("Authenticate to unlock Kavandor")))
                     .first,
                 QStringLiteral("NotAvailable"));
    }

    void simAndCloudCoreAnswerHonestly()
    {
        plugins::SimInfoPlugin sim(&m_messenger);
        host::CloudCorePlugin core(&m_messenger);
        QCOMPARE(platformError(app::SimInfo::getSimCards()).second,
                 QStringLiteral("not supported on this device"));
        QCOMPARE(platformError(app::CloudCore::initializeApp()).second,
                 QStringLiteral("unavailable on this build"));
        QCOMPARE(platformError(app::CloudCore::initializeCore()).second,
                 QStringLiteral("unavailable on this build"));
        QVERIFY(wait(app::CloudCore::apps()).isEmpty());
    }

    void desktopGrantsWhatItDoesNotGate()
    {
        plugins::PermissionsPlugin plugin(&m_messenger);
        // The statuses the home shell's coverage figure and the guard probes depend on.
        for (auto p : {app::Permission::phone, app::Permission::sms, app::Permission::location,
                       app::Permission::notification, app::Permission::camera})
            QCOMPARE(wait(app::Permissions::status(p)), app::PermissionStatus::granted);
        const auto statuses = wait(app::Permissions::request(
            QList<app::Permission>{app::Permission::sms, app::Permission::location, app::Permission::phone}));
        QCOMPARE(statuses.size(), 3);
        QCOMPARE(statuses.value(app::Permission::sms), app::PermissionStatus::granted);
        QCOMPARE(wait(app::Permissions::openAppSettings()), false);
        QCOMPARE(plugins::desktopPermissionStatus(QStringLiteral("bogus")), std::nullopt);
    }

    void geolocationWithAndWithoutASource()
    {
        {
            plugins::GeolocationPlugin plugin(&m_messenger, [](QObject *) { return nullptr; });
            QCOMPARE(wait(app::Geolocation::isLocationServiceEnabled()), false);
            QCOMPARE(platformError(app::Geolocation::getCurrentPosition()),
                     qMakePair(QStringLiteral("LOCATION_SERVICES_DISABLED"),
                               QStringLiteral("location services unavailable")));
        }
        FakePositionSource *fake = nullptr;
        plugins::GeolocationPlugin plugin(&m_messenger, [&fake](QObject *parent) {
            fake = new FakePositionSource(parent);
            return fake;
        });
        QCOMPARE(wait(app::Geolocation::isLocationServiceEnabled()), true);
        QCOMPARE(wait(app::Geolocation::checkPermission()), app::LocationPermission::always);
        QGeoPositionInfo info(QGeoCoordinate(52.5, 13.4, 34.0),
                              QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC));
        info.setAttribute(QGeoPositionInfo::HorizontalAccuracy, 12.5);
        info.setAttribute(QGeoPositionInfo::GroundSpeed, 1.5);
        fake->next = info;
        const app::Position p = wait(app::Geolocation::getCurrentPosition());
        QCOMPARE(p.latitude, 52.5);
        QCOMPARE(p.longitude, 13.4);
        QCOMPARE(p.altitude, 34.0);
        QCOMPARE(p.accuracy, 12.5);
        QCOMPARE(p.speed, 1.5);
        QCOMPARE(p.heading, 0.0); // not given by the source
        QCOMPARE(p.timestamp.toMSecsSinceEpoch(), 1700000000000);
        QVERIFY(wait(app::Geolocation::getLastKnownPosition()).has_value());
        fake->timeOut = true;
        QCOMPARE(platformError(app::Geolocation::getCurrentPosition()).first, QStringLiteral("TIMEOUT"));
    }

    void audioWithoutOutputDeviceFailsPlainly()
    {
        plugins::AudioPlaybackPlugin plugin(&m_messenger, [] { return false; });
        QByteArray wav("RIFF\0\0\0\0WAVEfmt ", 16);
        wav.resize(64);
        app::AudioPlayer player;
        QCOMPARE(platformError(player.playBytes(wav, true, 1.0)),
                 qMakePair(QStringLiteral("NO_AUDIO_OUTPUT"),
                           QStringLiteral("No audio output device is available.")));
        QVERIFY(!player.hasSound());
        QCOMPARE(plugin.playerCount(), 0);
    }

    void audioRefusesBadArguments_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<double>("volume");
        QByteArray wav("RIFF\0\0\0\0WAVEfmt ", 16);
        wav.resize(64);
        QTest::newRow("not a wav") << QByteArray(64, 'x') << 1.0;
        QTest::newRow("volume above 1") << wav << 1.5;
        QTest::newRow("negative volume") << wav << -0.1;
    }
    void audioRefusesBadArguments()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(double, volume);
        plugins::AudioPlaybackPlugin plugin(&m_messenger, [] { return true; });
        app::AudioPlayer player;
        QCOMPARE(platformError(player.playBytes(bytes, false, volume)).first,
                 QStringLiteral("INVALID_ARGUMENT"));
    }

    void permissionsRefuseMalformedArguments_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("arguments");
        QTest::newRow("status, no arguments") << "checkPermissionStatus" << QVariant();
        QTest::newRow("status, unknown name")
            << "checkPermissionStatus" << QVariant(QVariantMap{{"permission", "bogus"}});
        QTest::newRow("status, name not text")
            << "checkPermissionStatus" << QVariant(QVariantMap{{"permission", 3}});
        QTest::newRow("request, no list") << "requestPermissions" << QVariant(QVariantMap{});
        QTest::newRow("request, name instead of list")
            << "requestPermissions" << QVariant(QVariantMap{{"permissions", QStringLiteral("camera")}});
        QTest::newRow("request, number in the list")
            << "requestPermissions"
            << QVariant(QVariantMap{{"permissions", QVariantList{QStringLiteral("camera"), 1}}});
        QTest::newRow("request, unknown name")
            << "requestPermissions"
            << QVariant(QVariantMap{{"permissions", QVariantList{QStringLiteral("bogus")}}});
    }
    void permissionsRefuseMalformedArguments()
    {
        QFETCH(QString, method);
        QFETCH(QVariant, arguments);
        plugins::PermissionsPlugin plugin(&m_messenger);
        engine::MethodChannel channel(&m_messenger, QStringLiteral("kavandor/permissions"));
        QCOMPARE(platformError(channel.invokeMethod(method, arguments)).first,
                 QStringLiteral("INVALID_ARGUMENT"));
        // An empty list asks nothing and is answered with nothing.
        const QVariantMap none{{QStringLiteral("permissions"), QVariantList{}}};
        QCOMPARE(wait(channel.invokeMethod(QStringLiteral("requestPermissions"), none)),
                 QVariant(QVariantMap{}));
    }

    void missingPluginsSurfaceAsMissingPluginException()
    {
        engine::BinaryMessenger empty;
        app::setPlatformMessenger(&empty);
        QVERIFY_THROWS_EXCEPTION(engine::MissingPluginException,
                                 wait(app::LocalAuthentication::isDeviceSupported()));
        QVERIFY_THROWS_EXCEPTION(engine::MissingPluginException,
                                 wait(app::Permissions::status(app::Permission::sms)));
        QVERIFY_THROWS_EXCEPTION(engine::MissingPluginException, wait(app::SimInfo::getSimCards()));
        QVERIFY_THROWS_EXCEPTION(engine::MissingPluginException,
                                 wait(app::Geolocation::getCurrentPosition()));
        QVERIFY_THROWS_EXCEPTION(engine::MissingPluginException, wait(app::CloudCore::initializeApp()));
        app::AudioPlayer player;
        QVERIFY_THROWS_EXCEPTION(engine::MissingPluginException,
                                 wait(player.playFile(QStringLiteral("/x.wav"), false)));
    }
};

QTEST_GUILESS_MAIN(TestDevicePlugins)
#include "tst_device_plugins.moc"
