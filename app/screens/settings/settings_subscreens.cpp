// The protection, scan, notification and privacy settings screens.
#include "screens/settings/settings_screen.h"

#include "core/async.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/app_sheet.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_card.h"
#include "providers/settings_provider.h"
#include "widgets/settings/settings_widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kav::app {

namespace {

// One switch of a settings record: its texts and how it reads and copies the record.
template<typename Record> struct SwitchRow {
    const char *title;
    const char *subtitle;
    const char *icon;
    bool (Record::*get)() const;
    Record (Record::*with)(bool) const;
    bool warning = false;
};

void selectData(QComboBox *box, int value)
{
    const int index = box->findData(value);
    if (box->currentIndex() != index)
        box->setCurrentIndex(index);
}

} // namespace

// ---- ProtectionSettingsScreen ----------------------------------------------------------------------

ProtectionSettingsScreen::ProtectionSettingsScreen(SettingsProvider &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("protectionSettingsScreen"));
    using R = ProtectionSettings;
    static const SwitchRow<R> rows[] = {
        {"SMS Protection", "Analyze SMS messages for threats", "chat_dots", &R::smsProtectionEnabled,
         &R::withSmsProtectionEnabled},
        {"URL Protection", "Check URLs for malicious content", "link_round", &R::urlProtectionEnabled,
         &R::withUrlProtectionEnabled},
        {"QR Code Protection", "Scan QR codes for threats", "qr_code", &R::qrProtectionEnabled,
         &R::withQrProtectionEnabled},
        {"App Security", "Monitor installed apps for risks", "smartphone", &R::appSecurityEnabled,
         &R::withAppSecurityEnabled},
        {"Network Protection", "Monitor WiFi and network security", "wi_fi_router", &R::networkProtectionEnabled,
         &R::withNetworkProtectionEnabled},
        {"Dark Web Monitoring", "Check for credential breaches", "incognito", &R::darkWebMonitoringEnabled,
         &R::withDarkWebMonitoringEnabled},
        {"Real-time Alerts", "Get instant threat notifications", "bell_bing", &R::realTimeAlertsEnabled,
         &R::withRealTimeAlertsEnabled},
        {"Auto-block Threats", "Automatically block detected threats", "forbidden", &R::autoBlockThreats,
         &R::withAutoBlockThreats, true},
    };

    auto [content, column] = makeSettingsColumn();

    // Info card.
    auto *info = new QWidget;
    auto *infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(0, 0, 0, 0);
    infoRow->setSpacing(12);
    auto *infoIcon = new DuotoneIcon(QStringLiteral("info_circle"), 20, AppColors::secondaryInk());
    infoRow->addWidget(infoIcon, 0, Qt::AlignTop);
    infoRow->addWidget(
        new StyledLabel(
            QStringLiteral(
                "Configure which protection features are active. Disabling features may reduce security."),
            [] { return plainTextStyle(13, AppColors::withAlpha(AppColors::secondaryInk(), 204)); }),
        1);
    auto *infoCard = new SurfaceBox(info, 12, QMargins(16, 16, 16, 16));
    infoCard->setFill([] { return AppColors::withAlpha(AppColors::secondaryInk(), 20); });
    connect(AppColors::notifier(), &AppColorsNotifier::brightnessChanged, infoIcon,
            [infoIcon] { infoIcon->setColor(AppColors::secondaryInk()); });
    column->addWidget(infoCard);
    column->addSpacing(24);

    SettingsProvider *provider = &m_settings;
    int index = 0;
    for (const SwitchRow<R> &row : rows) {
        if (index == 6)
            column->addWidget(new SettingsDivider(32));
        SettingsSwitchTile::Args args{.title = QString::fromUtf8(row.title),
                                      .subtitle = QString::fromUtf8(row.subtitle),
                                      .icon = QString::fromUtf8(row.icon)};
        if (row.warning)
            args.warningThumb = argb(Palette::pink);
        auto *tile = new SettingsSwitchTile(args, [provider, with = row.with](bool on) {
            startDetached(provider->updateProtection((provider->protectionSettings().*with)(on)),
                          "saving the protection settings");
        });
        m_switches << tile;
        column->addWidget(surfaceSwitch(tile));
        column->addSpacing(12);
        ++index;
    }

    placeSettingsPage(this, QStringLiteral("Protection Features"), content);
    refresh();
    connect(&m_settings, &SettingsProvider::changed, this, [this] { refresh(); });
}

