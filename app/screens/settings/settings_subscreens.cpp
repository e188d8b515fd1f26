// The protection, scan, notification and privacy settings screens.
#include "screens/settings/settings_screen.h"

#include "core/async.h"
#include "core/host_system_name.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/app_sheet.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "providers/settings_provider.h"
#include "services/device_agent/biometric_app_lock.h"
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

// How the provider hands out one kind of settings record and stores a changed copy, and what a
// failed store is reported as.
template<typename Record> struct RecordAccess {
    const Record &(SettingsProvider::*current)() const;
    QCoro::Task<> (SettingsProvider::*update)(Record);
    const char *saving;
};

using Protection = ProtectionSettings;
const RecordAccess<Protection> kProtection{&SettingsProvider::protectionSettings,
                                           &SettingsProvider::updateProtection,
                                           "saving the protection settings"};
const SwitchRow<Protection> kProtectionRows[] = {
    {"SMS Protection", "Analyze SMS messages for threats", "chat_dots", &Protection::smsProtectionEnabled,
     &Protection::withSmsProtectionEnabled},
    {"URL Protection", "Check URLs for malicious content", "link_round", &Protection::urlProtectionEnabled,
     &Protection::withUrlProtectionEnabled},
    {"QR Code Protection", "Scan QR codes for threats", "qr_code", &Protection::qrProtectionEnabled,
     &Protection::withQrProtectionEnabled},
    {"App Security", "Monitor installed apps for risks", "smartphone", &Protection::appSecurityEnabled,
     &Protection::withAppSecurityEnabled},
    {"Network Protection", "Monitor WiFi and network security", "wi_fi_router",
     &Protection::networkProtectionEnabled, &Protection::withNetworkProtectionEnabled},
    {"Dark Web Monitoring", "Check for credential breaches", "incognito",
     &Protection::darkWebMonitoringEnabled, &Protection::withDarkWebMonitoringEnabled},
    {"Real-time Alerts", "Get instant threat notifications", "bell_bing", &Protection::realTimeAlertsEnabled,
     &Protection::withRealTimeAlertsEnabled},
    {"Auto-block Threats", "Automatically block detected threats", "forbidden", &Protection::autoBlockThreats,
     &Protection::withAutoBlockThreats, true},
};

using Scan = ScanSettings;
const RecordAccess<Scan> kScan{&SettingsProvider::scanSettings, &SettingsProvider::updateScan,
                               "saving the scan settings"};
const SwitchRow<Scan> kScanRows[] = {
    {"Auto Scan", "Automatically scan for threats", "", &Scan::autoScanEnabled, &Scan::withAutoScanEnabled},
    {"Scan on WiFi Only", "Only auto-scan when connected to WiFi", "", &Scan::scanOnWifiOnly,
     &Scan::withScanOnWifiOnly},
    {"Deep Scan", "More thorough scanning (uses more battery)", "", &Scan::deepScanEnabled,
     &Scan::withDeepScanEnabled},
};

using Notifications = NotificationSettings;
const RecordAccess<Notifications> kNotifications{&SettingsProvider::notificationSettings,
                                                 &SettingsProvider::updateNotifications,
                                                 "saving the notification settings"};
const SwitchRow<Notifications> kNotificationRows[] = {
    {"Push Notifications", "Enable all push notifications", "", &Notifications::pushNotificationsEnabled,
     &Notifications::withPushNotificationsEnabled},
    {"Threat Alerts", "Notify when threats are detected", "", &Notifications::threatAlertsEnabled,
     &Notifications::withThreatAlertsEnabled},
    {"Breach Alerts", "Notify about data breaches", "", &Notifications::breachAlertsEnabled,
     &Notifications::withBreachAlertsEnabled},
    {"Scan Completed", "Notify when scans finish", "", &Notifications::scanCompletedAlerts,
     &Notifications::withScanCompletedAlerts},
    {"Sound", "Play sound for notifications", "", &Notifications::soundEnabled,
     &Notifications::withSoundEnabled},
    {"Vibration", "Vibrate for notifications", "", &Notifications::vibrationEnabled,
     &Notifications::withVibrationEnabled},
    {"Enable Quiet Hours", "Silence notifications during set hours", "", &Notifications::quietHoursEnabled,
     &Notifications::withQuietHoursEnabled},
};

using Privacy = PrivacySettings;
const RecordAccess<Privacy> kPrivacy{&SettingsProvider::privacySettings, &SettingsProvider::updatePrivacy,
                                     "saving the privacy settings"};
