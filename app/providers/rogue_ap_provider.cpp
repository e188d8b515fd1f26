#include "providers/rogue_ap_provider.h"

#include "core/clock.h"
#include "core/error_text.h"
#include "core/iso_date_time.h"
#include "core/preference_store.h"
#include "models/api/json_reader.h"
#include "platform/wifi_channel.h"
#include "services/api/kavandor_api_client.h"
#include "services/notifications/notification_service.h"

#include <kavengine/codec.h>

#include <QDebug>
#include <QJsonArray>
#include <QPointer>

#include <array>
#include <cmath>

namespace kav::app {
namespace {

template<std::size_t N> QString pick(const std::array<const char *, N> &texts, int index)
{
    const auto at = static_cast<std::size_t>(index);
    return at < N ? QString::fromUtf8(texts[at]) : QString();
}

std::optional<QString> optionalText(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw RogueApFormatError(std::string("\"") + key + "\" is not text");
    return value.toString();
}

int integer(const QJsonObject &json, const char *key, int fallback)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isDouble())
        throw RogueApFormatError(std::string("\"") + key + "\" is not a number");
    const std::optional<int> number = json::toInteger(value.toDouble());
    if (!number || *number > 1'000'000'000 || *number < -1'000'000'000)
        throw RogueApFormatError(std::string("\"") + key + "\" is out of range");
    return *number;
}

} // namespace

QString label(APThreatType type)
{
    static const std::array<const char *, 8> texts{"Evil Twin",       "Fake Hotspot",    "SSL Stripping",
                                                   "Deauth Attack",   "Weak Encryption", "Open Network",
                                                   "Suspicious SSID", "MAC Spoofing"};
    return pick(texts, int(type));
}

QString description(APThreatType type)
{
    static const std::array<const char *, 8> texts{"Duplicate network impersonating legitimate AP",
                                                   "Suspicious public-looking network",
                                                   "AP may intercept HTTPS traffic",
                                                   "Disconnection attack detected",
                                                   "Outdated or weak security",
                                                   "No password protection",
                                                   "Name mimics common networks",
                                                   "Potential MAC address impersonation"};
    return pick(texts, int(type));
}

QString label(APThreatLevel level)
{
    static const std::array<const char *, 5> texts{"Dangerous", "Suspicious", "Caution", "Safe", "Unknown"};
    return pick(texts, int(level));
}

quint32 colorValue(APThreatLevel level)
{
    static const std::array<quint32, 5> colors{0xFFB71C1C, 0xFFE53935, 0xFFFFA726, 0xFF4CAF50, 0xFF9E9E9E};
    return colors[static_cast<std::size_t>(level)];
}

QString label(WiFiSecurity security)
{
    static const std::array<const char *, 6> texts{"WPA3", "WPA2", "WPA", "WEP", "Open", "Unknown"};
    return pick(texts, int(security));
}

bool isSecure(WiFiSecurity security)
{
    return security == WiFiSecurity::wpa3 || security == WiFiSecurity::wpa2;
}

DetectedAP DetectedAP::fromJson(const QJsonObject &json)
{
    DetectedAP ap;
    ap.ssid = optionalText(json, "ssid").value_or(QStringLiteral("Unknown"));
    ap.bssid = optionalText(json, "bssid").value_or(QString());
    ap.signalStrength = integer(json, "signal_strength", -100);
    ap.security = RogueAPProvider::parseWifiSecurity(optionalText(json, "security"));
    ap.threatLevel = RogueAPProvider::parseThreatLevel(optionalText(json, "threat_level"));
    ap.threats = RogueAPProvider::parseThreats(json.value(QLatin1String("threats")));
    ap.vendor = optionalText(json, "vendor");
    ap.channel = integer(json, "channel", 0);
    const QJsonValue connected = json.value(QLatin1String("is_connected"));
    if (!connected.isUndefined() && !connected.isNull()) {
        if (!connected.isBool())
            throw RogueApFormatError("\"is_connected\" is not a bool");
        ap.isConnected = connected.toBool();
    }
    return ap;
}

RogueAPProvider::RogueAPProvider(QObject *parent) : QObject(parent) {}

WiFiSecurity RogueAPProvider::parseWifiSecurity(const std::optional<QString> &text)
{
    if (!text)
        return WiFiSecurity::unknown;
    const QString upper = text->toUpper();
    if (upper == QLatin1String("WPA3"))
        return WiFiSecurity::wpa3;
    if (upper == QLatin1String("WPA2"))
        return WiFiSecurity::wpa2;
    if (upper == QLatin1String("WPA"))
        return WiFiSecurity::wpa;
    if (upper == QLatin1String("WEP"))
        return WiFiSecurity::wep;
    if (upper == QLatin1String("OPEN") || upper == QLatin1String("NONE"))
        return WiFiSecurity::open;
    return WiFiSecurity::unknown;
}

