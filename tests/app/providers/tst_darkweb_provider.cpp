// The dark-web monitor: its asset records and cache, the small display rules, and the provider
// against a fake backend (start-up merge, adding and removing assets, the e-mail and password checks,
// read marks and counters).
#include "models/exposure/darkweb_models.h"
#include "providers/darkweb_provider.h"

#include "support/await.h"
#include "support/endpoint_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace kav::app;
using namespace kav::app::darkweb;
using kav::test::await;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;

namespace {

const QString kMonitor = QStringLiteral("/api/v1/darkweb/monitor");
const QString kEmailCheck = QStringLiteral("/api/v1/darkweb/check/email");
const QString kPasswordCheck = QStringLiteral("/api/v1/darkweb/check/password");
const QString kAlerts = QStringLiteral("/api/v1/darkweb/alerts");

QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

MonitoredAsset asset(const QString &id, AssetType type, const QString &value, bool monitoring = true)
{
    MonitoredAsset a;
    a.id = id;
    a.type = type;
    a.value = value;
    a.addedAt = QDateTime(QDate(2026, 1, 1), QTime(9, 0));
    a.isMonitoring = monitoring;
    return a;
}

QJsonObject alertJson(const QString &id, const QString &severity, bool read)
{
    return QJsonObject{{"id", id},
                       {"asset_type", "email"},
                       {"asset_value", "an***@example.com"},
                       {"severity", severity},
                       {"detected_at", "2026-01-01T08:00:00"},
                       {"is_read", read},
                       {"breach", QJsonObject{{"name", "Adobe"}, {"domain", "adobe.com"}}}};
}

} // namespace

Q_DECLARE_METATYPE(kav::test::FakeResponse)

class TestDarkWebProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_env.setUp();
        m_env.backend().on("GET", kMonitor, FakeResponse::json(QJsonObject{{"assets", QJsonArray{}}}));
        m_env.backend().on("GET", kAlerts,
                           FakeResponse::json(QJsonObject{{"unread", QJsonArray{}}, {"read", QJsonArray{}}}));
        m_env.backend().on("POST", kEmailCheck,
                           FakeResponse::json(parse(R"({"email": "x", "is_breached": true, "breach_count": 2,
                               "breaches": [{"name": "Adobe"}, {"name": "Canva"}]})")));
    }
    void cleanup() { m_env.tearDown(); }

    void displayValue_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("masked");
        QTest::addColumn<QString>("shown");
        QTest::newRow("email long") << int(AssetType::email) << "anna@example.com"
                                    << ""
                                    << "an***@example.com";
        QTest::newRow("email short local") << int(AssetType::email) << "an@example.com"
                                           << ""
                                           << "an@example.com";
        QTest::newRow("email two at") << int(AssetType::email) << "a@b@c.com"
                                      << ""
                                      << "a@b@c.com";
        QTest::newRow("phone of 4") << int(AssetType::phone) << "1234"
                                    << ""
                                    << "1234";
        QTest::newRow("phone of 9") << int(AssetType::phone) << "555123456"
                                    << ""
                                    << "***3456";
        QTest::newRow("password") << int(AssetType::password) << "hunter2"
                                  << "" << QString(8, QChar(0x2022));
        QTest::newRow("domain") << int(AssetType::domain) << "example.com"
                                << ""
                                << "example.com";
        QTest::newRow("masked wins") << int(AssetType::email) << "anna@example.com"
                                     << "a…@e…"
                                     << "a…@e…";
    }
    void displayValue()
    {
        QFETCH(int, type);
        QFETCH(QString, value);
        QFETCH(QString, masked);
        QFETCH(QString, shown);
        MonitoredAsset a = asset("1", AssetType(type), value);
        if (!masked.isEmpty())
            a.maskedValue = masked;
        QCOMPARE(a.displayValue(), shown);
    }

    void cacheRoundTripAndCorruptEntries()
    {
        MonitoredAsset checked = asset("7", AssetType::email, "Anna@Example.com", false);
        checked.maskedValue = QStringLiteral("an***@example.com");
        checked.lastChecked = QDateTime(QDate(2026, 1, 2), QTime(10, 30, 15, 250));
        checked.breachCount = 3;
        const MonitoredAsset plain = asset("8", AssetType::domain, "example.com");
        const AssetCacheRead back = readAssetCache(writeAssetCache({checked, plain}));
        QVERIFY(!back.failure);
        QCOMPARE(back.assets, (QList<MonitoredAsset>{checked, plain}));
        // Optional keys are left out when absent.
        const QJsonObject json = plain.toJson();
        QVERIFY(!json.contains("masked_value") && !json.contains("last_checked"));

        const AssetCacheRead mixed = readAssetCache(R"([
            {"id": "1", "type": "phone", "value": "555", "added_at": "2026-01-01T00:00:00"},
            {"id": "2", "value": "x", "added_at": "not a date"},
            {"id": "3", "type": "fax", "value": "y", "added_at": "2026-01-01T00:00:00", "last_checked": "nope"},
            {"type": "email", "value": "z", "added_at": "2026-01-01T00:00:00"},
            "text",
            {"id": "4", "type": "fax", "value": "w", "added_at": "2026-01-01T00:00:00"}])");
        QCOMPARE(mixed.assets.size(), 2);
        QCOMPARE(mixed.assets.at(0).type, AssetType::phone);
        QVERIFY(mixed.assets.at(0).isMonitoring);
        QCOMPARE(mixed.assets.at(1).type, AssetType::email); // unknown kind
        QCOMPARE(mixed.skipped.size(), 4);
        QVERIFY(readAssetCache("{}").failure);
        QVERIFY(readAssetCache("[").failure);
    }

    void passwordAssetsAreNeverCachedInTheClear()
    {
        const QJsonObject json = asset("9", AssetType::password, "hunter2").toJson();
        QCOMPARE(json.value("value").toString(), QString());
        QVERIFY(!writeAssetCache({asset("9", AssetType::password, "hunter2")}).contains("hunter2"));
    }

    void rules_data()
    {
        QTest::addColumn<QString>("got");
        QTest::addColumn<QString>("expected");
        QTest::newRow("prefix of password") << passwordHashPrefix("password") << "5BAA6";
        QTest::newRow("prefix keeps spaces")
            << QString::number(passwordHashPrefix("password ") == "5BAA6") << "0";
        QTest::newRow("count 999") << compactCount(999) << "999";
        QTest::newRow("count 1500") << compactCount(1500) << "1.5K";
        QTest::newRow("count 999999") << compactCount(999999) << "1000.0K";
        QTest::newRow("count 1000000") << compactCount(1000000) << "1.0M";
        QTest::newRow("count 2.5B") << compactCount(2500000000) << "2.5B";
        QTest::newRow("date") << breachDateText(QDate(2019, 3, 7)) << "2019-03-07";
        QTest::newRow("email empty") << emailInputError("") << "Please enter an email";
        QTest::newRow("email fine") << emailInputError("a.b-c_d@mail.example.org") << "";
        QTest::newRow("email no dot") << emailInputError("a@example") << "Please enter a valid email";
        QTest::newRow("email tld 1") << emailInputError("a@example.c") << "Please enter a valid email";
        QTest::newRow("email tld 5") << emailInputError("a@example.abcde") << "Please enter a valid email";
        QTest::newRow("email space") << emailInputError("a b@example.com") << "Please enter a valid email";
        QTest::newRow("class ip addresses") << dataClassIcon("IP addresses") << "home";
        QTest::newRow("class birth") << dataClassIcon("Dates of birth") << "gift";
        QTest::newRow("class usernames") << dataClassIcon("Usernames") << "user";
        QTest::newRow("class other") << dataClassIcon("Geolocation") << "database";
        const QDateTime now(QDate(2026, 3, 1), QTime(12, 0));
        QTest::newRow("age 45 days") << alertAge(now.addDays(-45), now) << "1 months ago";
        QTest::newRow("age 1 day") << alertAge(now.addDays(-1), now) << "1 days ago";
        QTest::newRow("age 30 s") << alertAge(now.addSecs(-30), now) << "Just now";
        QTest::newRow("age 5 min") << alertAge(now.addSecs(-300), now) << "5 minutes ago";
        QTest::newRow("checked today") << lastCheckedText(now.addSecs(-60), now) << "Today";
        QTest::newRow("checked yesterday") << lastCheckedText(now.addDays(-1), now) << "Yesterday";
        QTest::newRow("checked earlier") << lastCheckedText(now.addDays(-30), now) << "1/30/2026";
    }
    void rules()
    {
        QFETCH(QString, got);
        QFETCH(QString, expected);
        QCOMPARE(got, expected);
    }

    // The start-up merge: the backend decides which assets exist, the cache keeps values, pause flags
    // and dates the backend does not give.
    void startUpMergesTheBackendList()
    {
        MonitoredAsset paused = asset("a1", AssetType::email, "anna@example.com", false);
        paused.lastChecked = QDateTime(QDate(2026, 1, 3), QTime(8, 0));
        m_env.prefs().setString(
            DarkWebProvider::AssetsKey,
            QString::fromUtf8(writeAssetCache({paused, asset("gone", AssetType::phone, "5551234")})));
        m_env.backend().on("GET", kMonitor, FakeResponse::json(parse(R"({"assets": [
            {"id": "a1", "asset_type": "email", "asset_value": "other@example.com", "display_name": "an***@example.com",
             "breach_count": 4},
            {"id": "b2", "asset_type": "ssn", "display_name": "shown"}]})")));
        m_env.backend().on(
            "GET", kAlerts,
            FakeResponse::json(QJsonObject{{"unread", QJsonArray{alertJson("x1", "critical", false)}},
                                           {"read", QJsonArray{alertJson("x2", "high", true)}}}));
        DarkWebProvider provider;
        await(provider.init());
        QCOMPARE(provider.assets().size(), 2);
        const MonitoredAsset merged = provider.assets().at(0);
        QCOMPARE(merged.value, QStringLiteral("anna@example.com"));
        QCOMPARE(merged.maskedValue, std::optional<QString>("an***@example.com"));
        QVERIFY(!merged.isMonitoring);
        QCOMPARE(merged.breachCount, 4);
        QCOMPARE(merged.lastChecked, paused.lastChecked);
        QCOMPARE(merged.addedAt, paused.addedAt);
        const MonitoredAsset fresh = provider.assets().at(1);
        QCOMPARE(fresh.type, AssetType::email);
        QCOMPARE(fresh.value, QStringLiteral("shown"));
        QCOMPARE(fresh.addedAt, m_env.clock().now());
        QVERIFY(!provider.syncError());
        QCOMPARE(readAssetCache(m_env.prefs().getString(DarkWebProvider::AssetsKey)->toUtf8()).assets,
                 provider.assets());
        QCOMPARE(provider.stats(), (DarkWebStats{2, 2, 1, 1, 1}));
        QCOMPARE(provider.exposedAccounts(), std::optional<int>(1));
    }

    // A failed or unusable answer leaves the cached list in place and unsaved.
    void failedSyncKeepsTheCache_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::newRow("server error") << FakeResponse::json(QJsonObject{}, 500);
        QTest::newRow("no assets key") << FakeResponse::json(QJsonObject{{"total", 0}});
        QTest::newRow("assets not a list") << FakeResponse::json(QJsonObject{{"assets", "none"}});
        QTest::newRow("bad element") << FakeResponse::json(parse(R"({"assets": [{"id": "a1"}, 5]})"));
    }
    void failedSyncKeepsTheCache()
    {
        QFETCH(FakeResponse, answer);
        const QString cache =
            QString::fromUtf8(writeAssetCache({asset("a1", AssetType::email, "anna@example.com")}));
        m_env.prefs().setString(DarkWebProvider::AssetsKey, cache);
        m_env.backend().on("GET", kMonitor, answer);
        DarkWebProvider provider;
        await(provider.loadAssets());
        QCOMPARE(provider.assets().size(), 1);
        QVERIFY(provider.syncError());
        QVERIFY(provider.syncError()->startsWith("Failed to sync monitored assets with backend: "));
        QCOMPARE(*m_env.prefs().getString(DarkWebProvider::AssetsKey), cache);
    }

    void alertsFollowTheProtectionSwitch()
    {
        m_env.prefs().setBool(QStringLiteral("prot_darkweb"), false);
        DarkWebProvider provider;
        await(provider.init());
        QCOMPARE(m_env.backend().count("GET", kAlerts), 0);
        m_env.backend().on("GET", kAlerts, FakeResponse::json(QJsonObject{}, 500));
        m_env.prefs().setBool(QStringLiteral("prot_darkweb"), true);
        await(provider.refreshAlerts());
        QVERIFY(provider.error()->startsWith("Failed to refresh alerts: "));
    }

    void addingAssets()
    {
        m_env.backend().on("POST", kMonitor, [](const kav::test::RecordedRequest &) {
            return FakeResponse::json(parse(R"({"display_name": "an***@example.com", "breach_count": 1})"));
        });
        DarkWebProvider provider;
        QVERIFY(!await(provider.addAsset(AssetType::email, QString())));
        QCOMPARE(m_env.backend().requests().size(), 0);
        QVERIFY(!provider.error());

        QVERIFY(await(provider.addAsset(AssetType::email, QStringLiteral("anna@example.com"))));
        const auto posted = m_env.backend().requests("POST", kMonitor);
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted.at(0).body, QByteArray(R"({"asset_type":"email","value":"anna@example.com"})"));
        const MonitoredAsset added = provider.assets().at(0);
        QCOMPARE(added.id, QString::number(m_env.clock().now().toMSecsSinceEpoch()));
        QCOMPARE(added.breachCount, 2); // from the e-mail check that followed
        QCOMPARE(added.lastChecked, std::optional<QDateTime>(m_env.clock().now()));
        QVERIFY(provider.lastEmailResult());
        QVERIFY(provider.getCheckResult("anna@example.com"));

        // The same text again is refused without a request; another letter case is a new asset.
        QVERIFY(!await(provider.addAsset(AssetType::email, QStringLiteral("anna@example.com"))));
        QCOMPARE(*provider.error(), QStringLiteral("This email is already being monitored"));
        QCOMPARE(m_env.backend().count("POST", kMonitor), 1);
        m_env.clock().advance(std::chrono::milliseconds(5));
        QVERIFY(await(provider.addAsset(AssetType::email, QStringLiteral("Anna@example.com"))));

        // A phone number makes no breach check and keeps the backend's count.
        const int checks = m_env.backend().count("POST", kEmailCheck);
        m_env.clock().advance(std::chrono::milliseconds(5));
        QVERIFY(await(provider.addAsset(AssetType::phone, QStringLiteral("5551234"))));
        QCOMPARE(m_env.backend().count("POST", kEmailCheck), checks);
        QCOMPARE(provider.assets().last().breachCount, 1);
        QCOMPARE(provider.stats().totalAssets, 3);

        m_env.backend().on("POST", kMonitor, FakeResponse::json(QJsonObject{}, 400));
        QVERIFY(!await(provider.addAsset(AssetType::domain, QStringLiteral("example.org"))));
        QVERIFY(provider.error()->startsWith("Failed to add domain to dark web monitoring: "));
        QCOMPARE(provider.assets().size(), 3);
    }

    void removingAssets_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("removed");
        QTest::newRow("deleted") << 204 << true;
        QTest::newRow("already gone") << 404 << true;
        QTest::newRow("refused") << 403 << false;
    }
    void removingAssets()
    {
        QFETCH(int, status);
        QFETCH(bool, removed);
        m_env.prefs().setString(
            DarkWebProvider::AssetsKey,
            QString::fromUtf8(writeAssetCache({asset("17", AssetType::domain, "example.com")})));
        m_env.backend().on("GET", kMonitor, FakeResponse::json(QJsonObject{}, 500));
        m_env.backend().on("DELETE", kMonitor + "/17",
                           FakeResponse::json(QJsonObject{{"detail", "x"}}, status));
        DarkWebProvider provider;
        await(provider.loadAssets());
        QCOMPARE(await(provider.removeAsset(QStringLiteral("17"))), removed);
        QCOMPARE(provider.assets().isEmpty(), removed);
        QCOMPARE(bool(provider.error()), !removed);
        if (!removed)
            QVERIFY(provider.error()->startsWith("Failed to remove monitored asset: "));
    }

    void removalPathCannotBeRedirected()
    {
        QCOMPARE(DarkWebProvider::monitorAssetPath("../alerts?x=1"),
                 QStringLiteral("/api/v1/darkweb/monitor/..%2Falerts%3Fx%3D1"));
    }

    void passwordCheckSendsOnlyThePrefix()
    {
        m_env.backend().on("POST", kPasswordCheck,
                           FakeResponse::json(QJsonObject{{"is_breached", true}, {"breach_count", 3861493}}));
        DarkWebProvider provider;
        QVERIFY(!await(provider.checkPassword(QString())));
        QCOMPARE(m_env.backend().requests().size(), 0);
        const auto result = await(provider.checkPassword(QStringLiteral("password")));
        QVERIFY(result && result->isBreached);
        const auto sent = m_env.backend().requests("POST", kPasswordCheck);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.at(0).body, QByteArray(R"({"password_hash_prefix":"5BAA6"})"));
        QVERIFY(!provider.isCheckingPassword());
        QCOMPARE(provider.lastPasswordResult()->breachCount, 3861493);

        m_env.backend().on("POST", kPasswordCheck, FakeResponse::json(QJsonObject{}, 500));
        QVERIFY(!await(provider.checkPassword(QStringLiteral("password"))));
        QVERIFY(provider.error()->startsWith("Failed to check password: "));
        QVERIFY(provider.lastPasswordResult()); // the previous result stays
    }

    void refreshSkipsPausedAndOtherKinds()
    {
        m_env.prefs().setString(
            DarkWebProvider::AssetsKey,
            QString::fromUtf8(writeAssetCache({asset("1", AssetType::email, "a@x.com", false),
                                               asset("2", AssetType::phone, "5551234"),
                                               asset("3", AssetType::email, "bob@x.com")})));
        m_env.backend().on("GET", kMonitor, FakeResponse::json(QJsonObject{}, 500));
        DarkWebProvider provider;
        await(provider.loadAssets());
        QSignalSpy changes(&provider, &DarkWebProvider::changed);
        await(provider.refreshAssets());
        const auto checks = m_env.backend().requests("POST", kEmailCheck);
        QCOMPARE(checks.size(), 1);
        QCOMPARE(checks.at(0).json().toObject().value("email").toString(), QStringLiteral("bob@x.com"));
        QCOMPARE(provider.assets().at(2).breachCount, 2);
        QVERIFY(!provider.assets().at(0).lastChecked);
        QVERIFY(provider.getCheckResult("bob@x.com"));
        QVERIFY(changes.size() >= 2);
    }

    void readMarks()
    {
        m_env.backend().on(
            "GET", kAlerts,
            FakeResponse::json(QJsonObject{
                {"unread", QJsonArray{alertJson("x1", "critical", false), alertJson("x3", "low", false)}},
                {"read", QJsonArray{alertJson("x2", "high", true)}}}));
        DarkWebProvider provider;
        await(provider.init());
        QCOMPARE(provider.unreadAlerts().size(), 2);
        provider.markAlertAsRead(QStringLiteral("x1"));
        QVERIFY(provider.alerts().at(0).isRead);
        QCOMPARE(provider.stats().unreadAlerts, 1);
        QCOMPARE(*m_env.prefs().getStringList(DarkWebProvider::ReadAlertsKey), QStringList{"x1"});
        provider.markAllAlertsAsRead();
        QVERIFY(provider.unreadAlerts().isEmpty());
        QCOMPARE(provider.stats().unreadAlerts, 0);
        // Nothing left to mark: no write and no change.
        const int writes = m_env.prefs().writeCount();
        QSignalSpy changes(&provider, &DarkWebProvider::changed);
        provider.markAllAlertsAsRead();
        provider.toggleMonitoring(QStringLiteral("unknown"));
        QCOMPARE(changes.size(), 0);
        QCOMPARE(m_env.prefs().writeCount(), writes);
        // The marks survive a restart.
        DarkWebProvider again;
        await(again.init());
        QVERIFY(again.unreadAlerts().isEmpty());
    }

    void pauseIsKeptLocally()
    {
        m_env.prefs().setString(DarkWebProvider::AssetsKey, QString::fromUtf8(writeAssetCache(
                                                                {asset("1", AssetType::email, "a@x.com")})));
        m_env.backend().on("GET", kMonitor, FakeResponse::json(QJsonObject{}, 500));
        DarkWebProvider provider;
        await(provider.loadAssets());
        m_env.backend().clearRequests();
        provider.toggleMonitoring(QStringLiteral("1"));
        QVERIFY(!provider.assets().at(0).isMonitoring);
        QCOMPARE(m_env.backend().requests().size(), 0);
        QVERIFY(!readAssetCache(m_env.prefs().getString(DarkWebProvider::AssetsKey)->toUtf8())
                     .assets.at(0)
                     .isMonitoring);
    }

private:
    EndpointFixture m_env{EndpointFixture::deferred};
};

QTEST_GUILESS_MAIN(TestDarkWebProvider)
#include "tst_darkweb_provider.moc"
