// The link provider against the fake backend: local verdicts from the lists, the check flow and its
// stored history, the list operations and their synchronisation with the backend.
#include "providers/url_provider.h"

#include "support/await.h"
#include "support/endpoint_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace kav::app;
using namespace std::chrono_literals;
using kav::test::await;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;
using kav::test::RecordedRequest;

namespace {

const QString CheckPath = QStringLiteral("/api/v1/url/check");
const QString WhitelistPath = QStringLiteral("/api/v1/url/whitelist");
const QString BlacklistPath = QStringLiteral("/api/v1/url/blacklist");

// A backend verdict for the link in the request body.
FakeResponse verdictFor(const RecordedRequest &request, bool safe = true)
{
    const QString url = request.json().toObject().value(QStringLiteral("url")).toString();
    return FakeResponse::json(QJsonObject{{"url", url},
                                          {"domain", UrlProvider::extractDomain(url)},
                                          {"is_safe", safe},
                                          {"should_block", !safe},
                                          {"category", safe ? "safe" : "phishing"},
                                          {"threat_level", safe ? "info" : "high"},
                                          {"checked_at", "2026-03-01T10:15:30Z"}});
}

QJsonArray storedArray(PreferenceStore &prefs, const QString &key)
{
    return QJsonDocument::fromJson(prefs.getString(key).value_or(QString()).toUtf8()).array();
}

QJsonObject listEntry(const QString &domain, const QString &serverId)
{
    return QJsonObject{{"domain", domain},
                       {"added_at", "2026-01-01T00:00:00"},
                       {"server_id", serverId},
                       {"pending_sync", false}};
}

} // namespace

class TestUrlProvider : public QObject {
    Q_OBJECT

    EndpointFixture env{EndpointFixture::deferred};

private Q_SLOTS:
    void init()
    {
        env.setUp();
        env.backend().on("POST", CheckPath, [](const RecordedRequest &r) { return verdictFor(r); });
        env.backend().on("GET", WhitelistPath, FakeResponse::json(QJsonObject{{"entries", QJsonArray{}}}));
        env.backend().on("GET", BlacklistPath, FakeResponse::json(QJsonObject{{"entries", QJsonArray{}}}));
    }
    void cleanup() { env.tearDown(); }

