#include "services/notifications/notification_service.h"

#include "core/clock.h"
#include "core/preference_store.h"
#include "models/settings/settings_keys.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace kav::app {

namespace {

NotificationService *g_installed = nullptr;

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

void write(bool written, const char *name)
{
    if (!written)
        throw std::runtime_error(std::string("could not save the preference \"") + name + '"');
}

// The stored severities: a JSON array of wire names. Anything else fails the load.
QList<SeverityLevel> decodeSeverities(const QString &text)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray())
        throw std::runtime_error("Preference \"notifications_severities\" is not a JSON array");
    QList<SeverityLevel> levels;
    const QJsonArray array = document.array();
    for (const QJsonValue &value : array) {
        if (!value.isString())
            throw std::runtime_error(
                "Preference \"notifications_severities\" holds a value that is not a text");
        const SeverityLevel level = severityLevelFromString(value.toString());
        if (!levels.contains(level))
            levels.append(level);
    }
    return levels;
}

// A stored number as int, held within int's range rather than wrapped round.
int intOr(const PreferenceStore &store, const char *name, int fallback)
{
    return int(std::clamp<qint64>(store.intOr(key(name), fallback), std::numeric_limits<int>::min(),
                                  std::numeric_limits<int>::max()));
}

QString encodeSeverities(const QList<SeverityLevel> &levels)
{
    QJsonArray array;
    for (SeverityLevel level : levels)
        array.append(wireString(level));
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

} // namespace

NotificationService::NotificationService(std::unique_ptr<LocalNotificationFacility> facility)
    : m_facility(facility ? std::move(facility) : std::make_unique<DBusNotificationFacility>())
{
}

NotificationService::~NotificationService() = default;

NotificationService &NotificationService::instance()
{
    if (g_installed)
        return *g_installed;
    static NotificationService service;
    return service;
}

void NotificationService::setInstance(NotificationService *service)
{
    g_installed = service;
}

QCoro::Task<> NotificationService::init()
{
    if (m_initialized)
        co_return;
    co_await loadSettings();
    co_await m_policy.load();
    co_await m_facility->initialize();
    m_initialized = true;
}

QCoro::Task<> NotificationService::loadSettings()
{
    namespace k = settings_keys;
    const PreferenceStore &store = PreferenceStore::instance();
    m_enabled = store.boolOr(key(EnabledKey), true);
    m_soundEnabled = store.boolOr(key(SoundKey), true);
    m_vibrationEnabled = store.boolOr(key(VibrationKey), true);
    m_criticalEnabled = store.boolOr(key(CriticalKey), true);
    m_idCounter = intOr(store, IdCounterKey, 0);
    m_quietHoursEnabled = store.boolOr(key(k::notifQuiet), false);
    m_quietHoursStart = intOr(store, k::notifQuietStart, 22);
    m_quietHoursEnd = intOr(store, k::notifQuietEnd, 7);
    m_hideContent = store.boolOr(key(k::privHideNotif), false);
    m_threatAlertsEnabled = store.boolOr(key(k::notifThreats), true);
    m_breachAlertsEnabled = store.boolOr(key(k::notifBreaches), true);
    m_scanCompleteAlertsEnabled = store.boolOr(key(k::notifScan), false);
    if (const std::optional<QString> severities = store.getString(key(SeveritiesKey)))
        m_enabledSeverities = decodeSeverities(*severities);
    co_return;
}

QCoro::Task<> NotificationService::saveSettings()
{
    namespace k = settings_keys;
    PreferenceStore &store = PreferenceStore::instance();
    // One write for the whole group (none when nothing changed).
    PreferenceStore::Batch batch = store.batch();
    write(store.setBool(key(EnabledKey), m_enabled), EnabledKey);
    write(store.setBool(key(SoundKey), m_soundEnabled), SoundKey);
    write(store.setBool(key(VibrationKey), m_vibrationEnabled), VibrationKey);
    write(store.setBool(key(CriticalKey), m_criticalEnabled), CriticalKey);
    write(store.setString(key(SeveritiesKey), encodeSeverities(m_enabledSeverities)), SeveritiesKey);
    write(store.setBool(key(k::notifQuiet), m_quietHoursEnabled), k::notifQuiet);
    write(store.setInt(key(k::notifQuietStart), m_quietHoursStart), k::notifQuietStart);
    write(store.setInt(key(k::notifQuietEnd), m_quietHoursEnd), k::notifQuietEnd);
    write(store.setBool(key(k::privHideNotif), m_hideContent), k::privHideNotif);
    write(store.setBool(key(k::notifThreats), m_threatAlertsEnabled), k::notifThreats);
    write(store.setBool(key(k::notifBreaches), m_breachAlertsEnabled), k::notifBreaches);
    write(store.setBool(key(k::notifScan), m_scanCompleteAlertsEnabled), k::notifScan);
    write(batch.commit(), "notification settings");
    co_return;
}