const SwitchRow<Privacy> kPrivacyRows[] = {
    {"Biometric Lock", "Require fingerprint or face to open app", "", &Privacy::biometricLockEnabled,
     &Privacy::withBiometricLockEnabled},
    {"Hide Notification Content", "Don't show details in notifications", "",
     &Privacy::hideNotificationContent, &Privacy::withHideNotificationContent},
    {"Analytics", "Help improve the app with usage data", "", &Privacy::analyticsEnabled,
     &Privacy::withAnalyticsEnabled},
    {"Crash Reporting", "Send crash reports to improve stability", "", &Privacy::crashReportingEnabled,
     &Privacy::withCrashReportingEnabled},
    {"Share Anonymous Data", "Contribute to threat intelligence network", "", &Privacy::shareAnonymousData,
     &Privacy::withShareAnonymousData},
    {"Local Data Only", "Don't sync data to cloud (reduces features)", "", &Privacy::localDataOnly,
     &Privacy::withLocalDataOnly},
};

// The switch for `row`, added to `switches`, on its surface: a toggle stores a copy of the
// provider's record as it is then, with the row's flag changed.
template<typename Record>
QWidget *switchCard(SettingsSwitchScreen &screen, QList<SettingsSwitchTile *> &switches,
                    const RecordAccess<Record> &access, const SwitchRow<Record> &row)
{
    SettingsSwitchTile::Args args{.title = QString::fromUtf8(row.title),
                                  .subtitle = QString::fromUtf8(row.subtitle),
                                  .icon = QString::fromUtf8(row.icon)};
    if (row.warning)
        args.warningThumb = argb(Palette::pink);
    auto *tile = new SettingsSwitchTile(args, [&screen, access, with = row.with](bool on) {
        screen.save(
            [access, with, on](SettingsProvider &settings) {
                return (settings.*access.update)(((settings.*access.current)().*with)(on));
            },
            access.saving);
    });
    switches << tile;
    return surfaceSwitch(tile);
}

// Each switch shows its row's flag of `record`.
template<typename Record, std::size_t N>
void showFlags(const QList<SettingsSwitchTile *> &switches, const SwitchRow<Record> (&rows)[N],
               const Record &record)
{
    for (qsizetype i = 0; i < switches.size() && i < qsizetype(N); ++i)
        switches[i]->setValue((record.*rows[i].get)());
}

void selectData(QComboBox *box, int value)
{
    const int index = box->findData(value);
    if (box->currentIndex() != index)
        box->setCurrentIndex(index);
}

} // namespace

// ---- SettingsSwitchScreen --------------------------------------------------------------------------

SettingsSwitchScreen::SettingsSwitchScreen(SettingsProvider &settings, QWidget *parent)
    : FeatureScreen(QString(), parent), m_settings(settings)
{
}

void SettingsSwitchScreen::save(std::function<QCoro::Task<>(SettingsProvider &)> change, const char *what)
{
    act(m_settings, std::move(change), what, kSettingsSaveFailure);
}

void SettingsSwitchScreen::followSettings()
{
    watch(m_settings);
    refresh();
}

// ---- ProtectionSettingsScreen ----------------------------------------------------------------------

ProtectionSettingsScreen::ProtectionSettingsScreen(SettingsProvider &settings, QWidget *parent)
    : SettingsSwitchScreen(settings, parent)
{
    setObjectName(QStringLiteral("protectionSettingsScreen"));
    auto [content, column] = makeSettingsColumn();

    // Info card.
    auto *info = new QWidget;
    auto *infoRow = new QHBoxLayout(info);
    infoRow->setContentsMargins(0, 0, 0, 0);
    infoRow->setSpacing(Space::md);
    auto *infoIcon = new DuotoneIcon(QStringLiteral("info_circle"), 20, AppColors::secondaryInk());
    infoRow->addWidget(infoIcon, 0, Qt::AlignTop);
    infoRow->addWidget(
        new StyledLabel(
            QStringLiteral(
                "Configure which protection features are active. Disabling features may reduce security."),
            [] {
                return plainTextStyle(TypeSize::small, AppColors::withAlpha(AppColors::secondaryInk(), 204));
            }),
        1);
    auto *infoCard = new SurfaceBox(info, 12, QMargins(Space::lg, Space::lg, Space::lg, Space::lg));
    infoCard->setFill([] { return AppColors::withAlpha(AppColors::secondaryInk(), 20); });
    followBrightness(infoIcon, [infoIcon] { infoIcon->setColor(AppColors::secondaryInk()); });
    column->addWidget(infoCard);
    column->addSpacing(Space::xxl);

    int index = 0;
    for (const SwitchRow<Protection> &row : kProtectionRows) {
        if (index == 6)
            column->addWidget(new SettingsDivider(32));
        column->addWidget(switchCard(*this, m_switches, kProtection, row));
        column->addSpacing(Space::md);
        ++index;
    }

    placeSettingsPage(this, QStringLiteral("Protection Features"), content);
    followSettings();
}