void ProtectionSettingsScreen::refresh()
{
    const ProtectionSettings &s = m_settings.protectionSettings();
    const bool values[] = {s.smsProtectionEnabled(),     s.urlProtectionEnabled(), s.qrProtectionEnabled(),
                           s.appSecurityEnabled(),       s.networkProtectionEnabled(),
                           s.darkWebMonitoringEnabled(), s.realTimeAlertsEnabled(), s.autoBlockThreats()};
    for (int i = 0; i < m_switches.size(); ++i)
        m_switches[i]->setValue(values[i]);
}

// ---- ScanSettingsScreen ----------------------------------------------------------------------------

ScanSettingsScreen::ScanSettingsScreen(SettingsProvider &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("scanSettingsScreen"));
    using R = ScanSettings;
    static const SwitchRow<R> rows[] = {
        {"Auto Scan", "Automatically scan for threats", "", &R::autoScanEnabled, &R::withAutoScanEnabled},
        {"Scan on WiFi Only", "Only auto-scan when connected to WiFi", "", &R::scanOnWifiOnly,
         &R::withScanOnWifiOnly},
        {"Deep Scan", "More thorough scanning (uses more battery)", "", &R::deepScanEnabled, &R::withDeepScanEnabled},
    };
    SettingsProvider *provider = &m_settings;
    auto makeSwitch = [&](const SwitchRow<R> &row) {
        auto *tile = new SettingsSwitchTile(
            {.title = QString::fromUtf8(row.title), .subtitle = QString::fromUtf8(row.subtitle)},
            [provider, with = row.with](bool on) {
                startDetached(provider->updateScan((provider->scanSettings().*with)(on)), "saving the scan settings");
            });
        m_switches << tile;
        return surfaceSwitch(tile);
    };

    auto [content, column] = makeSettingsColumn();
    column->addWidget(makeSwitch(rows[0]));
    column->addSpacing(8);

    m_frequency = new SettingsDropDown;
    m_frequency->setObjectName(QStringLiteral("scanFrequency"));
    m_frequency->addItem(QStringLiteral("Every 6 hours"), 6);
    m_frequency->addItem(QStringLiteral("Every 12 hours"), 12);
    m_frequency->addItem(QStringLiteral("Daily"), 24);
    m_frequency->addItem(QStringLiteral("Weekly"), 168);
    connect(m_frequency, &QComboBox::activated, this, [provider, box = m_frequency](int index) {
        const int hours = box->itemData(index).toInt();
        startDetached(provider->updateScan(provider->scanSettings().withScanFrequencyHours(hours)),
                      "saving the scan settings");
    });
    m_frequencyGap = new QWidget;
    m_frequencyGap->setFixedHeight(24);
    column->addWidget(m_frequencyGap);
    m_frequencyCard = makeCaptionedCard(QStringLiteral("Scan Frequency"), m_frequency);
    column->addWidget(m_frequencyCard);
    column->addSpacing(24);
    column->addWidget(makeSwitch(rows[1]));
    column->addSpacing(8);
    column->addWidget(makeSwitch(rows[2]));
    column->addSpacing(8);

    placeSettingsPage(this, QStringLiteral("Scan Settings"), content);
    refresh();
    connect(&m_settings, &SettingsProvider::changed, this, [this] { refresh(); });
}

void ScanSettingsScreen::refresh()
{
    const ScanSettings &s = m_settings.scanSettings();
    m_switches[0]->setValue(s.autoScanEnabled());
    m_switches[1]->setValue(s.scanOnWifiOnly());
    m_switches[2]->setValue(s.deepScanEnabled());
    m_frequencyGap->setVisible(s.autoScanEnabled());
    m_frequencyCard->setVisible(s.autoScanEnabled());
    selectData(m_frequency, s.scanFrequencyHours());
}

// ---- NotificationSettingsScreen --------------------------------------------------------------------

