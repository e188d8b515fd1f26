#pragma once
// The value records of Wi-Fi and DNS security: access points as the native Wi-Fi component reports
// them, the threats the network provider derives, its counters, and the verdict of the DNS security
// check with the local canary look-ups it was built from. All are plain immutable values made by the
// network provider; the screens only read them.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

namespace kav::app {

// In index order.
enum class WifiSecurityLevel { open, wep, wpaPsk, wpa2Psk, wpa3, enterprise };

// The member name ("wpa2Psk"), which the Wi-Fi audit request carries as the security type.
QString wifiSecurityLevelName(WifiSecurityLevel level);
// "WifiSecurityLevel." followed by the member name.
QString wifiSecurityLevelText(WifiSecurityLevel level);
// The words shown for the level: "Open (Unsecured)", "WEP", "WPA-PSK", "WPA2-PSK", "WPA3", "Enterprise".
QString wifiSecurityLevelLabel(WifiSecurityLevel level);
// The fixed colour of the level (the same in both themes), as 0xAARRGGBB: red for open, orange shades
// for WEP and WPA, green for WPA2, cyan for WPA3 and Enterprise.
quint32 wifiSecurityRgb(WifiSecurityLevel level);
// Open or WEP.
bool isInsecureLevel(WifiSecurityLevel level);
// WPA2-PSK, WPA3 or Enterprise.
bool isStrongLevel(WifiSecurityLevel level);
// The platform's security text as a level: missing is open; otherwise, lower-cased, the first that
// holds of "wpa3" → wpa3, "wpa2" with "enterprise" → enterprise, "wpa2" → wpa2Psk, "wpa" → wpaPsk,
// "wep" → wep; anything else is open.
WifiSecurityLevel parseWifiSecurityLevel(const std::optional<QString> &security);

// A value of the wrong kind in a map of the native Wi-Fi component.
class WifiRecordError : public std::runtime_error {
public:
    explicit WifiRecordError(const QString &message);
};

struct WifiNetwork {
    QString ssid;
    QString bssid;
    WifiSecurityLevel securityLevel = WifiSecurityLevel::open;
    int signalStrength = -100; // dBm
    int frequency = 2400;      // MHz
    bool isConnected = false;
    bool isHidden = false;

    // One entry of a scan reply ("ssid" missing: "Hidden Network"). Throws WifiRecordError for a
    // present value of the wrong kind.
    static WifiNetwork fromScanEntry(const QVariantMap &entry);
    // The current-network reply ("ssid" missing: "Unknown"); always connected and not hidden.
    static WifiNetwork fromCurrentNetwork(const QVariantMap &reply);

    bool isSecure() const { return !isInsecureLevel(securityLevel); }
    // The name as lists show it: "(Hidden Network)" for the empty name.
    QString displayName() const;
};

// "5 GHz" above 5000 MHz, otherwise "2.4 GHz".
QString wifiBandText(int frequencyMhz);
// At most 8 characters unchanged; a longer text is cut to its first 8 followed by "...".
QString shortBssid(const QString &bssid);

// How good a received signal is, for the signal bars.
enum class SignalTone { accent, amber, error };
struct SignalReading {
    int bars = 1;  // lit bars, 1 to 4
    QString label; // "Excellent", "Good", "Fair" or "Poor"
    SignalTone tone = SignalTone::error;
    bool operator==(const SignalReading &) const = default;
};
SignalReading readSignal(int rssi);

struct NetworkThreat {
    QString id;
    QString type;
    QString title;
    QString description;
    QString severity; // "critical", "high", "medium", "low", "info" or "unknown"
    bool isActive = true;
    QString recommendation;

    bool operator==(const NetworkThreat &) const = default;
};

// The title and advice of a threat type (compared lower-cased); an unknown type is titled
// "Network Threat: " followed by the type with blanks for underscores, in capitals.
QString networkThreatTitle(const QString &type);
QString networkThreatRecommendation(const QString &type);

struct NetworkSecurityStats {
    int totalScans = 0;
    int threatsDetected = 0;
    int openNetworksFound = 0;
    int evilTwinsDetected = 0;

    bool operator==(const NetworkSecurityStats &) const = default;
};

struct DnsCanaryResolution {
    QString canary;
    QStringList resolvedIps;
    std::optional<QString> error;

    // No error and at least one address.
    bool succeeded() const { return !error && !resolvedIps.isEmpty(); }
    bool operator==(const DnsCanaryResolution &) const = default;
};

// Which resolver really asked for the leak canary, as the backend saw it.
struct DnsLeakObservation {
    QString observedResolverIp;
    QStringList observedResolverIps;
    std::optional<bool> matchesConfiguredResolver;
    std::optional<qint64> resolverAsn;

    // None when `json` is absent or its "observed_resolver_ip" is missing or empty; a present value
    // of the wrong kind throws JsonTypeError.
    static std::optional<DnsLeakObservation> fromJson(const std::optional<QJsonObject> &json);
};

struct DnsCheckResult {
    bool isHijacked = false;
    std::optional<QString> providerName;
    QString hijackCheckStatus = QStringLiteral("unknown");
    QString leakCheckStatus = QStringLiteral("unknown");
    std::optional<QString> hijackDescription;
    std::optional<double> confidence;
    QStringList securityIssues;
    QList<DnsCanaryResolution> canaryResolutions;
    std::optional<QString> resolverHint;
    QDateTime checkedAt;

    // Case-sensitive prefix tests of the two status texts.
    bool hijackCheckPerformed() const { return hijackCheckStatus.startsWith(QLatin1String("performed")); }
    bool leakCheckUnavailable() const { return leakCheckStatus.startsWith(QLatin1String("unavailable")); }
};

// The nearby networks a list shows: those whose name contains `query` (any case; every one for an
// empty query), without the joined network, which has its own card.
QList<WifiNetwork> listedNetworks(const QList<WifiNetwork> &nearby, const QString &query);

// Lines of the DNS verdict card.
// Under the headline: the hijack description when the check was performed and one exists, otherwise
// the detail of the hijack status.
QString dnsHijackDetail(const DnsCheckResult &result);
// "We are 87% sure of this result", only for a performed hijack check with a confidence.
std::optional<QString> dnsConfidenceLine(const DnsCheckResult &result);
// "DNS leak check unavailable: <detail>" or "Leak check: <status>".
QString dnsLeakLine(const DnsCheckResult &result);
// "<host> → <addresses>" or "<host> → lookup failed (<error>)".
QString dnsCanaryLine(const DnsCanaryResolution &lookup);

// The detail of a status text: what follows its first colon, trimmed; the whole text without a colon.
QString dnsStatusDetail(const QString &status);
// A confidence fraction as a whole percentage, truncated toward zero (0.876 → 87).
int confidencePercent(double confidence);

} // namespace kav::app