void ProtectionSettingsScreen::render()
{
    showFlags(m_switches, kProtectionRows, m_settings.protectionSettings());
}

// ---- ScanSettingsScreen ----------------------------------------------------------------------------

ScanSettingsScreen::ScanSettingsScreen(SettingsProvider &settings, QWidget *parent)
    : SettingsSwitchScreen(settings, parent)
{
    setObjectName(QStringLiteral("scanSettingsScreen"));
    auto makeSwitch = [this](const SwitchRow<Scan> &row) {
        return switchCard(*this, m_switches, kScan, row);
    };

    auto [content, column] = makeSettingsColumn();
    column->addWidget(makeSwitch(kScanRows[0]));
    column->addSpacing(Space::sm);

    m_frequency = new SettingsDropDown;
    m_frequency->setObjectName(QStringLiteral("scanFrequency"));
    m_frequency->addItem(QStringLiteral("Every 6 hours"), 6);
    m_frequency->addItem(QStringLiteral("Every 12 hours"), 12);
    m_frequency->addItem(QStringLiteral("Daily"), 24);
    m_frequency->addItem(QStringLiteral("Weekly"), 168);
    connect(m_frequency, &QComboBox::activated, this, [this, box = m_frequency](int index) {
        const int hours = box->itemData(index).toInt();
        save(
            [hours](SettingsProvider &settings) {
                return settings.updateScan(settings.scanSettings().withScanFrequencyHours(hours));
            },
            "saving the scan settings");
    });
    m_frequencyGap = new QWidget;
    m_frequencyGap->setFixedHeight(24);
    column->addWidget(m_frequencyGap);
    m_frequencyCard = makeCaptionedCard(QStringLiteral("Scan Frequency"), m_frequency);
    column->addWidget(m_frequencyCard);
    column->addSpacing(Space::xxl);
    column->addWidget(makeSwitch(kScanRows[1]));
    column->addSpacing(Space::sm);
    column->addWidget(makeSwitch(kScanRows[2]));
    column->addSpacing(Space::sm);

    placeSettingsPage(this, QStringLiteral("Scan Settings"), content);
    followSettings();
}

void ScanSettingsScreen::render()
{
    const ScanSettings &s = m_settings.scanSettings();
    showFlags(m_switches, kScanRows, s);
    m_frequencyGap->setVisible(s.autoScanEnabled());
    m_frequencyCard->setVisible(s.autoScanEnabled());
    selectData(m_frequency, s.scanFrequencyHours());
}

// ---- NotificationSettingsScreen --------------------------------------------------------------------

NotificationSettingsScreen::NotificationSettingsScreen(SettingsProvider &settings, QWidget *parent)
    : SettingsSwitchScreen(settings, parent)
{
    setObjectName(QStringLiteral("notificationSettingsScreen"));
    auto [content, column] = makeSettingsColumn();
    auto addSwitch = [&, column = column](int i) {
        column->addWidget(switchCard(*this, m_switches, kNotifications, kNotificationRows[i]));
        column->addSpacing(Space::sm);
    };

    column->addWidget(makeSettingsSectionHeader(QStringLiteral("Notifications")));
    addSwitch(0);
    column->addSpacing(Space::xxl);
    column->addWidget(makeSettingsSectionHeader(QStringLiteral("Alert Types")));
    addSwitch(1);
    addSwitch(2);
    addSwitch(3);
    column->addSpacing(Space::xxl);
    column->addWidget(makeSettingsSectionHeader(QStringLiteral("Sound & Vibration")));
    addSwitch(4);
    addSwitch(5);
    column->addSpacing(Space::xxl);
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
    auto *arrow = new DuotoneIcon(QStringLiteral("alt_arrow_right"), 20, mutedInk());
    followBrightness(arrow, [arrow] { arrow->setColor(mutedInk()); });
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
    m_quietCard = new SurfaceBox(hours, 12, QMargins(Space::lg, Space::lg, Space::lg, Space::lg));
    m_quietCard->setObjectName(QStringLiteral("quietHoursCard"));
    column->addWidget(m_quietCard);

    placeSettingsPage(this, QStringLiteral("Notification Settings"), content);
    followSettings();
}

void NotificationSettingsScreen::render()
{
    const NotificationSettings &s = m_settings.notificationSettings();
    showFlags(m_switches, kNotificationRows, s);
    m_quietGap->setVisible(s.quietHoursEnabled());
    m_quietCard->setVisible(s.quietHoursEnabled());
    m_start->setHour(s.quietHoursStart());
    m_end->setHour(s.quietHoursEnd());
}

