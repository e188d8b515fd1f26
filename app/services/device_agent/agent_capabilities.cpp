#include "services/device_agent/agent_capabilities.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/error_text.h"
#include "core/host_system_name.h"
#include "core/iso_date_time.h"
#include "core/preference_store.h"
#include "models/device_security/agent_records.h"
#include "platform/audio_player.h"
#include "platform/camera_feed.h"
#include "platform/permissions.h"
#include "platform/sim_info.h"
#include "services/device_agent/device_agent_api.h"
#include "services/device_agent/device_agent_log.h"

#include <kavengine/codec.h>

#include <QBuffer>
#include <QCoro/QCoroSignal>
#include <QCryptographicHash>
#include <QImage>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kav::app {

QString agentSystemName()
{
    return hostSystemName().toLower();
}

// ---- LocationReporter ------------------------------------------------------------------------------

QJsonObject LocationReporter::toBackendJson(const Position &position, const QString &provider)
{
    return {{QStringLiteral("latitude"), position.latitude},
            {QStringLiteral("longitude"), position.longitude},
            {QStringLiteral("accuracy_meters"), position.accuracy},
            {QStringLiteral("altitude"), position.altitude},
            {QStringLiteral("speed"), position.speed},
            {QStringLiteral("bearing"), position.heading},
            {QStringLiteral("provider"), provider},
            {QStringLiteral("timestamp"), position.timestamp.toUTC().toString(Qt::ISODateWithMs)}};
}

QCoro::Task<std::optional<QString>> LocationReporter::ensurePermission()
{
    if (!co_await Geolocation::isLocationServiceEnabled())
        co_return QStringLiteral("location services are disabled on this device");
    LocationPermission permission = co_await Geolocation::checkPermission();
    if (permission == LocationPermission::denied)
        permission = co_await Geolocation::requestPermission();
    if (permission == LocationPermission::denied)
        co_return QStringLiteral("location permission denied by user");
    if (permission == LocationPermission::deniedForever)
        co_return QStringLiteral("location permission permanently denied — enable it in system settings");
    co_return std::nullopt;
}

