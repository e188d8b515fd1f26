#pragma once
// The network firewall's records: a user rule, one observed connection with its verdict, the
// per-application aggregate and the counters of the firewall screen, with the enumerations they use.
// Rules are stored as JSON; connections arrive as event maps from the native firewall engine.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

namespace kav::app {

enum class FirewallEngineStatus { unknown, available, unavailable };
enum class ConnectionDirection { inbound, outbound };
enum class ConnectionProtocol { tcp, udp, icmp, other };
enum class ConnectionStatus { allowed, blocked, pending };
enum class BlockReason { maliciousDomain, maliciousIp, userRule, appBlocked, countryBlocked, none };
// The firewall's own rule kind.
enum class RuleType { domain, ip, ipRange, app, port, country };
enum class RuleAction { allow, block, alert };

// Member names, as they travel in JSON and event maps.
QString memberName(FirewallEngineStatus value);
QString memberName(ConnectionDirection value);
QString memberName(ConnectionProtocol value);
QString memberName(ConnectionStatus value);
QString memberName(BlockReason value);
QString memberName(RuleType value);
QString memberName(RuleAction value);
// Text forms: the enumeration's name, a dot and the member ("RuleType.ipRange").
QString textForm(FirewallEngineStatus value);
QString textForm(ConnectionDirection value);
QString textForm(ConnectionProtocol value);
QString textForm(ConnectionStatus value);
QString textForm(BlockReason value);
QString textForm(RuleType value);
QString textForm(RuleAction value);
// Display labels ("TCP", "Allowed", "Malicious IP", "IP Address").
QString displayLabel(ConnectionProtocol value);
QString displayLabel(ConnectionStatus value);
QString displayLabel(BlockReason value);
QString displayLabel(RuleType value);

// A stored rule or an event map that cannot be read.
class FirewallRecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct FirewallRule {
    QString id;
    QString name;
    RuleType type = RuleType::domain;
    QString pattern;
    RuleAction action = RuleAction::block;
    bool isEnabled = true;
    QDateTime createdAt;
    qint64 matchCount = 0;

    // The eight keys in their fixed order (QJsonObject sorts keys; toJsonText keeps the order).
    QJsonObject toJson() const;
    // The rule as a JSON object text with its keys in the stored order.
    QByteArray toJsonText() const;
    // Throws FirewallRecordError for a missing required key, a value of the wrong kind or an
    // unreadable "created_at"; an unknown "type" reads as domain, an unknown "action" as block.
    static FirewallRule fromJson(const QJsonObject &json);

    bool operator==(const FirewallRule &) const = default;
};

// Rules as the stored JSON array text, in rule order.
QByteArray rulesToJsonText(const QList<FirewallRule> &rules);

struct NetworkConnection {
    QString id;
    QString appId = QStringLiteral("unknown");
    std::optional<QString> appName;
    QString localAddress = QStringLiteral("0.0.0.0");
    qint64 localPort = 0;
    QString remoteAddress = QStringLiteral("0.0.0.0");
    qint64 remotePort = 0;
    std::optional<QString> remoteDomain;
    ConnectionDirection direction = ConnectionDirection::outbound;
    ConnectionProtocol protocol = ConnectionProtocol::tcp;
    ConnectionStatus status = ConnectionStatus::pending;
    std::optional<BlockReason> blockReason;
    QDateTime timestamp;
    qint64 bytesIn = 0;
    qint64 bytesOut = 0;
    std::optional<QString> country;
    std::optional<QString> asn;

    // Reads one engine event; the id (when missing) and the timestamp come from the clock.
    // Throws FirewallRecordError for a value of the wrong type under a known key.
    static NetworkConnection fromEvent(const QVariantMap &event);
    // The 17 keys of the connection's JSON form (for logs and exports; there is no reader).
    QByteArray toJsonText() const;

    bool operator==(const NetworkConnection &) const = default;
};

struct AppNetworkProfile {
    QString appId;
    QString appName = QStringLiteral("Unknown");
    bool isAllowed = true;
    qint64 totalConnections = 0;
    qint64 blockedConnections = 0;
    qint64 bytesIn = 0;
    qint64 bytesOut = 0;
    QStringList domains;     // distinct, first-seen order
    QStringList ipAddresses; // distinct, first-seen order
    QDateTime lastActivity;

    bool operator==(const AppNetworkProfile &) const = default;
};

struct FirewallStats {
    qint64 totalBlocked = 0;
    qint64 totalAllowed = 0;
    qint64 activeRules = 0;

    bool operator==(const FirewallStats &) const = default;
};

} // namespace kav::app
