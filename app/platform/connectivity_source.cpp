#include "platform/connectivity_source.h"

#include "platform/connectivity.h"

#include <algorithm>

namespace kav::app {

namespace {
ConnectivitySource *g_installedSource = nullptr;
} // namespace

QString connectivityTypeName(ConnectivityType type)
{
    switch (type) {
    case ConnectivityType::wifi:
        return QStringLiteral("wifi");
    case ConnectivityType::mobile:
        return QStringLiteral("mobile");
    case ConnectivityType::ethernet:
        return QStringLiteral("ethernet");
    case ConnectivityType::vpn:
        return QStringLiteral("vpn");
    case ConnectivityType::bluetooth:
        return QStringLiteral("bluetooth");
    case ConnectivityType::satellite:
        return QStringLiteral("satellite");
    case ConnectivityType::other:
        return QStringLiteral("other");
    case ConnectivityType::none:
        break;
    }
    return QStringLiteral("none");
}

bool hasNetwork(const ConnectivityResults &results)
{
    return std::any_of(results.cbegin(), results.cend(),
                       [](ConnectivityType t) { return t != ConnectivityType::none; });
}

ConnectivitySource &ConnectivitySource::instance()
{
    if (g_installedSource)
        return *g_installedSource;
    // The connectivity plug-in's client; it lives as long as the process.
    static ConnectivitySource *source = new PlatformConnectivity();
    return *source;
}

void ConnectivitySource::setInstance(ConnectivitySource *source)
{
    g_installedSource = source;
}

} // namespace kav::app
