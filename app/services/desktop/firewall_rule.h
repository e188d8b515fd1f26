#pragma once
// A firewall rule that the backend keeps and enforces on its own lab host (never on this computer),
// as the desktop security screen lists it, and the body of a new one.
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace kav::app {

struct ServerFirewallRule {
    QString id;
    QString name = QStringLiteral("Unknown Rule");
    QString action = QStringLiteral("block"); // as the server sends it
    QString direction = QStringLiteral("inbound");
    QString protocol = QStringLiteral("any");
    std::optional<QString> destPort;    // an empty text reads as absent
    std::optional<QString> destAddress; // likewise
    bool enabled = true;

    // Missing or null keys take the defaults above; a value of another JSON type throws JsonTypeError.
    static ServerFirewallRule fromJson(const QJsonObject &json);
    // All of `rules`, or JsonTypeError when any of them does not read (then none is taken).
    static QList<ServerFirewallRule> listFromJson(const QJsonArray &rules);

    bool isBlock() const { return action.toLower() == QStringLiteral("block"); }
    // "Port 23 • Any address • enforced on server host".
    QString detailLine() const;

    bool operator==(const ServerFirewallRule &) const = default;
};

// The add-rule dialog's values, as shown to the user ("Block", "Outbound", "TCP", …).
struct ServerFirewallRuleDraft {
    QString target = QStringLiteral("local"); // "local" or "server"
    QString action = QStringLiteral("Block");
    QString direction = QStringLiteral("Inbound");
    QString protocol = QStringLiteral("TCP");
    QString name;
    QString port;          // trimmed
    QString remoteAddress; // trimmed
};

// The body of a new server rule: name, action, direction, protocol, dest_port and dest_address only
// when entered, enabled (true). The port travels as the text typed.
QJsonObject serverRuleBody(const ServerFirewallRuleDraft &draft);

} // namespace kav::app
