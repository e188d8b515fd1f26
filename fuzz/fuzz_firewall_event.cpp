// The firewall engine's connection event reader and the verdict on arbitrary JSON objects.
// Properties: a bad event is refused with a record error only; a read connection is written as the
// 17 keys of its JSON form, and its verdict is never pending, with a reason exactly when blocked.
#include "models/network/firewall_models.h"
#include "services/security/network_firewall_service.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const kav::app::FirewallRuleBook &book()
{
    using namespace kav::app;
    static const FirewallRuleBook rules = [] {
        FirewallRuleBook b;
        b.addDomain(QStringLiteral("corp.test"));
        b.addIp(QStringLiteral("10.1.2.0/24"));
        b.blockedCountries.insert(QStringLiteral("XX"));
        b.blockedApps.insert(QStringLiteral("bad.app"));
        const QDateTime at = QDateTime::fromMSecsSinceEpoch(0);
        b.rules = {{"r1", "allow", RuleType::domain, "ok", RuleAction::allow, true, at, 0},
                   {"r2", "range", RuleType::ipRange, "192.168.1.0/24", RuleAction::block, true, at, 0},
                   {"r3", "port", RuleType::port, "8443", RuleAction::block, true, at, 0},
                   {"r4", "app", RuleType::app, "Chat", RuleAction::alert, true, at, 0},
                   {"r5", "country", RuleType::country, "fr", RuleAction::block, true, at, 0}};
        return b;
    }();
    return rules;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kav::app;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!document.isObject())
        return 0;
    NetworkConnection connection;
    try {
        connection = NetworkConnection::fromEvent(document.object().toVariantMap());
    } catch (const FirewallRecordError &) {
        return 0;
    }
    if (connection.status != ConnectionStatus::pending || connection.blockReason)
        std::abort();
    if (QJsonDocument::fromJson(connection.toJsonText()).object().size() != 17)
        std::abort();
    const FirewallVerdict verdict = book().verdict(connection);
    if (verdict.status == ConnectionStatus::pending ||
        (verdict.status == ConnectionStatus::blocked) == (verdict.reason == BlockReason::none))
        std::abort();
    return 0;
}
