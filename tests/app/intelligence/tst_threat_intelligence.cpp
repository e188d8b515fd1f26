// The intelligence feed against a fake backend: staleness, merging, storing, the six-hourly refresh,
// failing sources, authorisation and size limits.
#include "app/services/realtime/log_capture.h"
#include "support/fake_backend.h"

#include "core/clock.h"
#include "core/iso_date_time.h"
#include "core/preference_store.h"
#include "intelligence/local_intelligence_cache.h"
#include "intelligence/threat_intelligence_api.h"
#include "intelligence/threat_intelligence_manager.h"
#include "platform/secure_storage.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <ctime>
#include <memory>

using namespace std::chrono_literals;
using namespace kav::app;
using kav::test::FakeBackend;
using kav::test::FakeResponse;
using kav::test::LogCapture;

namespace {

const QString kPegasus = QStringLiteral("/api/v1/intelligence/pegasus");
const QString kCommunity = QStringLiteral("/api/v1/intelligence/community");
const QString kUrlhaus = QStringLiteral("/feeds/urlhaus");
const QString kOpenPhish = QStringLiteral("/feeds/openphish");

QJsonObject body(const QString &domainDescription, const QJsonObject &ips = {})
{
    return QJsonObject{
        {"domains", QJsonObject{{"evil.example", QJsonObject{{"value", "evil.example"},
                                                             {"description", domainDescription}}}}},
        {"ips", ips},
        {"last_updated", "2020-01-01T00:00:00"},
        {"version", 40},
    };
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct IntelFixture {
    ManualClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
    ScopedClock scopedClock{clock};
    QTemporaryDir dir;
    PreferenceStore store{dir.path() + QStringLiteral("/prefs.json")};
    InMemorySecureStorage secureStorage;
    FakeBackend backend;
    QString cacheDir = dir.path() + QStringLiteral("/Documents");

    IntelFixture()
    {
        PreferenceStore::setInstance(&store);
        SecureStorage::setInstance(&secureStorage);
        secureStorage.values.insert(QStringLiteral("kavandor_auth_token"), QStringLiteral("tok-1"));
        store.setString(ThreatIntelligenceAPI::UrlhausFeedUrlKey, backend.baseUrl().toString() + kUrlhaus);
        store.setString(ThreatIntelligenceAPI::OpenPhishFeedUrlKey,
                        backend.baseUrl().toString() + kOpenPhish);
        backend.on("GET", kPegasus, FakeResponse::json(body("pegasus")));
        backend.on(
            "GET", kCommunity,
            FakeResponse::json(body("community", QJsonObject{{"10.0.0.9", QJsonObject{{"type", "ip"}}}})));
        backend.on("GET", kUrlhaus,
                   FakeResponse::json(QJsonObject{{"query_status", "ok"}, {"urls", QJsonArray{}}}));
        backend.on("GET", kOpenPhish, FakeResponse::text("https://phish.example/login\n"));
    }
    ~IntelFixture()
    {
        SecureStorage::setInstance(nullptr);
        PreferenceStore::setInstance(nullptr);
    }

    std::unique_ptr<ThreatIntelligenceManager> makeManager()
    {
        return std::make_unique<ThreatIntelligenceManager>(
            std::make_unique<ThreatIntelligenceAPI>(backend.baseUrl().toString() +
                                                    QStringLiteral("/api/v1/intelligence")),
            std::make_unique<LocalIntelligenceCache>(cacheDir));
    }
    QString cacheFile() const { return cacheDir + QStringLiteral("/threat_intelligence_cache.json"); }
    void stampHoursAgo(double hours)
    {
        store.setString(LocalIntelligenceCache::LastUpdateKey,
                        toIsoString(clock.now().addMSecs(qint64(-hours * 3600 * 1000))));
    }
    void writeCache(const ThreatIntelligenceData &data)
    {
        QVERIFY(LocalIntelligenceCache(cacheDir).saveIntelligence(data));
    }
    QString stamp() const
    {
        return store.getString(LocalIntelligenceCache::LastUpdateKey).value_or(QString());
    }
};

ThreatIntelligenceData cachedData()
{
    ThreatIntelligenceData data = ThreatIntelligenceData::fromJson(QJsonObject{
        {"domains", QJsonObject{{"evil.example", QJsonObject{{"description", "cached"}}},
                                {"keep.example", QJsonObject{{"description", "kept"}}}}},
        {"last_updated", "2026-01-01T00:00:00.000"},
        {"version", 5},
    });
    return data;
}

} // namespace

Q_DECLARE_METATYPE(kav::test::FakeResponse)

class TestThreatIntelligence : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstRunFetchesStoresAndStamps()
    {
        IntelFixture f;
        auto manager = f.makeManager();
        LogCapture log;
        QCoro::waitFor(manager->initialize());

