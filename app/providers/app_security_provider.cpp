#include "providers/app_security_provider.h"

#include "core/preference_store.h"

#include <QDebug>

#include <algorithm>

namespace kav::app {

QString appSortOptionLabel(AppSortOption option)
{
    switch (option) {
    case AppSortOption::name:
        return QStringLiteral("Name");
    case AppSortOption::riskScore:
        return QStringLiteral("Risk Score");
    case AppSortOption::installDate:
        return QStringLiteral("Install Date");
    case AppSortOption::privacyGrade:
        break;
    }
    return QStringLiteral("Privacy Grade");
}

QString appFilterOptionLabel(AppFilterOption option)
{
    switch (option) {
    case AppFilterOption::all:
        return QStringLiteral("All Apps");
    case AppFilterOption::highRisk:
        return QStringLiteral("High Risk");
    case AppFilterOption::sideloaded:
        return QStringLiteral("Sideloaded");
    case AppFilterOption::hasTrackers:
        return QStringLiteral("Has Trackers");
    case AppFilterOption::dangerousPermissions:
        break;
    }
    return QStringLiteral("Dangerous Permissions");
}

AppSecurityProvider::AppSecurityProvider(QObject *parent) : QObject(parent) {}

QCoro::Task<> AppSecurityProvider::init()
{
    co_await loadApps();
}

QCoro::Task<> AppSecurityProvider::loadApps()
{
    m_loading = true;
    emit changed();
    // No installed-app inventory on this platform.
    m_apps.clear();
    updateStats();
    m_statusMessage = QStringLiteral("The installed-app inventory is only available on Android devices.");
    m_loading = false;
    emit changed();
    co_return;
}

QCoro::Task<> AppSecurityProvider::scanAllApps()
{
    if (m_scanning || !isProtectionEnabledByUser())
        co_return;
    m_scanning = true;
    m_scanProgress = 0;
    emit changed();
    // Every app of the inventory is analysed when loaded; nothing is left here.
    m_scanning = false;
    updateStats();
    emit changed();
}

void AppSecurityProvider::setSortOption(AppSortOption option)
{
    m_sort = option;
    emit changed();
}

void AppSecurityProvider::setFilterOption(AppFilterOption option)
{
    m_filter = option;
    emit changed();
}

QList<AnalyzedApp> AppSecurityProvider::highRiskApps() const
{
    QList<AnalyzedApp> apps;
    std::copy_if(m_apps.begin(), m_apps.end(), std::back_inserter(apps),
                 [](const AnalyzedApp &app) { return app.riskLevel == AppRiskLevel::high; });
    return apps;
}

QList<AnalyzedApp> AppSecurityProvider::sideloadedApps() const
{
    QList<AnalyzedApp> apps;
    std::copy_if(m_apps.begin(), m_apps.end(), std::back_inserter(apps),
                 [](const AnalyzedApp &app) { return app.isSideloaded; });
    return apps;
}

QList<AnalyzedApp> AppSecurityProvider::appsWithTrackers() const
{
    QList<AnalyzedApp> apps;
    std::copy_if(m_apps.begin(), m_apps.end(), std::back_inserter(apps),
                 [](const AnalyzedApp &app) { return !app.trackers.isEmpty(); });
    return apps;
}

QList<AnalyzedApp> AppSecurityProvider::filteredAndSortedApps() const
{
    QList<AnalyzedApp> apps;
    for (const AnalyzedApp &app : m_apps) {
        bool keep = true;
        switch (m_filter) {
        case AppFilterOption::all:
            break;
        case AppFilterOption::highRisk:
            keep = app.riskLevel == AppRiskLevel::high;
            break;
        case AppFilterOption::sideloaded:
            keep = app.isSideloaded;
            break;
        case AppFilterOption::hasTrackers:
            keep = !app.trackers.isEmpty();
            break;
        case AppFilterOption::dangerousPermissions:
            keep = !app.dangerousPermissions.isEmpty();
            break;
        }
        if (keep)
            apps.append(app);
    }
    std::stable_sort(apps.begin(), apps.end(), [this](const AnalyzedApp &a, const AnalyzedApp &b) {
        switch (m_sort) {
        case AppSortOption::name:
            return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
        case AppSortOption::riskScore:
            return a.riskScore > b.riskScore;
        case AppSortOption::installDate:
            return a.installDate > b.installDate;
        case AppSortOption::privacyGrade:
            return a.privacyGrade.toUpper() < b.privacyGrade.toUpper();
        }
        return false;
    });
    return apps;
}

QRgb AppSecurityProvider::privacyGradeColor(const QString &grade)
{
    const QString upper = grade.toUpper();
    if (upper == QLatin1String("A") || upper == QLatin1String("A+"))
        return 0xFF4CAF50;
    if (upper == QLatin1String("B") || upper == QLatin1String("B+"))
        return 0xFF8BC34A;
    if (upper == QLatin1String("C"))
        return 0xFFFFEB3B;
    if (upper == QLatin1String("D"))
        return 0xFFFF9800;
    if (upper == QLatin1String("E") || upper == QLatin1String("F"))
        return 0xFFF44336;
    return 0xFF9E9E9E;
}

void AppSecurityProvider::updateStats()
{
    AppSecurityStats stats;
    stats.totalApps = int(m_apps.size());
    for (const AnalyzedApp &app : m_apps) {
        stats.analyzedApps += app.isAnalyzed ? 1 : 0;
        stats.highRiskApps += app.riskLevel == AppRiskLevel::high ? 1 : 0;
        stats.mediumRiskApps += app.riskLevel == AppRiskLevel::medium ? 1 : 0;
        stats.lowRiskApps += app.riskLevel == AppRiskLevel::low ? 1 : 0;
        stats.sideloadedApps += app.isSideloaded ? 1 : 0;
        stats.malwareApps += app.isMalware ? 1 : 0;
        stats.appsWithTrackers += app.trackers.isEmpty() ? 0 : 1;
        stats.appsWithDangerousPermissions += app.dangerousPermissions.isEmpty() ? 0 : 1;
    }
    m_stats = stats;
}

bool AppSecurityProvider::isProtectionEnabledByUser()
{
    try {
        return PreferenceStore::instance().boolOr(QString::fromLatin1(ProtectionKey), true);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("AppSecurityProvider: ") + QString::fromUtf8(error.what());
        return true;
    }
}

} // namespace kav::app
