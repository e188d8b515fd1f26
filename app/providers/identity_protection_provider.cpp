#include "providers/identity_protection_provider.h"

#include "core/error_text.h"
#include "services/security/identity_theft_protection_service.h"

#include <QDebug>
#include <QPointer>

namespace kav::app {

using namespace identity;

IdentityProtectionProvider::IdentityProtectionProvider(QObject *parent)
    : QObject(parent), m_service(std::make_unique<IdentityTheftProtectionService>())
{
    connect(m_service.get(), &IdentityTheftProtectionService::alertCreated, this,
            &IdentityProtectionProvider::onAlert);
    // The daily scan changes the service's assets: the copies follow, and a failure is shown.
    connect(m_service.get(), &IdentityTheftProtectionService::periodicScanFinished, this,
            [this](const QString &failure) {
                m_scanError =
                    failure.isEmpty()
                        ? std::nullopt
                        : std::optional<QString>(QStringLiteral("Failed to scan assets: ") + failure);
                copyState();
                updateSummary();
                Q_EMIT changed();
            });
}

IdentityProtectionProvider::~IdentityProtectionProvider()
{
    m_service->dispose();
}

void IdentityProtectionProvider::onAlert(const IdentityAlert &alert)
{
    const bool known = std::any_of(m_alerts.begin(), m_alerts.end(),
                                   [&alert](const IdentityAlert &entry) { return entry.id == alert.id; });
    if (!known)
        m_alerts.prepend(alert);
    updateSummary();
    Q_EMIT changed();
}

void IdentityProtectionProvider::copyState()
{
    m_assets = m_service->getMonitoredAssets();
    m_alerts = m_service->getAlerts();
    m_freeze = m_service->getFreezeStatus();
}

void IdentityProtectionProvider::updateSummary()
{
    m_summary = m_service->getSummary();
}

QCoro::Task<> IdentityProtectionProvider::initialize()
{
    QPointer<IdentityProtectionProvider> self(this);
    // Every opening reads the stored state again, so what was stored meanwhile shows.
    m_loading = true;
    Q_EMIT changed();
    try {
        co_await m_service->initialize();
        if (!self)
            co_return;
        if (const auto failure = m_service->loadFailure()) {
            m_loadError = QStringLiteral("Failed to load stored identity data: ") + *failure;
        } else {
            m_loadError.reset();
            m_loaded = true;
        }
    } catch (...) {
        if (!self)
            co_return;
        m_loadError =
            QStringLiteral("Failed to load stored identity data: ") + errorText(std::current_exception());
        qDebug().noquote() << QStringLiteral("Error: ") + *m_loadError;
    }
    copyState();
    updateSummary();
    m_service->startMonitoring();
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<> IdentityProtectionProvider::scanAllAssets()
{
    QPointer<IdentityProtectionProvider> self(this);
    ++m_scanning;
    Q_EMIT changed();
    std::optional<QString> failure;
    try {
        co_await m_service->scanAllAssets();
    } catch (...) {
        failure = QStringLiteral("Failed to scan assets: ") + errorText(std::current_exception());
    }
    if (!self)
        co_return;
    m_scanError = failure;
    copyState();
    updateSummary();
    --m_scanning;
    Q_EMIT changed();
}

QCoro::Task<std::optional<MonitoredAsset>> IdentityProtectionProvider::addMonitoredAsset(AssetType type,
                                                                                         QString value)
{
    QPointer<IdentityProtectionProvider> self(this);
    m_adding = true;
    Q_EMIT changed();
    std::optional<MonitoredAsset> added;
    try {
        added = co_await m_service->addMonitoredAsset(type, value);
        if (!self)
            co_return added;
        m_actionError.reset();
    } catch (...) {
        if (!self)
            co_return std::nullopt;
        m_actionError = QStringLiteral("Failed to add asset: ") + errorText(std::current_exception());
    }
    // The service stored the asset before its scan, so it is listed also after a failed scan.
    copyState();
    updateSummary();
    m_adding = false;
    Q_EMIT changed();
    co_return added;
}

QCoro::Task<> IdentityProtectionProvider::removeMonitoredAsset(QString assetId)
{
    QPointer<IdentityProtectionProvider> self(this);
    co_await m_service->removeMonitoredAsset(assetId);
    if (!self)
        co_return;
    copyState();
    updateSummary();
    Q_EMIT changed();
}

QCoro::Task<> IdentityProtectionProvider::acknowledgeAlert(QString alertId)
{
    QPointer<IdentityProtectionProvider> self(this);
    co_await m_service->acknowledgeAlert(alertId);
    if (!self)
        co_return;
    m_alerts = m_service->getAlerts();
    Q_EMIT changed();
}

QCoro::Task<> IdentityProtectionProvider::resolveAlert(QString alertId)
{
    QPointer<IdentityProtectionProvider> self(this);
    co_await m_service->resolveAlert(alertId);
    if (!self)
        co_return;
    copyState();
    updateSummary();
    Q_EMIT changed();
}

QCoro::Task<std::optional<CreditFreezeStatus>>
IdentityProtectionProvider::setSelfReportedFreeze(CreditBureau bureau, bool frozen)
{
    QPointer<IdentityProtectionProvider> self(this);
    const CreditFreezeStatus status = co_await m_service->setSelfReportedFreezeStatus(bureau, frozen);
    if (!self)
        co_return status;
    m_freeze = m_service->getFreezeStatus();
    updateSummary();
    Q_EMIT changed();
    co_return status;
}

QMap<QString, QString> IdentityProtectionProvider::lastScanErrors() const
{
    return m_service->lastScanErrors();
}

QList<IdentityAlert> IdentityProtectionProvider::activeAlerts() const
{
    QList<IdentityAlert> list;
    for (const IdentityAlert &alert : m_alerts)
        if (!alert.isResolved)
            list.append(alert);
    return list;
}

QList<IdentityAlert> IdentityProtectionProvider::criticalAlerts() const
{
    QList<IdentityAlert> list;
    for (const IdentityAlert &alert : m_alerts)
        if (!alert.isResolved && alert.severity == AlertSeverity::critical)
            list.append(alert);
    return list;
}

int IdentityProtectionProvider::frozenBureausCount() const
{
    return int(std::count_if(m_freeze.begin(), m_freeze.end(),
                             [](const CreditFreezeStatus &status) { return status.isFrozen; }));
}

bool IdentityProtectionProvider::isFrozen(CreditBureau bureau) const
{
    const auto found = m_freeze.constFind(bureau);
    return found != m_freeze.constEnd() && found->isFrozen;
}

QString IdentityProtectionProvider::protectionGrade() const
{
    return m_summary ? gradeForScore(m_summary->score) : QStringLiteral("N/A");
}

quint32 IdentityProtectionProvider::severityColor(AlertSeverity severity)
{
    switch (severity) {
    case AlertSeverity::critical:
        return 0xFFE0354A;
    case AlertSeverity::high:
        return 0xFFFF5C6C;
    case AlertSeverity::medium:
        return 0xFFFF3DA6;
    case AlertSeverity::low:
        return 0xFFFFB800;
    case AlertSeverity::info:
        break;
    }
    return 0xFF9A9CA6;
}

quint32 IdentityProtectionProvider::statusColor(MonitoringStatus status)
{
    switch (status) {
    case MonitoringStatus::active:
        return 0xFFC6FF3D;
    case MonitoringStatus::paused:
        return 0xFFFF3DA6;
    case MonitoringStatus::alertTriggered:
        return 0xFFFF5C6C;
    case MonitoringStatus::inactive:
    case MonitoringStatus::unavailable:
        break;
    }
    return 0xFF9A9CA6;
}

} // namespace kav::app
