// One firewall verdict against block lists of N domains and N addresses (N up to the largest size a
// list takes) and a full rule list that the connection walks to its end: the cost must not grow with
// N, since the lists are hashed (a domain is looked up once per label suffix, an address once exactly
// and once by its /24 network). BM_ListScan walks the domain list entry by entry for comparison.
#include "services/security/network_firewall_service.h"

#include <benchmark/benchmark.h>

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

} // namespace

BENCHMARK(BM_Verdict)->Arg(1)->Arg(1'000)->Arg(FirewallRuleBook::kMaxBlockListSize);
BENCHMARK(BM_ListScan)->Arg(1)->Arg(1'000)->Arg(FirewallRuleBook::kMaxBlockListSize);
BENCHMARK_MAIN();
