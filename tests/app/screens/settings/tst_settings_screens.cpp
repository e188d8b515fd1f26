// The settings screens driven through their real widgets: switches, the quiet-hours picker, the reset
// and delete confirmations, the server address check, the connection test, the VPN hand-off and the
// notification discipline.
#include "app/screens/settings/settings_fixture.h"
#include "support/fake_backend.h"

#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/confirm_sheet.h"
#include "screens/settings/notification_discipline_screen.h"
#include "screens/settings/settings_screen.h"
#include "services/api/kavandor_api_client.h"
#include "services/notifications/notification_policy.h"
#include "widgets/settings/settings_widgets.h"

#include <kavengine/codec.h>

#include <QComboBox>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimeEdit>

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

// Secure storage that refuses to delete anything, so a reset fails at its last step.
class LockedSecureStorage final : public SecureStorage {
public:
    QCoro::Task<std::optional<QString>> read(const QString &) override { co_return std::nullopt; }
    QCoro::Task<> write(const QString &, const QString &) override { co_return; }
    QCoro::Task<> remove(const QString &) override
    {
        throw kav::engine::PlatformException(QStringLiteral("locked"), QStringLiteral("keyring is locked"));
        co_return;
    }
    QCoro::Task<bool> containsKey(const QString &) override { co_return false; }
    QCoro::Task<QMap<QString, QString>> readAll() override { co_return {}; }
    QCoro::Task<> deleteAll() override { co_return; }
};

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
        QWidget *page = env.show(makeScreen(screen, *env.settings));
        SettingsSwitchTile *tile = switchTile(page, title);
        QVERIFY(tile);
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

    void expertModeSwitch()
    {
        SettingsFixture env;
        auto *hub = env.show(new SettingsScreen(*env.settings));
        SettingsSwitchTile *expert = hub->expertModeSwitch();
        QVERIFY(!expert->value());
        QCOMPARE(expert->subtitle(), QStringLiteral("Off \u2014 the simple, consumer Guard experience"));
        click(expert->switchButton());
        QTRY_COMPARE(env.store.getString(QStringLiteral("app_mode")), std::optional<QString>(QStringLiteral("pro")));
        QCOMPARE(env.settings->appMode(), AppMode::pro);
        QCOMPARE(expert->subtitle(),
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
        QCOMPARE(selector->shownTime(), HourSelector::hourText(expectedHour));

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
        QTest::newRow("hub: confirmed") << "hub" << "confirm" << "Settings reset to defaults";
        QTest::newRow("hub: cancelled") << "hub" << "cancel" << "";
        QTest::newRow("hub: failing") << "hub" << "fail" << "Failed to reset settings: ";
        QTest::newRow("privacy: confirmed") << "privacy" << "confirm" << "Local data cleared";
        QTest::newRow("privacy: cancelled") << "privacy" << "cancel" << "";
        QTest::newRow("privacy: failing") << "privacy" << "fail" << "Failed to delete data: ";
    }

    void resetBehindConfirmation()
    {
        QFETCH(QString, screen);
        QFETCH(QString, answer);
        QFETCH(QString, expectedSnack);
        SettingsFixture env;
        LockedSecureStorage locked;
        if (answer == u"fail")
            SecureStorage::setInstance(&locked);
        kav::test::await(env.settings->updateProtection(env.settings->protectionSettings().withSmsProtectionEnabled(false)));
        env.store.setStringList(QStringLiteral("link_history"), {QStringLiteral("https://a.example")});
        const QStringList keysBefore = env.store.keys();

        QWidget *page = env.show(makeScreen(screen, *env.settings));
        SettingsLinkTile *tile = nullptr;
        for (SettingsLinkTile *t : page->findChildren<SettingsLinkTile *>()) {
            if (t->title() == (screen == u"hub" ? QStringLiteral("Reset Settings") : QStringLiteral("Delete All Data")))
                tile = t;
        }
        QVERIFY(tile);
        click(tile);
        ConfirmSheet *sheet = waitForSheet(env);
        QVERIFY(sheet);
        QCOMPARE(sheet->title(), screen == u"hub" ? QStringLiteral("Reset Settings") : QStringLiteral("Delete All Data"));
        QCOMPARE(sheet->confirmButton()->label(), screen == u"hub" ? QStringLiteral("Reset") : QStringLiteral("Delete"));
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
        QTest::keyClicks(screen->urlField(), typed);
        QCOMPARE(screen->urlField()->text(), typed);
        if (accepted) {
            QCOMPARE(screen->urlProblemText(), QString());
            QTRY_COMPARE(env.store.getString(QStringLiteral("api_url")), std::optional<QString>(typed));
            QCOMPARE(env.settings->customServerUrl(), std::optional<QString>(typed));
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
                   kav::test::FakeResponse::json(QJsonObject{{QStringLiteral("status"), QStringLiteral("ok")}}, status));
        KavandorApiClient client;
        kav::test::await(client.init(backend.baseUrl().toString()));
        auto *screen = env.show(new ApiSettingsScreen(*env.settings, &client));

        click(screen->testButton());
        QTRY_COMPARE(env.snackBars()->currentText(), QStringLiteral("Testing connection..."));
        QTRY_COMPARE(env.snackBars()->pendingCount(), 1);
        QCOMPARE(backend.count("GET", QStringLiteral("/api/v1/health")), 1);
        env.snackBars()->hideCurrent();
        QTRY_COMPARE(env.snackBars()->currentText(), expected);
        QCOMPARE(env.snackBars()->currentBackground(), background);
    }

    // ----------------------------------------------------------------------------------------- VPN

    void vpnHandOff_data()
    {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<QUrl>("opened");
        QTest::newRow("app installed") << true << NexwalHandoffController::deepLink();
        QTest::newRow("not installed") << false << NexwalHandoffController::downloadPage();
    }

    void vpnHandOff()
    {
        QFETCH(bool, installed);
        QFETCH(QUrl, opened);
        SettingsFixture env;
        QList<QUrl> launched;
        auto launch = [&launched](QUrl url, LaunchMode) -> QCoro::Task<bool> {
            launched << url;
            co_return true;
        };
        auto canLaunch = [installed](QUrl) -> QCoro::Task<bool> { co_return installed; };
        auto *screen = env.show(new VpnSettingsScreen(launch, canLaunch));
        QCOMPARE(screen->openButton()->text(), QStringLiteral("Open Nexwal"));
        click(screen->openButton());
        QTRY_COMPARE(launched, QList<QUrl>{opened});
        click(screen->openButton());
        QTRY_COMPARE(launched.size(), 2); // every tap hands off again
    }

    // ---------------------------------------------------------------------------------------- hub

    void hubSectionsAndNavigation()
    {
        SettingsFixture env;
        auto *hub = env.show(new SettingsScreen(*env.settings));
        const QStringList sections{"Appearance",         "Protection",           "Notifications", "Network & VPN",
                                   "Desktop Security",   "Privacy & Security",   "Trust & transparency",
                                   "Experience",         "Advanced",             "About"};
        QCOMPARE(hub->sectionTitles(), sections);
        SettingsLinkTile *version = hub->tile(QStringLiteral("App Version"));
        QVERIFY(version && !version->isTappable() && !version->hasArrow());
        QCOMPARE(version->subtitle(), QStringLiteral("1.0.0 (Build 1)"));

        const QList<std::pair<QString, QString>> targets{
            {QStringLiteral("Protection Features"), QStringLiteral("ProtectionSettingsScreen")},
            {QStringLiteral("Scan Settings"), QStringLiteral("ScanSettingsScreen")},
            {QStringLiteral("Alert Preferences"), QStringLiteral("NotificationSettingsScreen")},
            {QStringLiteral("Notification discipline"), QStringLiteral("NotificationDisciplineScreen")},
            {QStringLiteral("VPN Settings"), QStringLiteral("VpnSettingsScreen")},
            {QStringLiteral("Privacy Settings"), QStringLiteral("PrivacySettingsScreen")},
            {QStringLiteral("API Configuration"), QStringLiteral("ApiSettingsScreen")},
        };
        for (const auto &[title, className] : targets) {
            SettingsLinkTile *tile = hub->tile(title);
            QVERIFY2(tile && tile->hasArrow(), qPrintable(title));
            click(tile);
            QTRY_COMPARE(env.navigator().routeCount(), 2);
            QVERIFY2(QString::fromLatin1(env.navigator().topRouteWidget()->metaObject()->className())
                         .endsWith(className),
                     qPrintable(title));
            env.navigator().pop();
            QTRY_COMPARE(env.navigator().routeCount(), 1);
        }
    }

    // ------------------------------------------------------------------------------- discipline

    void disciplineRules()
    {
        SettingsFixture env;
        auto *screen = env.show(new NotificationDisciplineScreen);
        QTRY_VERIFY(!screen->isLoading());
        QVERIFY(screen->criticalOnlySwitch()->value());
        QVERIFY(screen->criticalOnlySwitch()->subtitle().startsWith(QStringLiteral("Only the single most severe tier")));
        QVERIFY(screen->weekdayPicker()->cell(1)->isChosen());
        QCOMPARE(screen->weekdayPicker()->cell(7)->accessibleName(), QStringLiteral("Sunday"));

        click(screen->criticalOnlySwitch()->switchButton());
        QVERIFY(screen->criticalOnlySwitch()->subtitle().startsWith(QStringLiteral("High-severity and critical")));
        QTRY_COMPARE(env.store.getBool(QString::fromLatin1(NotificationPolicy::CriticalOnlyKey)),
                     std::optional<bool>(false));

        click(screen->weekdayPicker()->cell(7));
        QTRY_COMPARE(env.store.getInt(QString::fromLatin1(NotificationPolicy::SummaryWeekdayKey)),
                     std::optional<qint64>(7));
        QVERIFY(screen->weekdayPicker()->cell(7)->isChosen());
        QVERIFY(!screen->weekdayPicker()->cell(1)->isChosen());

        click(screen->weeklySummarySwitch()->switchButton());
        QTRY_VERIFY(!screen->weekdayPicker()->isVisible());
        click(screen->weeklySummarySwitch()->switchButton());
        QTRY_VERIFY(screen->weekdayPicker()->isVisible());
        QVERIFY(screen->weekdayPicker()->cell(7)->isChosen());
    }

    void disciplineOutOfRangeWeekdayChoosesNone()
    {
        SettingsFixture env;
        env.store.setInt(QString::fromLatin1(NotificationPolicy::SummaryWeekdayKey), 9);
        auto *screen = env.show(new NotificationDisciplineScreen);
        QTRY_VERIFY(!screen->isLoading());
        for (int day = 1; day <= 7; ++day)
            QVERIFY(!screen->weekdayPicker()->cell(day)->isChosen());
    }
};

QTEST_MAIN(TestSettingsScreens)
#include "tst_settings_screens.moc"