APThreatLevel RogueAPProvider::parseThreatLevel(const std::optional<QString> &text)
{
    if (!text)
        return APThreatLevel::unknown;
    const QString word = text->toLower();
    if (word == QLatin1String("dangerous") || word == QLatin1String("critical") ||
        word == QLatin1String("high"))
        return APThreatLevel::dangerous;
    if (word == QLatin1String("suspicious") || word == QLatin1String("medium"))
        return APThreatLevel::suspicious;
    if (word == QLatin1String("caution") || word == QLatin1String("low"))
        return APThreatLevel::caution;
    if (word == QLatin1String("safe") || word == QLatin1String("none"))
        return APThreatLevel::safe;
    return APThreatLevel::unknown;
}

QList<APThreatType> RogueAPProvider::parseThreats(const QJsonValue &threats)
{
    if (threats.isUndefined() || threats.isNull())
        return {};
    if (!threats.isArray())
        throw RogueApFormatError("\"threats\" is not a list");
    static const std::array<std::pair<const char *, APThreatType>, 8> words{{
        {"evil_twin", APThreatType::evilTwin},
        {"fake_hotspot", APThreatType::fakeHotspot},
        {"ssl_stripping", APThreatType::sslStripping},
        {"deauth_attack", APThreatType::deauthAttack},
        {"weak_encryption", APThreatType::weakEncryption},
        {"open_network", APThreatType::openNetwork},
        {"suspicious_ssid", APThreatType::suspiciousSSID},
        {"mac_spoofing", APThreatType::macSpoofing},
    }};
    QList<APThreatType> result;
    for (const QJsonValue &element : threats.toArray()) {
        if (!element.isString() && !element.isNull())
            throw RogueApFormatError("a threat that is not text");
        const QString word = element.toString().toLower();
        for (const auto &[name, type] : words) {
            const QString withUnderscore = QString::fromLatin1(name);
            if (word == withUnderscore || word == QString(withUnderscore).remove(u'_')) {
                result << type;
                break;
            }
        }
    }
    return result;
}

void RogueAPProvider::step(double progress, const QString &message)
{
    m_progress = progress;
    m_statusMessage = message;
    Q_EMIT changed();
}

QCoro::Task<> RogueAPProvider::initialize()
{
    QPointer<RogueAPProvider> self(this);
    m_loading = true;
    Q_EMIT changed();
    try {
        loadSettings();
        co_await loadTrustedAPs();
        if (!self)
            co_return;
        co_await scanForAPs();
        if (!self)
            co_return;
    } catch (...) {
        logFailure("Error initializing: ", std::current_exception());
        if (!self)
            co_return;
    }
    m_loading = false;
    Q_EMIT changed();
}

void RogueAPProvider::loadSettings()
{
    try {
        const PreferenceStore &store = PreferenceStore::instance();
        m_autoProtect = store.boolOr(QLatin1String(AutoProtectKey), true);
        m_alertOnRogue = store.boolOr(QLatin1String(AlertOnRogueKey), true);
        m_alertOnOpen = store.boolOr(QLatin1String(AlertOnOpenKey), true);
    } catch (...) {
        logFailure("RogueAPProvider: failed to open preferences: ", std::current_exception());
    }
}