bool NotificationService::inQuietHours() const
{
    if (!m_quietHoursEnabled || m_quietHoursStart == m_quietHoursEnd)
        return false;
    const int hour = Clock::instance().now().time().hour();
    if (m_quietHoursStart < m_quietHoursEnd)
        return m_quietHoursStart <= hour && hour < m_quietHoursEnd;
    return hour >= m_quietHoursStart || hour < m_quietHoursEnd; // spans midnight
}

bool NotificationService::isSuppressed() const
{
    return !m_enabled || inQuietHours();
}

int NotificationService::nextNotificationId()
{
    // After the largest id the count starts over at 1 rather than overflowing.
    m_idCounter = m_idCounter == std::numeric_limits<int>::max() ? 1 : m_idCounter + 1;
    // Not awaited and not checked: the id in memory moves on even when the write fails.
    PreferenceStore::instance().setInt(key(IdCounterKey), m_idCounter);
    return m_idCounter;
}

QCoro::Task<> NotificationService::post(LocalNotificationRequest request)
{
    request.sound = m_soundEnabled;
    request.vibration = m_vibrationEnabled;
    request.hideContent = m_hideContent;
    co_await m_facility->show(std::move(request));
}

QCoro::Task<> NotificationService::showNotification(QString title, QString body,
                                                    std::optional<NotificationChannel> channel)
{
    if (isSuppressed())
        co_return;
    if (!m_initialized)
        co_await init();
    LocalNotificationRequest request;
    request.id = nextNotificationId();
    request.title = std::move(title);
    request.body = std::move(body);
    request.channel = std::move(channel);
    co_await post(std::move(request));
}

QString NotificationService::scanCompleteTitle(int threatCount)
{
    if (threatCount <= 0)
        return QStringLiteral("Scan Complete");
    const QString s = threatCount >= 2 ? QStringLiteral("s") : QString();
    return QStringLiteral("%1 Threat%2 Found").arg(threatCount).arg(s);
}

QString NotificationService::scanCompleteBody(int durationSeconds, int threatCount, const QStringList &notRun)
{
    const QString scanType = QStringLiteral("Automatic");
    QString body;
    if (threatCount <= 0 && notRun.isEmpty())
        return QStringLiteral("%1 scan completed in %2s. No threats found.")
            .arg(scanType)
            .arg(durationSeconds);
    if (threatCount <= 0) {
        body = QStringLiteral("%1 scan completed in %2s. No threats found in the checks that ran.")
                   .arg(scanType)
                   .arg(durationSeconds);
    } else {
        const QString s = threatCount >= 2 ? QStringLiteral("s") : QString();
        body =
            QStringLiteral("%1 scan found %2 threat%3. Tap to review.").arg(scanType).arg(threatCount).arg(s);
    }
    if (!notRun.isEmpty())
        body += QStringLiteral(" Couldn't run on this device: ") + notRun.join(QStringLiteral(", ")) +
                QLatin1Char('.');
    return body;
}

QString NotificationService::scanCompletePayload(int threatCount)
{
    // Members in this order: type, scan_type, threats_found (QJsonObject would sort them).
    return QStringLiteral("{\"type\":\"scan\",\"scan_type\":\"Automatic\",\"threats_found\":%1}")
        .arg(threatCount);
}

QCoro::Task<> NotificationService::showScanCompleteNotification(int durationSeconds, int threatCount,
                                                                QStringList notRun)
{
    if (!m_initialized)
        co_await init();
    if (isSuppressed() || !m_scanCompleteAlertsEnabled)
        co_return;
    LocalNotificationRequest request;
    request.id = nextNotificationId();
    request.title = scanCompleteTitle(threatCount);
    request.body = scanCompleteBody(durationSeconds, threatCount, notRun);
    request.payload = scanCompletePayload(threatCount);
    co_await post(std::move(request));
}

QCoro::Task<> NotificationService::setEnabled(bool enabled)
{
    m_enabled = enabled;
    co_await saveSettings();
}

QCoro::Task<> NotificationService::setSoundEnabled(bool enabled)
{
    m_soundEnabled = enabled;
    co_await saveSettings();
}

QCoro::Task<> NotificationService::setVibrationEnabled(bool enabled)
{
    m_vibrationEnabled = enabled;
    co_await saveSettings();
}

QCoro::Task<> NotificationService::setHideContent(bool hide)
{
    m_hideContent = hide;
    co_await saveSettings();
}

QCoro::Task<> NotificationService::setQuietHours(bool enabled, int start, int end)
{
    m_quietHoursEnabled = enabled;
    m_quietHoursStart = start;
    m_quietHoursEnd = end;
    co_await saveSettings();
}

QCoro::Task<> NotificationService::setCategoryPreferences(bool threat, bool breach, bool scanComplete)
{
    m_threatAlertsEnabled = threat;
    m_breachAlertsEnabled = breach;
    m_scanCompleteAlertsEnabled = scanComplete;
    co_await saveSettings();
}

QCoro::Task<bool> NotificationService::requestNotificationPermission()
{
    const bool granted = co_await m_facility->requestPermission();
    co_return granted;
}

void NotificationService::onBackgroundNotificationTap(const QString &payload)
{
    qDebug().noquote() << QStringLiteral("Background notification tapped: ") + payload;
}

} // namespace kav::app