        QVERIFY(log.contains(QStringLiteral("[ThreatIntel] Cache outdated, fetching updates...")));
        QVERIFY(log.contains(QStringLiteral("[ThreatIntel] Updated with 2 indicators")));
        QVERIFY(log.contains(QStringLiteral("[Cache] Saved 2 indicators")));
        QVERIFY(manager->currentData());
        const ThreatIntelligenceData &data = *manager->currentData();
        // The community source comes after the Pegasus one: its indicator wins.
        QCOMPARE(data.domains.value("evil.example").description, QStringLiteral("community"));
        QCOMPARE(data.ips.keys(), QStringList{"10.0.0.9"});
        // A fetch is stamped now with version 0, whatever the sources said.
        QCOMPARE(data.lastUpdated, f.clock.now());
        QCOMPARE(data.version, 0);

        QCOMPARE(f.stamp(), toIsoString(f.clock.now()));
        QCOMPARE(LocalIntelligenceCache(f.cacheDir).loadIntelligence(), manager->currentData());

        QStringList feedOrder;
        for (const auto &request : f.backend.requests()) {
            if (request.path.startsWith(u"/feeds/"))
                feedOrder.append(request.path);
        }
        QCOMPARE(feedOrder, (QStringList{kUrlhaus, kOpenPhish}));
        QCOMPARE(f.backend.count("GET", kPegasus), 1);
        QCOMPARE(f.backend.count("GET", kCommunity), 1);
    }

    void startUpRefreshOnlyWhenStale_data()
    {
        QTest::addColumn<QString>("stamp"); // empty: absent
        QTest::addColumn<double>("hoursAgo");
        QTest::addColumn<bool>("fetches");
        QTest::newRow("23 hours ago") << "" << 23.0 << false;
        QTest::newRow("exactly a day ago") << "" << 24.0 << false;
        QTest::newRow("a day and a second ago") << "" << 24.0 + 1.0 / 3600 << true;
        QTest::newRow("a day and half a second ago") << "" << 24.0 + 0.5 / 3600 << true;
        QTest::newRow("25 hours ago") << "" << 25.0 << true;
        QTest::newRow("unreadable stamp") << "last Tuesday" << 0.0 << true;
    }
    void startUpRefreshOnlyWhenStale()
    {
        QFETCH(QString, stamp);
        QFETCH(double, hoursAgo);
        QFETCH(bool, fetches);
        IntelFixture f;
        f.writeCache(cachedData());
        if (stamp.isEmpty())
            f.stampHoursAgo(hoursAgo);
        else
            f.store.setString(LocalIntelligenceCache::LastUpdateKey, stamp);

        auto manager = f.makeManager();
        LogCapture log;
        QCoro::waitFor(manager->initialize());
        QVERIFY(log.contains(QStringLiteral("[ThreatIntel] Loaded 2 indicators from cache")));
        QCOMPARE(f.backend.count("GET", kPegasus), fetches ? 1 : 0);
        QCOMPARE(manager->currentData()->totalIndicators(), fetches ? 3 : 2);
    }

    void autoUpdateEverySixHours()
    {
        IntelFixture f;
        f.writeCache(cachedData());
        f.stampHoursAgo(23);
        auto manager = f.makeManager();
        QCoro::waitFor(manager->initialize());
        QCOMPARE(f.backend.requests().size(), 0);

        ThreatIntelligenceAutoUpdater updater(*manager);
        QSignalSpy updated(manager.get(), &ThreatIntelligenceManager::updated);
        LogCapture log;
        updater.startAutoUpdate();
        QVERIFY(log.contains(QStringLiteral("[AutoUpdate] Starting with 6h interval")));
        f.clock.advance(6h - 1ms);
        QVERIFY(!log.contains(QStringLiteral("[AutoUpdate] Running scheduled update...")));
        f.clock.advance(1ms);
        QVERIFY(log.contains(QStringLiteral("[AutoUpdate] Running scheduled update...")));
        QVERIFY(updated.wait());
        QCOMPARE(f.stamp(), toIsoString(f.clock.now()));

        f.clock.advance(6h);
        QVERIFY(updated.wait());
        QCOMPARE(f.backend.count("GET", kPegasus), 2);

        updater.startAutoUpdate(); // a restart replaces the timer, it does not add one
        f.clock.advance(6h);
        QVERIFY(updated.wait());
        QCOMPARE(f.backend.count("GET", kPegasus), 3);
    }

