#pragma once
// Positions from the system's position source (Qt Positioning). A desktop does not gate location per
// application, so the permission is always answered "always"; without a working position source the
// location service counts as off and position requests fail with "location services unavailable".
#include <kavengine/channels.h>
#include <kavengine/engine.h>
#include <kavengine/module.h>

#include <QGeoPositionInfo>
#include <QGeoPositionInfoSource>
#include <QObject>
#include <QPointer>

#include <functional>

namespace kav::plugins {

inline constexpr char kGeolocationChannel[] = "kavandor/geolocation";

// The position as it travels over the channel (keys: latitude, longitude, timestamp in milliseconds
// since the epoch, altitude, accuracy, heading, speed; attributes the source did not give are 0).
QVariantMap positionToMap(const QGeoPositionInfo &info);

class GeolocationPlugin final : public QObject, public engine::Plugin {
    Q_OBJECT
public:
    using SourceFactory = std::function<QGeoPositionInfoSource *(QObject *parent)>;
    // `factory` makes the position source (null: none); empty means the system's default source.
    explicit GeolocationPlugin(engine::BinaryMessenger *messenger, SourceFactory factory = {},
                               QObject *parent = nullptr);
    ~GeolocationPlugin() override;

private:
    void handle(const engine::MethodCall &call, const engine::MethodResult &result);
    QGeoPositionInfoSource *source();
    void answerPending(const std::function<void(const engine::MethodResult &)> &answer);

    engine::MethodChannel m_channel;
    SourceFactory m_factory;
    QPointer<QGeoPositionInfoSource> m_source;
    QList<engine::MethodResult> m_pending; // waiting for the current position
};

} // namespace kav::plugins

extern "C" KAV_EXPORT void KavGeolocationPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
