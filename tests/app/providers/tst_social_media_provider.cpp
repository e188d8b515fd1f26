// Social media monitoring: the stored account list (reading, replacing, and never writing over
// entries it could not read), monitoring results that say the exposure check did not run, the
// username presence scan with its ordering, summaries and failures, and which links may be opened.
#include "providers/social_media_provider.h"

#include "core/preference_store.h"
#include "services/security/social_media_monitor_service.h"
#include "support/await.h"
#include "support/endpoint_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace kav::app;
using kav::test::await;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;

namespace {

const QString ScanPath = QStringLiteral("/api/v1/social/username-scan");
const QString &Key = SocialMediaMonitorService::AccountsKey;

QString arrayText(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QJsonArray storedArray()
{
    const auto text = PreferenceStore::instance().getString(Key);
    return text ? QJsonDocument::fromJson(text->toUtf8()).array() : QJsonArray();
}

QStringList idsOf(const QList<SocialAccount> &accounts)
{
    QStringList ids;
    for (const SocialAccount &account : accounts)
        ids << account.id;
    return ids;
}

QJsonObject presence(const char *platform, const char *status)
{
    return {{"platform", platform},
            {"url", QStringLiteral("https://%1.example/jane").arg(platform)},
            {"status", status}};
}

} // namespace

class TestSocialMediaProvider : public QObject {
    Q_OBJECT

    EndpointFixture env{EndpointFixture::deferred};

private Q_SLOTS:
    void init() { env.setUp(); }
    void cleanup() { env.tearDown(); }

