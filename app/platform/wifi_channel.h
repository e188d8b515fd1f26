#pragma once
// The client of the native Wi-Fi component on the "com.kav.andor/wifi" channel: the access points in
// range, the network the device is joined to and the configured DNS servers. On Linux the network
// plug-in serves it (NetworkManager, systemd-resolved, /etc/resolv.conf); where nothing answers a
// method (no plug-in, or no NetworkManager for the Wi-Fi methods) the call fails as a missing
// handler, and the callers turn that into an empty or unavailable state.
//
// Every failure comes out as WifiChannelError in one of three classes: no handler, a platform error
// (with its message), and an answer of the wrong shape.
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

namespace kav::app {

enum class WifiFailure {
    missingHandler, // nothing serves the channel or the method
    platformError,  // the native side reported an error
    malformed,      // an answer of the wrong shape
};

class WifiChannelError : public std::runtime_error {
public:
    WifiChannelError(WifiFailure failure, QString method, QString message, QString code = {});
    WifiFailure failure() const { return m_failure; }
    // The platform error's code (empty for the other failures).
    const QString &code() const { return m_code; }
    const QString &method() const { return m_method; }
    // The platform error's message (may be empty), or what was wrong with the answer.
    const QString &message() const { return m_message; }

private:
    WifiFailure m_failure;
    QString m_method;
    QString m_message;
    QString m_code;
};

class WifiChannel {
public:
    static constexpr const char *kName = "com.kav.andor/wifi";

    // "scanNetworks": one record per access point; nothing answered gives none. A non-list answer or
    // an element that is not a record is malformed.
    static QCoro::Task<std::optional<QList<QVariantMap>>> scanNetworks();
    // "scanWifiNetworks": the access points in range for the rogue access-point check, read as
    // scanNetworks reads its answer.
    static QCoro::Task<std::optional<QList<QVariantMap>>> scanWifiNetworks();
    // "getCurrentNetwork": the joined network's record, or none.
    static QCoro::Task<std::optional<QVariantMap>> getCurrentNetwork();
    // "getDnsServers": the configured servers as texts (each item's text form); none for no answer.
    static QCoro::Task<std::optional<QStringList>> getDnsServers();
};

} // namespace kav::app