    void refreshMergesIntoCurrentData()
    {
        IntelFixture f;
        f.writeCache(cachedData());
        f.stampHoursAgo(25);
        auto manager = f.makeManager();
        QCoro::waitFor(manager->initialize());

        const ThreatIntelligenceData &data = *manager->currentData();
        QCOMPARE(data.domains.keys(), (QStringList{"evil.example", "keep.example"}));
        QCOMPARE(data.domains.value("evil.example").description, QStringLiteral("community"));
        QCOMPARE(data.domains.value("keep.example").description, QStringLiteral("kept"));
        QCOMPARE(data.ips.size(), 1);
        // The held body keeps the stamp and version it was loaded with.
        QCOMPARE(data.version, 5);
        QCOMPARE(data.lastUpdated, QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
        QCOMPARE(LocalIntelligenceCache(f.cacheDir).loadIntelligence(), manager->currentData());
    }

    void failingSources_data()
    {
        QTest::addColumn<FakeResponse>("pegasus");
        QTest::addColumn<FakeResponse>("community");
        QTest::addColumn<bool>("stored");
        QTest::newRow("both fail") << FakeResponse::json(QJsonObject{}, 500) << FakeResponse::drop() << false;
        QTest::newRow("both answer nonsense")
            << FakeResponse::malformedJson() << FakeResponse::json(QJsonArray{1, 2}) << false;
        QTest::newRow("bad indicator fails its body")
            << FakeResponse::json(QJsonObject{{"domains", QJsonObject{{"x", QJsonObject{{"tags", 1}}}}}})
            << FakeResponse::json(QJsonObject{}, 404) << false;
        QTest::newRow("Pegasus fails")
            << FakeResponse::json(QJsonObject{}, 503) << FakeResponse::json(body("community")) << true;
        QTest::newRow("community fails")
            << FakeResponse::json(body("pegasus")) << FakeResponse::malformedJson() << true;
    }
    void failingSources()
    {
        QFETCH(FakeResponse, pegasus);
        QFETCH(FakeResponse, community);
        QFETCH(bool, stored);
        IntelFixture f;
        f.backend.on("GET", kPegasus, pegasus);
        f.backend.on("GET", kCommunity, community);
        f.writeCache(cachedData());
        f.stampHoursAgo(25);
        const QString oldStamp = f.stamp();
        const QByteArray oldFile = readFile(f.cacheFile());

        auto manager = f.makeManager();
        LogCapture log;
        QCoro::waitFor(manager->initialize());

        QCOMPARE(f.stamp() != oldStamp, stored);
        QCOMPARE(readFile(f.cacheFile()) != oldFile, stored);
        QCOMPARE(log.contains(QStringLiteral("[ThreatIntel] Error updating intelligence: ")), !stored);
        if (!stored)
            QCOMPARE(manager->currentData(), std::optional<ThreatIntelligenceData>(cachedData()));
        else
            QCOMPARE(manager->currentData()->totalIndicators(), 2);
        QVERIFY(log.contains(QStringLiteral("Error fetching Pegasus IoCs: ")) ||
                log.contains(QStringLiteral("Error fetching community IoCs: ")));
    }

    void allFailWithoutCacheHoldsNothing()
    {
        IntelFixture f;
        f.backend.on("GET", kPegasus, FakeResponse::json(QJsonObject{}, 500));
        f.backend.on("GET", kCommunity, FakeResponse::json(QJsonObject{}, 500));
        auto manager = f.makeManager();
        QCoro::waitFor(manager->initialize());
        QVERIFY(!manager->currentData());
        QVERIFY(!QFile::exists(f.cacheFile()));
        QVERIFY(f.store.getString(LocalIntelligenceCache::LastUpdateKey) == std::nullopt);
    }

    void tokenGoesOnlyToTheBackend_data()
    {
        QTest::addColumn<QString>("token"); // "-": none stored
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("token stored") << "tok-1" << QByteArray("Bearer tok-1");
        QTest::newRow("empty token") << "" << QByteArray();
        QTest::newRow("no token") << "-" << QByteArray();
    }
    void tokenGoesOnlyToTheBackend()
    {
        QFETCH(QString, token);
        QFETCH(QByteArray, authorization);
        IntelFixture f;
        if (token == u"-")
            f.secureStorage.values.remove(QStringLiteral("kavandor_auth_token"));
        else
            f.secureStorage.values.insert(QStringLiteral("kavandor_auth_token"), token);
        auto manager = f.makeManager();
        QCoro::waitFor(manager->updateIntelligence());

        QCOMPARE(f.backend.requests().size(), 4);
        for (const auto &request : f.backend.requests()) {
            const bool backend = request.path.startsWith(u"/api/v1/intelligence/");
            QCOMPARE(request.header("authorization"), backend ? authorization : QByteArray());
            QCOMPARE(request.header("content-type"), QByteArray("application/json"));
        }
    }

    void backendAddress_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("backend");
        QTest::newRow("a source") << "https://api.example.org/api/v1/intelligence/pegasus" << true;
        QTest::newRow("the base") << "https://api.example.org/api/v1/intelligence" << true;
        QTest::newRow("a sibling path") << "https://api.example.org/api/v1/intelligencefeed" << false;
        QTest::newRow("another host")
            << "https://api.example.org.evil.example/api/v1/intelligence/x" << false;
        QTest::newRow("another port") << "https://api.example.org:8443/api/v1/intelligence/x" << false;
        QTest::newRow("plain http") << "http://api.example.org/api/v1/intelligence/x" << false;
        QTest::newRow("user info") << "https://u@api.example.org/api/v1/intelligence/x" << false;
    }
    void backendAddress()
    {
        QFETCH(QString, url);
        QFETCH(bool, backend);
        ThreatIntelligenceAPI api(QStringLiteral("https://api.example.org/api/v1/intelligence"));
        QCOMPARE(api.isBackendAddress(QUrl(url)), backend);
    }

