#include "services/desktop/firewall_rule.h"

#include "models/api/json_reader.h"

#include <QJsonArray>

namespace kav::app {

namespace {

std::optional<QString> nonEmpty(std::optional<QString> text)
{
    if (text && text->isEmpty())
        return std::nullopt;
    return text;
}

QString wireProtocol(const QString &shown)
{
    return shown == QStringLiteral("Any") ? QStringLiteral("any") : shown.toLower();
}

} // namespace

ServerFirewallRule ServerFirewallRule::fromJson(const QJsonObject &json)
{
    ServerFirewallRule rule;
    rule.id = json::string(json, QStringLiteral("id"), rule.id);
    rule.name = json::string(json, QStringLiteral("name"), rule.name);
    rule.action = json::string(json, QStringLiteral("action"), rule.action);
    rule.direction = json::string(json, QStringLiteral("direction"), rule.direction);
    rule.protocol = json::string(json, QStringLiteral("protocol"), rule.protocol);
    rule.destPort = nonEmpty(json::optString(json, QStringLiteral("dest_port")));
    rule.destAddress = nonEmpty(json::optString(json, QStringLiteral("dest_address")));
    rule.enabled = json::boolean(json, QStringLiteral("enabled"), true);
    return rule;
}

QList<ServerFirewallRule> ServerFirewallRule::listFromJson(const QJsonArray &rules)
{
    QList<ServerFirewallRule> parsed;
    for (const QJsonValue &value : rules) {
        if (!value.isObject())
            throw JsonTypeError(QStringLiteral("firewall rule: expected object, got ") +
                                json::typeName(value));
        parsed.append(fromJson(value.toObject()));
    }
    return parsed;
}

QString ServerFirewallRule::detailLine() const
{
    return (destPort ? QStringLiteral("Port ") + *destPort : QStringLiteral("All ports")) +
           QStringLiteral(" \u2022 ") + destAddress.value_or(QStringLiteral("Any address")) +
           QStringLiteral(" \u2022 enforced on server host");
}

QJsonObject serverRuleBody(const ServerFirewallRuleDraft &draft)
{
    QJsonObject body;
    body.insert(QStringLiteral("name"), draft.name);
    body.insert(QStringLiteral("action"), draft.action.toLower());
    body.insert(QStringLiteral("direction"), draft.direction.toLower());
    body.insert(QStringLiteral("protocol"), wireProtocol(draft.protocol));
    if (!draft.port.isEmpty())
        body.insert(QStringLiteral("dest_port"), draft.port);
    if (!draft.remoteAddress.isEmpty())
        body.insert(QStringLiteral("dest_address"), draft.remoteAddress);
    body.insert(QStringLiteral("enabled"), true);
    return body;
}

} // namespace kav::app
