#include "app/services/notifications/fake_notification_facility.h"
#include "app/services/telemetry/fake_telemetry_backend.h"
#include "support/await.h"

#include "core/clock.h"
#include "core/preference_store.h"
#include "platform/secure_storage.h"
#include "providers/settings_provider.h"
#include "services/notifications/notification_service.h"
#include "services/telemetry/telemetry_service.h"
#include "support/secure_storage_fakes.h"

#include <kavengine/codec.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <limits>
#include <memory>

using namespace std::chrono_literals;
using namespace kav::app;
using kav::test::failureOf;
using kav::test::messageOf;

namespace {

// Everything the settings store touches, installed for one test.
struct Environment {
    Environment()
        : store(dir.filePath(QStringLiteral("prefs.json"))),
          notifications(
              std::unique_ptr<LocalNotificationFacility>(facility = new kav::test::FakeNotificationFacility)),
          telemetry(std::unique_ptr<TelemetryBackend>(backend = new kav::test::FakeTelemetryBackend))
    {
        PreferenceStore::setInstance(&store);
        SecureStorage::setInstance(&secure);
        NotificationService::setInstance(&notifications);
        TelemetryService::setInstance(&telemetry);
    }
    ~Environment()
    {
        PreferenceStore::setInstance(nullptr);
        SecureStorage::setInstance(nullptr);
        NotificationService::setInstance(nullptr);
        TelemetryService::setInstance(nullptr);
    }

    QTemporaryDir dir;
    PreferenceStore store;
    InMemorySecureStorage secure;
    kav::test::FakeNotificationFacility *facility = nullptr;
    NotificationService notifications;
    kav::test::FakeTelemetryBackend *backend = nullptr;
    TelemetryService telemetry;
};

// A preference store whose file cannot be written (its folder is a file).
QString unwritablePath(const QTemporaryDir &dir)
{
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    QFile file(blocker);
    if (file.open(QIODevice::WriteOnly))
        file.write("x");
    return blocker + QStringLiteral("/prefs.json");
}

} // namespace

Q_DECLARE_METATYPE(std::optional<QString>)

class TestSettingsProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsWithAtMostOneWrite()
    {
        // A first start writes the notification service's settings once; a later start with the
        // same settings writes nothing.
        Environment env;
        QCOMPARE(failureOf(NotificationService::instance().init()), nullptr);
        const int before = env.store.writeCount();
        {
            SettingsProvider settings;
            QCOMPARE(failureOf(settings.init()), nullptr);
        }
        QCOMPARE(env.store.writeCount() - before, 1);
        {
            SettingsProvider settings;
            QCOMPARE(failureOf(settings.init()), nullptr);
        }
        QCOMPARE(env.store.writeCount() - before, 1);
    }

    void freshStoreGivesDefaults()
    {
        Environment env;
        SettingsProvider settings;
        QSignalSpy changed(&settings, &SettingsProvider::changed);
        QCOMPARE(failureOf(settings.init()), nullptr);

        QCOMPARE(changed.count(), 2); // loading on, loading off
        QVERIFY(!settings.isLoading());
        QCOMPARE(settings.protectionSettings(), ProtectionSettings());
        QCOMPARE(settings.notificationSettings(), NotificationSettings());
        QCOMPARE(settings.privacySettings(), PrivacySettings());
        QCOMPARE(settings.scanSettings(), ScanSettings());
        QCOMPARE(settings.apiSettings(), ApiSettings());
        QCOMPARE(settings.themeMode(), ThemeMode::system);
        QCOMPARE(settings.appMode(), AppMode::guard);
        QVERIFY(!settings.onboardingComplete() && !settings.permissionsPrimed() &&
                !settings.firstCheckDone());

        // The defaults the tables promise, spot-checked where a wrong default would matter most.
        QVERIFY(settings.protectionSettings().urlProtectionEnabled());
        QVERIFY(!settings.protectionSettings().autoBlockThreats());
        QVERIFY(!settings.notificationSettings().scanCompletedAlerts());
        QCOMPARE(settings.notificationSettings().quietHoursStart(), 22);
        QCOMPARE(settings.notificationSettings().quietHoursEnd(), 7);
        QCOMPARE(settings.scanSettings().scanFrequencyHours(), 24);
        QCOMPARE(settings.apiSettings().connectionTimeout(), 30);
        QCOMPARE(settings.apiSettings().serverUrl(), QStringLiteral(KAV_DEFAULT_API_BASE_URL));
        QVERIFY(!settings.apiSettings().apiKey().has_value());

        // The switches were pushed into the notification service, which wrote its keys.
        QVERIFY(env.store.contains(QStringLiteral("notifications_severities")));
    }

    void storedModesAreParsedStrictly_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<ThemeMode>("expectedTheme");
        QTest::addColumn<AppMode>("expectedMode");
        QTest::newRow("light/pro") << "light"
                                   << "pro" << ThemeMode::light << AppMode::pro;
        QTest::newRow("dark/guard") << "dark"
                                    << "guard" << ThemeMode::dark << AppMode::guard;
        QTest::newRow("capitals") << "DARK"
                                  << "Pro" << ThemeMode::system << AppMode::guard;
        QTest::newRow("unknown words") << "sepia"
                                       << "expert" << ThemeMode::system << AppMode::guard;
        QTest::newRow("empty") << ""
                               << "" << ThemeMode::system << AppMode::guard;
    }
    void storedModesAreParsedStrictly()
    {
        QFETCH(QString, theme);
        QFETCH(QString, mode);
        QFETCH(ThemeMode, expectedTheme);
        QFETCH(AppMode, expectedMode);
        Environment env;
        env.store.setString(QStringLiteral("app_theme_mode"), theme);
        env.store.setString(QStringLiteral("app_mode"), mode);
        SettingsProvider settings;
        QCOMPARE(failureOf(settings.init()), nullptr);
        QCOMPARE(settings.themeMode(), expectedTheme);
        QCOMPARE(settings.appMode(), expectedMode);
        QCOMPARE(settings.isProMode(), expectedMode == AppMode::pro);
    }

    void storedValuesAreTakenAsStored()
    {
        Environment env;
        env.store.setBool(QStringLiteral("prot_url"), false);
        env.store.setBool(QStringLiteral("notif_scan"), true);
        env.store.setInt(QStringLiteral("notif_quiet_start"), 30); // out of range: not clamped
        env.store.setInt(QStringLiteral("priv_lock_timeout"), 5);
        env.store.setInt(QStringLiteral("scan_freq"), 0);
        env.store.setString(QStringLiteral("api_url"), QString()); // an empty text stays empty
        // Beyond int: held at the largest value, not wrapped round to 30 or to 7.
        env.store.setInt(QStringLiteral("api_timeout"), (qint64(1) << 32) + 30);
        env.store.setInt(QStringLiteral("notif_quiet_end"), (qint64(1) << 32) + 7);
        env.store.setBool(QStringLiteral("onboarding_complete"), true);
        SettingsProvider settings;
        QCOMPARE(failureOf(settings.init()), nullptr);
        QVERIFY(!settings.protectionSettings().urlProtectionEnabled());
        QVERIFY(settings.notificationSettings().scanCompletedAlerts());
        QCOMPARE(settings.notificationSettings().quietHoursStart(), 30);
        QCOMPARE(settings.privacySettings().lockTimeoutMinutes(), 5);
        QCOMPARE(settings.scanSettings().scanFrequencyHours(), 0);
        QCOMPARE(settings.apiSettings().serverUrl(), QString());
        QCOMPARE(settings.apiSettings().connectionTimeout(), std::numeric_limits<int>::max());
        QCOMPARE(settings.notificationSettings().quietHoursEnd(), std::numeric_limits<int>::max());
        QVERIFY(settings.onboardingComplete());
        // The notification service received the stored switches.
        QVERIFY(env.notifications.scanCompleteAlertsEnabled());
        QCOMPARE(env.notifications.quietHoursStart(), 30);
    }

    void loadFailureKeepsWhatWasReadAndFinishes()
    {
        Environment env;
        env.store.setBool(QStringLiteral("permissions_primed"), true);
        env.store.setBool(QStringLiteral("prot_sms"), false);
        env.store.setString(QStringLiteral("prot_url"), QStringLiteral("yes")); // wrong type
        SettingsProvider settings;
        QSignalSpy changed(&settings, &SettingsProvider::changed);
        QCOMPARE(failureOf(settings.init()), nullptr); // swallowed
        QVERIFY(!settings.isLoading());
        QCOMPARE(changed.count(), 2);
        QVERIFY(settings.permissionsPrimed());                         // read before the failure
        QCOMPARE(settings.protectionSettings(), ProtectionSettings()); // the failing record: defaults
        QVERIFY(settings.isLoaded());
    }

    void initWorksOnce()
    {
        Environment env;
        ManualClock clock;
        ScopedClock scoped(clock);
        kav::test::SlowSecureStorage slow;
        SecureStorage::setInstance(&slow);
        SettingsProvider settings;
        QSignalSpy changed(&settings, &SettingsProvider::changed);

        QCoro::Task<> first = settings.init();
        QVERIFY(settings.isLoading());
        QCOMPARE(failureOf(settings.init()), nullptr); // while loading: returns at once
        QCOMPARE(changed.count(), 1);

        clock.advance(1s);
        QCOMPARE(failureOf(std::move(first)), nullptr);
        QVERIFY(!settings.isLoading());
        QCOMPARE(changed.count(), 2);

        env.store.setBool(QStringLiteral("prot_sms"), false);
        QCOMPARE(failureOf(settings.init()), nullptr); // loaded: no reload, no loading page
        QCOMPARE(changed.count(), 2);
        QVERIFY(settings.protectionSettings().smsProtectionEnabled());
        SecureStorage::setInstance(&env.secure);
    }

    void updateWritesTheRecordAfterNotifying()
    {
        Environment env;
        SettingsProvider settings;
        QCOMPARE(failureOf(settings.init()), nullptr);
        bool storedWhenNotified = true;
        connect(&settings, &SettingsProvider::changed, this,
                [&] { storedWhenNotified = env.store.contains(QStringLiteral("prot_sms")); });

        const ProtectionSettings changedRecord =
            settings.protectionSettings().withUrlProtectionEnabled(false);
        QCOMPARE(failureOf(settings.updateProtection(changedRecord)), nullptr);
        QVERIFY(!storedWhenNotified); // screens see the change before anything is written
        QCOMPARE(settings.protectionSettings(), changedRecord);
        const QStringList keys{"prot_sms",     "prot_url",     "prot_qr",       "prot_app",
                               "prot_network", "prot_darkweb", "prot_realtime", "prot_autoblock"};
        for (const QString &key : keys)
            QVERIFY2(env.store.typeOf(key) == PreferenceStore::Type::Bool, qPrintable(key));
        QCOMPARE(env.store.getBool(QStringLiteral("prot_url")), std::optional<bool>(false));
    }

    void updateBeforeLoadIsAppliedAfterLoad()
    {
        Environment env;
        env.store.setBool(QStringLiteral("prot_sms"), false);
        env.store.setInt(QStringLiteral("scan_freq"), 6);
        SettingsProvider settings;

        // Before init: kept in memory, nothing written yet.
        const ProtectionSettings early = ProtectionSettings().withQrProtectionEnabled(false);
        QCOMPARE(failureOf(settings.updateProtection(early)), nullptr);
        QCOMPARE(settings.protectionSettings(), early);
        QVERIFY(!env.store.contains(QStringLiteral("prot_qr")));

        QCOMPARE(failureOf(settings.init()), nullptr);
        QCOMPARE(settings.protectionSettings(), early); // not overwritten by the load
        QCOMPARE(env.store.getBool(QStringLiteral("prot_qr")),
                 std::optional<bool>(false)); // written after it
        QCOMPARE(env.store.getBool(QStringLiteral("prot_sms")), std::optional<bool>(true));
        QCOMPARE(settings.scanSettings().scanFrequencyHours(), 6); // other records still loaded
    }

    void updateDuringLoadIsAppliedAfterLoad()
    {
        Environment env;
        ManualClock clock;
        ScopedClock scoped(clock);
        kav::test::SlowSecureStorage slow;
        slow.inner.values.insert(QStringLiteral("api_key"), QStringLiteral("stored-key"));
        SecureStorage::setInstance(&slow);
        env.store.setString(QStringLiteral("api_url"), QStringLiteral("https://old.example"));
        SettingsProvider settings;

        QCoro::Task<> loading = settings.init();
        const ApiSettings edited = settings.apiSettings().withUseCustomServer(true).withServerUrl(
            QStringLiteral("https://new.example"));
        QCOMPARE(failureOf(settings.updateApi(edited)), nullptr);
        clock.advance(1s);
        QCOMPARE(failureOf(std::move(loading)), nullptr);

        QCOMPARE(settings.apiSettings().serverUrl(), QStringLiteral("https://new.example"));
        QVERIFY(settings.apiSettings().useCustomServer());
        QCOMPARE(settings.apiSettings().apiKey(), std::optional<QString>(QStringLiteral("stored-key")));
        QCOMPARE(env.store.getString(QStringLiteral("api_url")),
                 std::optional<QString>("https://new.example"));
        QCOMPARE(env.store.getBool(QStringLiteral("api_custom")), std::optional<bool>(true));
        SecureStorage::setInstance(&env.secure);
    }

    void writeFailureReachesTheCaller()
    {
        Environment env;
        PreferenceStore broken(unwritablePath(env.dir));
        PreferenceStore::setInstance(&broken);
        SettingsProvider settings;
        QCOMPARE(failureOf(settings.init()), nullptr);
        const std::exception_ptr failure =
            failureOf(settings.updateScan(settings.scanSettings().withDeepScanEnabled(true)));
        QVERIFY(failure);
        QVERIFY(messageOf(failure).contains(QStringLiteral("scan_auto")));
        QVERIFY(settings.scanSettings().deepScanEnabled()); // the in-memory record has changed
        PreferenceStore::setInstance(&env.store);
    }

    void notificationAndPrivacyChangesReachTheServices()
    {
        Environment env;
        SettingsProvider settings; // not loaded: the switches are still pushed
        QCOMPARE(failureOf(settings.updateNotifications(settings.notificationSettings()
                                                            .withQuietHoursEnabled(true)
                                                            .withQuietHoursStart(9)
                                                            .withQuietHoursEnd(17)
                                                            .withPushNotificationsEnabled(false))),
                 nullptr);
        QVERIFY(env.notifications.quietHoursEnabled());
        QCOMPARE(env.notifications.quietHoursStart(), 9);
        QCOMPARE(env.notifications.quietHoursEnd(), 17);
        QVERIFY(!env.notifications.enabled());

        QCOMPARE(failureOf(settings.updatePrivacy(
                     settings.privacySettings().withHideNotificationContent(true).withCrashReportingEnabled(
                         false))),
                 nullptr);
        QVERIFY(env.notifications.hideContent());
        // Telemetry has not initialised: only crash collection is switched.
        QCOMPARE(env.backend->calls, QStringList{QStringLiteral("crash=0")});
    }

    void privacyCopyKeepsTheLockTimeout()
    {
        Environment env;
        env.store.setInt(QStringLiteral("priv_lock_timeout"), 15);
        SettingsProvider settings;
        QCOMPARE(failureOf(settings.init()), nullptr);
        QCOMPARE(failureOf(settings.updatePrivacy(settings.privacySettings().withBiometricLockEnabled(true))),
                 nullptr);
        QCOMPARE(env.store.getInt(QStringLiteral("priv_lock_timeout")), std::optional<qint64>(15));
        QCOMPARE(env.store.getBool(QStringLiteral("priv_biometric")), std::optional<bool>(true));
    }

    void apiKeyGoesToSecureStorageOnlyWhenGiven_data()
    {
        QTest::addColumn<std::optional<QString>>("given");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none keeps the stored key") << std::optional<QString>() << "old-key";
        QTest::newRow("empty replaces it") << std::optional<QString>(QString()) << "";
        QTest::newRow("new key") << std::optional<QString>("new-key") << "new-key";
    }
    void apiKeyGoesToSecureStorageOnlyWhenGiven()
    {
        QFETCH(std::optional<QString>, given);
        QFETCH(QString, expected);
        Environment env;
        SettingsProvider settings;
        QCOMPARE(failureOf(settings.init()), nullptr);
        env.secure.values.insert(QStringLiteral("api_key"), QStringLiteral("old-key"));
        const ApiSettings record(QStringLiteral("https://x.example"), true, 15, false, given);
        QCOMPARE(failureOf(settings.updateApi(record)), nullptr);
        QCOMPARE(env.secure.values.value(QStringLiteral("api_key")), expected);
        QCOMPARE(env.store.getInt(QStringLiteral("api_timeout")), std::optional<qint64>(15));
        QCOMPARE(env.store.getBool(QStringLiteral("api_websocket")), std::optional<bool>(false));
        QVERIFY(!env.store.contains(QStringLiteral("api_key")));
    }

    void legacyApiKeyMovesToSecureStorage_data()
    {
        QTest::addColumn<QString>("securedBefore"); // empty: none
        QTest::addColumn<QString>("expectedKey");
        QTest::newRow("secure storage empty") << ""
                                              << "legacy-secret-1234";
        QTest::newRow("secure storage already holds a key") << "secured-key"
                                                            << "secured-key";
    }
    void legacyApiKeyMovesToSecureStorage()
    {
        QFETCH(QString, securedBefore);
        QFETCH(QString, expectedKey);
        Environment env;
        const QString legacy = QStringLiteral("legacy-secret-1234");
        env.store.setString(QStringLiteral("api_key"), legacy);
        if (!securedBefore.isEmpty())
            env.secure.values.insert(QStringLiteral("api_key"), securedBefore);

        static QStringList logged;
        logged.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext &, const QString &message) { logged << message; });
        SettingsProvider settings;
        const std::exception_ptr failure = failureOf(settings.init());
        qInstallMessageHandler(previous);

        QCOMPARE(failure, nullptr);
        QCOMPARE(settings.apiSettings().apiKey(), std::optional<QString>(expectedKey));
        QCOMPARE(env.secure.values.value(QStringLiteral("api_key")), expectedKey);
        QVERIFY(!env.store.contains(QStringLiteral("api_key"))); // no secret left in the clear
        QFile file(env.store.filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(legacy.toUtf8()));
        for (const QString &line : std::as_const(logged))
            QVERIFY2(!line.contains(legacy), qPrintable(line));
    }

    void modesAndFlags()
    {
        Environment env;
        SettingsProvider settings;
        QCOMPARE(failureOf(settings.init()), nullptr);
        QSignalSpy changed(&settings, &SettingsProvider::changed);

        QCOMPARE(failureOf(settings.setThemeMode(ThemeMode::system)), nullptr); // unchanged: nothing
        QCOMPARE(changed.count(), 0);
        QVERIFY(!env.store.contains(QStringLiteral("app_theme_mode")));

        QCOMPARE(failureOf(settings.setThemeMode(ThemeMode::dark)), nullptr);
        QCOMPARE(failureOf(settings.setAppMode(AppMode::pro)), nullptr);
        QCOMPARE(failureOf(settings.completeOnboarding()), nullptr);
        QCOMPARE(failureOf(settings.completePriming()), nullptr);
        QCOMPARE(changed.count(), 4);
        QCOMPARE(failureOf(settings.markFirstCheckDone()), nullptr);
        QCOMPARE(changed.count(), 4); // persisted without notifying
        QVERIFY(settings.firstCheckDone());

        QCOMPARE(env.store.getString(QStringLiteral("app_theme_mode")), std::optional<QString>("dark"));
        QCOMPARE(env.store.getString(QStringLiteral("app_mode")), std::optional<QString>("pro"));
        QCOMPARE(env.store.getBool(QStringLiteral("onboarding_complete")), std::optional<bool>(true));
        QCOMPARE(env.store.getBool(QStringLiteral("permissions_primed")), std::optional<bool>(true));
        QCOMPARE(env.store.getBool(QStringLiteral("first_check_done")), std::optional<bool>(true));

        QCOMPARE(failureOf(settings.completeOnboarding()), nullptr); // already set: nothing
        QCOMPARE(changed.count(), 4);
    }

    void resetRemovesEveryKeyAndTheApiKey_data()
    {
        QTest::addColumn<bool>("loadFirst");
        QTest::newRow("after the load") << true;
        QTest::newRow("before the load") << false;
    }
    void resetRemovesEveryKeyAndTheApiKey()
    {
        QFETCH(bool, loadFirst);
        Environment env;
        env.store.setBool(QStringLiteral("prot_sms"), false);
        env.store.setString(QStringLiteral("app_theme_mode"), QStringLiteral("dark"));
        env.store.setStringList(QStringLiteral("url_check_history"),
                                {QStringLiteral("{}")}); // another feature's
        env.store.setString(QStringLiteral("device_id"), QStringLiteral("abc"));
        env.secure.values.insert(QStringLiteral("api_key"), QStringLiteral("key"));
        env.secure.values.insert(QStringLiteral("auth_token"), QStringLiteral("token")); // the sign-in stays
        SettingsProvider settings;
        if (loadFirst) {
            QCOMPARE(failureOf(settings.init()), nullptr);
            QCOMPARE(failureOf(settings.setAppMode(AppMode::pro)), nullptr);
        }
        const ThemeMode themeBefore = settings.themeMode();
        QSignalSpy changed(&settings, &SettingsProvider::changed);

        QCOMPARE(failureOf(settings.resetAllSettings()), nullptr);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(settings.protectionSettings(), ProtectionSettings());
        QCOMPARE(settings.apiSettings(), ApiSettings());
        QCOMPARE(env.store.keys(), QStringList());
        QVERIFY(!env.secure.values.contains(QStringLiteral("api_key")));
        QVERIFY(env.secure.values.contains(QStringLiteral("auth_token")));
        // Theme and mode stay in memory until the next start.
        QCOMPARE(settings.themeMode(), themeBefore);
        QCOMPARE(settings.isProMode(), loadFirst);
    }

    void resetDuringLoadIsNotUndoneByTheLoad()
    {
        Environment env;
        ManualClock clock;
        ScopedClock scoped(clock);
        kav::test::SlowSecureStorage slow;
        slow.inner.values.insert(QStringLiteral("api_key"), QStringLiteral("key"));
        SecureStorage::setInstance(&slow);
        env.store.setBool(QStringLiteral("api_custom"), true);
        SettingsProvider settings;
        QCoro::Task<> loading = settings.init();
        QCoro::Task<> reset = settings.resetAllSettings();
        clock.advance(1s);
        QCOMPARE(failureOf(std::move(reset)), nullptr);
        QCOMPARE(failureOf(std::move(loading)), nullptr);
        QCOMPARE(settings.apiSettings(), ApiSettings());
        QVERIFY(!slow.inner.values.contains(QStringLiteral("api_key")));
        SecureStorage::setInstance(&env.secure);
    }

    void resetFailureReachesTheCaller_data()
    {
        QTest::addColumn<bool>("storeFails");
        QTest::addColumn<QString>("message");
        QTest::newRow("preference store") << true << "Could not clear the stored preferences";
        QTest::newRow("secure storage") << false << "keyring is locked";
    }
    void resetFailureReachesTheCaller()
    {
        QFETCH(bool, storeFails);
        QFETCH(QString, message);
        Environment env;
        PreferenceStore broken(unwritablePath(env.dir));
        kav::test::UndeletableSecureStorage stuck;
        if (storeFails)
            PreferenceStore::setInstance(&broken);
        else
            SecureStorage::setInstance(&stuck);
        SettingsProvider settings;
        QCOMPARE(failureOf(settings.init()), nullptr);
        const std::exception_ptr failure = failureOf(settings.resetAllSettings());
        QVERIFY(failure);
        QVERIFY2(messageOf(failure).contains(message), qPrintable(messageOf(failure)));
        PreferenceStore::setInstance(&env.store);
        SecureStorage::setInstance(&env.secure);
    }

    void customServerUrlIsSecureOrLoopback_data()
    {
        QTest::addColumn<bool>("custom");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("expected"); // empty: none
        QTest::newRow("https") << true << " https://api.example.org "
                               << "https://api.example.org";
        QTest::newRow("http on loopback") << true << "http://127.0.0.1:8080"
                                          << "http://127.0.0.1:8080";
        QTest::newRow("plain http") << true << "http://api.example.org"
                                    << "";
        QTest::newRow("no scheme") << true << "api.example.org"
                                   << "";
        QTest::newRow("custom off") << false << "https://api.example.org"
                                    << "";
    }
    void customServerUrlIsSecureOrLoopback()
    {
        QFETCH(bool, custom);
        QFETCH(QString, url);
        QFETCH(QString, expected);
        Environment env;
        SettingsProvider settings;
        QCOMPARE(failureOf(settings.init()), nullptr);
        QCOMPARE(failureOf(settings.updateApi(ApiSettings().withUseCustomServer(custom).withServerUrl(url))),
                 nullptr);
        QCOMPARE(settings.customServerUrl().value_or(QString()), expected);
        QCOMPARE(env.store.getString(QStringLiteral("api_url")),
                 std::optional<QString>(url)); // stored as typed
    }
};

QTEST_GUILESS_MAIN(TestSettingsProvider)
#include "tst_settings_provider.moc"
