#pragma once
// Rogue access-point detection: asks the native Wi-Fi component for the access points in range,
// has the backend classify them, and keeps the classified list, the joined access point, four
// counters and the user's trusted access points (kept on the backend). Three switches in the
// preference store shape the notifications posted after a scan. Whether an access point is rogue is
// the backend's judgement; this only reads its words. Nothing throws to the caller.
//
// Without a Wi-Fi scan on this device (no handler on the Wi-Fi channel, as on the desktop, or a
// component answering "UNSUPPORTED") the scan ends at once, nothing goes to the backend and
// isWifiUnavailable() says so: an empty list then means "not checked", never "nothing found".
#include <QColor>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace kav::app {

enum class APThreatType {
    evilTwin,
    fakeHotspot,
    sslStripping,
    deauthAttack,
    weakEncryption,
    openNetwork,
    suspiciousSSID,
    macSpoofing
};
enum class APThreatLevel { dangerous, suspicious, caution, safe, unknown };
enum class WiFiSecurity { wpa3, wpa2, wpa, wep, open, unknown };

QString label(APThreatType type);
QString description(APThreatType type);
QString label(APThreatLevel level);
quint32 colorValue(APThreatLevel level); // 0xAARRGGBB
QString label(WiFiSecurity security);
bool isSecure(WiFiSecurity security);

// An answer of the backend that cannot be read.
class RogueApFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DetectedAP {
    QString ssid = QStringLiteral("Unknown");
    QString bssid;
    int signalStrength = -100;
    WiFiSecurity security = WiFiSecurity::unknown;
    APThreatLevel threatLevel = APThreatLevel::unknown;
    QList<APThreatType> threats;
    std::optional<QString> vendor;
    int channel = 0;
    bool isConnected = false;

    // One entry of the scan answer; RogueApFormatError for a value of the wrong type.
    static DetectedAP fromJson(const QJsonObject &json);
    bool operator==(const DetectedAP &) const = default;
};

struct TrustedAP {
    QString id;
    QString ssid;
    QString bssid;
    QDateTime addedAt;
    bool operator==(const TrustedAP &) const = default;
};

struct RogueAPStats {
    int totalAPs = 0;
    int rogueAPs = 0;
    int suspiciousAPs = 0;
    int safeAPs = 0;
    bool operator==(const RogueAPStats &) const = default;
};

// A notification the provider posts.
struct RogueApNotice {
    QString title;
    QString body;
    bool high = true; // "kavandor_high", else "kavandor_medium"
    bool operator==(const RogueApNotice &) const = default;
};

class RogueAPProvider : public QObject {
    Q_OBJECT
public:
    static constexpr const char *AutoProtectKey = "rogueap_auto_protect";
    static constexpr const char *AlertOnRogueKey = "rogueap_alert_on_rogue";
    static constexpr const char *AlertOnOpenKey = "rogueap_alert_on_open";

    explicit RogueAPProvider(QObject *parent = nullptr);

    QCoro::Task<> initialize();
    QCoro::Task<> scanForAPs();
    QCoro::Task<bool> addTrustedAP(DetectedAP ap);
    QCoro::Task<bool> removeTrustedAP(QString id);
    bool isTrusted(const DetectedAP &ap) const;
    QCoro::Task<> updateSettings(std::optional<bool> autoProtect, std::optional<bool> alertOnRogue,
                                 std::optional<bool> alertOnOpen);

    static WiFiSecurity parseWifiSecurity(const std::optional<QString> &text);
    static APThreatLevel parseThreatLevel(const std::optional<QString> &text);
    // Words the table does not know are dropped; RogueApFormatError for an element that is not text.
    static QList<APThreatType> parseThreats(const QJsonValue &threats);
    // The notifications a finished scan posts under the current switches and trusted list.
    QList<RogueApNotice> scanAlerts() const;

    const QList<DetectedAP> &accessPoints() const { return m_accessPoints; }
    const QList<TrustedAP> &trustedAPs() const { return m_trusted; }
    const RogueAPStats &stats() const { return m_stats; }
    const std::optional<DetectedAP> &connectedAP() const { return m_connected; }
    bool isLoading() const { return m_loading; }
    bool isScanning() const { return m_scanning; }
    // Whether the last scan could not ask the Wi-Fi component for the access points in range (none
    // serves the channel here, or it cannot scan on this device); cleared once a scan reaches it.
    bool isWifiUnavailable() const { return m_wifiUnavailable; }
    // Why the last scan failed (the Wi-Fi component's own error, or the backend's); none once a scan
    // completes or finds Wi-Fi unavailable. A failed scan looked at nothing: its empty lists rule
    // nothing out.
    const std::optional<QString> &scanError() const { return m_scanError; }
    double progress() const { return m_progress; }
    const QString &statusMessage() const { return m_statusMessage; }
    bool autoProtect() const { return m_autoProtect; }
    bool alertOnRogue() const { return m_alertOnRogue; }
    bool alertOnOpen() const { return m_alertOnOpen; }

Q_SIGNALS:
    void changed();

private:
    void loadSettings();
    QCoro::Task<> loadTrustedAPs();
    void updateStats();
    QCoro::Task<> emitScanAlerts();
    void step(double progress, const QString &message);

    QList<DetectedAP> m_accessPoints;
    QList<TrustedAP> m_trusted;
    RogueAPStats m_stats;
    std::optional<DetectedAP> m_connected;
    bool m_loading = false;
    bool m_scanning = false;
    bool m_wifiUnavailable = false;
    std::optional<QString> m_scanError;
    double m_progress = 0;
    QString m_statusMessage;
    bool m_autoProtect = true;
    bool m_alertOnRogue = true;
    bool m_alertOnOpen = true;
};

} // namespace kav::app
