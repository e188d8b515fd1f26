// One firewall verdict against block lists of N domains and N addresses (N up to the largest size a
// list takes) and a full rule list that the connection walks to its end: the cost must not grow with
// N, since the lists are hashed (a domain is looked up once per label suffix, an address once exactly
// and once by its /24 network). The limit a reader would name is BM_HashSetAndRuleWalk: the same
// look-ups in plain std::unordered_set tables, then the same rules compared in a plain loop.
// BM_ListScan walks the domain list entry by entry; it stays for comparison but is not the yardstick.
#include "services/security/network_firewall_service.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <unordered_set>

using namespace kav::app;

namespace {

constexpr int kRules = 500;

FirewallRuleBook makeBook(qint64 size)
{
    FirewallRuleBook book;
    for (qint64 i = 0; i < size; ++i) {
        book.addDomain(QStringLiteral("host-%1.bad.example").arg(i));
        book.addIp(i % 4 == 0
                       ? QStringLiteral("10.%1.%2.0/24").arg(i / 256 % 256).arg(i % 256)
                       : QStringLiteral("172.%1.%2.%3").arg(i / 65536 % 256).arg(i / 256 % 256).arg(i % 256));
    }
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(0);
    for (int i = 0; i < kRules; ++i) {
        const RuleType type = static_cast<RuleType>(i % 6);
        book.rules.append({QStringLiteral("rule_%1").arg(i), QStringLiteral("r"), type,
                           QStringLiteral("nomatch-%1").arg(i), RuleAction::block, true, at, 0});
    }
    return book;
}

NetworkConnection connection()
{
    NetworkConnection c;
    c.appId = QStringLiteral("com.example.browser");
    c.appName = QStringLiteral("Browser");
    c.remoteDomain = QStringLiteral("cdn.images.shop.example");
    c.remoteAddress = QStringLiteral("198.51.100.23");
    c.remotePort = 443;
    c.country = QStringLiteral("NL");
    return c;
}

void BM_Verdict(benchmark::State &state)
{
    const FirewallRuleBook book = makeBook(state.range(0));
    const NetworkConnection c = connection();
    for (auto _ : state)
        benchmark::DoNotOptimize(book.verdict(c));
    state.SetItemsProcessed(state.iterations());
}

void BM_ListScan(benchmark::State &state)
{
    const FirewallRuleBook book = makeBook(state.range(0));
    const QString domain = connection().remoteDomain->toLower();
    for (auto _ : state) {
        bool hit = false;
        for (const QString &entry : book.blockedDomains().values())
            hit = hit || domain == entry || domain.endsWith(u'.' + entry);
        benchmark::DoNotOptimize(hit);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_HashSetAndRuleWalk(benchmark::State &state)
{
    const FirewallRuleBook book = makeBook(state.range(0));
    std::unordered_set<QString> domains;
    std::unordered_set<QString> addresses;
    std::unordered_set<QString> networks; // the first three parts of each /24 entry
    for (const QString &domain : book.blockedDomains().values())
        domains.insert(domain);
    for (const QString &ip : book.blockedIps().values()) {
        if (ip.endsWith(QLatin1StringView("/24")))
            networks.insert(ip.first(ip.lastIndexOf(u'.')));
        else
            addresses.insert(ip);
    }
    const std::unordered_set<QString> apps;
    const std::unordered_set<QString> countries;
    const NetworkConnection c = connection();
    for (auto _ : state) {
        bool blocked = apps.count(c.appId) > 0;
        const QString domain = c.remoteDomain->toLower();
        blocked = blocked || domains.count(domain) > 0;
        for (qsizetype dot = domain.indexOf(u'.'); !blocked && dot >= 0; dot = domain.indexOf(u'.', dot + 1))
            blocked = domains.count(domain.sliced(dot + 1)) > 0;
        blocked = blocked || addresses.count(c.remoteAddress) > 0 ||
                  networks.count(c.remoteAddress.first(c.remoteAddress.lastIndexOf(u'.'))) > 0 ||
                  countries.count(*c.country) > 0;
        const QString port = QString::number(c.remotePort);
        const QStringView network = QStringView(c.remoteAddress).first(c.remoteAddress.lastIndexOf(u'.'));
        for (const FirewallRule &rule : book.rules) {
            if (blocked)
                break;
            if (!rule.isEnabled || rule.action == RuleAction::alert)
                continue;
            switch (rule.type) {
            case RuleType::domain:
                blocked = domain.contains(rule.pattern, Qt::CaseInsensitive);
                break;
            case RuleType::ip:
                blocked = c.remoteAddress == rule.pattern;
                break;
            case RuleType::ipRange:
                blocked =
                    QStringView(rule.pattern).first(std::max<qsizetype>(rule.pattern.lastIndexOf(u'.'), 0)) ==
                    network;
                break;
            case RuleType::app:
                blocked =
                    c.appId == rule.pattern || c.appName->compare(rule.pattern, Qt::CaseInsensitive) == 0;
                break;
            case RuleType::port:
                blocked = port == rule.pattern;
                break;
            case RuleType::country:
                blocked = c.country->compare(rule.pattern, Qt::CaseInsensitive) == 0;
                break;
            }
        }
        benchmark::DoNotOptimize(blocked);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_Verdict)->Arg(1)->Arg(1'000)->Arg(FirewallRuleBook::kMaxBlockListSize);
BENCHMARK(BM_HashSetAndRuleWalk)->Arg(1)->Arg(1'000)->Arg(FirewallRuleBook::kMaxBlockListSize);
BENCHMARK(BM_ListScan)->Arg(1)->Arg(1'000)->Arg(FirewallRuleBook::kMaxBlockListSize);
BENCHMARK_MAIN();