QCoro::Task<LocationFixResult> LocationReporter::getCurrentFix()
{
    bool timedOut = false;
    bool disabled = false;
    std::exception_ptr failure;
    try {
        if (std::optional<QString> refused = co_await ensurePermission()) {
            qCDebug(lcLocationReporter).noquote() << QStringLiteral("location unavailable: ") + *refused;
            co_return LocationFixResult{.error = *refused};
        }
        const Position position = co_await Geolocation::getCurrentPosition(kFixTimeLimit);
        co_return LocationFixResult{.backendJson = toBackendJson(position), .position = position};
    } catch (const engine::PlatformException &error) {
        timedOut = error.code() == u"TIMEOUT";
        disabled = error.code() == u"LOCATION_SERVICES_DISABLED";
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    if (disabled)
        co_return LocationFixResult{.error = QStringLiteral("location services are disabled on this device")};
    if (!timedOut)
        co_return LocationFixResult{.error =
                                        QStringLiteral("failed to read location: ") + errorText(failure)};

    std::optional<Position> lastKnown;
    try {
        lastKnown = co_await Geolocation::getLastKnownPosition();
    } catch (...) {
        qCDebug(lcLocationReporter).noquote()
            << QStringLiteral("getLastKnownPosition failed: ") + errorText(std::current_exception());
    }
    if (!lastKnown)
        co_return LocationFixResult{
            .error = QStringLiteral("GPS fix timed out and no cached position is available")};
    qCDebug(lcLocationReporter).noquote()
        << QStringLiteral("fresh GPS fix timed out; reporting OS-cached last-known position from ") +
               lastKnown->timestamp.toUTC().toString(Qt::ISODateWithMs);
    co_return LocationFixResult{.backendJson = toBackendJson(*lastKnown, QStringLiteral("last_known")),
                                .position = lastKnown};
}

// ---- SimMonitor ------------------------------------------------------------------------------------

QString SimMonitor::listText(const QStringList &items)
{
    return u'[' + items.join(QStringLiteral(", ")) + u']';
}

QCoro::Task<SimReadResult> SimMonitor::read()
{
    try {
        const QList<QVariantMap> cards = co_await SimInfo::getSimCards();
        QJsonArray sims;
        for (const QVariantMap &card : cards)
            sims.append(QJsonObject::fromVariantMap(card));
        co_return SimReadResult{.sims = sims};
    } catch (const engine::PlatformException &) {
    } catch (const engine::MissingPluginException &) {
    }
    co_return SimReadResult{.reason =
                                QStringLiteral("SIM information is not exposed to third-party apps on ") +
                                agentSystemName()};
}

QCoro::Task<SimChangeReport> SimMonitor::detectAndReport(DeviceAgentApi &api)
{
    const SimReadResult read = co_await this->read();
    if (!read.sims)
        co_return SimChangeReport{.summary = read.reason};

    QStringList signatures;
    for (const QJsonValue &sim : *read.sims) {
        const QJsonValue iccid = sim.toObject().value(QStringLiteral("iccid"));
        if (!iccid.isString())
            throw std::runtime_error("SIM record without a text iccid");
        signatures << iccid.toString();
    }
    std::sort(signatures.begin(), signatures.end());

    PreferenceStore &store = PreferenceStore::instance();
    const std::optional<QStringList> previous = store.getStringList(QLatin1String(kSignaturesKey));
    if (previous && *previous == signatures)
        co_return SimChangeReport{};

    co_await api.reportSims(*read.sims);
    store.setStringList(QLatin1String(kSignaturesKey), signatures);
    if (!previous) {
        qCDebug(lcSimMonitor).noquote()
            << QStringLiteral("initial SIM state reported: ") + listText(signatures);
        co_return SimChangeReport{.reported = true};
    }
    qCDebug(lcSimMonitor).noquote() << QStringLiteral("SIM change detected and reported: ") +
                                           listText(signatures) + QStringLiteral(" (was ") +
                                           listText(*previous) + u')';
    co_return SimChangeReport{.reported = true,
                              .summary = QStringLiteral("SIM set changed: ") + listText(*previous) +
                                         QStringLiteral(" -> ") + listText(signatures)};
}

// ---- DeviceRinger ----------------------------------------------------------------------------------

DeviceRinger::~DeviceRinger() = default;

QByteArray DeviceRinger::buildAlarmWav()
{
    constexpr int rate = 44100;
    constexpr int samples = rate * 2;
    constexpr int dataBytes = samples * 2;
    QByteArray wav(44 + dataBytes, '\0');
    char *p = wav.data();
    const auto put32 = [&p](int offset, quint32 value) { qToLittleEndian<quint32>(value, p + offset); };
    const auto put16 = [&p](int offset, quint16 value) { qToLittleEndian<quint16>(value, p + offset); };
    std::memcpy(p, "RIFF", 4);
    put32(4, 36 + dataBytes);
    std::memcpy(p + 8, "WAVE", 4);
    std::memcpy(p + 12, "fmt ", 4);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, rate);
    put32(28, rate * 2);
    put16(32, 2);
    put16(34, 16);
    std::memcpy(p + 36, "data", 4);
    put32(40, dataBytes);
    constexpr double amplitude = 0.85 * 32767;
    for (int i = 0; i < samples; ++i) {
        const double t = double(i) / rate;
        const double frequency = (std::sin(4 * std::numbers::pi * t) + 1) / 2 * 880 + 880;
        const auto sample = qint16(std::lround(std::sin(frequency * 2 * std::numbers::pi * t) * amplitude));
        qToLittleEndian<qint16>(sample, p + 44 + 2 * i);
    }
    return wav;
}

QCoro::Task<> DeviceRinger::start(std::chrono::seconds duration)
{
    co_await stop();
    auto player = std::make_unique<AudioPlayer>();
    AudioPlayer *raw = player.get();
    m_player = std::move(player);
    QPointer<DeviceRinger> self(this);
    try {
        co_await raw->playBytes(buildAlarmWav(), true, 1.0);
    } catch (...) {
        if (self && m_player.get() == raw)
            m_player.reset();
        throw;
    }
    if (!self || m_player.get() != raw)
        co_return; // stopped or replaced meanwhile
    ClockTimer *timer = Clock::instance().createTimer(this);
    timer->setSingleShot(true);
    connect(timer, &ClockTimer::timeout, this, [this] { startDetached(stop(), "DeviceRinger.stop"); });
    m_stopTimer = timer;
    timer->start(std::chrono::duration_cast<std::chrono::milliseconds>(duration));
    qCDebug(lcDeviceRinger).noquote() << QStringLiteral("alarm started for %1s").arg(duration.count());
}

QCoro::Task<> DeviceRinger::stop()
{
    if (m_stopTimer) {
        m_stopTimer->stop();
        m_stopTimer->deleteLater();
    }
    m_stopTimer.clear();
    std::unique_ptr<AudioPlayer> player = std::move(m_player);
    if (!player)
        co_return;
    try {
        co_await player->release();
    } catch (...) {
        qCDebug(lcDeviceRinger).noquote()
            << QStringLiteral("ringer stop failed: ") + errorText(std::current_exception());
    }
}

// ---- SelfieCapture ---------------------------------------------------------------------------------

namespace {

// Collects the first picture of a running camera, its failure, or the time-out, whichever comes first.
class FrameWaiter : public QObject {
    Q_OBJECT
public:
    void finish(QImage image, QString failure)
    {
        if (done)
            return;
        done = true;
        this->image = std::move(image);
        this->failure = std::move(failure);
        Q_EMIT finished();
    }