    void publicFeedAddressesFromSettings()
    {
        IntelFixture f;
        f.store.setString(ThreatIntelligenceAPI::UrlhausFeedUrlKey,
                          QStringLiteral("http://feeds.example.org/recent"));
        f.store.remove(ThreatIntelligenceAPI::OpenPhishFeedUrlKey);
        const auto feeds = ThreatIntelligenceAPI::publicFeeds();
        QCOMPARE(feeds.size(), 2);
        QCOMPARE(feeds[0].first, QStringLiteral("abuse_ch"));
        QCOMPARE(feeds[0].second, QUrl(ThreatIntelligenceAPI::DefaultUrlhausFeedUrl)); // plain http refused
        QCOMPARE(feeds[1].first, QStringLiteral("openphish"));
        QCOMPARE(feeds[1].second, QUrl(ThreatIntelligenceAPI::DefaultOpenPhishFeedUrl));
    }

    void oversizedAnswersAreRefused()
    {
        IntelFixture f;
        QJsonObject many;
        for (int i = 0; i < 200; ++i)
            many.insert(QStringLiteral("host%1.example").arg(i),
                        QJsonObject{{"description", "padding padding"}});
        f.backend.on("GET", kPegasus, FakeResponse::json(QJsonObject{{"domains", many}}));
        f.backend.on("GET", kUrlhaus, FakeResponse::text(QByteArray(64 * 1024, 'x')));
        auto manager = f.makeManager();
        manager->api().setMaxAnswerBytes(4096);
        LogCapture log;
        QCoro::waitFor(manager->updateIntelligence());

        QVERIFY2(log.contains(QStringLiteral("Error fetching Pegasus IoCs: The answer is too large")),
                 qPrintable(log.lines().join(u'\n')));
        QVERIFY(log.contains(QStringLiteral("Error fetching abuse_ch: The answer is too large")));
        QCOMPARE(f.backend.count("GET", kOpenPhish), 1);        // the next feed is still fetched
        QCOMPARE(manager->currentData()->totalIndicators(), 2); // the community body only
    }

