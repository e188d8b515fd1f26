#pragma once
// Positions from the geolocation plug-in. Without a position source the location service counts as
// off and getCurrentPosition fails with engine::PlatformException("LOCATION_SERVICES_DISABLED",
// "location services unavailable"); a time-out fails with the code "TIMEOUT".
#include <QCoro/QCoroTask>
#include <QDateTime>

#include <chrono>
#include <optional>

namespace kav::app {

struct Position {
    double latitude = 0;
    double longitude = 0;
    QDateTime timestamp; // UTC
    double altitude = 0;
    double accuracy = 0; // metres
    double heading = 0;  // degrees
    double speed = 0;    // metres per second
};

enum class LocationPermission { denied, deniedForever, whileInUse, always, unableToDetermine };

class Geolocation {
public:
    static QCoro::Task<bool> isLocationServiceEnabled();
    static QCoro::Task<LocationPermission> checkPermission();
    static QCoro::Task<LocationPermission> requestPermission();
    static QCoro::Task<Position>
    getCurrentPosition(std::chrono::milliseconds timeLimit = std::chrono::seconds(30));
    static QCoro::Task<std::optional<Position>> getLastKnownPosition();
};

} // namespace kav::app
