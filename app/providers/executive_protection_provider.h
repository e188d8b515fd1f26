#pragma once
// The state behind the executive protection screen: owns the impersonation engine, mirrors its VIP
// list and statistics, keeps the flagged results (newest first, at most 100, in memory only) and runs
// analyses for the screen. Everything stays on the device.
#include "services/security/executive_protection_service.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QRgb>
#include <QVariantMap>

namespace kav::app {

class ExecutiveProtectionProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxAlerts = 100;

    explicit ExecutiveProtectionProvider(QObject *parent = nullptr);
    ~ExecutiveProtectionProvider() override;

    // Initialises the engine once; a later call logs the engine's refusal and keeps the state.
    QCoro::Task<> initialize();
    // Throws what the engine throws (e.g. before initialize()).
    QCoro::Task<ImpersonationResult> analyzeMessage(QString senderName, QString senderEmail, QString subject,
                                                    QString body);
    void addExecutive(const ExecutiveProfile &profile);
    void removeExecutive(const QString &id);

    const QList<ExecutiveProfile> &executives() const { return m_executives; }
    const QList<ImpersonationResult> &alerts() const { return m_alerts; }
    const QVariantMap &stats() const { return m_stats; }
    bool isLoading() const { return m_isLoading; }
    bool isAnalyzing() const { return m_isAnalyzing; }
    QList<ExecutiveProfile> highValueExecutives() const;
    QList<ImpersonationResult> highRiskAlerts() const;
    QList<ImpersonationResult> criticalAlerts() const;
    ExecutiveProtectionService &service() { return m_service; }

    static QRgb riskLevelColor(const QString &level);

Q_SIGNALS:
    void changed();

private:
    void onAlert(const ImpersonationResult &result);
    void refresh();

    ExecutiveProtectionService m_service;
    QList<ExecutiveProfile> m_executives;
    QList<ImpersonationResult> m_alerts;
    QVariantMap m_stats;
    bool m_isLoading = false;
    bool m_isAnalyzing = false;
    bool m_subscribed = false;
};

} // namespace kav::app
