// Identity protection: masking and hashing of assets, the stored records and their reading rules,
// the service's scans against a fake backend (de-duplicated alerts, saved results, failures), a failed
// load that must not erase the stored state, the daily timer, the summary and the provider's grade.
#include "models/exposure/identity_records.h"
#include "providers/identity_protection_provider.h"
#include "services/security/identity_theft_protection_service.h"

#include "support/await.h"
#include "support/endpoint_fixture.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

using namespace kav::app;
using namespace kav::app::identity;
using kav::test::await;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;

namespace {

const QString kEmailCheck = QStringLiteral("/api/v1/darkweb/check/email");
const QString kFootprint = QStringLiteral("/api/v1/footprint/scan");
// A stored alert list that does not read: its one alert has no date.
const char *kUnreadableAlerts = R"([{"id":"x","title":"t","description":"d","detected_date":"never"}])";

QJsonObject parse(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

QString sha256(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

IdentityAlert alert(const QString &id, AlertSeverity severity, bool resolved = false)
{
    IdentityAlert a;
    a.id = id;
    a.severity = severity;
    a.title = QStringLiteral("t");
    a.description = QStringLiteral("d");
    a.detectedDate = QDateTime(QDate(2026, 1, 1), QTime(9, 0));
    a.isResolved = resolved;
    return a;
}

const char *kBreaches = R"json({"email": "x", "is_breached": true, "breach_count": 2, "breaches": [
    {"name": "Adobe", "title": "Adobe Inc", "domain": "adobe.com", "breach_date": "2013-10-04",
     "data_classes": ["Email addresses", "Passwords"], "is_verified": true, "is_sensitive": false},
    {"name": "Secret", "is_sensitive": true}]})json";

const char *kExposures = R"json({"exposures": [
    {"source_name": "Spokeo", "type": "phone", "source": "data_broker", "severity": "high",
     "exposed_value": "555-123-4567", "can_auto_remove": true, "url": "spokeo.example/p/1",
     "address": "1 Main St"},
    {"source": "public_record"},
    "not an object"]})json";

// A keyring that cannot be read or written (locked, or no secure storage on this desktop).
class LockedSecureStorage final : public SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(const QString &) override
    {
        throw std::runtime_error("keyring locked");
        co_return std::nullopt;
    }
    QCoro::Task<> write(const QString &, const QString &) override
    {
        throw std::runtime_error("keyring locked");
        co_return;
    }
    QCoro::Task<> remove(const QString &) override { co_return; }
    QCoro::Task<bool> containsKey(const QString &) override { co_return false; }
    QCoro::Task<QMap<QString, QString>> readAll() override { co_return {}; }
    QCoro::Task<> deleteAll() override { co_return; }
};

} // namespace

class TestIdentityProtectionProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_env.setUp();
        m_env.backend().on("POST", kEmailCheck, FakeResponse::json(parse(kBreaches)));
        m_env.backend().on("POST", kFootprint, FakeResponse::json(parse(kExposures)));
    }
    void cleanup() { m_env.tearDown(); }

    void masking_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("masked");
        QTest::newRow("email") << int(AssetType::email) << " JOhn@X.com "
                               << "jo***@x.com";
        QTest::newRow("email short") << int(AssetType::email) << "jo@x.com"
                                     << "***@***";
        QTest::newRow("email no at") << int(AssetType::email) << "john"
                                     << "***@***";
        QTest::newRow("email two at") << int(AssetType::email) << "john@a@b"
                                      << "***@***";
        QTest::newRow("ssn") << int(AssetType::ssn) << "123-45-6789"
                             << "***-**-6789";
        QTest::newRow("ssn short") << int(AssetType::ssn) << "12"
                                   << "***-**-****";
        QTest::newRow("card") << int(AssetType::creditCard) << "4111111111111111"
                              << "**** **** **** 1111";
        QTest::newRow("bank") << int(AssetType::bankAccount) << "123"
                              << "********";
        QTest::newRow("phone") << int(AssetType::phone) << "5551234567"
                               << "(***) ***-4567";
        QTest::newRow("licence") << int(AssetType::driversLicense) << "D1234"
                                 << "***234";
        QTest::newRow("passport") << int(AssetType::passport) << "X9"
                                  << "*********";
        QTest::newRow("maiden 2") << int(AssetType::mothersMaidenName) << "Li"
                                  << "****";
        QTest::newRow("maiden 5") << int(AssetType::mothersMaidenName) << "Smith"
                                  << "Sm*th";
    }
    void masking()
    {
        QFETCH(int, type);
        QFETCH(QString, input);
        QFETCH(QString, masked);
        QCOMPARE(maskValue(AssetType(type), normalise(AssetType(type), input)), masked);
    }

    void recordsRoundTripAndFallbacks()
    {
        IdentityState state;
        MonitoredAsset asset{QStringLiteral("asset_1"),
                             AssetType::email,
                             QStringLiteral("jo***@x.com"),
                             sha256("john@x.com"),
                             QStringLiteral("john@x.com"),
                             QDateTime(QDate(2026, 1, 1), QTime(9, 0, 0, 123)),
                             QDateTime(QDate(2026, 1, 2), QTime(9, 0)),
                             MonitoringStatus::alertTriggered,
                             2};
        state.assets = {asset};
        IdentityAlert a = alert("al", AlertSeverity::critical);
        a.details = QJsonObject{{"asset_id", "asset_1"}};
        a.recommendedActions = {"x"};
        a.source = QStringLiteral("adobe.com");
        state.alerts = {a};
        state.freezeStatus.insert(CreditBureau::experian, {CreditBureau::experian, true, std::nullopt, true});
        RecoveryCase item;
        item.id = QStringLiteral("c1");
        item.openedDate = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
        item.steps = {RecoveryStep{QStringLiteral("s1"), QStringLiteral("Call"), true, std::nullopt,
                                   QStringLiteral("n")}};
        item.estimatedLoss = 12.5;
        state.recoveryCases = {item};
        const auto texts = writeIdentityState(state);
        QVERIFY(texts.value(kAssetsKey).contains(R"("added_date":"2026-01-01T09:00:00.123")"));
        QVERIFY(texts.value(kFreezeKey).contains(R"("reported_at":null)"));
        IdentityState back;
        QVERIFY(!readIdentityState(texts, back).failure);
        QCOMPARE(back, state);

        IdentityState fallbacks;
        const IdentityStateRead read = readIdentityState(
            {{kAssetsKey,
              R"([{"id":"a","masked_value":"m","hashed_value":"h","added_date":"2026-01-01T00:00:00",
                              "type":"car","status":"gone"}])"},
             {kAlertsKey, R"([{"id":"x","title":"t","description":"d","detected_date":"2026-01-01T00:00:00",
                              "type":"meteor"}, 7])"},
             {kFreezeKey,
              R"([{"bureau":"experian","is_frozen":true},{"bureau":"acme","reported_at":"soon"}])"},
             {kRecoveryKey, R"([{"id":"c","opened_date":"2026-01-01T00:00:00","estimated_loss":3}])"}},
            fallbacks);
        QVERIFY(!read.failure);
        QCOMPARE(fallbacks.assets.at(0).type, AssetType::other);
        QCOMPARE(fallbacks.assets.at(0).status, MonitoringStatus::inactive);
        QCOMPARE(fallbacks.alerts.size(), 1);
        QCOMPARE(fallbacks.alerts.at(0).severity, AlertSeverity::medium);
        QCOMPARE(fallbacks.alerts.at(0).type, IdentityAlertType::darkWebExposure);
        QVERIFY(fallbacks.alerts.at(0).details.isEmpty());
        QCOMPARE(fallbacks.freezeStatus.size(), 2);
        QVERIFY(!fallbacks.freezeStatus.value(CreditBureau::equifax).reportedAt);
        QCOMPARE(fallbacks.recoveryCases.at(0).status, RecoveryCaseStatus::open);
        QCOMPARE(fallbacks.recoveryCases.at(0).estimatedLoss, 3.0);
    }

    void readingStopsAtTheFirstBadEntry()
    {
        IdentityState state;
        const IdentityStateRead read =
            readIdentityState({{kAssetsKey, "{}"},
                               {kAlertsKey, kUnreadableAlerts},
                               {kFreezeKey, R"([{"bureau":"experian","is_frozen":true}])"}},
                              state);
        QVERIFY(read.failure && read.failure->startsWith("identity.alerts: "));
        QCOMPARE(read.unread, (QStringList{kAlertsKey, kFreezeKey, kRecoveryKey}));
        QVERIFY(state.freezeStatus.isEmpty());
    }

    // A stored entry that failed to load is not overwritten by the saves that follow.
    void failedLoadKeepsTheStoredData()
    {
        const QString badAlerts = QString::fromLatin1(kUnreadableAlerts);
        m_env.prefs().setString(kAlertsKey, badAlerts);
        IdentityProtectionProvider provider;
        await(provider.initialize());
        QVERIFY(provider.loadError());
        QVERIFY(provider.loadError()->startsWith("Failed to load stored identity data: "));
        await(provider.setSelfReportedFreeze(CreditBureau::equifax, true));
        await(provider.addMonitoredAsset(AssetType::passport, QStringLiteral("X1234567")));
        QCOMPARE(*m_env.prefs().getString(kAlertsKey), badAlerts);
        QVERIFY(m_env.prefs().getString(kFreezeKey)->contains("equifax"));
        QVERIFY(m_env.prefs().getString(kAssetsKey)->contains("******567"));
    }

    void sensitiveValuesAreKeyedHashes()
    {
        IdentityTheftProtectionService service;
        const MonitoredAsset ssn =
            await(service.addMonitoredAsset(AssetType::ssn, QStringLiteral("123-45-6789")));
        const QString stored = m_env.secure().values.value(IdentityTheftProtectionService::HashKeyName);
        const QByteArray key = QByteArray::fromBase64(stored.toLatin1());
        QCOMPARE(key.size(), 32);
        QCOMPARE(
            ssn.hashedValue,
            QString::fromLatin1(
                QMessageAuthenticationCode::hash("123-45-6789", key, QCryptographicHash::Sha256).toHex()));
        QVERIFY(ssn.hashedValue != sha256("123-45-6789"));
        QVERIFY(!ssn.scanValue);
        QCOMPARE(ssn.status, MonitoringStatus::unavailable);
        // The same key for the next value; nothing of the value in the store.
        const MonitoredAsset card =
            await(service.addMonitoredAsset(AssetType::creditCard, QStringLiteral("4111111111111111")));
        QCOMPARE(m_env.secure().values.value(IdentityTheftProtectionService::HashKeyName), stored);
        QVERIFY(!m_env.prefs().getString(kAssetsKey)->contains("4111111111111111"));
        QVERIFY(!m_env.prefs().getString(kAssetsKey)->contains("123-45-6789"));
        QCOMPARE(card.hashedValue.size(), 64);
        QCOMPARE(m_env.backend().requests().size(), 0);
    }

    // Without secure storage a sensitive value keeps no hash at all rather than an unkeyed one.
    void lockedKeyringLeavesSensitiveHashesEmpty()
    {
        LockedSecureStorage locked;
        SecureStorage::setInstance(&locked);
        IdentityTheftProtectionService service;
        const MonitoredAsset ssn =
            await(service.addMonitoredAsset(AssetType::ssn, QStringLiteral("123-45-6789")));
        m_env.clock().advance(std::chrono::milliseconds(5));
        const MonitoredAsset phone =
            await(service.addMonitoredAsset(AssetType::phone, QStringLiteral("5551234567")));
        SecureStorage::setInstance(&m_env.secure());
        QCOMPARE(ssn.hashedValue, QString());
        QCOMPARE(ssn.maskedValue, QStringLiteral("***-**-6789"));
        QCOMPARE(phone.hashedValue, sha256("5551234567"));
        const QString stored = *m_env.prefs().getString(kAssetsKey);
        QVERIFY(!stored.contains(sha256("123-45-6789")) && !stored.contains("123-45-6789"));
        QCOMPARE(service.getMonitoredAssets().size(), 2);
    }

    void emailScanMakesAlertsOnceAndSavesThem()
    {
        IdentityProtectionProvider provider;
        await(provider.initialize());
        QSignalSpy changes(&provider, &IdentityProtectionProvider::changed);
        const auto added =
            await(provider.addMonitoredAsset(AssetType::email, QStringLiteral(" JOhn@X.com ")));
        QVERIFY(added);
        QCOMPARE(added->scanValue, std::optional<QString>("john@x.com"));
        QCOMPARE(added->maskedValue, QStringLiteral("jo***@x.com"));
        QCOMPARE(added->hashedValue, sha256("john@x.com"));
        QCOMPARE(
            m_env.backend().requests("POST", kEmailCheck).at(0).json().toObject().value("email").toString(),
            QStringLiteral("john@x.com"));
        QCOMPARE(m_env.backend().requests("POST", kFootprint).at(0).body,
                 QByteArray(R"({"email":"john@x.com","scan_type":"data_broker_only"})"));

        const QList<IdentityAlert> alerts = provider.alerts();
        QCOMPARE(alerts.size(), 4);
        const IdentityAlert adobe = alerts.at(0);
        QCOMPARE(adobe.id, "alert_breach_" + added->id + "_" + sha256("Adobe").left(12));
        QCOMPARE(adobe.title, QStringLiteral("Breach: Adobe Inc"));
        QCOMPARE(adobe.severity, AlertSeverity::high);
        QCOMPARE(adobe.description, QStringLiteral("jo***@x.com appeared in the \"Adobe Inc\" breach (2013). "
                                                   "Exposed data: Email addresses, Passwords."));
        QCOMPARE(adobe.recommendedActions.size(), 3);
        QCOMPARE(alerts.at(1).severity, AlertSeverity::critical);
        QCOMPARE(alerts.at(1).description,
                 QStringLiteral("jo***@x.com appeared in the \"Secret\" breach. Exposed data: unknown."));
        QCOMPARE(alerts.at(1).source, std::optional<QString>("dark web monitor"));
        const IdentityAlert spokeo = alerts.at(2);
        QCOMPARE(spokeo.title, QStringLiteral("Exposure on Spokeo"));
        QCOMPARE(spokeo.type, IdentityAlertType::dataBrokerExposure);
        QCOMPARE(spokeo.severity, AlertSeverity::high);
        // The exposed value is shown masked, and only the finding's own keys are kept.
        QCOMPARE(spokeo.description,
                 QStringLiteral("Your phone information was found on Spokeo (55********67)."));
        QCOMPARE(spokeo.details.keys(),
                 (QStringList{"asset_id", "can_auto_remove", "severity", "source", "source_name", "type"}));
        QCOMPARE(spokeo.recommendedActions.at(0),
                 QStringLiteral("Request automated removal from the Digital Footprint screen"));
        const IdentityAlert unnamed = alerts.at(3);
        QCOMPARE(unnamed.id, "alert_exposure_" + added->id + "_" + sha256("unknown source|unknown").left(12));
        QCOMPARE(unnamed.type, IdentityAlertType::publicRecords);
        QCOMPARE(unnamed.severity, AlertSeverity::info);
        QCOMPARE(unnamed.recommendedActions.at(0),
                 QStringLiteral("Request removal directly from unknown source"));

        QCOMPARE(provider.assets().at(0).status, MonitoringStatus::alertTriggered);
        QCOMPARE(provider.assets().at(0).alertCount, 4);
        // The scan's results are in the store, not only in memory.
        const QString stored = *m_env.prefs().getString(kAlertsKey);
        QVERIFY(stored.contains(adobe.id));
        QVERIFY(!stored.contains("555-123-4567") && !stored.contains("1 Main St") &&
                !stored.contains("spokeo.example"));
        QVERIFY(m_env.prefs().getString(kAssetsKey)->contains("alertTriggered"));

        // Resolving everything and rescanning raises nothing new and leaves the asset active.
        for (const IdentityAlert &a : alerts)
            await(provider.resolveAlert(a.id));
        await(provider.scanAllAssets());
        QCOMPARE(provider.alerts().size(), 4);
        QCOMPARE(provider.assets().at(0).status, MonitoringStatus::active);
        QVERIFY(!provider.scanError());
    }

    void streamedAlertsAreListedOnce()
    {
        IdentityProtectionProvider provider;
        await(provider.initialize());
        QSignalSpy changes(&provider, &IdentityProtectionProvider::changed);
        Q_EMIT provider.service().alertCreated(alert("s1", AlertSeverity::low));
        Q_EMIT provider.service().alertCreated(alert("s1", AlertSeverity::low));
        QCOMPARE(provider.alerts().size(), 1);
        QCOMPARE(changes.size(), 2);
    }

    void failuresAreReported()
    {
        m_env.backend().on("POST", kEmailCheck, FakeResponse::json(QJsonObject{}, 500));
        IdentityProtectionProvider provider;
        await(provider.initialize());
        const auto added = await(provider.addMonitoredAsset(AssetType::email, QStringLiteral("john@x.com")));
        QVERIFY(!added);
        QVERIFY(provider.actionError()->startsWith("Failed to add asset: "));
        QCOMPARE(provider.assets().size(), 1); // stored before its scan
        QVERIFY(m_env.prefs().getString(kAssetsKey)->contains("jo***@x.com"));
        await(provider.scanAllAssets());
        QVERIFY(provider.scanError());
        QVERIFY(provider.scanError()->startsWith("Failed to scan assets: All asset scans failed: "));
        QCOMPARE(provider.lastScanErrors().size(), 1);
        QVERIFY(!provider.isScanning());
    }

    // Each opening reads the store again: what was stored meanwhile (here by another copy of the
    // service) shows, and a load that failed is tried again.
    void openingAgainReloadsTheStoredData()
    {
        const QString badAlerts = QString::fromLatin1(kUnreadableAlerts);
        m_env.prefs().setString(kAlertsKey, badAlerts);
        IdentityProtectionProvider provider;
        await(provider.initialize());
        QVERIFY(provider.loadError());
        QVERIFY(provider.assets().isEmpty());

        m_env.prefs().remove(kAlertsKey);
        IdentityTheftProtectionService other;
        await(other.initialize());
        await(other.addMonitoredAsset(AssetType::passport, QStringLiteral("X1234567")));
        await(other.setSelfReportedFreezeStatus(CreditBureau::experian, true));
        await(provider.initialize());
        QVERIFY(!provider.loadError());
        QCOMPARE(provider.assets().size(), 1);
        QCOMPARE(provider.assets().at(0).type, AssetType::passport);
        QCOMPARE(provider.frozenBureausCount(), 1);
        QVERIFY(provider.isLoaded());

        await(other.removeMonitoredAsset(other.getMonitoredAssets().at(0).id));
        await(provider.initialize());
        QVERIFY(provider.assets().isEmpty());
        QCOMPARE(m_env.clock().activeTimerCount(), 1);
    }

    void openingAgainKeepsTheDailyTimer()
    {
        IdentityProtectionProvider provider;
        await(provider.initialize());
        QCOMPARE(m_env.clock().activeTimerCount(), 1);
        m_env.clock().advance(std::chrono::hours(20));
        await(provider.initialize());
        await(provider.initialize());
        QCOMPARE(m_env.clock().activeTimerCount(), 1);
        await(provider.addMonitoredAsset(AssetType::email, QStringLiteral("john@x.com")));
        m_env.backend().clearRequests();
        // The period runs from the first opening: four more hours make a day.
        const QDateTime firstCheck = *provider.assets().at(0).lastChecked;
        m_env.clock().advance(std::chrono::hours(4));
        QTRY_COMPARE(m_env.backend().count("POST", kEmailCheck), 1);
        // The provider's copies follow the daily scan, and a failing one is shown.
        QTRY_VERIFY(*provider.assets().at(0).lastChecked > firstCheck);
        QVERIFY(!provider.scanError());
        m_env.backend().on("POST", kEmailCheck, FakeResponse::json(QJsonObject{}, 500));
        m_env.clock().advance(std::chrono::hours(24));
        QTRY_VERIFY(provider.scanError());
        QVERIFY(provider.scanError()->startsWith("Failed to scan assets: All asset scans failed: "));
    }

    void summaryAndGrade_data()
    {
        QTest::addColumn<bool>("email");
        QTest::addColumn<QList<int>>("severities");
        QTest::addColumn<int>("frozen");
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<int>("recommendations");
        using S = AlertSeverity;
        QTest::newRow("example") << true << QList<int>{int(S::high), int(S::medium)} << 1 << 84 << "B" << 2;
        QTest::newRow("89") << true << QList<int>{int(S::high), int(S::medium)} << 2 << 89 << "B" << 2;
        QTest::newRow("59") << false << QList<int>{int(S::high), int(S::medium)} << 0 << 59 << "F" << 3;
        QTest::newRow("clamped") << true << QList<int>(10, int(S::critical)) << 0 << 0 << "F" << 2;
        QTest::newRow("frozen only") << false << QList<int>{} << 3 << 95 << "A" << 1;
    }
    void summaryAndGrade()
    {
        QFETCH(bool, email);
        QFETCH(QList<int>, severities);
        QFETCH(int, frozen);
        QFETCH(int, score);
        QFETCH(QString, grade);
        QFETCH(int, recommendations);
        IdentityState state;
        if (email)
            state.assets.append(MonitoredAsset{QStringLiteral("a"),
                                               AssetType::email,
                                               QStringLiteral("m"),
                                               QStringLiteral("h"),
                                               {},
                                               QDateTime(QDate(2026, 1, 1), QTime(8, 0)),
                                               std::nullopt,
                                               MonitoringStatus::active,
                                               0});
        for (int i = 0; i < severities.size(); ++i)
            state.alerts.append(alert(QString::number(i), AlertSeverity(severities.at(i))));
        state.alerts.append(alert("resolved", AlertSeverity::critical, true));
        for (int i = 0; i < frozen; ++i) {
            const CreditBureau bureau = allBureaus().at(i);
            state.freezeStatus.insert(bureau, {bureau, true, std::nullopt, true});
        }
        const QMap<QString, QByteArray> texts = writeIdentityState(state);
        for (auto entry = texts.begin(); entry != texts.end(); ++entry)
            m_env.prefs().setString(entry.key(), QString::fromUtf8(entry.value()));
        IdentityProtectionProvider provider;
        QCOMPARE(provider.protectionGrade(), QStringLiteral("N/A"));
        await(provider.initialize());
        QCOMPARE(provider.summary()->score, score);
        QCOMPARE(provider.protectionGrade(), grade);
        QCOMPARE(provider.summary()->recommendations.size(), recommendations);
        QCOMPARE(provider.frozenBureausCount(), frozen);
        QCOMPARE(provider.activeAlerts().size(), severities.size());
    }

    void freezeRecordsAreSelfReported()
    {
        IdentityProtectionProvider provider;
        await(provider.initialize());
        for (CreditBureau bureau : allBureaus())
            await(provider.setSelfReportedFreeze(bureau, true));
        QCOMPARE(provider.frozenBureausCount(), 3);
        const auto off = await(provider.setSelfReportedFreeze(CreditBureau::experian, false));
        QVERIFY(off && !off->isFrozen && off->selfReported);
        QCOMPARE(off->reportedAt, std::optional<QDateTime>(m_env.clock().now()));
        QCOMPARE(provider.frozenBureausCount(), 2);
        QVERIFY(!provider.isFrozen(CreditBureau::experian));
        QCOMPARE(m_env.backend().requests().size(), 0);
    }

private:
    EndpointFixture m_env{EndpointFixture::deferred};
};

QTEST_GUILESS_MAIN(TestIdentityProtectionProvider)
#include "tst_identity_protection_provider.moc"
