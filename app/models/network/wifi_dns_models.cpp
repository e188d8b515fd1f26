#include "models/network/wifi_dns_models.h"

#include "models/api/json_reader.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kav::app {

namespace {

const QVariant *presentValue(const QVariantMap &map, const QString &key)
{
    const auto it = map.constFind(key);
    if (it == map.cend() || !it->isValid() || it->isNull())
        return nullptr;
    return &*it;
}

[[noreturn]] void wrongKind(const QString &key, const char *expected, const QVariant &value)
{
    throw WifiRecordError(
        QStringLiteral("Wi-Fi record: \"%1\" should be %2, got %3")
            .arg(key, QString::fromLatin1(expected), QString::fromLatin1(value.typeName())));
}

std::optional<QString> text(const QVariantMap &map, const QString &key)
{
    const QVariant *value = presentValue(map, key);
    if (!value)
        return std::nullopt;
    if (value->typeId() != QMetaType::QString)
        wrongKind(key, "a text", *value);
    return value->toString();
}

int integer(const QVariantMap &map, const QString &key, int fallback)
{
    const QVariant *value = presentValue(map, key);
    if (!value)
        return fallback;
    switch (value->typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qlonglong number = value->toLongLong(&ok);
        if (!ok || number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
            wrongKind(key, "an integer in range", *value);
        return static_cast<int>(number);
    }
    default:
        wrongKind(key, "an integer", *value);
    }
}

bool flag(const QVariantMap &map, const QString &key)
{
    const QVariant *value = presentValue(map, key);
    if (!value)
        return false;
    if (value->typeId() != QMetaType::Bool)
        wrongKind(key, "true or false", *value);
    return value->toBool();
}

WifiNetwork fromMap(const QVariantMap &map, const QString &missingName)
{
    WifiNetwork network;
    network.ssid = text(map, QStringLiteral("ssid")).value_or(missingName);
    network.bssid = text(map, QStringLiteral("bssid")).value_or(QString());
    network.securityLevel = parseWifiSecurityLevel(text(map, QStringLiteral("security")));
    network.signalStrength = integer(map, QStringLiteral("signal_strength"), -100);
    network.frequency = integer(map, QStringLiteral("frequency"), 2400);
    return network;
}

} // namespace

WifiRecordError::WifiRecordError(const QString &message) : std::runtime_error(message.toStdString()) {}

QString wifiSecurityLevelName(WifiSecurityLevel level)
{
    switch (level) {
    case WifiSecurityLevel::open:
        return QStringLiteral("open");
    case WifiSecurityLevel::wep:
        return QStringLiteral("wep");
    case WifiSecurityLevel::wpaPsk:
        return QStringLiteral("wpaPsk");
    case WifiSecurityLevel::wpa2Psk:
        return QStringLiteral("wpa2Psk");
    case WifiSecurityLevel::wpa3:
        return QStringLiteral("wpa3");
    case WifiSecurityLevel::enterprise:
        return QStringLiteral("enterprise");
    }
    Q_UNREACHABLE();
}

QString wifiSecurityLevelText(WifiSecurityLevel level)
{
    return QStringLiteral("WifiSecurityLevel.") + wifiSecurityLevelName(level);
}

quint32 wifiSecurityRgb(WifiSecurityLevel level)
{
    switch (level) {
    case WifiSecurityLevel::open:
        return 0xFFFF1744u;
    case WifiSecurityLevel::wep:
        return 0xFFFF5722u;
    case WifiSecurityLevel::wpaPsk:
        return 0xFFFF9800u;
    case WifiSecurityLevel::wpa2Psk:
        return 0xFF4CAF50u;
    case WifiSecurityLevel::wpa3:
    case WifiSecurityLevel::enterprise:
        break;
    }
    return 0xFF00D9FFu;
}

QString wifiSecurityLevelLabel(WifiSecurityLevel level)
{
    switch (level) {
    case WifiSecurityLevel::open:
        return QStringLiteral("Open (Unsecured)");
    case WifiSecurityLevel::wep:
        return QStringLiteral("WEP");
    case WifiSecurityLevel::wpaPsk:
        return QStringLiteral("WPA-PSK");
    case WifiSecurityLevel::wpa2Psk:
        return QStringLiteral("WPA2-PSK");
    case WifiSecurityLevel::wpa3:
        return QStringLiteral("WPA3");
    case WifiSecurityLevel::enterprise:
        return QStringLiteral("Enterprise");
    }
    Q_UNREACHABLE();
}