NotificationSettingsScreen::NotificationSettingsScreen(SettingsProvider &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("notificationSettingsScreen"));
    using R = NotificationSettings;
    static const SwitchRow<R> rows[] = {
        {"Push Notifications", "Enable all push notifications", "", &R::pushNotificationsEnabled,
         &R::withPushNotificationsEnabled},
        {"Threat Alerts", "Notify when threats are detected", "", &R::threatAlertsEnabled,
         &R::withThreatAlertsEnabled},
        {"Breach Alerts", "Notify about data breaches", "", &R::breachAlertsEnabled, &R::withBreachAlertsEnabled},
        {"Scan Completed", "Notify when scans finish", "", &R::scanCompletedAlerts, &R::withScanCompletedAlerts},
        {"Sound", "Play sound for notifications", "", &R::soundEnabled, &R::withSoundEnabled},
        {"Vibration", "Vibrate for notifications", "", &R::vibrationEnabled, &R::withVibrationEnabled},
        {"Enable Quiet Hours", "Silence notifications during set hours", "", &R::quietHoursEnabled,
         &R::withQuietHoursEnabled},
    };
    SettingsProvider *provider = &m_settings;
    auto [content, column] = makeSettingsColumn();
    auto addSwitch = [&](int i) {
        const SwitchRow<R> &row = rows[i];
        auto *tile = new SettingsSwitchTile(
            {.title = QString::fromUtf8(row.title), .subtitle = QString::fromUtf8(row.subtitle)},
            [provider, with = row.with](bool on) {
                startDetached(provider->updateNotifications((provider->notificationSettings().*with)(on)),
                              "saving the notification settings");
            });
        m_switches << tile;
        column->addWidget(surfaceSwitch(tile));
        column->addSpacing(8);
    };

    column->addWidget(makeSettingsSectionHeader(QStringLiteral("Notifications")));
    addSwitch(0);
    column->addSpacing(24);
    column->addWidget(makeSettingsSectionHeader(QStringLiteral("Alert Types")));
    addSwitch(1);
    addSwitch(2);
    addSwitch(3);
    column->addSpacing(24);
    column->addWidget(makeSettingsSectionHeader(QStringLiteral("Sound & Vibration")));
    addSwitch(4);
    addSwitch(5);
    column->addSpacing(24);
    column->addWidget(makeSettingsSectionHeader(QStringLiteral("Quiet Hours")));
    addSwitch(6);

    const NotificationSettings &current = m_settings.notificationSettings();
    auto *hours = new QWidget;
    auto *hoursRow = new QHBoxLayout(hours);
    hoursRow->setContentsMargins(0, 0, 0, 0);
    m_start = new HourSelector(QStringLiteral("Start"), current.quietHoursStart(),
                               [this] { startDetached(pickHour(true), "choosing the quiet hours"); });
    m_end = new HourSelector(QStringLiteral("End"), current.quietHoursEnd(),
                             [this] { startDetached(pickHour(false), "choosing the quiet hours"); });
    auto *arrow = new DuotoneIcon(QStringLiteral("alt_arrow_right"), 20, settingsMutedInk());
    connect(AppColors::notifier(), &AppColorsNotifier::brightnessChanged, arrow,
            [arrow] { arrow->setColor(settingsMutedInk()); });
    hoursRow->addStretch(1);
    hoursRow->addWidget(m_start);
    hoursRow->addStretch(1);
    hoursRow->addWidget(arrow, 0, Qt::AlignVCenter);
    hoursRow->addStretch(1);
    hoursRow->addWidget(m_end);
    hoursRow->addStretch(1);
    m_quietGap = new QWidget;
    m_quietGap->setFixedHeight(4); // with the 8 below the switch: 12
    column->addWidget(m_quietGap);
    m_quietCard = new SurfaceBox(hours, 12, QMargins(16, 16, 16, 16));
    m_quietCard->setObjectName(QStringLiteral("quietHoursCard"));
    column->addWidget(m_quietCard);

    placeSettingsPage(this, QStringLiteral("Notification Settings"), content);
    refresh();
    connect(&m_settings, &SettingsProvider::changed, this, [this] { refresh(); });
}

void NotificationSettingsScreen::refresh()
{
    const NotificationSettings &s = m_settings.notificationSettings();
    const bool values[] = {s.pushNotificationsEnabled(), s.threatAlertsEnabled(), s.breachAlertsEnabled(),
                           s.scanCompletedAlerts(),      s.soundEnabled(),        s.vibrationEnabled(),
                           s.quietHoursEnabled()};
    for (int i = 0; i < m_switches.size(); ++i)
        m_switches[i]->setValue(values[i]);
    m_quietGap->setVisible(s.quietHoursEnabled());
    m_quietCard->setVisible(s.quietHoursEnabled());
    m_start->setHour(s.quietHoursStart());
    m_end->setHour(s.quietHoursEnd());
}

QCoro::Task<> NotificationSettingsScreen::pickHour(bool start)
{
    SettingsProvider &settings = m_settings;
    const NotificationSettings &current = settings.notificationSettings();
    const int hour = start ? current.quietHoursStart() : current.quietHoursEnd();
    const std::optional<QTime> picked = co_await showTimePicker(this, QTime(qBound(0, hour, 23), 0));
    if (!picked)
        co_return;
    // Only the hour counts; the copy is of the record as it is now.
    const NotificationSettings latest = settings.notificationSettings();
    NotificationSettings changed =
        start ? latest.withQuietHoursStart(picked->hour()) : latest.withQuietHoursEnd(picked->hour());
    co_await settings.updateNotifications(std::move(changed));
}