    void storedAccountsLoad_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<bool>("holdsSaves");
        const QJsonObject minimal{{"id", "facebook_ana"}, {"username", "ana"}};
        const QJsonObject full =
            SocialAccount::create(SocialPlatform::twitter, QStringLiteral("jane")).toJson();
        QJsonObject badTime = SocialAccount::create(SocialPlatform::reddit, QStringLiteral("x")).toJson();
        badTime["last_checked"] = "yesterday";
        QTest::newRow("number skipped, minimal object read")
            << arrayText({3, minimal}) << QStringList{"facebook_ana"} << false;
        QTest::newRow("bad time ends the load")
            << arrayText({minimal, badTime, full}) << QStringList{"facebook_ana"} << false;
        QTest::newRow("repeated id keeps the first place")
            << arrayText({full, minimal, full}) << QStringList{"twitter_jane", "facebook_ana"} << false;
        QTest::newRow("object instead of a list") << "{\"id\":\"x\"}" << QStringList{"seeded"} << true;
        QTest::newRow("not JSON") << "[{" << QStringList{"seeded"} << true;
        QTest::newRow("empty text") << "" << QStringList{"seeded"} << false;
    }
    void storedAccountsLoad()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, ids);
        QFETCH(bool, holdsSaves);
        SocialMediaMonitorService service;
        PreferenceStore::instance().setString(
            Key, arrayText({QJsonObject{{"id", "seeded"}, {"username", "s"}, {"platform", "reddit"}}}));
        service.initialize();
        PreferenceStore::instance().setString(Key, stored);
        service.initialize();
        QCOMPARE(idsOf(service.getAccounts()), ids);
        QCOMPARE(service.savesHeldBack(), holdsSaves);
    }

    void minimalAccountDefaults()
    {
        const SocialAccount account =
            SocialAccount::fromJson({{"id", "i"}, {"username", "u"}, {"platform", "Twitter"}});
        QVERIFY(account.platform == SocialPlatform::facebook);
        QVERIFY(!account.isVerified);
        QVERIFY(!account.lastChecked);
        QVERIFY(!account.displayName && !account.profileUrl);
    }

    void unreadableAccountsAreNeverWrittenOver()
    {
        const QJsonObject minimal{{"id", "facebook_ana"}, {"username", "ana"}};
        const QJsonObject broken{{"id", "x"}, {"username", 5}};
        const QJsonObject after{{"id", "facebook_bo"}, {"username", "bo"}};
        PreferenceStore::instance().setString(Key, arrayText({minimal, broken, after}));
        SocialMediaMonitorService service;
        service.initialize();
        service.addAccount(SocialPlatform::tiktok, QStringLiteral("cy"));
        const QJsonArray saved = storedArray();
        QCOMPARE(saved.size(), 4);
        QCOMPARE(saved[0].toObject().value("id").toString(), QStringLiteral("facebook_ana"));
        QCOMPARE(saved[1].toObject().value("id").toString(), QStringLiteral("tiktok_cy"));
        QCOMPARE(saved[2].toObject(), broken);
        QCOMPARE(saved[3].toObject(), after);

        PreferenceStore::instance().setString(Key, QStringLiteral("not json"));
        service.initialize();
        service.addAccount(SocialPlatform::tiktok, QStringLiteral("dee"));
        QCOMPARE(PreferenceStore::instance().getString(Key), QStringLiteral("not json"));
        QVERIFY(idsOf(service.getAccounts()).contains(QStringLiteral("tiktok_dee")));
    }

    void addingReplacesInPlaceAndRoundTrips()
    {
        SocialMediaMonitorService service;
        service.initialize();
        const SocialAccount first = service.addAccount(SocialPlatform::twitter, QStringLiteral("@jane "));
        QCOMPARE(first.id, QStringLiteral("twitter_@jane "));
        QCOMPARE(first.profileUrl, QStringLiteral("https://x.com/@jane "));
        service.addAccount(SocialPlatform::reddit, QStringLiteral("bo"));
        await(service.scanAccount(first.id));
        service.addAccount(SocialPlatform::twitter, QStringLiteral("@jane "));
        QCOMPARE(idsOf(service.getAccounts()), (QStringList{"twitter_@jane ", "reddit_bo"}));
        QVERIFY(!service.getAccounts().first().lastChecked); // replaced: the check time is gone
        QCOMPARE(storedArray().size(), 2);

        SocialAccount checked = SocialAccount::create(SocialPlatform::linkedin, QStringLiteral("z"));
        checked.isVerified = true;
        checked.displayName = QStringLiteral("Zed");
        checked.lastChecked = QDateTime(QDate(2024, 5, 1), QTime(14, 3, 22, 123));
        QCOMPARE(checked.toJson().value("last_checked").toString(),
                 QStringLiteral("2024-05-01T14:03:22.123"));
        QCOMPARE(SocialAccount::fromJson(checked.toJson()), checked);
        QCOMPARE(checked.toJson().keys().size(), 7);
    }

    void monitoringSaysTheExposureCheckDidNotRun()
    {
        SocialMediaProvider provider;
        await(provider.initialize());
        await(provider.initialize()); // subscribes again: still one handler
        const auto account = await(provider.addAccount(SocialPlatform::instagram, QStringLiteral("ana")));
        QVERIFY(account);
        const QString storedBefore = PreferenceStore::instance().getString(Key).value_or(QString());
        env.clock().setNow(QDateTime(QDate(2026, 2, 1), QTime(9, 30)));
        QSignalSpy changes(&provider, &SocialMediaProvider::changed);
        const auto result = await(provider.scanAccount(account->id));
        QVERIFY(result && !result->exposureCheckRan);
        QVERIFY(!provider.isScanning());
        QCOMPARE(provider.accounts().first().lastChecked, env.clock().now());
        QCOMPARE(PreferenceStore::instance().getString(Key).value_or(QString()), storedBefore);
        const int direct = int(changes.count());
        QTRY_COMPARE(changes.count(), direct + 1); // the announced result, once
        QTest::qWait(20);
        QCOMPARE(changes.count(), direct + 1);
        QVERIFY(!provider.exposureCheckRan());
        QVERIFY(!provider.privacyAnalysisAvailable());
        QVERIFY(provider.alerts().isEmpty() && provider.exposures().isEmpty());

        await(provider.removeAccount(account->id));
        QVERIFY(!await(provider.scanAccount(account->id)));
        QVERIFY(!provider.isScanning());
    }

    void unknownAccountEmitsNothing()
    {
        SocialMediaMonitorService service;
        QSignalSpy results(&service, &SocialMediaMonitorService::resultReady);
        const QString message =
            kav::test::messageOf(kav::test::failureOf(service.scanAccount(QStringLiteral("nobody"))));
        QCOMPARE(message, QStringLiteral("Account not found: nobody"));
        QTest::qWait(20);
        QCOMPARE(results.count(), 0);
    }

    void usernameAnswers_data()
    {
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("found first, then couldn't check, then not found")
            << QJsonObject{{"username", "jane"},
                           {"results", QJsonArray{presence("a", "not_found"), presence("b", "found"),
                                                  presence("c", "blocked"), presence("d", "found"), 4}}}
            << QStringList{"b", "d", "c", "a"} << "Found on 2 of 4 platforms"
            << "@jane · 1 couldn't be checked";
        QTest::newRow("one entry is singular")
            << QJsonObject{{"username", "jane"}, {"results", QJsonArray{presence("a", "FOUND")}}}
            << QStringList{"a"} << "Found on 0 of 1 platform"
            << "@jane · 1 couldn't be checked";
        QTest::newRow("every entry decided")
            << QJsonObject{{"username", "jane"},
                           {"results", QJsonArray{presence("a", "found"), presence("b", "not_found"),
                                                  presence("c", "found")}}}
            << QStringList{"a", "c", "b"} << "Found on 2 of 3 platforms"
            << "@jane";
        QTest::newRow("no results, no username")
            << QJsonObject{} << QStringList() << "Found on 0 of 0 platforms"
            << "@";
    }
    void usernameAnswers()
    {
        QFETCH(QJsonObject, answer);
        QFETCH(QStringList, order);
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        env.backend().on("POST", ScanPath, FakeResponse::json(answer));
        SocialMediaProvider provider;
        await(provider.scanUsername(QStringLiteral("  jane ")));
        QCOMPARE(env.onlyRequest().json().toObject(), QJsonObject({{"username", "jane"}}));
        const auto &result = provider.usernameScanResult();
        QVERIFY(result);
        QStringList platforms;
        for (const UsernamePresence &entry : result->sortedForDisplay())
            platforms << entry.platform;
        QCOMPARE(platforms, order);
        QCOMPARE(result->summaryTitle(), title);
        QCOMPARE(result->summarySubtitle(), subtitle);
        QCOMPARE(UsernameScanResult::fromJson(result->toJson()), *result);
    }

    void usernameFailures()
    {
        const QJsonObject good{{"username", "jane"}, {"results", QJsonArray{presence("a", "found")}}};
        env.backend().onSequence(
            "POST", ScanPath,
            {FakeResponse::json(good), FakeResponse::json(QJsonObject{{"message", "Rate limited"}}, 400),
             FakeResponse::json(QJsonObject{{"results", QJsonArray{QJsonObject{{"status", 3}}}}}),
             FakeResponse::json(good)});
        SocialMediaProvider provider;
        await(provider.scanUsername(QStringLiteral("   ")));
        QVERIFY(env.backend().requests().isEmpty());
        QVERIFY(!provider.usernameScanResult());

        await(provider.scanUsername(QStringLiteral("jane")));
        await(provider.scanUsername(QStringLiteral("jane")));
        QCOMPARE(provider.usernameScanError(), QStringLiteral("Rate limited"));
        QCOMPARE(provider.usernameScanResult()->foundCount(), 1); // the earlier answer stays
        QVERIFY(!provider.isScanningUsername());

        await(provider.scanUsername(QStringLiteral("jane")));
        QCOMPARE(provider.usernameScanError(), QStringLiteral("Username scan failed"));

        QSignalSpy changes(&provider, &SocialMediaProvider::changed);
        auto next = provider.scanUsername(QStringLiteral("jane"));
        QVERIFY(!provider.usernameScanError()); // cleared before the scan goes out
        QVERIFY(provider.isScanningUsername());
        await(std::move(next));
        QVERIFY(!provider.usernameScanError());
    }

    void statusTexts()
    {
        QCOMPARE(monitoringStatusText(0),
                 QStringLiteral(
                     "No live analysis backend, so accounts can't be checked for impersonation, privacy "
                     "or exposure."));
        QCOMPARE(
            monitoringStatusText(1),
            QStringLiteral("1 account saved on this device. No live analysis backend, so they have not been "
                           "checked."));
        QVERIFY(monitoringStatusText(2).startsWith(QStringLiteral("2 accounts saved")));
    }

    void openableLinks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("openable");
        QTest::newRow("https") << "https://social.example/jane" << true;
        QTest::newRow("http upper case") << "HTTP://social.example/jane" << true;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("custom scheme") << "kavandor://login?code=1" << false;
        QTest::newRow("no host") << "https:///jane" << false;
        QTest::newRow("empty") << "" << false;
    }
    void openableLinks()
    {
        QFETCH(QString, url);
        QFETCH(bool, openable);
        QCOMPARE(bool(openableWebUrl(url)), openable);
        if (!openable)
            QVERIFY(!await(SocialMediaProvider::openProfile(url)));
    }
};

QTEST_GUILESS_MAIN(TestSocialMediaProvider)
#include "tst_social_media_provider.moc"
