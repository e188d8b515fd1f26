// The settings screens driven through their real widgets: switches, the quiet-hours picker, the reset
// and delete confirmations, the server address check, the connection test, the VPN hand-off and the
// notification discipline.
#include "app/screens/settings/settings_fixture.h"
#include "support/fake_backend.h"
#define KAV_TEST_CHANNEL_HANDLER_LONG_NAME
#include "support/fake_channel_handler.h"

#include "core/platform_messenger.h"
#include "presentation/kit/state_view.h"
#include "presentation/kit/text_link_button.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/glass_page.h"
#include "presentation/widgets/theme_mode_selector.h"
#include "providers/provider_registry.h"
#include "root/app_providers.h"
#include "screens/home/home_hooks.h"
#include "screens/home/home_screen.h"
#include "screens/home/home_tabs.h"
#include "screens/settings/notification_discipline_screen.h"
#include "screens/settings/settings_screen.h"
#include "services/api/kavandor_api_client.h"
#include "services/notifications/notification_policy.h"
#include "support/secure_storage_fakes.h"
#include "widgets/settings/settings_widgets.h"

#include <kavengine/codec.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>

using namespace kav::app;
using kav::test::SettingsFixture;

namespace {

// A screen by its short name, over `settings`.
QWidget *makeScreen(const QString &name, SettingsProvider &settings)
{
    if (name == u"protection")
        return new ProtectionSettingsScreen(settings);
    if (name == u"scan")
        return new ScanSettingsScreen(settings);
    if (name == u"notifications")
        return new NotificationSettingsScreen(settings);
    if (name == u"privacy")
        return new PrivacySettingsScreen(settings);
    if (name == u"api")
        return new ApiSettingsScreen(settings);
    return new SettingsScreen(settings);
}

SettingsSwitchTile *switchTile(QWidget *screen, const QString &title)
{
    for (SettingsSwitchTile *tile : screen->findChildren<SettingsSwitchTile *>()) {
        if (tile->title() == title)
            return tile;
    }
    return nullptr;
}

void click(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

ConfirmSheet *waitForSheet(SettingsFixture &env)
{
    ConfirmSheet *sheet = nullptr;
    for (int i = 0; i < 100 && !sheet; ++i) {
        sheet = env.navigator().findChild<ConfirmSheet *>();
        if (!sheet)
            QTest::qWait(10);
    }
    return sheet;
}

} // namespace

class TestSettingsScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // ------------------------------------------------------------------------------------ switches

