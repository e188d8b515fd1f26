#include "providers/supply_chain_provider.h"

#include "core/async.h"
#include "services/notifications/notification_service.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>

namespace kav::app {

namespace {

int severityRank(const QString &severity)
{
    const QString lower = severity.toLower();
    if (lower == QLatin1String("critical"))
        return 0;
    if (lower == QLatin1String("high"))
        return 1;
    if (lower == QLatin1String("medium"))
        return 2;
    if (lower == QLatin1String("low"))
        return 3;
    return 4;
}

} // namespace

SupplyChainProvider::SupplyChainProvider(QObject *parent)
    : QObject(parent), m_service(new SupplyChainMonitorService(this))
{
}

QCoro::Task<> SupplyChainProvider::initialize()
{
    QPointer<SupplyChainProvider> self(this);
    m_loading = true;
    emit changed();
    try {
        co_await m_service->initialize();
        if (self && !m_subscribed) {
            m_subscribed = true;
            connect(m_service, &SupplyChainMonitorService::scanResult, this,
                    &SupplyChainProvider::onScanResult);
            connect(m_service, &SupplyChainMonitorService::vulnerabilityAlert, this,
                    &SupplyChainProvider::onVulnerabilityAlert);
        }
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("SupplyChainProvider: Error: ") +
                                  QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    m_loading = false;
    emit changed();
}

QCoro::Task<> SupplyChainProvider::scanAllApps()
{
    if (m_scanning)
        co_return;
    QPointer<SupplyChainProvider> self(this);
    m_scanning = true;
    m_progress = 0;
    m_statusMessage = QStringLiteral("Starting full scan...");
    m_results.clear();
    emit changed();
    // The monitor may answer at once (here it always refuses): the scan still runs until the next
    // turn of the event loop, so the busy state reaches the screen and a second press meanwhile
    // finds it running.
    co_await nextTurn();
    if (!self)
        co_return;
    try {
        QList<DependencyScanResult> results = co_await m_service->scanAllApps();
        if (self) {
            m_results = std::move(results);
            updateLibraryCategories();
            m_progress = 1.0;
            m_statusMessage = QStringLiteral("Scan complete");
        }
    } catch (const std::exception &error) {
        if (self)
            m_error = QStringLiteral("Scan failed: ") + QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    m_scanning = false;
    emit changed();
}

std::optional<QString> SupplyChainProvider::unavailableReason() const
{
    if (!m_results.isEmpty())
        return std::nullopt;
    return SupplyChainMonitorService::scanUnavailableReason();
}

void SupplyChainProvider::onScanResult(const DependencyScanResult &result)
{
    m_results.append(result);
    updateLibraryCategories();
    emit changed();
}

void SupplyChainProvider::onVulnerabilityAlert(const Vulnerability &vulnerability)
{
    m_alerts.append(vulnerability);
    emit changed();
    startDetached(NotificationService::instance().showNotification(
                      QStringLiteral("Supply chain alert"),
                      QStringLiteral("Critical vulnerability: ") + vulnerability.id),
                  "SupplyChainProvider.notify");
}

void SupplyChainProvider::updateLibraryCategories()
{
    m_categories.clear();
    for (const DependencyScanResult &result : m_results) {
        for (const ThirdPartyLibrary &library : result.libraries)
            m_categories[libraryCategoryLabel(library.category)].append(library);
    }
}

QList<Vulnerability> SupplyChainProvider::allVulnerabilities() const
{
    QList<Vulnerability> all;
    for (const DependencyScanResult &result : m_results)
        all.append(result.vulnerabilities);
    std::stable_sort(all.begin(), all.end(), [](const Vulnerability &a, const Vulnerability &b) {
        const int ra = severityRank(a.severity);
        const int rb = severityRank(b.severity);
        return ra != rb ? ra < rb : a.id < b.id;
    });
    return all;
}

int SupplyChainProvider::totalVulnerabilities() const
{
    int count = 0;
    for (const DependencyScanResult &result : m_results)
        count += int(result.vulnerabilities.size());
    return count;
}

int SupplyChainProvider::criticalVulnerabilities() const
{
    int count = 0;
    for (const DependencyScanResult &result : m_results) {
        for (const Vulnerability &v : result.vulnerabilities)
            count += severityRank(v.severity) == 0 ? 1 : 0;
    }
    return count;
}

int SupplyChainProvider::totalTrackers() const
{
    return int(trackers().size());
}

QList<ThirdPartyLibrary> SupplyChainProvider::highRiskLibraries() const
{
    QList<ThirdPartyLibrary> libraries;
    for (const DependencyScanResult &result : m_results) {
        for (const ThirdPartyLibrary &library : result.libraries) {
            if (library.risk == LibraryRisk::high || library.risk == LibraryRisk::critical)
                libraries.append(library);
        }
    }
    return libraries;
}

QList<ThirdPartyLibrary> SupplyChainProvider::trackers() const
{
    QList<ThirdPartyLibrary> libraries;
    for (const DependencyScanResult &result : m_results) {
        for (const ThirdPartyLibrary &library : result.libraries) {
            if (library.isTracker)
                libraries.append(library);
        }
    }
    return libraries;
}

} // namespace kav::app