bool isInsecureLevel(WifiSecurityLevel level)
{
    return level == WifiSecurityLevel::open || level == WifiSecurityLevel::wep;
}

bool isStrongLevel(WifiSecurityLevel level)
{
    return level == WifiSecurityLevel::wpa2Psk || level == WifiSecurityLevel::wpa3 ||
           level == WifiSecurityLevel::enterprise;
}

WifiSecurityLevel parseWifiSecurityLevel(const std::optional<QString> &security)
{
    if (!security)
        return WifiSecurityLevel::open;
    const QString text = security->toLower();
    if (text.contains(QLatin1String("wpa3")))
        return WifiSecurityLevel::wpa3;
    if (text.contains(QLatin1String("wpa2")))
        return text.contains(QLatin1String("enterprise")) ? WifiSecurityLevel::enterprise
                                                          : WifiSecurityLevel::wpa2Psk;
    if (text.contains(QLatin1String("wpa")))
        return WifiSecurityLevel::wpaPsk;
    if (text.contains(QLatin1String("wep")))
        return WifiSecurityLevel::wep;
    return WifiSecurityLevel::open;
}

WifiNetwork WifiNetwork::fromScanEntry(const QVariantMap &entry)
{
    WifiNetwork network = fromMap(entry, QStringLiteral("Hidden Network"));
    network.isConnected = flag(entry, QStringLiteral("is_connected"));
    network.isHidden = flag(entry, QStringLiteral("is_hidden"));
    return network;
}

WifiNetwork WifiNetwork::fromCurrentNetwork(const QVariantMap &reply)
{
    WifiNetwork network = fromMap(reply, QStringLiteral("Unknown"));
    network.isConnected = true;
    network.isHidden = false;
    return network;
}

QString WifiNetwork::displayName() const
{
    return ssid.isEmpty() ? QStringLiteral("(Hidden Network)") : ssid;
}

QString wifiBandText(int frequencyMhz)
{
    return frequencyMhz > 5000 ? QStringLiteral("5 GHz") : QStringLiteral("2.4 GHz");
}

QString shortBssid(const QString &bssid)
{
    return bssid.size() <= 8 ? bssid : bssid.left(8) + QStringLiteral("...");
}

SignalReading readSignal(int rssi)
{
    SignalReading reading;
    reading.bars = rssi > -50 ? 4 : rssi > -60 ? 3 : rssi > -70 ? 2 : 1;
    reading.label = rssi > -60   ? QStringLiteral("Excellent")
                    : rssi > -70 ? QStringLiteral("Good")
                    : rssi > -80 ? QStringLiteral("Fair")
                                 : QStringLiteral("Poor");
    reading.tone = rssi > -60 ? SignalTone::accent : rssi > -70 ? SignalTone::amber : SignalTone::error;
    return reading;
}

namespace {

struct ThreatWords {
    const char *type;
    const char *title;
    const char *recommendation;
};

constexpr ThreatWords kThreatWords[] = {
    {"evil_twin", "Evil Twin Detected",
     "Disconnect immediately and verify the legitimate network with your administrator."},
    {"rogue_ap", "Rogue Access Point",
     "Avoid connecting to this network. Report to your network security team."},
    {"deauth_attack", "Deauthentication Attack",
     "Consider using a VPN and avoid sensitive activities until the network is secure."},
    {"mitm", "Man-in-the-Middle Attack",
     "Disconnect immediately. Do not enter any credentials or sensitive data."},
    {"weak_security", "Weak Security Protocol", "Upgrade to WPA3 or WPA2. Avoid WEP and open networks."},
    {"open_network", "Open Network Risk", "Use a VPN if you must connect. Avoid sensitive activities."},
    {"arp_spoofing", "ARP Spoofing Detected", "Disconnect and alert your network administrator immediately."},
    {"dns_hijacking", "DNS Hijacking Attempt",
     "Use secure DNS (DNS over HTTPS) and verify your DNS settings."},
};

const ThreatWords *wordsFor(const QString &type)
{
    const QString key = type.toLower();
    for (const ThreatWords &words : kThreatWords) {
        if (key == QLatin1String(words.type))
            return &words;
    }
    return nullptr;
}

} // namespace

