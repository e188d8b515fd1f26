#include "models/network/firewall_models.h"

#include "core/clock.h"
#include "core/iso_date_time.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <array>
#include <cmath>
#include <limits>

namespace kav::app {
namespace {

template<typename E, std::size_t N> struct Names {
    const char *type;
    std::array<const char *, N> members;
};

constexpr Names<FirewallEngineStatus, 3> kEngineStatus{"FirewallEngineStatus",
                                                       {"unknown", "available", "unavailable"}};
constexpr Names<ConnectionDirection, 2> kDirection{"ConnectionDirection", {"inbound", "outbound"}};
constexpr Names<ConnectionProtocol, 4> kProtocol{"ConnectionProtocol", {"tcp", "udp", "icmp", "other"}};
constexpr Names<ConnectionStatus, 3> kStatus{"ConnectionStatus", {"allowed", "blocked", "pending"}};
constexpr Names<BlockReason, 6> kReason{
    "BlockReason", {"maliciousDomain", "maliciousIp", "userRule", "appBlocked", "countryBlocked", "none"}};
constexpr Names<RuleType, 6> kRuleType{"RuleType", {"domain", "ip", "ipRange", "app", "port", "country"}};
constexpr Names<RuleAction, 3> kRuleAction{"RuleAction", {"allow", "block", "alert"}};

template<typename E, std::size_t N> QString member(const Names<E, N> &names, E value)
{
    // A value cast from an unchecked integer has no name.
    const auto index = static_cast<std::size_t>(value);
    return index < N ? QString::fromLatin1(names.members[index]) : QString();
}

template<typename E, std::size_t N> QString text(const Names<E, N> &names, E value)
{
    return QString::fromLatin1(names.type) + QLatin1Char('.') + member(names, value);
}

// The member with exactly this name, compared case-sensitively.
template<typename E, std::size_t N> std::optional<E> byName(const Names<E, N> &names, const QString &name)
{
    for (std::size_t i = 0; i < N; ++i)
        if (name == QLatin1String(names.members[i]))
            return static_cast<E>(i);
    return std::nullopt;
}

QString isoText(const QDateTime &time)
{
    if (time.timeSpec() == Qt::UTC)
        return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
    return toIsoString(time);
}

// One JSON value as compact text.
QByteArray jsonValueText(const QJsonValue &value)
{
    QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QByteArray orderedObject(const QList<std::pair<const char *, QJsonValue>> &fields)
{
    QByteArray out = "{";
    for (const auto &[key, value] : fields) {
        if (out.size() > 1)
            out += ',';
        out += jsonValueText(QString::fromLatin1(key)) + ':' + jsonValueText(value);
    }
    return out + '}';
}

QString requiredText(const QJsonObject &json, const char *key)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (!value.isString())
        throw FirewallRecordError(
            QStringLiteral("rule \"%1\" is missing or not text").arg(QLatin1String(key)).toStdString());
    return value.toString();
}

// An optional text-valued key whose member names map onto E; anything unknown gives `fallback`.
template<typename E, std::size_t N>
E enumOr(const QJsonObject &json, const char *key, const Names<E, N> &names, E fallback)
{
    const QJsonValue value = json.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (!value.isString())
        throw FirewallRecordError(std::string("rule \"") + key + "\" is not text");
    return byName(names, value.toString()).value_or(fallback);
}

// Event values: a text, an integer, or nothing (missing or null); anything else is unreadable.
bool isNull(const QVariant &value)
{
    return !value.isValid() || value.isNull() || value.typeId() == QMetaType::Nullptr;
}

std::optional<QString> eventText(const QVariantMap &event, const char *key)
{
    const QVariant value = event.value(QLatin1String(key));
    if (isNull(value))
        return std::nullopt;
    if (value.typeId() != QMetaType::QString)
        throw FirewallRecordError(std::string("event \"") + key + "\" is not text");
    return value.toString();
}

qint64 eventInteger(const QVariantMap &event, const char *key)
{
    const QVariant value = event.value(QLatin1String(key));
    if (isNull(value))
        return 0;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return value.toLongLong();
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        if (value.toULongLong() <= quint64(std::numeric_limits<qint64>::max()))
            return value.toLongLong();
        break;
    default:
        break;
    }
    throw FirewallRecordError(std::string("event \"") + key + "\" is not an integer");
}

template<typename E, std::size_t N>
E eventEnum(const QVariantMap &event, const char *key, const Names<E, N> &names, E fallback)
{
    const QVariant value = event.value(QLatin1String(key));
    if (value.typeId() != QMetaType::QString)
        return fallback;
    return byName(names, value.toString()).value_or(fallback);
}

QJsonValue optionalJson(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

} // namespace

QString memberName(FirewallEngineStatus value)
{
    return member(kEngineStatus, value);
}
QString memberName(ConnectionDirection value)
{
    return member(kDirection, value);
}
QString memberName(ConnectionProtocol value)
{
    return member(kProtocol, value);
}
QString memberName(ConnectionStatus value)
{
    return member(kStatus, value);
}
QString memberName(BlockReason value)
{
    return member(kReason, value);
}
QString memberName(RuleType value)
{
    return member(kRuleType, value);
}
QString memberName(RuleAction value)
{
    return member(kRuleAction, value);
}
QString textForm(FirewallEngineStatus value)
{
    return text(kEngineStatus, value);
}
QString textForm(ConnectionDirection value)
{
    return text(kDirection, value);
}
QString textForm(ConnectionProtocol value)
{
    return text(kProtocol, value);
}
QString textForm(ConnectionStatus value)
{
    return text(kStatus, value);
}
QString textForm(BlockReason value)
{
    return text(kReason, value);
}
QString textForm(RuleType value)
{
    return text(kRuleType, value);
}
QString textForm(RuleAction value)
{
    return text(kRuleAction, value);
}

QString displayLabel(ConnectionProtocol value)
{
    static const std::array<const char *, 4> labels{"TCP", "UDP", "ICMP", "Other"};
    return QString::fromLatin1(labels[static_cast<std::size_t>(value)]);
}

QString displayLabel(ConnectionStatus value)
{
    static const std::array<const char *, 3> labels{"Allowed", "Blocked", "Pending"};
    return QString::fromLatin1(labels[static_cast<std::size_t>(value)]);
}

QString displayLabel(BlockReason value)
{
    static const std::array<const char *, 6> labels{"Malicious Domain", "Malicious IP",    "User Rule",
                                                    "App Blocked",      "Country Blocked", "None"};
    return QString::fromLatin1(labels[static_cast<std::size_t>(value)]);
}

QString displayLabel(RuleType value)
{
    static const std::array<const char *, 6> labels{"Domain",      "IP Address", "IP Range",
                                                    "Application", "Port",       "Country"};
    return QString::fromLatin1(labels[static_cast<std::size_t>(value)]);
}

QJsonObject FirewallRule::toJson() const
{
    return QJsonDocument::fromJson(toJsonText()).object();
}

QByteArray FirewallRule::toJsonText() const
{
    return orderedObject({{"id", id},
                          {"name", name},
                          {"type", memberName(type)},
                          {"pattern", pattern},
                          {"action", memberName(action)},
                          {"is_enabled", isEnabled},
                          {"created_at", isoText(createdAt)},
                          {"match_count", matchCount}});
}

FirewallRule FirewallRule::fromJson(const QJsonObject &json)
{
    FirewallRule rule;
    rule.id = requiredText(json, "id");
    rule.name = requiredText(json, "name");
    rule.type = enumOr(json, "type", kRuleType, RuleType::domain);
    rule.pattern = requiredText(json, "pattern");
    rule.action = enumOr(json, "action", kRuleAction, RuleAction::block);
    const QJsonValue enabled = json.value(QLatin1String("is_enabled"));
    if (!enabled.isUndefined() && !enabled.isNull()) {
        if (!enabled.isBool())
            throw FirewallRecordError("rule \"is_enabled\" is not a bool");
        rule.isEnabled = enabled.toBool();
    }
    const std::optional<QDateTime> created = parseIsoDateTime(requiredText(json, "created_at"));
    if (!created)
        throw FirewallRecordError("rule \"created_at\" is not an ISO-8601 time");
    rule.createdAt = *created;
    const QJsonValue count = json.value(QLatin1String("match_count"));
    if (!count.isUndefined() && !count.isNull()) {
        const double number = count.toDouble(0.5);
        if (!count.isDouble() || number != std::floor(number) || std::abs(number) > 9.0e15)
            throw FirewallRecordError("rule \"match_count\" is not an integer");
        rule.matchCount = static_cast<qint64>(number);
    }
    return rule;
}

QByteArray rulesToJsonText(const QList<FirewallRule> &rules)
{
    QByteArray out = "[";
    for (const FirewallRule &rule : rules) {
        if (out.size() > 1)
            out += ',';
        out += rule.toJsonText();
    }
    return out + ']';
}

NetworkConnection NetworkConnection::fromEvent(const QVariantMap &event)
{
    const QDateTime now = Clock::instance().now();
    NetworkConnection connection;
    connection.id =
        eventText(event, "id").value_or(QStringLiteral("conn_") + QString::number(now.toMSecsSinceEpoch()));
    connection.appId = eventText(event, "app_id").value_or(QStringLiteral("unknown"));
    connection.appName = eventText(event, "app_name");
    connection.localAddress = eventText(event, "local_address").value_or(QStringLiteral("0.0.0.0"));
    connection.localPort = eventInteger(event, "local_port");
    connection.remoteAddress = eventText(event, "remote_address").value_or(QStringLiteral("0.0.0.0"));
    connection.remotePort = eventInteger(event, "remote_port");
    connection.remoteDomain = eventText(event, "remote_domain");
    connection.direction = eventEnum(event, "direction", kDirection, ConnectionDirection::outbound);
    connection.protocol = eventEnum(event, "protocol", kProtocol, ConnectionProtocol::tcp);
    connection.timestamp = now;
    connection.bytesIn = eventInteger(event, "bytes_in");
    connection.bytesOut = eventInteger(event, "bytes_out");
    connection.country = eventText(event, "country");
    connection.asn = eventText(event, "asn");
    return connection;
}

QByteArray NetworkConnection::toJsonText() const
{
    return orderedObject({{"id", id},
                          {"app_id", appId},
                          {"app_name", optionalJson(appName)},
                          {"local_address", localAddress},
                          {"local_port", localPort},
                          {"remote_address", remoteAddress},
                          {"remote_port", remotePort},
                          {"remote_domain", optionalJson(remoteDomain)},
                          {"direction", memberName(direction)},
                          {"protocol", memberName(protocol)},
                          {"status", memberName(status)},
                          {"block_reason", blockReason ? QJsonValue(memberName(*blockReason)) : QJsonValue()},
                          {"timestamp", isoText(timestamp)},
                          {"bytes_in", bytesIn},
                          {"bytes_out", bytesOut},
                          {"country", optionalJson(country)},
                          {"asn", optionalJson(asn)}});
}

} // namespace kav::app
