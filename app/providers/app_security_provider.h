#pragma once
// The installed-app inventory: the analysed apps with their risk, the nine counters of the security
// overview, the user's sort and filter choice and the state of an app scan.
//
// This desktop build has no installed-app inventory: every load ends with an empty list, zero
// counters and a status message saying so, which the screen shows in place of the list.
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QRgb>
#include <QStringList>

#include <optional>

namespace kav::app {

enum class AppRiskLevel { low, medium, high };

struct AnalyzedApp {
    QString packageName;
    QString name;
    int riskScore = 0; // 0 .. 100
    QDateTime installDate;
    QString privacyGrade; // "A" .. "F", possibly with "+"
    AppRiskLevel riskLevel = AppRiskLevel::low;
    bool isSideloaded = false;
    QStringList trackers;
    QStringList dangerousPermissions;
    bool isMalware = false;
    bool isAnalyzed = false;
};

struct AppSecurityStats {
    int totalApps = 0;
    int analyzedApps = 0;
    int highRiskApps = 0;
    int mediumRiskApps = 0;
    int lowRiskApps = 0;
    int sideloadedApps = 0;
    int malwareApps = 0;
    int appsWithTrackers = 0;
    int appsWithDangerousPermissions = 0;
};

enum class AppSortOption { name, riskScore, installDate, privacyGrade };
enum class AppFilterOption { all, highRisk, sideloaded, hasTrackers, dangerousPermissions };
QString appSortOptionLabel(AppSortOption option);
QString appFilterOptionLabel(AppFilterOption option);

class AppSecurityProvider : public QObject {
    Q_OBJECT
public:
    static constexpr const char *ProtectionKey = "prot_app";

    explicit AppSecurityProvider(QObject *parent = nullptr);

    QCoro::Task<> init();
    QCoro::Task<> loadApps();
    // Nothing when a scan runs or app protection is switched off.
    QCoro::Task<> scanAllApps();
    // Both notify, also when the option is unchanged.
    void setSortOption(AppSortOption option);
    void setFilterOption(AppFilterOption option);

    QList<AnalyzedApp> allApps() const { return m_apps; }
    QList<AnalyzedApp> highRiskApps() const;
    QList<AnalyzedApp> sideloadedApps() const;
    QList<AnalyzedApp> appsWithTrackers() const;
    QList<AnalyzedApp> filteredAndSortedApps() const;
    const AppSecurityStats &stats() const { return m_stats; }
    AppSortOption sortOption() const { return m_sort; }
    AppFilterOption filterOption() const { return m_filter; }
    bool isLoading() const { return m_loading; }
    bool isScanning() const { return m_scanning; }
    std::optional<QString> statusMessage() const { return m_statusMessage; }
    // Why the inventory cannot be read on this system (set by the first load); none where it can.
    std::optional<QString> unavailableReason() const { return m_statusMessage; }
    double scanProgress() const { return m_scanProgress; }

    // The colour of a privacy grade, in any letter case; grey for anything unknown.
    static QRgb privacyGradeColor(const QString &grade);

Q_SIGNALS:
    void changed();

private:
    void updateStats();
    static bool isProtectionEnabledByUser();

    QList<AnalyzedApp> m_apps;
    AppSecurityStats m_stats;
    AppSortOption m_sort = AppSortOption::riskScore;
    AppFilterOption m_filter = AppFilterOption::all;
    bool m_loading = false;
    bool m_scanning = false;
    std::optional<QString> m_statusMessage;
    double m_scanProgress = 0;
};

} // namespace kav::app