// ---- PrivacySettingsScreen -------------------------------------------------------------------------

PrivacySettingsScreen::PrivacySettingsScreen(SettingsProvider &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("privacySettingsScreen"));
    using R = PrivacySettings;
    static const SwitchRow<R> rows[] = {
        {"Biometric Lock", "Require fingerprint or face to open app", "", &R::biometricLockEnabled,
         &R::withBiometricLockEnabled},
        {"Hide Notification Content", "Don't show details in notifications", "", &R::hideNotificationContent,
         &R::withHideNotificationContent},
        {"Analytics", "Help improve the app with usage data", "", &R::analyticsEnabled, &R::withAnalyticsEnabled},
        {"Crash Reporting", "Send crash reports to improve stability", "", &R::crashReportingEnabled,
         &R::withCrashReportingEnabled},
        {"Share Anonymous Data", "Contribute to threat intelligence network", "", &R::shareAnonymousData,
         &R::withShareAnonymousData},
        {"Local Data Only", "Don't sync data to cloud (reduces features)", "", &R::localDataOnly,
         &R::withLocalDataOnly},
    };
    SettingsProvider *provider = &m_settings;
    auto [content, column] = makeSettingsColumn();
    auto addSwitch = [&](int i) {
        const SwitchRow<R> &row = rows[i];
        auto *tile = new SettingsSwitchTile(
            {.title = QString::fromUtf8(row.title), .subtitle = QString::fromUtf8(row.subtitle)},
            [provider, with = row.with](bool on) {
                startDetached(provider->updatePrivacy((provider->privacySettings().*with)(on)),
                              "saving the privacy settings");
            });
        m_switches << tile;
        column->addWidget(surfaceSwitch(tile));
        column->addSpacing(8);
    };

    column->addWidget(makeSettingsSectionHeader(QStringLiteral("App Security")));
    addSwitch(0);
    addSwitch(1);
    column->addSpacing(24);
    column->addWidget(makeSettingsSectionHeader(QStringLiteral("Data Collection")));
    addSwitch(2);
    addSwitch(3);
    addSwitch(4);
    column->addSpacing(24);
    column->addWidget(makeSettingsSectionHeader(QStringLiteral("Data Storage")));
    addSwitch(5);
    column->addSpacing(24);

    auto [data, dataColumn] = makeSettingsColumn();
    m_export = new SettingsLinkTile(QStringLiteral("Export Data"), QStringLiteral("Not available yet"),
                                    QStringLiteral("file_download"), [this] {
                                        showSnackBar(this, QStringLiteral("Data export is not available yet"));
                                    });
    m_export->setArrowShown(false);
    m_delete = new SettingsLinkTile(
        QStringLiteral("Delete All Data"), QStringLiteral("Permanently delete all stored data"),
        QStringLiteral("trash_bin_minimalistic"), [this] { startDetached(confirmDeleteAll(), "deleting all data"); },
        true);
    dataColumn->addWidget(m_export);
    dataColumn->addWidget(new SettingsDivider(1));
    dataColumn->addWidget(m_delete);
    column->addWidget(new GlassCard(data, GlassCard::Params{.padding = {}}));

    placeSettingsPage(this, QStringLiteral("Privacy Settings"), content);
    refresh();
    connect(&m_settings, &SettingsProvider::changed, this, [this] { refresh(); });
}

void PrivacySettingsScreen::refresh()
{
    const PrivacySettings &s = m_settings.privacySettings();
    const bool values[] = {s.biometricLockEnabled(),  s.hideNotificationContent(), s.analyticsEnabled(),
                           s.crashReportingEnabled(), s.shareAnonymousData(),      s.localDataOnly()};
    for (int i = 0; i < m_switches.size(); ++i)
        m_switches[i]->setValue(values[i]);
}

QCoro::Task<> PrivacySettingsScreen::confirmDeleteAll()
{
    QPointer<Navigator> navigator = Navigator::of(this);
    SettingsProvider &settings = m_settings;
    const bool confirmed = co_await showDangerSheet(
        this, QStringLiteral("Delete All Data"),
        QStringLiteral("This will permanently delete all your data including scan history, monitored assets, "
                       "and settings. This action cannot be undone."),
        QStringLiteral("Delete"));
    if (!confirmed)
        co_return;
    co_await resetAndReport(navigator, settings, QStringLiteral("Local data cleared"),
                            QStringLiteral("Failed to delete data: "));
}

} // namespace kav::app
