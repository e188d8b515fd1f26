#include "providers/darkweb_provider.h"

#include "core/clock.h"
#include "core/error_text.h"
#include "core/iso_date_time.h"
#include "core/preference_store.h"
#include "models/api/json_reader.h"
#include "models/settings/settings_keys.h"
#include "services/api/kavandor_api_client.h"

#include <QDebug>
#include <QJsonArray>
#include <QPointer>

#include <stdexcept>

namespace kav::app {

using darkweb::AssetType;
using darkweb::MonitoredAsset;

namespace {

void log(const QString &line)
{
    qDebug().noquote() << QStringLiteral("DarkWebProvider: ") + line;
}

QDateTime now()
{
    return Clock::instance().now();
}

// An optional text of an answer: absent, null or another JSON type reads as none.
std::optional<QString> lenientText(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<QDateTime> lenientTime(const QJsonObject &json, const QString &key)
{
    const auto text = lenientText(json, key);
    return text ? parseIsoDateTime(*text) : std::nullopt;
}

bool isNotFound(std::exception_ptr failure, const QString &text)
{
    try {
        std::rethrow_exception(failure);
    } catch (const HttpFailure &http) {
        if (http.response() && http.response()->statusCode == 404)
            return true;
    } catch (const ApiError &api) {
        if (api.statusCode() == 404)
            return true;
    } catch (...) {
    }
    return text.contains(QLatin1String("404")) || text.contains(QLatin1String("not found"));
}

} // namespace

DarkWebProvider::DarkWebProvider(QObject *parent) : QObject(parent) {}

QString DarkWebProvider::monitorAssetPath(const QString &id)
{
    return MonitorPath + QLatin1Char('/') + ApiEndpoints::segment(id);
}

QCoro::Task<> DarkWebProvider::init()
{
    if (m_started)
        co_return;
    m_started = true;
    QPointer<DarkWebProvider> self(this);
    m_loading = true;
    co_await loadAssets();
    if (!self)
        co_return;
    loadReadAlerts();
    co_await refreshAlerts();
    if (!self)
        co_return;
    m_loading = false;
    updateStats();
    Q_EMIT changed();
}

QCoro::Task<> DarkWebProvider::loadAssets()
{
    QPointer<DarkWebProvider> self(this);
    PreferenceStore &store = PreferenceStore::instance();
    std::optional<QString> cached;
    try {
        cached = store.getString(AssetsKey);
    } catch (const std::exception &failure) {
        log(QStringLiteral("failed to restore asset cache: ") + errorText(failure));
    }
    if (cached && !cached->isEmpty()) {
        const darkweb::AssetCacheRead read = darkweb::readAssetCache(cached->toUtf8());
        if (read.failure) {
            log(QStringLiteral("failed to restore asset cache: ") + *read.failure);
        } else {
            for (const QString &skipped : read.skipped)
                log(QStringLiteral("skipping corrupt cached asset: ") + skipped);
            m_assets = read.assets;
            Q_EMIT changed();
        }
    }

    const QString path = MonitorPath;
    try {
        const QJsonObject answer = co_await KavandorApiClient::instance().get<QJsonObject>(path);
        if (!self)
            co_return;
        const QJsonValue list = answer.value(QStringLiteral("assets"));
        // An answer without the list says nothing about which assets exist: the local ones stay.
        if (!list.isArray())
            throw JsonFormatError(QStringLiteral("the answer has no \"assets\" list"));
        QHash<QString, MonitoredAsset> local;
        for (const MonitoredAsset &asset : std::as_const(m_assets))
            local.insert(asset.id, asset);
        QList<MonitoredAsset> merged;
        for (const QJsonValue &element : list.toArray()) {
            if (!element.isObject())
                throw JsonTypeError(QStringLiteral("monitored asset is a ") + json::typeName(element) +
                                    QStringLiteral(", not an object"));
            const QJsonObject json = element.toObject();
            MonitoredAsset asset;
            asset.id = json::string(json, QStringLiteral("id"));
            const auto twin = local.constFind(asset.id);
            const bool hasTwin = twin != local.constEnd();
            asset.type = darkweb::assetTypeFromName(json::string(json, QStringLiteral("asset_type")));
            const auto value = json::optString(json, QStringLiteral("asset_value"));
            const auto display = json::optString(json, QStringLiteral("display_name"));
            asset.value = hasTwin ? twin->value : value.value_or(display.value_or(QString()));
            if (asset.type == AssetType::password)
                asset.value.clear(); // never kept: the backend's display form is what is shown
            asset.maskedValue = display;
            if (const auto created = json::optString(json, QStringLiteral("created_at")))
                asset.addedAt = parseIsoDateTime(*created).value_or(now());
            else
                asset.addedAt = hasTwin ? twin->addedAt : now();
            if (const auto checked = json::optString(json, QStringLiteral("last_checked")))
                asset.lastChecked = parseIsoDateTime(*checked);
            else if (hasTwin)
                asset.lastChecked = twin->lastChecked;
            asset.breachCount = json::integer(json, QStringLiteral("breach_count"), 0);
            asset.isMonitoring = hasTwin ? twin->isMonitoring : true;
            merged.append(asset);
        }
        m_assets = merged;
        m_syncError.reset();
        saveAssets();
    } catch (...) {
        if (!self)
            co_return;
        m_syncError = QStringLiteral("Failed to sync monitored assets with backend: ") +
                      errorText(std::current_exception());
        log(*m_syncError);
    }
    updateStats();
    Q_EMIT changed();
}

void DarkWebProvider::loadReadAlerts()
{
    try {
        m_readIds = PreferenceStore::instance().getStringList(ReadAlertsKey).value_or(QStringList());
    } catch (const std::exception &failure) {
        log(QStringLiteral("failed to open preferences: ") + errorText(failure));
    }
}

bool DarkWebProvider::monitoringEnabledByUser() const
{
    try {
        return PreferenceStore::instance().boolOr(QString::fromLatin1(settings_keys::protDarkWeb), true);
    } catch (const std::exception &) {
        return true;
    }
}

QCoro::Task<> DarkWebProvider::refreshAlerts()
{
    QPointer<DarkWebProvider> self(this);
    if (monitoringEnabledByUser()) {
        Q_EMIT changed();
        try {
            QList<BreachAlert> alerts = co_await KavandorApiClient::instance().getBreachAlerts();
            if (!self)
                co_return;
            m_alerts = std::move(alerts);
            updateStats();
        } catch (...) {
            if (!self)
                co_return;
            m_error = QStringLiteral("Failed to refresh alerts: ") + errorText(std::current_exception());
        }
    }
    Q_EMIT changed();
}

QCoro::Task<bool> DarkWebProvider::addAsset(AssetType type, QString value)
{
    if (value.isEmpty())
        co_return false;
    const QString label = darkweb::assetTypeLabel(type).toLower();
    for (const MonitoredAsset &asset : std::as_const(m_assets))
        if (asset.type == type && asset.value == value) {
            m_error = QStringLiteral("This ") + label + QStringLiteral(" is already being monitored");
            Q_EMIT changed();
            co_return false;
        }

    QPointer<DarkWebProvider> self(this);
    const QString path = MonitorPath;
    const QJsonObject body{{QStringLiteral("asset_type"), darkweb::assetTypeName(type)},
                           {QStringLiteral("value"), value}};
    QJsonObject answer;
    try {
        answer = co_await KavandorApiClient::instance().post<QJsonObject>(path, body);
    } catch (...) {
        if (!self)
            co_return false;
        m_error = QStringLiteral("Failed to add ") + label + QStringLiteral(" to dark web monitoring: ") +
                  errorText(std::current_exception());
        Q_EMIT changed();
        co_return false;
    }
    if (!self)
        co_return false;

    MonitoredAsset asset;
    asset.id = lenientText(answer, QStringLiteral("id")).value_or(QString::number(now().toMSecsSinceEpoch()));
    asset.type = type;
    asset.value = value;
    asset.maskedValue = lenientText(answer, QStringLiteral("display_name"));
    asset.addedAt = lenientTime(answer, QStringLiteral("created_at")).value_or(now());
    asset.lastChecked = lenientTime(answer, QStringLiteral("last_checked"));
    const QJsonValue count = answer.value(QStringLiteral("breach_count"));
    asset.breachCount = count.isDouble() ? json::toInteger<qint64>(count.toDouble()).value_or(0) : 0;
    asset.isMonitoring = true;
    m_assets.append(asset);
    updateStats();
    saveAssets();
    Q_EMIT changed();

    if (type == AssetType::email) {
        const std::optional<BreachCheckResult> result = co_await checkEmail(value);
        if (!self)
            co_return true;
        if (result) {
            for (const MonitoredAsset &entry : std::as_const(m_assets))
                if (entry.id == asset.id) {
                    MonitoredAsset checked = asset;
                    checked.lastChecked = now();
                    checked.breachCount = result->breachCount;
                    replaceAsset(checked);
                    saveAssets();
                    Q_EMIT changed();
                    break;
                }
        }
    }
    co_return true;
}

QCoro::Task<bool> DarkWebProvider::removeAsset(QString id)
{
    QPointer<DarkWebProvider> self(this);
    try {
        const QString path = monitorAssetPath(id);
        co_await KavandorApiClient::instance().del<QJsonValue>(path);
    } catch (...) {
        if (!self)
            co_return false;
        const std::exception_ptr failure = std::current_exception();
        const QString text = errorText(failure);
        if (!isNotFound(failure, text)) {
            m_error = QStringLiteral("Failed to remove monitored asset: ") + text;
            Q_EMIT changed();
            co_return false;
        }
    }
    if (!self)
        co_return false;
    m_assets.removeIf([&id](const MonitoredAsset &asset) { return asset.id == id; });
    updateStats();
    saveAssets();
    Q_EMIT changed();
    co_return true;
}

void DarkWebProvider::toggleMonitoring(const QString &id)
{
    for (MonitoredAsset &asset : m_assets)
        if (asset.id == id) {
            asset.isMonitoring = !asset.isMonitoring;
            saveAssets();
            Q_EMIT changed();
            return;
        }
}

QCoro::Task<std::optional<BreachCheckResult>> DarkWebProvider::checkEmail(QString email)
{
    if (email.isEmpty())
        co_return std::nullopt;
    QPointer<DarkWebProvider> self(this);
    ++m_checkingEmail;
    m_error.reset();
    Q_EMIT changed();
    try {
        BreachCheckResult result = co_await KavandorApiClient::instance().checkEmailBreaches(email);
        if (!self)
            co_return result;
        m_lastEmail = result;
        m_checkResults.insert(email, result);
        --m_checkingEmail;
        Q_EMIT changed();
        co_return result;
    } catch (...) {
        if (!self)
            co_return std::nullopt;
        --m_checkingEmail;
        m_error = QStringLiteral("Failed to check email: ") + errorText(std::current_exception());
        Q_EMIT changed();
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<PasswordBreachResult>> DarkWebProvider::checkPassword(QString password)
{
    if (password.isEmpty())
        co_return std::nullopt;
    QPointer<DarkWebProvider> self(this);
    ++m_checkingPassword;
    m_error.reset();
    Q_EMIT changed();
    QString prefix = darkweb::passwordHashPrefix(password);
    password.fill(QLatin1Char(' '));
    password.clear();
    try {
        PasswordBreachResult result = co_await KavandorApiClient::instance().checkPasswordBreaches(prefix);
        if (!self)
            co_return result;
        m_lastPassword = result;
        --m_checkingPassword;
        Q_EMIT changed();
        co_return result;
    } catch (...) {
        if (!self)
            co_return std::nullopt;
        --m_checkingPassword;
        m_error = QStringLiteral("Failed to check password: ") + errorText(std::current_exception());
        Q_EMIT changed();
    }
    co_return std::nullopt;
}

QCoro::Task<> DarkWebProvider::refreshAssets()
{
    QPointer<DarkWebProvider> self(this);
    Q_EMIT changed();
    const QList<MonitoredAsset> snapshot = m_assets;
    for (const MonitoredAsset &entry : snapshot) {
        if (entry.type != AssetType::email || !entry.isMonitoring)
            continue;
        try {
            const QString value = entry.value;
            const BreachCheckResult result = co_await KavandorApiClient::instance().checkEmailBreaches(value);
            if (!self)
                co_return;
            for (const MonitoredAsset &current : std::as_const(m_assets))
                if (current.id == entry.id) {
                    MonitoredAsset checked = current;
                    checked.lastChecked = now();
                    checked.breachCount = result.breachCount;
                    replaceAsset(checked);
                    break;
                }
            m_checkResults.insert(entry.value, result);
        } catch (...) {
            if (!self)
                co_return;
            m_error = QStringLiteral("Failed to re-check ") + entry.displayValue() + QStringLiteral(": ") +
                      errorText(std::current_exception());
            log(*m_error);
        }
    }
    updateStats();
    saveAssets();
    Q_EMIT changed();
}

void DarkWebProvider::markAlertAsRead(const QString &id)
{
    if (id.isEmpty() || m_readIds.contains(id))
        return;
    m_readIds.append(id);
    updateStats();
    saveReadAlerts();
    Q_EMIT changed();
}

void DarkWebProvider::markAllAlertsAsRead()
{
    bool added = false;
    for (const BreachAlert &alert : std::as_const(m_alerts))
        if (!alert.id.isEmpty() && !m_readIds.contains(alert.id)) {
            m_readIds.append(alert.id);
            added = true;
        }
    if (!added)
        return;
    updateStats();
    saveReadAlerts();
    Q_EMIT changed();
}

QList<BreachAlert> DarkWebProvider::alerts() const
{
    QList<BreachAlert> list;
    list.reserve(m_alerts.size());
    for (const BreachAlert &alert : m_alerts)
        list.append(!alert.isRead && m_readIds.contains(alert.id) ? alert.withIsRead(true) : alert);
    return list;
}

QList<BreachAlert> DarkWebProvider::unreadAlerts() const
{
    QList<BreachAlert> list;
    for (const BreachAlert &alert : m_alerts)
        if (!isAlertRead(alert))
            list.append(alert);
    return list;
}

std::optional<BreachCheckResult> DarkWebProvider::getCheckResult(const QString &value) const
{
    const auto found = m_checkResults.constFind(value);
    if (found == m_checkResults.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<int> DarkWebProvider::exposedAccounts() const
{
    bool watched = false;
    int exposed = 0;
    for (const MonitoredAsset &asset : m_assets)
        if (asset.type == AssetType::email) {
            watched = true;
            if (asset.breachCount > 0)
                ++exposed;
        }
    return watched ? std::optional<int>(exposed) : std::nullopt;
}

bool DarkWebProvider::isAlertRead(const BreachAlert &alert) const
{
    return alert.isRead || m_readIds.contains(alert.id);
}

void DarkWebProvider::replaceAsset(const MonitoredAsset &asset)
{
    for (MonitoredAsset &entry : m_assets)
        if (entry.id == asset.id) {
            entry = asset;
            return;
        }
}

void DarkWebProvider::updateStats()
{
    darkweb::DarkWebStats stats;
    stats.totalAssets = int(m_assets.size());
    stats.totalAlerts = int(m_alerts.size());
    for (const BreachAlert &alert : m_alerts) {
        if (alert.severity == SeverityLevel::critical)
            ++stats.criticalAlerts;
        else if (alert.severity == SeverityLevel::high)
            ++stats.highAlerts;
        if (!isAlertRead(alert))
            ++stats.unreadAlerts;
    }
    m_stats = stats;
}

void DarkWebProvider::saveAssets()
{
    if (!PreferenceStore::instance().setString(AssetsKey,
                                               QString::fromUtf8(darkweb::writeAssetCache(m_assets))))
        log(QStringLiteral("failed to persist asset cache: the preference file could not be written"));
}

void DarkWebProvider::saveReadAlerts()
{
    if (!PreferenceStore::instance().setStringList(ReadAlertsKey, m_readIds))
        log(QStringLiteral("failed to persist read alerts: the preference file could not be written"));
}

} // namespace kav::app
