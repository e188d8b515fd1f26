#pragma once
// The access-point scan of the native Wi-Fi component ("scanWifiNetworks" on "com.kav.andor/wifi").
// No plug-in serves the channel on the desktop, so there the call fails as a missing handler
// (engine::MissingPluginException); a native failure is engine::PlatformException.
#include <QCoro/QCoroTask>
#include <QList>
#include <QVariantMap>

#include <stdexcept>

namespace kav::app {

// The reply was not a list of records with text keys.
class WifiScanReplyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class WifiScanChannel {
public:
    static constexpr const char *kName = "com.kav.andor/wifi";

    // The access points in range as the component describes them; no reply gives none.
    static QCoro::Task<QList<QVariantMap>> scanWifiNetworks();
};

} // namespace kav::app