QString networkThreatTitle(const QString &type)
{
    if (const ThreatWords *words = wordsFor(type))
        return QString::fromUtf8(words->title);
    return QStringLiteral("Network Threat: ") +
           QString(type).replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper();
}

QString networkThreatRecommendation(const QString &type)
{
    if (const ThreatWords *words = wordsFor(type))
        return QString::fromUtf8(words->recommendation);
    return QStringLiteral("Investigate this threat and consider disconnecting from the network.");
}

std::optional<DnsLeakObservation> DnsLeakObservation::fromJson(const std::optional<QJsonObject> &json)
{
    if (!json)
        return std::nullopt;
    const QString ip = json::string(*json, QStringLiteral("observed_resolver_ip"));
    if (ip.isEmpty())
        return std::nullopt;
    DnsLeakObservation observation;
    observation.observedResolverIp = ip;
    for (const QJsonValue &item : json::array(*json, QStringLiteral("observed_resolver_ips")))
        observation.observedResolverIps << (item.isString() ? item.toString() : item.toVariant().toString());
    observation.matchesConfiguredResolver =
        json::optBool(*json, QStringLiteral("matches_configured_resolver"));
    if (const auto asn = json::optNumber(*json, QStringLiteral("resolver_asn"))) {
        if (!std::isfinite(*asn) || std::fabs(*asn) > 9.2e18)
            throw JsonTypeError(QStringLiteral("resolver_asn: expected a number in range, got %1").arg(*asn));
        observation.resolverAsn = static_cast<qint64>(std::trunc(*asn));
    }
    return observation;
}

QList<WifiNetwork> listedNetworks(const QList<WifiNetwork> &nearby, const QString &query)
{
    const QString needle = query.toLower();
    QList<WifiNetwork> listed;
    for (const WifiNetwork &network : nearby) {
        if (!needle.isEmpty() && !network.ssid.toLower().contains(needle))
            continue;
        if (!network.isConnected)
            listed << network;
    }
    return listed;
}

QString dnsHijackDetail(const DnsCheckResult &result)
{
    if (result.hijackCheckPerformed() && result.hijackDescription)
        return *result.hijackDescription;
    return dnsStatusDetail(result.hijackCheckStatus);
}

std::optional<QString> dnsConfidenceLine(const DnsCheckResult &result)
{
    if (!result.hijackCheckPerformed() || !result.confidence)
        return std::nullopt;
    return QStringLiteral("We are %1% sure of this result").arg(confidencePercent(*result.confidence));
}

QString dnsLeakLine(const DnsCheckResult &result)
{
    if (result.leakCheckUnavailable())
        return QStringLiteral("DNS leak check unavailable: ") + dnsStatusDetail(result.leakCheckStatus);
    return QStringLiteral("Leak check: ") + result.leakCheckStatus;
}

QString dnsCanaryLine(const DnsCanaryResolution &lookup)
{
    const QString arrow = QStringLiteral(" \u2192 ");
    if (lookup.error)
        return lookup.canary + arrow + QStringLiteral("lookup failed (") + *lookup.error + QLatin1Char(')');
    return lookup.canary + arrow + lookup.resolvedIps.join(QStringLiteral(", "));
}

QString dnsStatusDetail(const QString &status)
{
    const qsizetype colon = status.indexOf(QLatin1Char(':'));
    return colon < 0 ? status : status.mid(colon + 1).trimmed();
}

int confidencePercent(double confidence)
{
    // A hair above the product keeps fractions such as 0.29 (28.999... in binary) at their written
    // percentage; the result stays within the range of an int.
    const double percent = std::trunc(confidence * 100 + 1e-9);
    if (!std::isfinite(percent))
        return 0;
    return static_cast<int>(std::clamp(percent, -1e9, 1e9));
}

} // namespace kav::app
