#include "services/security/identity_theft_protection_service.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/error_text.h"
#include "core/preference_store.h"
#include "models/api/json_reader.h"
#include "platform/secure_storage.h"
#include "services/api/kavandor_api_client.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QJsonArray>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <stdexcept>

namespace kav::app::identity {

namespace {

QString sha256Hex(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

QString textOf(const QJsonObject &json, const QString &key, const QString &fallback)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return fallback;
    if (value.isString())
        return value.toString();
    return value.toVariant().toString();
}

// An exposed value as an alert may show it.
QString maskedExposure(const QString &value)
{
    const QString trimmed = value.trimmed();
    return maskValue(trimmed.contains(QLatin1Char('@')) ? AssetType::email : AssetType::other, trimmed);
}

// The keys of a data-broker finding that its alert keeps besides "asset_id"; the exposed values and
// whatever else the answer carries stay out of the store.
const QStringList &keptExposureKeys()
{
    static const QStringList keys{QStringLiteral("source_name"), QStringLiteral("type"),
                                  QStringLiteral("source"), QStringLiteral("severity"),
                                  QStringLiteral("can_auto_remove")};
    return keys;
}

void log(const QString &line)
{
    qDebug().noquote() << line;
}

} // namespace

IdentityTheftProtectionService::IdentityTheftProtectionService(QObject *parent) : QObject(parent) {}

IdentityTheftProtectionService::~IdentityTheftProtectionService() = default;

QCoro::Task<> IdentityTheftProtectionService::initialize()
{
    PreferenceStore &store = PreferenceStore::instance();
    QMap<QString, QByteArray> texts;
    try {
        for (const QString &key : storedKeys())
            if (const auto text = store.getString(key))
                texts.insert(key, text->toUtf8());
    } catch (const std::exception &failure) {
        m_loadFailure = errorText(failure);
        log(QStringLiteral("IdentityProtection: failed to load persisted state: ") + *m_loadFailure);
        m_unwritableKeys = storedKeys();
        co_return;
    }
    const IdentityStateRead read = readIdentityState(texts, m_state);
    m_loadFailure = read.failure;
    // Keys that failed: only those with stored text stay protected from being overwritten.
    m_unwritableKeys.clear();
    for (const QString &key : read.unread)
        if (!texts.value(key).isEmpty())
            m_unwritableKeys.append(key);
    if (read.failure)
        log(QStringLiteral("IdentityProtection: failed to load persisted state: ") + *read.failure);
    co_return;
}

void IdentityTheftProtectionService::startMonitoring()
{
    if (m_disposed || isMonitoring())
        return;
    if (!m_timer) {
        m_timer = Clock::instance().createTimer(this);
        connect(m_timer, &ClockTimer::timeout, this,
                [this] { startDetached(periodicScan(), "IdentityTheftProtectionService.periodicScan"); });
    }
    m_timer->setSingleShot(false);
    m_timer->start(ScanPeriod);
}

bool IdentityTheftProtectionService::isMonitoring() const
{
    return m_timer && m_timer->isActive();
}

QCoro::Task<> IdentityTheftProtectionService::periodicScan()
{
    QPointer<IdentityTheftProtectionService> self(this);
    QString failure;
    try {
        co_await scanAllAssets();
    } catch (const std::exception &error) {
        failure = errorText(error);
        log(QStringLiteral("IdentityProtection: periodic scan failed: ") + failure);
    }
    if (self && !m_disposed)
        Q_EMIT periodicScanFinished(failure);
}

QCoro::Task<QList<IdentityAlert>> IdentityTheftProtectionService::scanAllAssets()
{
    QPointer<IdentityTheftProtectionService> self(this);
    m_scanErrors.clear();
    QList<IdentityAlert> created;
    QList<MonitoredAsset> emails;
    for (const MonitoredAsset &asset : std::as_const(m_state.assets))
        if (asset.type == AssetType::email)
            emails.append(asset);
    QString firstError;
    for (const MonitoredAsset &asset : emails) {
        try {
            created += co_await scanAsset(asset);
        } catch (const std::exception &failure) {
            if (!self)
                co_return created;
            const QString text = errorText(failure);
            if (firstError.isEmpty())
                firstError = text;
            m_scanErrors.insert(asset.id, text);
            log(QStringLiteral("IdentityProtection: scan failed for ") + asset.maskedValue +
                QStringLiteral(": ") + text);
        }
        if (!self)
            co_return created;
    }
    m_lastScanTime = Clock::instance().now();
    persist();
    if (!emails.isEmpty() && m_scanErrors.size() == emails.size())
        throw std::runtime_error((QStringLiteral("All asset scans failed: ") + firstError).toStdString());
    co_return created;
}

QCoro::Task<std::optional<QByteArray>> IdentityTheftProtectionService::hashKey()
{
    if (m_hashKey)
        co_return m_hashKey;
    QPointer<IdentityTheftProtectionService> self(this);
    const QString keyName = HashKeyName;
    try {
        std::optional<QString> stored = co_await SecureStorage::instance().read(keyName);
        QByteArray key;
        if (stored)
            key = QByteArray::fromBase64(stored->toLatin1());
        if (key.size() < 32) {
            key.resize(32);
            QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(key.data()),
                                                 reinterpret_cast<quint32 *>(key.data() + key.size()));
            const QString encoded = QString::fromLatin1(key.toBase64());
            co_await SecureStorage::instance().write(keyName, encoded);
        }
        if (self)
            m_hashKey = key;
        co_return key;
    } catch (...) {
        log(QStringLiteral("IdentityProtection: hashing key unavailable: ") +
            errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<QString> IdentityTheftProtectionService::hashValue(AssetType type, QString normalised)
{
    if (!isSensitive(type))
        co_return sha256Hex(normalised);
    const std::optional<QByteArray> key = co_await hashKey();
    if (!key)
        co_return QString();
    co_return QString::fromLatin1(
        QMessageAuthenticationCode::hash(normalised.toUtf8(), *key, QCryptographicHash::Sha256).toHex());
}

QCoro::Task<MonitoredAsset> IdentityTheftProtectionService::addMonitoredAsset(AssetType type, QString value)
{
    QPointer<IdentityTheftProtectionService> self(this);
    const QString normalised = normalise(type, value);
    MonitoredAsset asset;
    asset.type = type;
    asset.maskedValue = maskValue(type, normalised);
    asset.hashedValue = co_await hashValue(type, normalised);
    if (!self)
        throw std::runtime_error("identity protection was shut down");
    if (type != AssetType::email)
        log(QStringLiteral("IdentityProtection: no live monitoring source for asset type \"") +
            assetTypeName(type) + QStringLiteral("\" — stored with status=unavailable"));
    asset.id = QStringLiteral("asset_") + m_ids.next();
    if (type == AssetType::email)
        asset.scanValue = normalised;
    asset.addedDate = Clock::instance().now();
    asset.status = type == AssetType::email ? MonitoringStatus::active : MonitoringStatus::unavailable;
    m_state.assets.append(asset);
    persist();
    if (type == AssetType::email) {
        std::exception_ptr failure;
        try {
            co_await scanAsset(asset);
        } catch (...) {
            failure = std::current_exception();
        }
        if (self)
            persist(); // what the scan found, also when it stopped half-way
        if (failure)
            std::rethrow_exception(failure);
    }
    co_return asset;
}

bool IdentityTheftProtectionService::hasAlert(const QString &id) const
{
    return std::any_of(m_state.alerts.begin(), m_state.alerts.end(),
                       [&id](const IdentityAlert &alert) { return alert.id == id; });
}

void IdentityTheftProtectionService::appendAlert(const IdentityAlert &alert, QList<IdentityAlert> &created)
{
    m_state.alerts.append(alert);
    created.append(alert);
    if (!m_disposed)
        Q_EMIT alertCreated(alert);
}

void IdentityTheftProtectionService::replaceAsset(const MonitoredAsset &asset)
{
    for (MonitoredAsset &entry : m_state.assets)
        if (entry.id == asset.id) {
            entry = asset;
            return;
        }
}

QCoro::Task<QList<IdentityAlert>> IdentityTheftProtectionService::scanAsset(MonitoredAsset asset)
{
    QList<IdentityAlert> created;
    if (asset.type != AssetType::email || !asset.scanValue) {
        MonitoredAsset copy = asset;
        copy.status = MonitoringStatus::unavailable;
        replaceAsset(copy);
        co_return created;
    }
    QPointer<IdentityTheftProtectionService> self(this);
    const QString address = *asset.scanValue;
    KavandorApiClient &api = KavandorApiClient::instance();

    const BreachCheckResult breaches = co_await api.checkEmailBreaches(address);
    if (!self)
        co_return created;
    if (breaches.isBreached) {
        for (const BreachInfo &breach : breaches.breaches) {
            const QString id = QStringLiteral("alert_breach_") + asset.id + QLatin1Char('_') +
                               sha256Hex(breach.name).left(12);
            if (hasAlert(id))
                continue;
            const QString name = breach.title.isEmpty() ? breach.name : breach.title;
            IdentityAlert alert;
            alert.id = id;
            alert.type = IdentityAlertType::darkWebExposure;
            alert.severity = breach.isSensitive ? AlertSeverity::critical : AlertSeverity::high;
            alert.title = QStringLiteral("Breach: ") + name;
            QString description = asset.maskedValue + QStringLiteral(" appeared in the \"") + name +
                                  QStringLiteral("\" breach");
            if (breach.breachDate)
                description += QStringLiteral(" (") + QString::number(breach.breachDate->date().year()) +
                               QLatin1Char(')');
            description += QStringLiteral(". Exposed data: ") +
                           (breach.dataClasses.isEmpty() ? QStringLiteral("unknown")
                                                         : breach.dataClasses.join(QStringLiteral(", "))) +
                           QLatin1Char('.');
            alert.description = description;
            alert.detectedDate = Clock::instance().now();
            alert.source = breach.domain.isEmpty() ? QStringLiteral("dark web monitor") : breach.domain;
            alert.details = {
                {QStringLiteral("asset_id"), asset.id},
                {QStringLiteral("breach_name"), breach.name},
                {QStringLiteral("breach_date"), breach.breachDate
                                                    ? QJsonValue(json::toIso(*breach.breachDate))
                                                    : QJsonValue(QJsonValue::Null)},
                {QStringLiteral("data_classes"), QJsonArray::fromStringList(breach.dataClasses)},
                {QStringLiteral("verified"), breach.isVerified},
            };
            alert.recommendedActions = {QStringLiteral("Change the password for accounts using this email"),
                                        QStringLiteral("Enable two-factor authentication")};
            if (std::any_of(breach.dataClasses.begin(), breach.dataClasses.end(),
                            [](const QString &dataClass) {
                                return dataClass.contains(QLatin1String("password"), Qt::CaseInsensitive);
                            }))
                alert.recommendedActions
                    << QStringLiteral("This breach exposed passwords — change reused passwords everywhere");
            appendAlert(alert, created);
        }
    }

    const QJsonObject request{{QStringLiteral("email"), address},
                              {QStringLiteral("scan_type"), QStringLiteral("data_broker_only")}};
    const QJsonObject footprint = co_await api.scanDigitalFootprint(request);
    if (!self)
        co_return created;
    const QJsonValue exposures = footprint.value(QStringLiteral("exposures"));
    if (exposures.isArray()) {
        for (const QJsonValue &element : exposures.toArray()) {
            if (!element.isObject())
                continue;
            const QJsonObject exposure = element.toObject();
            const QString source =
                textOf(exposure, QStringLiteral("source_name"), QStringLiteral("unknown source"));
            const QString dataType = textOf(exposure, QStringLiteral("type"), QStringLiteral("unknown"));
            const QString kind = textOf(exposure, QStringLiteral("source"), QString());
            const QString id = QStringLiteral("alert_exposure_") + asset.id + QLatin1Char('_') +
                               sha256Hex(source + QLatin1Char('|') + dataType).left(12);
            if (hasAlert(id))
                continue;
            IdentityAlert alert;
            alert.id = id;
            alert.type = kind == QLatin1String("public_record") ? IdentityAlertType::publicRecords
                         : kind == QLatin1String("dark_web")    ? IdentityAlertType::darkWebExposure
                                                                : IdentityAlertType::dataBrokerExposure;
            const QJsonValue severity = exposure.value(QStringLiteral("severity"));
            alert.severity = AlertSeverity::info;
            if (severity.isString()) {
                const QString name = severity.toString();
                for (AlertSeverity candidate : {AlertSeverity::critical, AlertSeverity::high,
                                                AlertSeverity::medium, AlertSeverity::low})
                    if (name == severityName(candidate))
                        alert.severity = candidate;
            }
            alert.title = QStringLiteral("Exposure on ") + source;
            const QJsonValue exposed = exposure.value(QStringLiteral("exposed_value"));
            const QString shown = exposed.isUndefined() || exposed.isNull()
                                      ? asset.maskedValue
                                      : maskedExposure(textOf(exposure, QStringLiteral("exposed_value"), {}));
            alert.description = QStringLiteral("Your ") + dataType +
                                QStringLiteral(" information was found on ") + source + QStringLiteral(" (") +
                                shown + QStringLiteral(").");
            alert.detectedDate = Clock::instance().now();
            alert.source = source;
            QJsonObject details{{QStringLiteral("asset_id"), asset.id}};
            for (const QString &key : keptExposureKeys())
                if (exposure.contains(key))
                    details.insert(key, exposure.value(key));
            alert.details = details;
            alert.recommendedActions = {
                exposure.value(QStringLiteral("can_auto_remove")) == QJsonValue(true)
                    ? QStringLiteral("Request automated removal from the Digital Footprint screen")
                    : QStringLiteral("Request removal directly from ") + source,
                QStringLiteral("Review what other data this source links to you")};
            appendAlert(alert, created);
        }
    }

    int open = 0;
    for (const IdentityAlert &alert : std::as_const(m_state.alerts))
        if (!alert.isResolved && alert.assetId() == asset.id)
            ++open;
    MonitoredAsset copy = asset;
    copy.status = open == 0 ? MonitoringStatus::active : MonitoringStatus::alertTriggered;
    copy.lastChecked = Clock::instance().now();
    copy.alertCount = open;
    replaceAsset(copy);
    co_return created;
}

QCoro::Task<> IdentityTheftProtectionService::removeMonitoredAsset(QString assetId)
{
    m_state.assets.removeIf([&assetId](const MonitoredAsset &asset) { return asset.id == assetId; });
    persist();
    co_return;
}

QCoro::Task<> IdentityTheftProtectionService::acknowledgeAlert(QString alertId)
{
    for (IdentityAlert &alert : m_state.alerts)
        if (alert.id == alertId) {
            alert.isAcknowledged = true;
            persist();
            break;
        }
    co_return;
}

QCoro::Task<> IdentityTheftProtectionService::resolveAlert(QString alertId)
{
    for (IdentityAlert &alert : m_state.alerts)
        if (alert.id == alertId) {
            alert.isAcknowledged = true;
            alert.isResolved = true;
            persist();
            break;
        }
    co_return;
}

QCoro::Task<CreditFreezeStatus>
IdentityTheftProtectionService::setSelfReportedFreezeStatus(CreditBureau bureau, bool frozen)
{
    CreditFreezeStatus status{bureau, frozen, Clock::instance().now(), true};
    m_state.freezeStatus.insert(bureau, status);
    persist();
    co_return status;
}

IdentityProtectionSummary IdentityTheftProtectionService::getSummary() const
{
    const bool hasEmail =
        std::any_of(m_state.assets.begin(), m_state.assets.end(),
                    [](const MonitoredAsset &asset) { return asset.type == AssetType::email; });
    int score = hasEmail ? 100 : 80;
    int active = 0;
    for (const IdentityAlert &alert : m_state.alerts)
        if (!alert.isResolved) {
            ++active;
            score -= 3 * severityWeight(alert.severity);
        }
    int frozen = 0;
    for (const CreditFreezeStatus &status : m_state.freezeStatus)
        if (status.isFrozen)
            ++frozen;
    score += 5 * frozen;
    IdentityProtectionSummary summary;
    summary.score = std::clamp(score, 0, 100);
    if (!hasEmail)
        summary.recommendations << QStringLiteral(
            "Add your email address — it is checked against live breach and data-broker sources");
    if (frozen < 3)
        summary.recommendations << QStringLiteral(
                                       "Freeze credit at %1 more bureau(s) via their official pages, "
                                       "then record it here")
                                       .arg(3 - frozen);
    if (active > 0)
        summary.recommendations << QStringLiteral("Review and resolve %1 active alert(s)").arg(active);
    const auto unavailable =
        std::count_if(m_state.assets.begin(), m_state.assets.end(), [](const MonitoredAsset &asset) {
            return asset.status == MonitoringStatus::unavailable;
        });
    if (unavailable > 0)
        summary.recommendations
            << QStringLiteral(
                   "%1 stored asset(s) have no live monitoring source yet and are not being scanned")
                   .arg(unavailable);
    return summary;
}

void IdentityTheftProtectionService::persist()
{
    const QMap<QString, QByteArray> texts = writeIdentityState(m_state);
    PreferenceStore &store = PreferenceStore::instance();
    auto batch = store.batch();
    for (const QString &key : storedKeys()) {
        if (m_unwritableKeys.contains(key)) {
            log(QStringLiteral("IdentityProtection: not saving ") + key +
                QStringLiteral(": its stored entry could not be read"));
            continue;
        }
        store.setString(key, QString::fromUtf8(texts.value(key)));
    }
    if (!batch.commit())
        log(QStringLiteral("IdentityProtection: failed to persist state: the preference file could not be "
                           "written"));
}

void IdentityTheftProtectionService::dispose()
{
    m_disposed = true;
    if (m_timer)
        m_timer->stop();
}

} // namespace kav::app::identity