QCoro::Task<> RogueAPProvider::loadTrustedAPs()
{
    QPointer<RogueAPProvider> self(this);
    std::exception_ptr failure;
    QList<TrustedAP> trusted;
    try {
        const QJsonArray entries = co_await KavandorApiClient::instance().getTrustedAPs();
        for (const QJsonValue &entry : entries) {
            if (!entry.isObject())
                throw RogueApFormatError("a trusted access point that is not an object");
            const QJsonObject json = entry.toObject();
            TrustedAP ap;
            ap.id = optionalText(json, "id").value_or(QString());
            ap.ssid = optionalText(json, "ssid").value_or(QString());
            ap.bssid = optionalText(json, "bssid").value_or(QString());
            const std::optional<QString> added = optionalText(json, "added_at");
            const std::optional<QDateTime> at = added ? parseIsoDateTime(*added) : std::nullopt;
            ap.addedAt = at.value_or(Clock::instance().now());
            trusted << ap;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        logFailure("Failed to load trusted APs: ", failure);
        trusted.clear();
    }
    m_trusted = trusted;
    Q_EMIT changed();
}

QCoro::Task<> RogueAPProvider::scanForAPs()
{
    if (m_scanning)
        co_return;
    QPointer<RogueAPProvider> self(this);
    m_scanning = true;
    step(0, QStringLiteral("Initializing scan..."));
    try {
        step(0.2, QStringLiteral("Scanning nearby networks..."));
        QList<QVariantMap> found;
        bool unavailable = false;
        std::optional<QString> wifiError;
        try {
            found = (co_await WifiChannel::scanWifiNetworks()).value_or(QList<QVariantMap>());
        } catch (const WifiChannelError &error) {
            if (error.failure() == WifiFailure::missingHandler) {
                qDebug().noquote() << "Rogue AP scan: no Wi-Fi component on this device: " + error.message();
                unavailable = true;
            } else if (error.failure() == WifiFailure::platformError) {
                qDebug().noquote() << "Platform WiFi scan failed: " + error.code() + u' ' + error.message();
                unavailable = error.code() == QLatin1String("UNSUPPORTED");
                if (!unavailable)
                    wifiError = QStringLiteral("Wi-Fi scan failed: ") + error.message();
            } else {
                throw;
            }
        }
        if (!self)
            co_return;
        // Nothing was looked at: the scan ends here, and the lists keep what an earlier scan found.
        m_wifiUnavailable = unavailable;
        m_scanError = wifiError;
        if (unavailable || wifiError) {
            m_statusMessage =
                unavailable ? QStringLiteral("Not available on this device") : QStringLiteral("Scan failed");
            m_progress = 1;
            m_scanning = false;
            Q_EMIT changed();
            co_return;
        }
        step(0.5, QStringLiteral("Analyzing threats..."));
        QList<QJsonObject> accessPoints;
        for (const QVariantMap &ap : found)
            accessPoints << QJsonObject::fromVariantMap(ap);
        const QJsonObject answer = co_await KavandorApiClient::instance().scanRogueAPs(accessPoints);
        if (!self)
            co_return;
        step(0.8, QStringLiteral("Processing results..."));
        const QJsonValue list = answer.value(QLatin1String("access_points"));
        if (!list.isUndefined() && !list.isNull() && !list.isArray())
            throw RogueApFormatError("\"access_points\" is not a list");
        QList<DetectedAP> classified;
        for (const QJsonValue &entry : list.toArray()) {
            if (!entry.isObject())
                throw RogueApFormatError("an access point that is not an object");
            classified << DetectedAP::fromJson(entry.toObject());
        }
        m_accessPoints = classified;
        m_connected.reset();
        for (const DetectedAP &ap : std::as_const(m_accessPoints)) {
            if (ap.isConnected) {
                m_connected = ap;
                break;
            }
        }
        m_statusMessage = QStringLiteral("Scan complete");
        m_progress = 1;
        updateStats();
        co_await emitScanAlerts();
        if (!self)
            co_return;
    } catch (...) {
        logFailure("Rogue AP scan failed: ", std::current_exception());
        if (!self)
            co_return;
        m_scanError = QStringLiteral("Rogue AP scan failed: ") + errorText(std::current_exception());
        m_statusMessage = QStringLiteral("Scan failed");
        m_progress = 1;
    }
    m_scanning = false;
    Q_EMIT changed();
}

void RogueAPProvider::updateStats()
{
    RogueAPStats stats;
    stats.totalAPs = int(m_accessPoints.size());
    for (const DetectedAP &ap : std::as_const(m_accessPoints)) {
        stats.rogueAPs += ap.threatLevel == APThreatLevel::dangerous ? 1 : 0;
        stats.suspiciousAPs += ap.threatLevel == APThreatLevel::suspicious ? 1 : 0;
        stats.safeAPs += ap.threatLevel == APThreatLevel::safe ? 1 : 0;
    }
    m_stats = stats;
}

QList<RogueApNotice> RogueAPProvider::scanAlerts() const
{
    QList<RogueApNotice> alerts;
    if (m_alertOnRogue) {
        QStringList names;
        for (const DetectedAP &ap : m_accessPoints) {
            if (!isTrusted(ap) &&
                (ap.threatLevel == APThreatLevel::dangerous || ap.threatLevel == APThreatLevel::suspicious))
                names << ap.ssid;
        }
        if (!names.isEmpty()) {
            const qsizetype n = names.size();
            RogueApNotice alert;
            alert.title = n == 1 ? QStringLiteral("Rogue access point detected")
                                 : QString::number(n) + QStringLiteral(" rogue access points detected");
            alert.body =
                QStringLiteral("Dangerous Wi-Fi nearby: ") + names.mid(0, 3).join(QStringLiteral(", "));
            if (n >= 4)
                alert.body += QStringLiteral(" and ") + QString::number(n - 3) + QStringLiteral(" more");
            alert.body += u'.';
            if (m_autoProtect)
                alert.body +=
                    QStringLiteral(" Auto-protection cannot switch your VPN on this build — connect "
                                   "your VPN or switch networks manually.");
            alerts << alert;
        }
    }
    if (m_alertOnOpen && m_connected && m_connected->security == WiFiSecurity::open) {
        alerts << RogueApNotice{
            QStringLiteral("Connected to an unencrypted network"),
            QStringLiteral("The network \"") + m_connected->ssid +
                QStringLiteral("\" has no encryption. Traffic on it can be read by others "
                               "nearby."),
            false};
    }
    return alerts;
}

QCoro::Task<> RogueAPProvider::emitScanAlerts()
{
    for (const RogueApNotice &alert : scanAlerts()) {
        try {
            co_await NotificationService::instance().showNotification(
                alert.title, alert.body,
                alert.high ? NotificationChannel::high() : NotificationChannel::medium());
        } catch (...) {
            logFailure(alert.high ? "RogueAPProvider: failed to show rogue AP alert: "
                                  : "RogueAPProvider: failed to show open-network alert: ",
                       std::current_exception());
        }
    }
}

QCoro::Task<bool> RogueAPProvider::addTrustedAP(DetectedAP ap)
{
    // The same access point trusted twice stays one entry.
    if (isTrusted(ap) && !ap.bssid.isEmpty())
        co_return true;
    QPointer<RogueAPProvider> self(this);
    try {
        const QJsonObject answer = co_await KavandorApiClient::instance().addTrustedAP(ap.ssid, ap.bssid);
        if (!self)
            co_return false;
        const std::optional<QString> id = optionalText(answer, "id");
        const QDateTime now = Clock::instance().now();
        if (!isTrusted(ap) || ap.bssid.isEmpty())
            m_trusted << TrustedAP{id.value_or(QString::number(now.toMSecsSinceEpoch())), ap.ssid, ap.bssid,
                                   now};
        updateStats();
        Q_EMIT changed();
        co_return true;
    } catch (...) {
        logFailure("Failed to add trusted AP: ", std::current_exception());
    }
    if (self)
        Q_EMIT changed();
    co_return false;
}

QCoro::Task<bool> RogueAPProvider::removeTrustedAP(QString id)
{
    QPointer<RogueAPProvider> self(this);
    try {
        co_await KavandorApiClient::instance().removeTrustedAP(id);
    } catch (...) {
        logFailure("Failed to remove trusted AP: ", std::current_exception());
        co_return false;
    }
    if (!self)
        co_return false;
    m_trusted.removeIf([&id](const TrustedAP &ap) { return ap.id == id; });
    updateStats();
    Q_EMIT changed();
    co_return true;
}

bool RogueAPProvider::isTrusted(const DetectedAP &ap) const
{
    return std::any_of(m_trusted.cbegin(), m_trusted.cend(),
                       [&ap](const TrustedAP &trusted) { return trusted.bssid == ap.bssid; });
}

QCoro::Task<> RogueAPProvider::updateSettings(std::optional<bool> autoProtect,
                                              std::optional<bool> alertOnRogue,
                                              std::optional<bool> alertOnOpen)
{
    m_autoProtect = autoProtect.value_or(m_autoProtect);
    m_alertOnRogue = alertOnRogue.value_or(m_alertOnRogue);
    m_alertOnOpen = alertOnOpen.value_or(m_alertOnOpen);
    Q_EMIT changed();
    try {
        PreferenceStore &store = PreferenceStore::instance();
        auto batch = store.batch();
        store.setBool(QLatin1String(AutoProtectKey), m_autoProtect);
        store.setBool(QLatin1String(AlertOnRogueKey), m_alertOnRogue);
        store.setBool(QLatin1String(AlertOnOpenKey), m_alertOnOpen);
        if (!batch.commit())
            throw std::runtime_error("the preference file could not be written");
    } catch (...) {
        logFailure("RogueAPProvider: failed to persist settings: ", std::current_exception());
    }
    co_return;
}

} // namespace kav::app
