#include "geolocation/geolocation_plugin.h"

#include <QLoggingCategory>

#include <cmath>

Q_LOGGING_CATEGORY(lcGeolocation, "Kavandor.Geolocation")

namespace kav::plugins {

namespace {
constexpr int kDefaultTimeLimitMs = 30000;
const QString kDisabledCode = QStringLiteral("LOCATION_SERVICES_DISABLED");
const QString kDisabledMessage = QStringLiteral("location services unavailable");

double attributeOr0(const QGeoPositionInfo &info, QGeoPositionInfo::Attribute attribute)
{
    if (!info.hasAttribute(attribute))
        return 0.0;
    const double value = info.attribute(attribute);
    return std::isnan(value) ? 0.0 : value;
}
} // namespace

QVariantMap positionToMap(const QGeoPositionInfo &info)
{
    const QGeoCoordinate c = info.coordinate();
    const double altitude = c.type() == QGeoCoordinate::Coordinate3D ? c.altitude() : 0.0;
    return {
        {QStringLiteral("latitude"), c.latitude()},
        {QStringLiteral("longitude"), c.longitude()},
        {QStringLiteral("timestamp"), qlonglong(info.timestamp().toMSecsSinceEpoch())},
        {QStringLiteral("altitude"), std::isnan(altitude) ? 0.0 : altitude},
        {QStringLiteral("accuracy"), attributeOr0(info, QGeoPositionInfo::HorizontalAccuracy)},
        {QStringLiteral("heading"), attributeOr0(info, QGeoPositionInfo::Direction)},
        {QStringLiteral("speed"), attributeOr0(info, QGeoPositionInfo::GroundSpeed)},
    };
}

GeolocationPlugin::GeolocationPlugin(engine::BinaryMessenger *messenger, SourceFactory factory,
                                     QObject *parent)
    : QObject(parent), m_channel(messenger, QString::fromLatin1(kGeolocationChannel)),
      m_factory(factory ? std::move(factory)
                        : [](QObject *p) { return QGeoPositionInfoSource::createDefaultSource(p); })
{
    m_channel.setMethodCallHandler(
        [this](const engine::MethodCall &call, engine::MethodResult result) { handle(call, result); });
}

GeolocationPlugin::~GeolocationPlugin()
{
    m_channel.setMethodCallHandler({});
    delete m_source.data();
}

QGeoPositionInfoSource *GeolocationPlugin::source()
{
    if (m_source)
        return m_source;
    QGeoPositionInfoSource *created = m_factory(this);
    if (!created)
        return nullptr;
    // A source that already failed while starting up (no location daemon) is no source at all.
    if (created->error() != QGeoPositionInfoSource::NoError) {
        qCInfo(lcGeolocation) << "position source" << created->sourceName() << "is not working";
        delete created;
        return nullptr;
    }
    m_source = created;
    connect(created, &QGeoPositionInfoSource::positionUpdated, this, [this](const QGeoPositionInfo &info) {
        const QVariantMap position = positionToMap(info);
        answerPending([&position](const engine::MethodResult &r) { r.success(position); });
    });
    connect(created, &QGeoPositionInfoSource::errorOccurred, this,
            [this](QGeoPositionInfoSource::Error error) {
                QString code = QStringLiteral("POSITION_UPDATE_FAILED");
                QString message = QStringLiteral("the position could not be read");
                switch (error) {
                case QGeoPositionInfoSource::UpdateTimeoutError:
                    code = QStringLiteral("TIMEOUT");
                    message = QStringLiteral("no position within the time limit");
                    break;
                case QGeoPositionInfoSource::AccessError:
                    code = QStringLiteral("PERMISSION_DENIED");
                    message = QStringLiteral("the system refused access to the position");
                    break;
                case QGeoPositionInfoSource::ClosedError:
                    code = kDisabledCode;
                    message = kDisabledMessage;
                    break;
                default:
                    break;
                }
                answerPending([&](const engine::MethodResult &r) { r.error(code, message); });
            });
    return created;
}

void GeolocationPlugin::answerPending(const std::function<void(const engine::MethodResult &)> &answer)
{
    const QList<engine::MethodResult> pending = std::exchange(m_pending, {});
    for (const auto &result : pending)
        answer(result);
}

void GeolocationPlugin::handle(const engine::MethodCall &call, const engine::MethodResult &result)
{
    if (call.method == u"isLocationServiceEnabled") {
        result.success(source() != nullptr);
    } else if (call.method == u"checkPermission" || call.method == u"requestPermission") {
        result.success(QStringLiteral("always"));
    } else if (call.method == u"getLastKnownPosition") {
        QGeoPositionInfoSource *s = source();
        const QGeoPositionInfo info = s ? s->lastKnownPosition() : QGeoPositionInfo();
        result.success(info.isValid() ? QVariant(positionToMap(info)) : QVariant());
    } else if (call.method == u"getCurrentPosition") {
        QGeoPositionInfoSource *s = source();
        if (!s) {
            result.error(kDisabledCode, kDisabledMessage);
            return;
        }
        bool ok = false;
        int limit = call.arguments.toMap().value(QStringLiteral("timeLimitMs")).toInt(&ok);
        if (!ok || limit <= 0)
            limit = kDefaultTimeLimitMs;
        const bool first = m_pending.isEmpty();
        m_pending.append(result);
        if (first) {
            s->setPreferredPositioningMethods(QGeoPositionInfoSource::AllPositioningMethods);
            s->requestUpdate(limit);
        }
    } else {
        result.notImplemented();
    }
}

} // namespace kav::plugins

extern "C" KAV_EXPORT void KavGeolocationPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar)
{
    registrar->addPlugin(std::make_unique<kav::plugins::GeolocationPlugin>(registrar->messenger()));
}
