// A local link verdict with allow and block lists of N domains each: the cost of one check (a link
// on the block list, and a link on neither list) must not grow with N. BM_ListScan walks both lists
// entry by entry, as a check without the domain index would; BM_HashSetMatcher is the limit a reader
// would name: the link's host taken by QUrl and looked up in a plain std::unordered_set of each list.
#include "core/preference_store.h"
#include "providers/url_provider.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <benchmark/benchmark.h>

#include <memory>
#include <unordered_set>

using kav::app::PreferenceStore;
using kav::app::UrlListEntry;
using kav::app::UrlProvider;

namespace {

QString listText(const QString &prefix, qint64 count)
{
    QJsonArray array;
    for (qint64 i = 0; i < count; ++i)
        array.append(QJsonObject{{"domain", QStringLiteral("%1-%2.example").arg(prefix).arg(i)},
                                 {"added_at", "2026-01-01T00:00:00"},
                                 {"pending_sync", false}});
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// A provider whose lists hold `count` allowed and `count` blocked domains.
struct Lists {
    explicit Lists(qint64 count) : store(dir.filePath(QStringLiteral("preferences.json")))
    {
        store.setString(QStringLiteral("url_whitelist"), listText(QStringLiteral("good"), count));
        store.setString(QStringLiteral("url_blacklist"), listText(QStringLiteral("bad"), count));
        PreferenceStore::setInstance(&store);
        provider = std::make_unique<UrlProvider>();
        auto load = provider->loadLists(); // completes without suspending
        Q_UNUSED(load);
    }
    ~Lists()
    {
        provider.reset();
        PreferenceStore::setInstance(nullptr);
    }
    QTemporaryDir dir;
    PreferenceStore store;
    std::unique_ptr<UrlProvider> provider;
};

void BM_LocalVerdict(benchmark::State &state)
{
    Lists lists(state.range(0));
    const QString blocked = QStringLiteral("https://BAD-%1.example/login").arg(state.range(0) / 2);
    const QString unlisted = QStringLiteral("https://elsewhere.example/login");
    if (!lists.provider->localVerdict(blocked) || lists.provider->localVerdict(unlisted)) {
        state.SkipWithError("lists not loaded");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(lists.provider->localVerdict(blocked));
        benchmark::DoNotOptimize(lists.provider->localVerdict(unlisted));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_LocalVerdict)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_ListScan(benchmark::State &state)
{
    Lists lists(state.range(0));
    const QList<UrlListEntry> allowed = lists.provider->whitelist();
    const QList<UrlListEntry> blocked = lists.provider->blacklist();
    const QString links[] = {QStringLiteral("https://BAD-%1.example/login").arg(state.range(0) / 2),
                             QStringLiteral("https://elsewhere.example/login")};
    for (auto _ : state) {
        for (const QString &link : links) {
            const QString domain = UrlProvider::extractDomain(UrlProvider::normalizeUrl(link));
            const auto matches = [&](const UrlListEntry &entry) { return entry.domain == domain; };
            bool found = std::any_of(allowed.cbegin(), allowed.cend(), matches) ||
                         std::any_of(blocked.cbegin(), blocked.cend(), matches);
            benchmark::DoNotOptimize(found);
        }
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_ListScan)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_HashSetMatcher(benchmark::State &state)
{
    Lists lists(state.range(0));
    std::unordered_set<QString> allowed;
    std::unordered_set<QString> blocked;
    for (const UrlListEntry &entry : lists.provider->whitelist())
        allowed.insert(entry.domain);
    for (const UrlListEntry &entry : lists.provider->blacklist())
        blocked.insert(entry.domain);
    const QString links[] = {QStringLiteral("https://BAD-%1.example/login").arg(state.range(0) / 2),
                             QStringLiteral("https://elsewhere.example/login")};
    for (auto _ : state) {
        for (const QString &link : links) {
            const QString host = QUrl(link).host();
            const bool found = allowed.count(host) > 0 || blocked.count(host) > 0;
            benchmark::DoNotOptimize(found);
        }
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_HashSetMatcher)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