    void normalisesAndExtractsTheDomain_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("normalised");
        QTest::addColumn<QString>("domain");
        QTest::newRow("bare host, spaces") << "  example.com  "
                                           << "https://example.com"
                                           << "example.com";
        QTest::newRow("mixed case, port, path, query") << "Shop.Example.COM:8443/a/B?q=1#f"
                                                       << "https://Shop.Example.COM:8443/a/B?q=1#f"
                                                       << "shop.example.com";
        QTest::newRow("scheme in capitals") << "HTTP://X.example/p"
                                            << "HTTP://X.example/p"
                                            << "x.example";
        QTest::newRow("www stays") << "http://www.example.com"
                                   << "http://www.example.com"
                                   << "www.example.com";
        QTest::newRow("user info dropped") << "https://bob@host.example/"
                                           << "https://bob@host.example/"
                                           << "host.example";
        QTest::newRow("ipv6 literal") << "http://[::1]:80/"
                                      << "http://[::1]:80/"
                                      << "::1";
        QTest::newRow("unparsable: as passed") << "exa mple"
                                               << "https://exa mple"
                                               << "exa mple";
    }
    void normalisesAndExtractsTheDomain()
    {
        QFETCH(QString, typed);
        QFETCH(QString, normalised);
        QFETCH(QString, domain);
        QCOMPARE(UrlProvider::normalizeUrl(typed), normalised);
        QCOMPARE(UrlProvider::normalizeUrl(normalised), normalised);
        QCOMPARE(UrlProvider::extractDomain(typed), domain);
    }

    void addingStoresTheLowerCaseHostOnce()
    {
        env.backend().on("POST", WhitelistPath, FakeResponse::json(QJsonObject{{"id", "srv-1"}}));
        UrlProvider provider;
        await(provider.loadLists());
        await(provider.addToWhitelist(QStringLiteral("Example.COM/path")));
        await(provider.addToWhitelist(QStringLiteral("https://EXAMPLE.com:443/other")));

        QCOMPARE(provider.whitelist().size(), 1);
        const UrlListEntry entry = provider.whitelist().first();
        QCOMPARE(entry.domain, QStringLiteral("example.com"));
        QCOMPARE(entry.serverId, QStringLiteral("srv-1"));
        QVERIFY(!entry.pendingSync);
        QCOMPARE(env.backend().count("POST", WhitelistPath), 1);
        QCOMPARE(env.onlyRequest().json(), QJsonValue(QJsonObject{{"domain", "example.com"}}));
        QCOMPARE(storedArray(env.prefs(), QStringLiteral("url_whitelist")).first()["domain"].toString(),
                 QStringLiteral("example.com"));
    }

    void localVerdictsComeFromTheLists_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("local");
        QTest::addColumn<bool>("safe");
        QTest::newRow("allowed, spaces and capitals") << "  EXAMPLE.com/login " << true << true;
        QTest::newRow("www form is not the listed host") << "www.example.com" << false << true;
        QTest::newRow("subdomain is not the listed host") << "a.example.com" << false << true;
        QTest::newRow("blocked") << "http://bad.example/x" << true << false;
        QTest::newRow("on both lists: allowed") << "both.example" << true << true;
    }
    void localVerdictsComeFromTheLists()
    {
        QFETCH(QString, typed);
        QFETCH(bool, local);
        QFETCH(bool, safe);
        env.prefs().setString(
            QStringLiteral("url_whitelist"),
            QJsonDocument(QJsonArray{listEntry("example.com", "w1"), listEntry("both.example", "w2")})
                .toJson());
        env.prefs().setString(
            QStringLiteral("url_blacklist"),
            QJsonDocument(QJsonArray{listEntry("bad.example", "b1"), listEntry("both.example", "b2")})
                .toJson());
        UrlProvider provider;
        await(provider.loadLists());
        QSignalSpy changed(&provider, &UrlProvider::changed);

        const auto verdict = await(provider.checkUrl(typed));

        QVERIFY(verdict);
        QCOMPARE(verdict->isSafe, safe);
        QCOMPARE(env.backend().count("POST", CheckPath), local ? 0 : 1);
        QCOMPARE(provider.history().size(), local ? 0 : 1);
        if (local) {
            QCOMPARE(changed.count(), 0);
            QCOMPARE(verdict->confidence, 1.0);
            QCOMPARE(verdict->recommendation, safe
                                                  ? QStringLiteral("This domain is on your whitelist.")
                                                  : QStringLiteral("This domain has been manually blocked."));
        }
    }

    void refusedWhenSwitchedOff()
    {
        env.prefs().setBool(QStringLiteral("prot_url"), false);
        UrlProvider provider;
        QCOMPARE(await(provider.checkUrl(QStringLiteral("example.com"))), std::nullopt);
        QCOMPARE(provider.error(), QStringLiteral("URL protection is disabled in Settings."));
        QVERIFY(provider.history().isEmpty());
        QCOMPARE(env.backend().count("POST", CheckPath), 0);
        // An empty link is answered before the switch is read: nothing changes.
        QSignalSpy changed(&provider, &UrlProvider::changed);
        QCOMPARE(await(provider.checkUrl(QString())), std::nullopt);
        QCOMPARE(changed.count(), 0);
    }

    void storesTheNewestHundredFinishedChecks()
    {
        QJsonArray stored;
        for (int i = 0; i < 150; ++i)
            stored.append(QJsonObject{{"id", QString::number(1000 - i)},
                                      {"url", QStringLiteral("https://old%1.example").arg(i)},
                                      {"checked_at", "2026-01-01T00:00:00"}});
        env.prefs().setString(QStringLiteral("url_check_history"), QJsonDocument(stored).toJson());
        env.backend().on("POST", CheckPath, [](const RecordedRequest &r) {
            FakeResponse answer = verdictFor(r);
            if (r.json().toObject().value("url").toString().contains("slow"))
                answer.delay = 1500ms;
            return answer;
        });
        UrlProvider provider;
        await(provider.loadHistory());
        QCOMPARE(provider.history().size(), 150);

        auto slow = provider.checkUrl(QStringLiteral("slow.example"));
        await(provider.checkUrl(QStringLiteral("fast.example")));

        QVERIFY(provider.history().at(1).isPending);
        const QJsonArray saved = storedArray(env.prefs(), QStringLiteral("url_check_history"));
        QCOMPARE(saved.size(), 100);
        QCOMPARE(saved.first()["url"].toString(), QStringLiteral("https://fast.example"));
        QCOMPARE(saved.last()["url"].toString(), QStringLiteral("https://old98.example"));
        QVERIFY(saved.first()["result"].isObject());

        UrlProvider restarted;
        await(restarted.loadHistory());
        QCOMPARE(restarted.history().size(), 100);
        QVERIFY(restarted.history().first().result);
        await(slow);
    }

    void checksInOneMillisecondKeepTheirOwnEntries()
    {
        // The manual clock stands still, so both checks start in the same millisecond.
        UrlProvider provider;
        auto first = provider.checkUrl(QStringLiteral("one.example"));
        auto second = provider.checkUrl(QStringLiteral("two.example"));
        QCOMPARE(provider.history().size(), 2);
        QVERIFY(provider.history().at(0).id != provider.history().at(1).id);
        await(first);
        await(second);
        QCOMPARE(provider.history().size(), 2);
        for (const UrlCheckEntry &entry : provider.history())
            QCOMPARE(entry.result->url, entry.url);
        QCOMPARE(provider.stats().totalChecked, 2);
    }

    void failedCheckRemovesThePendingEntry()
    {
        env.backend().on("POST", CheckPath, FakeResponse::drop());
        UrlProvider provider;
        QSignalSpy changed(&provider, &UrlProvider::changed);
        QCOMPARE(await(provider.checkUrl(QStringLiteral("down.example"))), std::nullopt);
        QVERIFY(provider.history().isEmpty());
        QVERIFY(!provider.isCheckingUrl());
        QVERIFY2(provider.error()->startsWith(QStringLiteral("Failed to check URL: ApiError(null): ")),
                 qPrintable(*provider.error()));
        QCOMPARE(changed.count(), 2); // pending entry shown, then removed
        QVERIFY(!env.prefs().contains(QStringLiteral("url_check_history")));
    }

    void unreadableHistoryIsKeptUntilCleared()
    {
        env.prefs().setString(QStringLiteral("url_check_history"), QStringLiteral("{not json"));
        UrlProvider provider;
        await(provider.loadHistory());
        QVERIFY(await(provider.checkUrl(QStringLiteral("a.example"))));
        QCOMPARE(env.prefs().getString(QStringLiteral("url_check_history")), QStringLiteral("{not json"));
        provider.clearHistory();
        QCOMPARE(env.prefs().getString(QStringLiteral("url_check_history")), QStringLiteral("[]"));
    }

    void storedEntriesAreRestoredOneByOne()
    {
        const QJsonObject good{{"id", "1"},
                               {"url", "https://a.example"},
                               {"checked_at", "2026-01-01T00:00:00"},
                               {"result", QJsonObject{{"url", "https://a.example"},
                                                      {"is_safe", false},
                                                      {"should_block", true},
                                                      {"category", "malware"},
                                                      {"threat_level", "high"},
                                                      {"block_reason", "Drops malware"},
                                                      {"checked_at", "2026-01-01T00:00:00Z"}}}};
        const QJsonObject noTime{{"id", "2"}, {"url", "https://b.example"}};
        env.prefs().setString(QStringLiteral("url_check_history"),
                              QJsonDocument(QJsonArray{good, noTime}).toJson());
        UrlProvider provider;
        await(provider.init());
        QCOMPARE(provider.history().size(), 1);
        const UrlReputationResult verdict = *provider.history().first().result;
        QCOMPARE(verdict.recommendation, QStringLiteral("Drops malware"));
        QCOMPARE(verdict.threats.size(), 1);
        QCOMPARE(provider.stats(), (UrlStats{1, 1, 0, 0, 1, 0}));
        QCOMPARE(provider.recentThreats().size(), 1);
    }

    void removalPathIsOneSegmentAndFailureIsQueued()
    {
        env.prefs().setString(QStringLiteral("url_blacklist"),
                              QJsonDocument(QJsonArray{listEntry("bad.example", "a/b c")}).toJson());
        env.backend().setFallback(
            [](const RecordedRequest &) { return FakeResponse::json(QJsonObject{}, 500); });
        UrlProvider provider;
        await(provider.loadLists());
        await(provider.removeFromBlacklist(QStringLiteral("bad.example")));

        QVERIFY(provider.blacklist().isEmpty());
        QVERIFY(!env.backend().requests().isEmpty());
        for (const RecordedRequest &request : env.backend().requests()) // the client may retry a 500
            QCOMPARE(request.path, QStringLiteral("/api/v1/url/list/a%2Fb%20c"));
        QCOMPARE(provider.pendingServerRemovals(), QStringList{"a/b c"});
        QVERIFY(provider.listSyncError()->startsWith(
            QStringLiteral("Failed to remove list entry \"bad.example\" from the backend: ")));
        QCOMPARE(env.prefs().getStringList(QStringLiteral("url_list_pending_removals")),
                 QStringList{"a/b c"});
    }

    void syncWorksOffRemovalsPushesAndPulls()
    {
        env.prefs().setStringList(QStringLiteral("url_list_pending_removals"), {"gone", "..", "srv-9"});
        env.prefs().setString(QStringLiteral("url_whitelist"),
                              QJsonDocument(QJsonArray{QJsonObject{{"domain", "local.example"},
                                                                   {"added_at", "2026-01-01T00:00:00"},
                                                                   {"pending_sync", true}}})
                                  .toJson());
        env.backend().on("DELETE", QStringLiteral("/api/v1/url/list/gone"),
                         FakeResponse::json(QJsonObject{}, 404));
        env.backend().on("DELETE", QStringLiteral("/api/v1/url/list/srv-9"), FakeResponse::empty());
        env.backend().on(
            "POST", WhitelistPath,
            FakeResponse::json(EndpointFixture::sample(QStringLiteral("links/url_list_added.json"))));
        env.backend().on(
            "GET", WhitelistPath,
            FakeResponse::json(EndpointFixture::sample(QStringLiteral("links/url_list_entries.json"))));

        UrlProvider provider;
        await(provider.loadLists());
        await(provider.syncListsWithBackend());

        QVERIFY(provider.listsSynced());
        QCOMPARE(provider.listSyncError(), std::nullopt);
        QVERIFY(provider.pendingServerRemovals().isEmpty()); // ".." cannot be addressed: dropped unsent
        int deletions = 0;
        for (const RecordedRequest &request : env.backend().requests())
            deletions += request.method == "DELETE" ? 1 : 0;
        QCOMPARE(deletions, 2);
        QStringList domains;
        for (const UrlListEntry &entry : provider.whitelist())
            domains.append(entry.domain);
        QCOMPARE(domains, (QStringList{"local.example", "https://Raw.example/x"}));
        QCOMPARE(provider.whitelist().at(1).reason, QStringLiteral("team"));
        QCOMPARE(env.backend().requests("POST", WhitelistPath).first().json(),
                 QJsonValue(QJsonObject{{"domain", "local.example"}}));
    }

    void syncStopsAtAServerError()
    {
        env.prefs().setStringList(QStringLiteral("url_list_pending_removals"), {"srv-1"});
        // The error text mentions 404, but the status is 500: the removal is still owed.
        env.backend().on("DELETE", QStringLiteral("/api/v1/url/list/srv-1"),
                         FakeResponse::json(QJsonObject{{"message", "upstream said 404 not found"}}, 500));
        UrlProvider provider;
        await(provider.init());
        QTRY_VERIFY(provider.listSyncError().has_value());

        QVERIFY(!provider.listsSynced());
        QVERIFY(provider.listSyncError()->startsWith(QStringLiteral("List sync with backend failed: ")));
        QCOMPARE(provider.pendingServerRemovals(), QStringList{"srv-1"});
        QCOMPARE(env.backend().count("GET", WhitelistPath), 0);
    }

    void blockingAnAllowedDomainMovesIt()
    {
        env.prefs().setString(QStringLiteral("url_whitelist"),
                              QJsonDocument(QJsonArray{listEntry("move.example", "w1")}).toJson());
        env.backend().on("DELETE", QStringLiteral("/api/v1/url/list/w1"), FakeResponse::empty());
        env.backend().on("POST", BlacklistPath, FakeResponse::drop());
        UrlProvider provider;
        await(provider.loadLists());
        await(provider.addToBlacklist(QStringLiteral("MOVE.example")));

        QVERIFY(provider.whitelist().isEmpty());
        QCOMPARE(provider.blacklist().size(), 1);
        QVERIFY(provider.blacklist().first().pendingSync);
        QVERIFY(provider.listSyncError()->startsWith(
            QStringLiteral("Failed to sync list entry \"move.example\": ")));
        QCOMPARE(env.backend().count("DELETE", QStringLiteral("/api/v1/url/list/w1")), 1);
        QVERIFY(!await(provider.checkUrl(QStringLiteral("move.example")))->isSafe);
    }

    void domainLookupKeepsTheLastRecordOnFailure()
    {
        env.backend().on(
            "GET", QStringLiteral("/api/v1/url/reputation/good.example"),
            FakeResponse::json(EndpointFixture::sample(QStringLiteral("links/domain_reputation.json"))));
        env.backend().on("GET", QStringLiteral("/api/v1/url/reputation/a%2Fb"),
                         FakeResponse::json(QJsonObject{}, 503));
        UrlProvider provider;
        QVERIFY(await(provider.getDomainDetails(QStringLiteral("good.example"))));
        QCOMPARE(await(provider.getDomainDetails(QStringLiteral("a/b"))), std::nullopt);
        QVERIFY(provider.domainDetails());
        QVERIFY(provider.error()->startsWith(QStringLiteral("Failed to get domain details: ")));
    }
};

QTEST_GUILESS_MAIN(TestUrlProvider)
#include "tst_url_provider.moc"