    void switchWritesItsKey_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("key");
        const QList<std::tuple<const char *, const char *, const char *>> rows{
            {"protection", "SMS Protection", "prot_sms"},
            {"protection", "URL Protection", "prot_url"},
            {"protection", "QR Code Protection", "prot_qr"},
            {"protection", "App Security", "prot_app"},
            {"protection", "Network Protection", "prot_network"},
            {"protection", "Dark Web Monitoring", "prot_darkweb"},
            {"protection", "Real-time Alerts", "prot_realtime"},
            {"protection", "Auto-block Threats", "prot_autoblock"},
            {"scan", "Auto Scan", "scan_auto"},
            {"scan", "Scan on WiFi Only", "scan_wifi"},
            {"scan", "Deep Scan", "scan_deep"},
            {"notifications", "Push Notifications", "notif_push"},
            {"notifications", "Threat Alerts", "notif_threats"},
            {"notifications", "Breach Alerts", "notif_breaches"},
            {"notifications", "Scan Completed", "notif_scan"},
            {"notifications", "Sound", "notif_sound"},
            {"notifications", "Vibration", "notif_vibration"},
            {"notifications", "Enable Quiet Hours", "notif_quiet"},
            {"privacy", "Biometric Lock", "priv_biometric"},
            {"privacy", "Hide Notification Content", "priv_hide_notif"},
            {"privacy", "Analytics", "priv_analytics"},
            {"privacy", "Crash Reporting", "priv_crash"},
            {"privacy", "Share Anonymous Data", "priv_share"},
            {"privacy", "Local Data Only", "priv_local"},
            {"api", "Use Custom Server", "api_custom"},
            {"api", "WebSocket Connection", "api_websocket"},
        };
        for (const auto &[screen, title, key] : rows)
            QTest::addRow("%s: %s", screen, title) << screen << title << key;
    }

    // A click on the switch stores the flipped value under its key and moves no other switch.
    void switchWritesItsKey()
    {
        QFETCH(QString, screen);
        QFETCH(QString, title);
        QFETCH(QString, key);
        SettingsFixture env;
        // The lock switch turns on only where the user can be verified: here a system that can.
        kav::engine::BinaryMessenger messenger;
        setPlatformMessenger(&messenger);
        const auto restore = qScopeGuard([] { setPlatformMessenger(nullptr); });
        kav::test::FakeChannelHandler auth(&messenger, QStringLiteral("kavandor/local_auth"));
        auth.answer(QStringLiteral("isDeviceSupported"), true);
        QWidget *page = env.show(makeScreen(screen, *env.settings));
        SettingsSwitchTile *tile = switchTile(page, title);
        QVERIFY(tile);
        if (title == u"Biometric Lock")
            QTRY_VERIFY(!auth.calls.isEmpty());
        QTest::qWait(20);
        QHash<SettingsSwitchTile *, bool> others;
        for (SettingsSwitchTile *other : page->findChildren<SettingsSwitchTile *>())
            others.insert(other, other->value());
        const bool before = tile->value();

        click(tile->switchButton());
        QTRY_COMPARE(env.store.getBool(key), std::optional<bool>(!before));
        QCOMPARE(tile->value(), !before);
        for (auto it = others.cbegin(); it != others.cend(); ++it) {
            if (it.key() != tile)
                QVERIFY2(it.key()->value() == it.value(), qPrintable(it.key()->title()));
        }

        // A click anywhere on the row flips it back.
        click(tile);
        QTRY_COMPARE(env.store.getBool(key), std::optional<bool>(before));
    }

    // Where the user cannot be verified, "Biometric Lock" refuses to turn on and says why: a stored
    // "on" would lock nothing.
    void biometricLockNeedsAWayToVerify()
    {
        SettingsFixture env;
        QWidget *page = env.show(makeScreen(QStringLiteral("privacy"), *env.settings));
        SettingsSwitchTile *tile = switchTile(page, QStringLiteral("Biometric Lock"));
        QVERIFY(tile);
        QTRY_COMPARE(tile->subtitle(), PrivacySettingsScreen::biometricUnavailableText());
        click(tile->switchButton());
        QTest::qWait(50);
        QVERIFY(!tile->value());
        QVERIFY(env.store.getBool(QStringLiteral("priv_biometric")) != std::optional<bool>(true));
    }

    void privacySwitchTakesEffect_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("backendCall"); // empty: the notification service's switch
        QTest::newRow("analytics") << "Analytics"
                                   << "analytics=0";
        QTest::newRow("crash reporting") << "Crash Reporting"
                                         << "crash=0";
        QTest::newRow("hide notification content") << "Hide Notification Content"
                                                   << "";
    }

    // The privacy switches reach telemetry and the notification service at once, without a restart.
    void privacySwitchTakesEffect()
    {
        QFETCH(QString, title);
        QFETCH(QString, backendCall);
        SettingsFixture env;
        kav::test::await(env.telemetry.init());
        QVERIFY(env.telemetry.analyticsCollectionEnabled());
        env.telemetryBackend->calls.clear();
        QVERIFY(!env.notifications.hideContent());
        auto *screen = env.show(new PrivacySettingsScreen(*env.settings));
        click(switchTile(screen, title)->switchButton());
        if (backendCall.isEmpty()) {
            QTRY_VERIFY(env.notifications.hideContent());
        } else {
            QTRY_VERIFY2(env.telemetryBackend->calls.contains(backendCall),
                         qPrintable(env.telemetryBackend->calls.join(u',')));
            if (title == u"Analytics")
                QVERIFY(!env.telemetry.analyticsCollectionEnabled());
        }
    }

    void warningThumbOnlyWhileOn()
    {
        SettingsFixture env;
        auto *screen = env.show(new ProtectionSettingsScreen(*env.settings));
        SettingsSwitchTile *autoBlock = switchTile(screen, QStringLiteral("Auto-block Threats"));
        QVERIFY(!autoBlock->value());
        QVERIFY(autoBlock->switchButton()->thumbColor() != argb(Palette::pink));
        click(autoBlock->switchButton());
        QTRY_VERIFY(env.settings->protectionSettings().autoBlockThreats());
        QCOMPARE(autoBlock->switchButton()->thumbColor(), argb(Palette::pink));
    }

    // A change whose write fails is said in a snack bar, on every page with switches, not taken as
    // stored.
    void failedWriteIsSaid_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("title");
        QTest::newRow("protection") << "protection"
                                    << "SMS Protection";
        QTest::newRow("scan") << "scan"
                              << "Deep Scan";
        QTest::newRow("notifications") << "notifications"
                                       << "Sound";
        QTest::newRow("privacy") << "privacy"
                                 << "Analytics";
        QTest::newRow("hub") << "hub"
                             << "Expert (Pro) mode";
        QTest::newRow("discipline") << "discipline"
                                    << "Critical alerts only";
    }
    void failedWriteIsSaid()
    {
        QFETCH(QString, screen);
        QFETCH(QString, title);
        SettingsFixture env;
        QWidget *page = env.show(screen == u"discipline" ? new NotificationDisciplineScreen
                                                         : makeScreen(screen, *env.settings));
        SettingsSwitchTile *tile = switchTile(page, title);
        QVERIFY(tile);
        QTRY_VERIFY(tile->isVisible()); // the discipline page shows its rules once they are read
        // The store's folder becomes a file: no write succeeds there, whoever runs the test.
        const QString folder = env.dir.path();
        QVERIFY(QDir().rename(folder, folder + QStringLiteral("-kept")));
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto restore = qScopeGuard([folder] {
            QFile::remove(folder);
            QDir().rename(folder + QStringLiteral("-kept"), folder);
        });
        QVERIFY(!env.snackBars()->isShowingNotice());
        click(tile->switchButton());
        QTRY_VERIFY(env.snackBars()->isShowingNotice());
        const QString text = env.snackBars()->currentText();
        QVERIFY2(text.startsWith(QStringLiteral("Failed to save settings: ")) &&
                     text.contains(QStringLiteral("save the preference"), Qt::CaseInsensitive),
                 qPrintable(text));
    }

    void expertModeSwitch()
    {
        SettingsFixture env;
        auto *hub = env.show(new SettingsScreen(*env.settings));
        SettingsSwitchTile *expert = hub->expertModeSwitch();
        QVERIFY(!expert->value());
        QCOMPARE(expert->subtitle(), QStringLiteral("Off \u2014 the simple, consumer Guard experience"));
        click(expert->switchButton());
        QTRY_COMPARE(env.store.getString(QStringLiteral("app_mode")),
                     std::optional<QString>(QStringLiteral("pro")));
        QCOMPARE(env.settings->appMode(), AppMode::pro);
        // The hub renders the change after the turn it came in.
        QTRY_COMPARE(expert->subtitle(),
                     QStringLiteral("On \u2014 advanced threat-intelligence & enterprise tools are visible"));
        click(expert->switchButton());
        QTRY_COMPARE(env.store.getString(QStringLiteral("app_mode")),
                     std::optional<QString>(QStringLiteral("guard")));
    }

    void scanFrequencyCardFollowsAutoScan()
    {
        SettingsFixture env;
        auto *screen = env.show(new ScanSettingsScreen(*env.settings));
        QVERIFY(screen->frequencyCard()->isVisible());
        QCOMPARE(screen->frequencyBox()->currentText(), QStringLiteral("Daily"));
        const int weekly = screen->frequencyBox()->findText(QStringLiteral("Weekly"));
        screen->frequencyBox()->setCurrentIndex(weekly);
        Q_EMIT screen->frequencyBox()->activated(weekly);
        QTRY_COMPARE(env.store.getInt(QStringLiteral("scan_freq")), std::optional<qint64>(168));

        click(switchTile(screen, QStringLiteral("Auto Scan"))->switchButton());
        QTRY_VERIFY(!screen->frequencyCard()->isVisible());
        click(switchTile(screen, QStringLiteral("Auto Scan"))->switchButton());
        QTRY_VERIFY(screen->frequencyCard()->isVisible());
        QCOMPARE(screen->frequencyBox()->currentText(), QStringLiteral("Weekly"));
    }

    void dropDownWritesItsKey_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("value");
        QTest::newRow("every 6 hours") << "scan"
                                       << "scanFrequency"
                                       << "Every 6 hours"
                                       << "scan_freq" << 6;
        QTest::newRow("every 12 hours") << "scan"
                                        << "scanFrequency"
                                        << "Every 12 hours"
                                        << "scan_freq" << 12;
        QTest::newRow("weekly") << "scan"
                                << "scanFrequency"
                                << "Weekly"
                                << "scan_freq" << 168;
        QTest::newRow("timeout 15") << "api"
                                    << "connectionTimeout"
                                    << "15 seconds"
                                    << "api_timeout" << 15;
        QTest::newRow("timeout 60") << "api"
                                    << "connectionTimeout"
                                    << "60 seconds"
                                    << "api_timeout" << 60;
    }

    // Choosing an item stores its value; the box then shows the stored value.
    void dropDownWritesItsKey()
    {
        QFETCH(QString, screen);
        QFETCH(QString, box);
        QFETCH(QString, item);
        QFETCH(QString, key);
        QFETCH(int, value);
        SettingsFixture env;
        QWidget *page = env.show(makeScreen(screen, *env.settings));
        auto *combo = page->findChild<QComboBox *>(box);
        QVERIFY(combo);
        const int index = combo->findText(item);
        QVERIFY(index >= 0);
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
        QTRY_COMPARE(env.store.getInt(key), std::optional<qint64>(value));
        QCOMPARE(combo->currentText(), item);
    }

    // --------------------------------------------------------------------------------- quiet hours

    void quietHoursPicker_data()
    {
        QTest::addColumn<bool>("start");
        QTest::addColumn<QTime>("picked"); // invalid: cancelled
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("expectedHour");
        QTest::newRow("start 06:45 keeps the hour") << true << QTime(6, 45) << "notif_quiet_start" << 6;
        QTest::newRow("end 05:10") << false << QTime(5, 10) << "notif_quiet_end" << 5;
        QTest::newRow("start cancelled") << true << QTime() << "notif_quiet_start" << 22;
        QTest::newRow("end midnight") << false << QTime(0, 30) << "notif_quiet_end" << 0;
    }

    void quietHoursPicker()
    {
        QFETCH(bool, start);
        QFETCH(QTime, picked);
        QFETCH(QString, key);
        QFETCH(int, expectedHour);
        SettingsFixture env;
        auto *screen = env.show(new NotificationSettingsScreen(*env.settings));
        QVERIFY(!screen->quietHoursCard()->isVisible());
        click(switchTile(screen, QStringLiteral("Enable Quiet Hours"))->switchButton());
        QTRY_VERIFY(screen->quietHoursCard()->isVisible());
        QCOMPARE(screen->startSelector()->shownTime(), QStringLiteral("22:00"));
        QCOMPARE(screen->endSelector()->shownTime(), QStringLiteral("07:00"));

        HourSelector *selector = start ? screen->startSelector() : screen->endSelector();
        click(selector);
        TimePickerDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = env.navigator().findChild<TimePickerDialog *>()) != nullptr);
        QTRY_VERIFY(dialog->isVisible());
        QCOMPARE(dialog->timeEdit()->time(), QTime(start ? 22 : 7, 0));
        if (picked.isValid()) {
            dialog->timeEdit()->setTime(picked);
            click(dialog->okButton());
        } else {
            click(dialog->cancelButton());
        }
        QTRY_VERIFY(!env.navigator().findChild<TimePickerDialog *>());
        QTRY_COMPARE(env.settings->notificationSettings().quietHoursStart(), start ? expectedHour : 22);
        QCOMPARE(env.settings->notificationSettings().quietHoursEnd(), start ? 7 : expectedHour);
        QTRY_COMPARE(env.store.getInt(key).value_or(start ? 22 : 7), qint64(expectedHour));
        QTRY_COMPARE(selector->shownTime(), HourSelector::hourText(expectedHour));

        // Turning quiet hours off hides the card and keeps the hours.
        click(switchTile(screen, QStringLiteral("Enable Quiet Hours"))->switchButton());
        QTRY_VERIFY(!screen->quietHoursCard()->isVisible());
        QCOMPARE(env.store.getInt(key).value_or(start ? 22 : 7), qint64(expectedHour));
    }

    // --------------------------------------------------------------------------- reset and delete

    void resetBehindConfirmation_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("expectedSnack"); // empty: none
        QTest::newRow("hub: confirmed") << "hub"
                                        << "confirm"
                                        << "Settings reset to defaults";
        QTest::newRow("hub: cancelled") << "hub"
                                        << "cancel"
                                        << "";
        QTest::newRow("hub: failing") << "hub"
                                      << "fail"
                                      << "Failed to reset settings: ";
        QTest::newRow("privacy: confirmed") << "privacy"
                                            << "confirm"
                                            << "Local data cleared";
        QTest::newRow("privacy: cancelled") << "privacy"
                                            << "cancel"
                                            << "";
        QTest::newRow("privacy: failing") << "privacy"
                                          << "fail"
                                          << "Failed to delete data: ";
    }

    void resetBehindConfirmation()
    {
        QFETCH(QString, screen);
        QFETCH(QString, answer);
        QFETCH(QString, expectedSnack);
        SettingsFixture env;
        kav::test::UndeletableSecureStorage locked;
        if (answer == u"fail")
            SecureStorage::setInstance(&locked);
        kav::test::await(env.settings->updateProtection(
            env.settings->protectionSettings().withSmsProtectionEnabled(false)));
        env.store.setStringList(QStringLiteral("link_history"), {QStringLiteral("https://a.example")});
        const QStringList keysBefore = env.store.keys();

        QWidget *page = env.show(makeScreen(screen, *env.settings));
        SettingsLinkTile *tile = nullptr;
        for (SettingsLinkTile *t : page->findChildren<SettingsLinkTile *>()) {
            if (t->title() ==
                (screen == u"hub" ? QStringLiteral("Reset Settings") : QStringLiteral("Delete All Data")))
                tile = t;
        }
        QVERIFY(tile);
        click(tile);
        ConfirmSheet *sheet = waitForSheet(env);
        QVERIFY(sheet);
        QCOMPARE(sheet->title(),
                 screen == u"hub" ? QStringLiteral("Reset Settings") : QStringLiteral("Delete All Data"));
        QCOMPARE(sheet->confirmButton()->label(),
                 screen == u"hub" ? QStringLiteral("Reset") : QStringLiteral("Delete"));
        QTRY_VERIFY(sheet->isVisible());
        if (answer == u"cancel")
            click(sheet->cancelButton());
        else
            click(sheet->confirmButton());

        if (expectedSnack.isEmpty()) {
            QTRY_COMPARE(env.navigator().routeCount(), 1);
            QTest::qWait(50);
            QCOMPARE(env.store.keys(), keysBefore);
            QVERIFY(!env.settings->protectionSettings().smsProtectionEnabled());
            QVERIFY(!env.snackBars()->isShowingNotice());
            SecureStorage::setInstance(&env.secure);
            return;
        }
        QTRY_VERIFY(env.snackBars()->isShowingNotice());
        const QString text = env.snackBars()->currentText();
        QVERIFY2(text.startsWith(expectedSnack), qPrintable(text));
        if (answer == u"fail") {
            QVERIFY2(text.contains(QStringLiteral("keyring is locked")), qPrintable(text));
        } else {
            // Success is reported only once everything is cleared.
            QCOMPARE(text, expectedSnack);
            QVERIFY(env.store.keys().isEmpty());
        }
        QVERIFY(env.settings->protectionSettings().smsProtectionEnabled()); // back to the default in memory
        SecureStorage::setInstance(&env.secure);
    }

    // ------------------------------------------------------------------------------ server address

    void serverAddress_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("reasonPart");
        QTest::newRow("plain http to a remote host") << "http://example.com" << false << "localhost";
        QTest::newRow("https") << "https://h" << true << "";
        QTest::newRow("http on loopback") << "http://127.0.0.1:8080" << true << "";
        QTest::newRow("http on localhost") << "http://localhost:8000/api" << true << "";
        QTest::newRow("no scheme") << "example.com" << false << "https://";
        QTest::newRow("other scheme") << "ftp://example.com" << false << "Only https://";
        QTest::newRow("emptied: the build's server") << "" << true << "";
    }

    void serverAddress()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(QString, reasonPart);
        SettingsFixture env;
        auto *screen = env.show(new ApiSettingsScreen(*env.settings));
        QVERIFY(!screen->serverCards()->isVisible());
        click(screen->customServerSwitch()->switchButton());
        QTRY_VERIFY(screen->serverCards()->isVisible());
        QCOMPARE(screen->urlField()->text(), ApiSettings::defaultServerUrl());
        QTRY_COMPARE(env.store.getBool(QStringLiteral("api_custom")), std::optional<bool>(true));

        screen->urlField()->selectAll();
        if (typed.isEmpty())
            QTest::keyClick(screen->urlField(), Qt::Key_Backspace);
        else
            QTest::keyClicks(screen->urlField(), typed);
        QCOMPARE(screen->urlField()->text(), typed);
        if (accepted) {
            QCOMPARE(screen->urlProblemText(), QString());
            QTRY_COMPARE(env.store.getString(QStringLiteral("api_url")), std::optional<QString>(typed));
            QCOMPARE(env.settings->customServerUrl(),
                     typed.isEmpty() ? std::nullopt : std::optional<QString>(typed));
        } else {
            QVERIFY2(screen->urlProblemText().contains(reasonPart), qPrintable(screen->urlProblemText()));
            QVERIFY(screen->findChild<QWidget *>(QStringLiteral("serverUrlProblem"))->isVisible());
            QTest::qWait(20);
            QVERIFY(env.store.getString(QStringLiteral("api_url")) != std::optional<QString>(typed));
            QCOMPARE(env.settings->apiSettings().serverUrl(), ApiSettings::defaultServerUrl());
        }
    }

    // ------------------------------------------------------------------------------ connection test

    void testConnection_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QColor>("background");
        QTest::newRow("healthy") << 200 << "Connection successful!" << argb(Palette::lime);
        QTest::newRow("not found") << 404 << "Connection failed" << argb(Palette::coralRed);
    }

    void testConnection()
    {
        QFETCH(int, status);
        QFETCH(QString, expected);
        QFETCH(QColor, background);
        SettingsFixture env;
        kav::test::FakeBackend backend;
        backend.on("GET", QStringLiteral("/api/v1/health"),
                   kav::test::FakeResponse::json(
                       QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}}, status));
        KavandorApiClient client;
        kav::test::await(client.init(backend.baseUrl().toString()));
        env.settings->setApiClient(&client);
        auto *screen = env.show(new ApiSettingsScreen(*env.settings));

        click(screen->testButton());
        QTRY_COMPARE(env.snackBars()->currentText(), QStringLiteral("Testing connection..."));
        QTRY_COMPARE(env.snackBars()->pendingCount(), 1);
        QCOMPARE(backend.count("GET", QStringLiteral("/api/v1/health")), 1);
        env.snackBars()->hideCurrent();
        QTRY_COMPARE(env.snackBars()->currentText(), expected);
        QCOMPARE(env.snackBars()->currentBackground(), background);
    }

    // Leaving the screen while the test runs: the answer arrives and shows nothing.
    void testConnectionAfterLeaving()
    {
        SettingsFixture env;
        kav::test::FakeBackend backend;
        backend.on(
            "GET", QStringLiteral("/api/v1/health"),
            kav::test::FakeResponse::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}})
                .after(std::chrono::milliseconds(300)));
        KavandorApiClient client;
        kav::test::await(client.init(backend.baseUrl().toString()));
        env.show(new QWidget);
        env.settings->setApiClient(&client);
        QPointer<ApiSettingsScreen> screen = new ApiSettingsScreen(*env.settings);
        env.navigator().push(screen);
        QTRY_COMPARE(env.navigator().routeCount(), 2);
        QTRY_VERIFY(screen->testButton()->isVisible());

        click(screen->testButton());
        QTRY_COMPARE(env.snackBars()->currentText(), QStringLiteral("Testing connection..."));
        env.navigator().pop();
        QTRY_VERIFY(!screen);
        QTRY_COMPARE(backend.count("GET", QStringLiteral("/api/v1/health")), 1);
        QTest::qWait(400);
        QCOMPARE(env.snackBars()->pendingCount(), 0);
        env.snackBars()->hideCurrent();
        QTest::qWait(50);
        QVERIFY(!env.snackBars()->isShowingNotice());
    }

    // ----------------------------------------------------------------------------------------- VPN

    void vpnHandOff_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<int>("outcome"); // 0: the launcher opens the link, 1: it throws, 2: it answers false
        QTest::addColumn<QList<QUrl>>("tried");
        QTest::addColumn<bool>("told"); // a snack bar says the hand-off failed
        const QUrl app = NexwalHandoffController::deepLink();
        const QUrl page = NexwalHandoffController::downloadPage();
        QTest::newRow("app installed") << true << 0 << QList<QUrl>{app} << false;
        QTest::newRow("not installed") << false << 0 << QList<QUrl>{page} << false;
        QTest::newRow("nothing can be opened") << false << 1 << QList<QUrl>{page} << true;
        QTest::newRow("app fails to open") << true << 1 << QList<QUrl>{app, page} << true;
        QTest::newRow("no desktop opener") << false << 2 << QList<QUrl>{page} << true;
    }

    // The hand-off opens the app or its download page; when nothing opens, a snack bar says so.
    void vpnHandOff()
    {
        QFETCH(bool, installed);
        QFETCH(int, outcome);
        QFETCH(QList<QUrl>, tried);
        QFETCH(bool, told);
        SettingsFixture env;
        QList<QUrl> launched;
        auto launch = [&launched, outcome](QUrl url, LaunchMode) -> QCoro::Task<bool> {
            launched << url;
            if (outcome == 1)
                throw kav::engine::PlatformException(QStringLiteral("ACTIVITY_NOT_FOUND"),
                                                     QStringLiteral("nothing handles ") + url.toString());
            co_return outcome == 0;
        };
        auto canLaunch = [installed](QUrl) -> QCoro::Task<bool> { co_return installed; };
        auto *screen = env.show(new VpnSettingsScreen(launch, canLaunch));
        QCOMPARE(screen->openButton()->label(), QStringLiteral("Open Nexwal"));
        click(screen->openButton());
        QTRY_COMPARE(launched, tried);
        QVERIFY(screen->openButton()->isEnabled() && !screen->openButton()->isDisabledState());
        click(screen->openButton());
        QTRY_COMPARE(launched.size(), 2 * tried.size()); // every tap hands off again
        QTest::qWait(20);
        QCOMPARE(env.snackBars()->isShowingNotice(), told);
        if (told) {
            QCOMPARE(env.snackBars()->currentText(),
                     QStringLiteral("Couldn't open ") + NexwalHandoffController::downloadPage().toString());
        }
        QCOMPARE(env.navigator().routeCount(), 1);
    }

    // ---------------------------------------------------------------------------------------- hub

    void hubSections()
    {
        SettingsFixture env;
        auto *hub = env.show(new SettingsScreen(*env.settings));
        // The account section needs the account state holder and is left out until that exists.
        const QStringList sections{"Appearance",
                                   "Protection",
                                   "Notifications",
                                   "Network & VPN",
                                   "Desktop Security",
                                   "Privacy & Security",
                                   "Trust & transparency",
                                   "Experience",
                                   "Advanced",
                                   "About"};
        QCOMPARE(hub->sectionTitles(), sections);
        SettingsLinkTile *version = hub->tile(QStringLiteral("App Version"));
        QVERIFY(version && !version->isTappable() && !version->hasArrow());
        QCOMPARE(version->subtitle(), QStringLiteral("1.0.0 (Build 1)"));
        // A tap on the information tile opens nothing.
        click(version);
        QTest::qWait(20);
        QCOMPARE(env.navigator().routeCount(), 1);
        QVERIFY(hub->page()->backButton()); // a page of its own has its back button
    }

    void hubTileOpensScreen_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("pageTitle");
        QTest::newRow("protection") << "Protection Features"
                                    << "Enable/disable security features"
                                    << "ProtectionSettingsScreen"
                                    << "Protection Features";
        QTest::newRow("scan") << "Scan Settings"
                              << "Auto-scan and frequency"
                              << "ScanSettingsScreen"
                              << "Scan Settings";
        QTest::newRow("alerts") << "Alert Preferences"
                                << "Manage notification types"
                                << "NotificationSettingsScreen"
                                << "Notification Settings";
        QTest::newRow("discipline") << "Notification discipline"
                                    << "How we decide to alert you \u2014 rare, serious, actionable"
                                    << "NotificationDisciplineScreen"
                                    << "Notification Discipline";
        QTest::newRow("vpn") << "VPN Settings"
                             << "Auto-connect and preferences"
                             << "VpnSettingsScreen"
                             << "VPN Settings";
        QTest::newRow("privacy") << "Privacy Settings"
                                 << "Data sharing and app lock"
                                 << "PrivacySettingsScreen"
                                 << "Privacy Settings";
        QTest::newRow("explainer") << "How your privacy works"
                                   << "Everything runs on your phone \u2014 what we can and cannot see"
                                   << "PrivacyExplainerScreen"
                                   << "";
        QTest::newRow("capabilities") << "What Kavandor can do here"
                                      << "Honest capabilities for your device"
                                      << "DeviceCapabilitiesScreen"
                                      << "";
        QTest::newRow("api") << "API Configuration"
                             << "Server and connection settings"
                             << "ApiSettingsScreen"
                             << "API Configuration";
        QTest::newRow("terms") << "Terms of Service"
                               << "View terms and conditions"
                               << "LegalScreen"
                               << "";
        QTest::newRow("privacy policy") << "Privacy Policy"
                                        << "View privacy policy"
                                        << "LegalScreen"
                                        << "";
    }

    // A tap on the real tile pushes the screen as a page; its own back button comes back to the hub.
    void hubTileOpensScreen()
    {
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, className);
        QFETCH(QString, pageTitle);
        SettingsFixture env;
        auto *hub = env.show(new SettingsScreen(*env.settings));
        SettingsLinkTile *tile = hub->tile(title);
        QVERIFY(tile);
        QCOMPARE(tile->subtitle(), subtitle);
        QVERIFY(tile->isTappable() && tile->hasArrow());

        click(tile);
        QTRY_COMPARE(env.navigator().routeCount(), 2);
        QWidget *top = env.navigator().topRouteWidget();
        QVERIFY2(QString::fromLatin1(top->metaObject()->className()).endsWith(className),
                 top->metaObject()->className());
        GlassPage *page = top->findChild<GlassPage *>();
        QVERIFY(page);
        if (!pageTitle.isEmpty())
            QCOMPARE(page->title(), pageTitle);
        QVERIFY(page->backButton());
        QTRY_VERIFY(page->backButton()->isVisible());
        click(page->backButton());
        QTRY_COMPARE(env.navigator().routeCount(), 1);
        QCOMPARE(env.navigator().topRouteWidget(), hub);
    }

    // The desktop pages join through their factories; until then their tiles are information only.
    void hubDesktopTiles()
    {
        SettingsFixture env;
        {
            SettingsScreen hub(*env.settings);
            QVERIFY(!hub.tile(QStringLiteral("Persistence Scanner"))->isTappable());
            QVERIFY(!hub.tile(QStringLiteral("Permissions"))->isTappable());
        }
        SettingsScreen::setDesktopScannerSettingsPage([] {
            auto *page = new QWidget;
            page->setObjectName(QStringLiteral("scannerSettings"));
            return page;
        });
        auto restore = qScopeGuard([] { SettingsScreen::setDesktopScannerSettingsPage({}); });
        auto *hub = env.show(new SettingsScreen(*env.settings));
        SettingsLinkTile *scanner = hub->tile(QStringLiteral("Persistence Scanner"));
        QCOMPARE(scanner->subtitle(), QStringLiteral("Configure startup item scanning"));
        QVERIFY(scanner->hasArrow());
        click(scanner);
        QTRY_COMPARE(env.navigator().topRouteName(), QStringLiteral("scannerSettings"));
    }

    void hubThemeSelectorWritesMode_data()
    {
        QTest::addColumn<ThemeMode>("mode");
        QTest::addColumn<QString>("stored");
        QTest::newRow("light") << ThemeMode::light << "light";
        QTest::newRow("dark") << ThemeMode::dark << "dark";
    }

    void hubThemeSelectorWritesMode()
    {
        QFETCH(ThemeMode, mode);
        QFETCH(QString, stored);
        SettingsFixture env;
        auto *hub = env.show(new SettingsScreen(*env.settings));
        QCOMPARE(hub->themeSelector()->mode(), ThemeMode::system);
        click(hub->themeSelector()->segment(mode));
        QTRY_COMPARE(env.store.getString(QStringLiteral("app_theme_mode")), std::optional<QString>(stored));
        QCOMPARE(env.settings->themeMode(), mode);
        QTRY_VERIFY(hub->themeSelector()->segment(mode)->isSelected());
    }

    // As the home shell's tab the hub has no header and leaves room for the shell's header and tab bar.
    void hubEmbeddedPadding_data()
    {
        QTest::addColumn<bool>("embedded");
        QTest::addColumn<QMargins>("padding");
        QTest::newRow("page") << false << QMargins(16, 12, 16, 24);
        QTest::newRow("home tab") << true << QMargins(16, 86, 16, 96);
    }

    void hubEmbeddedPadding()
    {
        QFETCH(bool, embedded);
        QFETCH(QMargins, padding);
        SettingsFixture env;
        auto *hub = env.show(new SettingsScreen(*env.settings, embedded));
        QCOMPARE(hub->page()->isEmbedded(), embedded);
        QCOMPARE(hub->page()->backButton() != nullptr, !embedded);
        auto *content = hub->findChild<QWidget *>(QStringLiteral("pageScrollContent"));
        QVERIFY(content && content->layout());
        QCOMPARE(content->layout()->contentsMargins(), padding);
    }

    // The home shell's Settings tab is the embedded hub; the drawer's "Settings" entry pushes the hub
    // as a page of its own, which finds the settings through the root's registry.
    void homeShellEntryPoints()
    {
        SettingsFixture env;
        ProviderRegistry registry;
        registerAppProviders(registry);
        QWidget root;
        registry.attachTo(&root);
        auto *layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *navigator = new Navigator;
        layout->addWidget(navigator);
        root.resize(420, 860);

        const HomeHooks standard = HomeHooks::standard(registry);
        QVERIFY(standard.settingsTab);
        HomeHooks hooks;
        hooks.settingsTab = standard.settingsTab;
        auto *home = new HomeScreen(registry, hooks);
        navigator->setHome(home);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        home->selectTab(HomeTabId::settings);
        QTRY_COMPARE(home->shownTab(), HomeTabId::settings);
        auto *tab = qobject_cast<SettingsScreen *>(home->tabContent());
        QVERIFY(tab);
        QVERIFY(tab->isEmbedded());
        QCOMPARE(&tab->settings(), &registry.get<SettingsProvider>());

        const auto entry = std::find_if(standard.drawerEntries.cbegin(), standard.drawerEntries.cend(),
                                        [](const DrawerEntry &e) { return e.title == u"Settings"; });
        QVERIFY(entry != standard.drawerEntries.cend());
        QVERIFY(entry->isAvailable());
        navigator->push(entry->screen());
        QTRY_COMPARE(navigator->routeCount(), 2);
        auto *hub = navigator->topRouteWidget()->findChild<SettingsScreen *>();
        QVERIFY(hub);
        QVERIFY(!hub->isEmbedded());
        QCOMPARE(&hub->settings(), &registry.get<SettingsProvider>());
        QTRY_VERIFY(hub->page()->backButton() && hub->page()->backButton()->isVisible());
        // Its tiles open their screens on the same navigator.
        click(hub->tile(QStringLiteral("Scan Settings")));
        QTRY_COMPARE(navigator->routeCount(), 3);
        QVERIFY(qobject_cast<ScanSettingsScreen *>(navigator->topRouteWidget()));
        navigator->pop();
        QTRY_COMPARE(navigator->routeCount(), 2);
        click(hub->page()->backButton());
        QTRY_COMPARE(navigator->routeCount(), 1);
        delete navigator; // the pages go before the registry's holders
    }

    // ------------------------------------------------------------------------------- discipline

    void disciplineRules()
    {
        SettingsFixture env;
        auto *screen = env.show(new NotificationDisciplineScreen);
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(screen->criticalOnlySwitch()->value());
        QVERIFY(screen->criticalOnlySwitch()->subtitle().startsWith(
            QStringLiteral("Only the single most severe tier")));
        QVERIFY(screen->weekdayPicker()->cell(1)->isChosen());
        QCOMPARE(screen->weekdayPicker()->cell(7)->accessibleName(), QStringLiteral("Sunday"));

        click(screen->criticalOnlySwitch()->switchButton());
        QVERIFY(screen->criticalOnlySwitch()->subtitle().startsWith(
            QStringLiteral("High-severity and critical")));
        QTRY_COMPARE(env.store.getBool(QString::fromLatin1(NotificationPolicy::CriticalOnlyKey)),
                     std::optional<bool>(false));

        click(screen->weekdayPicker()->cell(7));
        QTRY_COMPARE(env.store.getInt(QString::fromLatin1(NotificationPolicy::SummaryWeekdayKey)),
                     std::optional<qint64>(7));
        QVERIFY(screen->weekdayPicker()->cell(7)->isChosen());
        QVERIFY(!screen->weekdayPicker()->cell(1)->isChosen());
        QCOMPARE(screen->weekdayPicker()->cell(7)->chosenProgress(), 1.0); // drawn chosen
        QCOMPARE(screen->weekdayPicker()->cell(1)->chosenProgress(), 0.0);

        click(screen->weeklySummarySwitch()->switchButton());
        QTRY_VERIFY(!screen->weekdayPicker()->isVisible());
        click(screen->weeklySummarySwitch()->switchButton());
        QTRY_VERIFY(screen->weekdayPicker()->isVisible());
        QVERIFY(screen->weekdayPicker()->cell(7)->isChosen());
    }

    // A stored rule of the wrong type fails the read: the screen says so (instead of spinning for
    // ever) and reads again on Retry once the value is fixed.
    void disciplineUnreadableRuleShowsTheFailure()
    {
        SettingsFixture env;
        const QString key = QString::fromLatin1(NotificationPolicy::CriticalOnlyKey);
        env.store.setString(key, QStringLiteral("yes"));
        auto *screen = env.show(new NotificationDisciplineScreen);
        QTRY_VERIFY(!screen->isLoading());
        auto *view = screen->findChild<StateView *>();
        QVERIFY(view);
        QCOMPARE(view->state(), ViewState::error);
        QVERIFY2(view->message().startsWith(QStringLiteral("Failed to load the notification rules: ")),
                 qPrintable(view->message()));
        QVERIFY(!screen->criticalOnlySwitch()->isVisible());

        env.store.remove(key);
        env.store.setBool(key, false);
        auto *retry = view->findChild<QWidget *>(QStringLiteral("stateRetry"));
        QVERIFY(retry);
        QTRY_VERIFY(retry->isVisible());
        click(retry);
        QTRY_COMPARE(view->state(), ViewState::content);
        QVERIFY(!screen->isLoading());
        QTRY_VERIFY(screen->criticalOnlySwitch()->isVisible());
        QVERIFY(!screen->criticalOnlySwitch()->value());
    }

    // A stored number that names no weekday shows the default, Monday, chosen.
    void disciplineOutOfRangeWeekdayChoosesMonday()
    {
        SettingsFixture env;
        env.store.setInt(QString::fromLatin1(NotificationPolicy::SummaryWeekdayKey), 9);
        auto *screen = env.show(new NotificationDisciplineScreen);
        QTRY_VERIFY(!screen->isLoading());
        QCOMPARE(screen->summaryWeekday(), 1);
        for (int day = 1; day <= 7; ++day)
            QCOMPARE(screen->weekdayPicker()->cell(day)->isChosen(), day == 1);
    }
};

QTEST_MAIN(TestSettingsScreens)
#include "tst_settings_screens.moc"