QCoro::Task<> NotificationSettingsScreen::pickHour(bool start)
{
    QPointer<NotificationSettingsScreen> self(this);
    const NotificationSettings &current = m_settings.notificationSettings();
    const int hour = start ? current.quietHoursStart() : current.quietHoursEnd();
    const std::optional<QTime> picked = co_await showTimePicker(this, QTime(qBound(0, hour, 23), 0));
    if (!picked || !self)
        co_return;
    // Only the hour counts; the copy is of the record as it is then.
    const int chosen = picked->hour();
    save(
        [start, chosen](SettingsProvider &settings) {
            const NotificationSettings latest = settings.notificationSettings();
            return settings.updateNotifications(start ? latest.withQuietHoursStart(chosen)
                                                      : latest.withQuietHoursEnd(chosen));
        },
        "saving the quiet hours");
}

// ---- PrivacySettingsScreen -------------------------------------------------------------------------

PrivacySettingsScreen::PrivacySettingsScreen(SettingsProvider &settings, QWidget *parent)
    : SettingsSwitchScreen(settings, parent)
{
    setObjectName(QStringLiteral("privacySettingsScreen"));
    auto [content, column] = makeSettingsColumn();
    auto addSwitch = [&, column = column](int i) {
        column->addWidget(switchCard(*this, m_switches, kPrivacy, kPrivacyRows[i]));
        column->addSpacing(Space::sm);
    };

    column->addWidget(makeSettingsSectionHeader(QStringLiteral("App Security")));
    // The lock can be switched on only where this system can verify the user: elsewhere a stored
    // "on" would lock nothing, so the switch refuses and says why.
    {
        const SwitchRow<Privacy> &row = kPrivacyRows[0];
        SettingsSwitchTile::Args args{.title = QString::fromUtf8(row.title),
                                      .subtitle = QString::fromUtf8(row.subtitle),
                                      .icon = QString::fromUtf8(row.icon)};
        auto *tile = new SettingsSwitchTile(args, [this](bool on) {
            if (on && m_biometricAvailable != true) {
                m_switches[0]->setValue(false);
                showSnackBar(this, biometricUnavailableText());
                return;
            }
            save(
                [on](SettingsProvider &settings) {
                    return settings.updatePrivacy(settings.privacySettings().withBiometricLockEnabled(on));
                },
                kPrivacy.saving);
        });
        m_switches << tile;
        column->addWidget(surfaceSwitch(tile));
        column->addSpacing(Space::sm);
    }
    addSwitch(1);
    column->addSpacing(Space::xxl);
    column->addWidget(makeSettingsSectionHeader(QStringLiteral("Data Collection")));
    addSwitch(2);
    addSwitch(3);
    addSwitch(4);
    column->addSpacing(Space::xxl);
    column->addWidget(makeSettingsSectionHeader(QStringLiteral("Data Storage")));
    addSwitch(5);
    column->addSpacing(Space::xxl);

    auto [data, dataColumn] = makeSettingsColumn();
    m_export = new SettingsLinkTile(
        QStringLiteral("Export Data"), QStringLiteral("Not available yet"), QStringLiteral("file_download"),
        [this] { showSnackBar(this, QStringLiteral("Data export is not available yet")); });
    m_export->setArrowShown(false);
    m_delete = new SettingsLinkTile(
        QStringLiteral("Delete All Data"), QStringLiteral("Permanently delete all stored data"),
        QStringLiteral("trash_bin_minimalistic"),
        [this] { startDetached(confirmDeleteAll(), "deleting all data"); }, true);
    dataColumn->addWidget(m_export);
    dataColumn->addWidget(new SettingsDivider(1));
    dataColumn->addWidget(m_delete);
    column->addWidget(new GlassCard(data, GlassCard::Params{.padding = {}}));

    placeSettingsPage(this, QStringLiteral("Privacy Settings"), content);
    followSettings();
    startDetached(
        [](QPointer<PrivacySettingsScreen> self) -> QCoro::Task<> {
            const bool available = co_await BiometricAppLock::instance().isAvailable();
            if (!self)
                co_return;
            self->m_biometricAvailable = available;
            self->refresh();
        }(QPointer<PrivacySettingsScreen>(this)),
        "PrivacySettingsScreen.checkBiometric");
}

QString PrivacySettingsScreen::biometricUnavailableText()
{
    return QStringLiteral("Not available: %1 offers no way to verify you here").arg(hostSystemName());
}

void PrivacySettingsScreen::render()
{
    showFlags(m_switches, kPrivacyRows, m_settings.privacySettings());
    if (m_biometricAvailable == false && !m_switches.isEmpty())
        m_switches[0]->setSubtitle(biometricUnavailableText());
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