    void cacheFileRoundTripAndDamage()
    {
        IntelFixture f;
        LocalIntelligenceCache cache(f.cacheDir);
        QCOMPARE(cache.filePath(), f.cacheFile());
        QVERIFY(!cache.loadIntelligence());
        QVERIFY(cache.needsUpdate());

        const ThreatIntelligenceData data = cachedData();
        QVERIFY(cache.saveIntelligence(data));
        // Owner-only: the folder it created and the file (user, group and other bits).
        QCOMPARE(QFileInfo(f.cacheDir).permissions() & 0x0fff,
                 QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
        QCOMPARE(QFileInfo(f.cacheFile()).permissions() & 0x0fff,
                 QFileDevice::ReadUser | QFileDevice::WriteUser);
        QCOMPARE(cache.loadIntelligence(), std::optional<ThreatIntelligenceData>(data));
        QCOMPARE(cache.getLastUpdateTime(), std::optional<QDateTime>(f.clock.now()));
        QVERIFY(!cache.needsUpdate());

        // The log counts what the file holds: an indicator that cannot be written is not saved.
        {
            ThreatIntelligenceData withUnwritable = data;
            IndicatorOfCompromise unwritable = data.domains.value(QStringLiteral("evil.example"));
            unwritable.value = QStringLiteral("lost.example");
            unwritable.firstSeen = QDateTime();
            withUnwritable.domains.insert(unwritable.value, unwritable);
            LogCapture log;
            QVERIFY(cache.saveIntelligence(withUnwritable));
            QVERIFY(log.contains(QStringLiteral("[Cache] Saved 2 indicators")));
            QVERIFY(!log.contains(QStringLiteral("[Cache] Saved 3 indicators")));
            QCOMPARE(cache.loadIntelligence()->totalIndicators(), 2);
        }

        {
            QFile file(f.cacheFile());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("{\"domains\": {\"half");
        }
        LogCapture log;
        QVERIFY(!cache.loadIntelligence());
        QVERIFY(log.contains(QStringLiteral("[Cache] Error loading intelligence: ")));

        // With a recent stamp the manager starts without data and fetches nothing.
        auto manager = f.makeManager();
        QCoro::waitFor(manager->initialize());
        QVERIFY(!manager->currentData());
        QCOMPARE(f.backend.requests().size(), 0);
    }

    void datesInADaylightSavingZoneSurviveTheCache()
    {
        const QByteArray oldTz = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        tzset();
        const auto restoreTz = qScopeGuard([oldTz] {
            if (oldTz.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", oldTz);
            tzset();
        });
        IntelFixture f;
        LocalIntelligenceCache cache(f.cacheDir);

        // A local time in the spring gap, a time with an offset, and a year pushed past 9999.
        ThreatIntelligenceData data = ThreatIntelligenceData::fromJson(QJsonObject{
            {"domains",
             QJsonObject{{"gap.example", QJsonObject{{"last_seen", "2026-03-29T02:30:00"}}},
                         {"zoned.example", QJsonObject{{"last_seen", "2026-01-21T17:45:00+01:00"}}},
                         {"far.example", QJsonObject{{"first_seen", "9999-12-31T23:30:00-05:00"}}}}},
            {"last_updated", "2026-03-29T02:15:00"},
        });
        QVERIFY(cache.saveIntelligence(data));
        const auto loaded = cache.loadIntelligence();
        QVERIFY(loaded);
        QCOMPARE(*loaded, data);
        QVERIFY(loaded->domains.value(QStringLiteral("zoned.example")).lastSeenHasZone);
        QVERIFY(!loaded->domains.value(QStringLiteral("gap.example")).lastSeenHasZone);

        // One unreadable record is left out; the rest of the file stays.
        QJsonObject file = QJsonDocument::fromJson(readFile(f.cacheFile())).object();
        QJsonObject domains = file.value("domains").toObject();
        domains.insert("bad.example", QJsonObject{{"last_seen", "not a date"}});
        file.insert("domains", domains);
        {
            QFile out(f.cacheFile());
            QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(QJsonDocument(file).toJson());
        }
        const auto partial = cache.loadIntelligence();
        QVERIFY(partial);
        QStringList kept = partial->domains.keys();
        kept.sort();
        QCOMPARE(kept, (QStringList{"far.example", "gap.example", "zoned.example"}));

        // A stored stamp in the gap still ages.
        f.store.setString(LocalIntelligenceCache::LastUpdateKey, QStringLiteral("2026-03-29T02:30:00.000"));
        f.clock.setNow(QDateTime(QDate(2026, 3, 29), QTime(12, 0)));
        QVERIFY(!cache.needsUpdate());
        f.clock.setNow(QDateTime(QDate(2026, 3, 31), QTime(12, 0)));
        QVERIFY(cache.needsUpdate());
    }

    void failedSaveKeepsTheStamp()
    {
        IntelFixture f;
        f.stampHoursAgo(30);
        const QString oldStamp = f.stamp();
        { // a file where the folder should be
            QFile blocker(f.cacheDir);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        auto manager = f.makeManager();
        LogCapture log;
        QCoro::waitFor(manager->initialize());
        QVERIFY(log.contains(QStringLiteral("[Cache] Error saving intelligence: ")));
        QCOMPARE(f.stamp(), oldStamp);
    }
};

QTEST_GUILESS_MAIN(TestThreatIntelligence)
#include "tst_threat_intelligence.moc"