    bool done = false;
    QImage image;
    QString failure;

Q_SIGNALS:
    void finished();
};

} // namespace

SelfieCapture::SelfieCapture(CameraFactory cameras) : m_cameras(std::move(cameras))
{
    if (!m_cameras)
        m_cameras = [](QObject *parent) { return loadCameraFeed(parent); };
}

QString SelfieCapture::dataUrl(const QByteArray &jpeg)
{
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(jpeg.toBase64());
}

QString SelfieCapture::imageHash(const QByteArray &jpeg)
{
    return QString::fromLatin1(QCryptographicHash::hash(jpeg, QCryptographicHash::Sha256).toHex());
}

QCoro::Task<SelfieCaptureResult> SelfieCapture::captureAndUpload(DeviceAgentApi api, QString triggerType,
                                                                 int attemptCount)
{
    PermissionStatus permission = PermissionStatus::denied;
    try {
        permission = co_await Permissions::request(Permission::camera);
    } catch (...) {
        permission = PermissionStatus::denied;
    }
    if (permission != PermissionStatus::granted)
        co_return SelfieCaptureResult{.error = QStringLiteral("camera permission not granted")};

    // The feed and everything waiting on it live in the waiter, which goes at the end whatever happened.
    auto waiter = std::make_unique<FrameWaiter>();
    CameraFeed *feed = nullptr;
    try {
        feed = m_cameras(waiter.get());
    } catch (...) {
        co_return SelfieCaptureResult{.error = QStringLiteral("failed to enumerate cameras: ") +
                                               errorText(std::current_exception())};
    }
    if (!feed)
        co_return SelfieCaptureResult{
            .error = QStringLiteral("failed to enumerate cameras: the camera library is not available")};
    if (feed->cameraCount() <= 0)
        co_return SelfieCaptureResult{.error = QStringLiteral("no front camera available on this device")};

    SelfieCaptureResult result;
    try {
        FrameWaiter *raw = waiter.get();
        QObject::connect(feed, &CameraFeed::frame, raw,
                         [raw](const QImage &image) { raw->finish(image, {}); });
        QObject::connect(feed, &CameraFeed::failed, raw, [raw](const QString &message) {
            raw->finish({}, QStringLiteral("camera error: ") + message);
        });
        ClockTimer *timer = Clock::instance().createTimer(raw);
        timer->setSingleShot(true);
        QObject::connect(timer, &ClockTimer::timeout, raw, [raw] {
            raw->finish({},
                        QStringLiteral("camera error: no picture within %1 s").arg(kFrameTimeLimit.count()));
        });
        timer->start(kFrameTimeLimit);
        feed->start();
        if (!raw->done)
            co_await qCoro(raw, &FrameWaiter::finished);
        if (!raw->failure.isEmpty() || raw->image.isNull()) {
            result.error = raw->failure.isEmpty() ? QStringLiteral("camera error:") : raw->failure.trimmed();
        } else {
            QByteArray jpeg;
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            if (!raw->image.save(&buffer, "JPEG"))
                throw std::runtime_error("the picture could not be encoded as JPEG");
            const QJsonObject answer =
                co_await api.uploadSelfie(dataUrl(jpeg), imageHash(jpeg), triggerType, attemptCount);
            const QString id = RemoteCommand::idText(answer.value(QStringLiteral("selfie_id")));
            if (id.isEmpty()) {
                result.error = QStringLiteral("backend did not return a selfie_id");
            } else {
                qCDebug(lcSelfieCapture).noquote()
                    << QStringLiteral("thief selfie captured and uploaded (id=%1, %2 bytes, trigger=%3)")
                           .arg(id)
                           .arg(jpeg.size())
                           .arg(triggerType);
                result.selfieId = id;
            }
        }
    } catch (...) {
        result = SelfieCaptureResult{.error = QStringLiteral("selfie capture failed: ") +
                                              errorText(std::current_exception())};
    }
    try {
        feed->stop();
    } catch (...) {
        qCDebug(lcSelfieCapture).noquote()
            << QStringLiteral("camera dispose failed: ") + errorText(std::current_exception());
    }
    co_return result;
}

// ---- DeviceAdminBridge -----------------------------------------------------------------------------

DeviceAdminResult DeviceAdminBridge::lockNow()
{
    return {false, QStringLiteral("remote lock is not supported on ") + agentSystemName()};
}

DeviceAdminResult DeviceAdminBridge::wipe(bool includeRemovableStorage)
{
    Q_UNUSED(includeRemovableStorage);
    return {false, QStringLiteral("remote wipe is not supported on ") + agentSystemName()};
}

QCoro::Task<bool> DeviceAdminBridge::isAdminActive()
{
    co_return false;
}

} // namespace kav::app

#include "agent_capabilities.moc"
