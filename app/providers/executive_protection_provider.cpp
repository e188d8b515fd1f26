#include "providers/executive_protection_provider.h"

#include "core/async.h"

#include <QDebug>

namespace kav::app {

ExecutiveProtectionProvider::ExecutiveProtectionProvider(QObject *parent) : QObject(parent) {}

ExecutiveProtectionProvider::~ExecutiveProtectionProvider() = default;

QCoro::Task<> ExecutiveProtectionProvider::initialize()
{
    m_isLoading = true;
    Q_EMIT changed();
    try {
        co_await m_service.initialize();
        if (!m_subscribed) {
            connect(&m_service, &ExecutiveProtectionService::alert, this,
                    &ExecutiveProtectionProvider::onAlert);
            m_subscribed = true;
        }
        refresh();
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Error: ") + QString::fromUtf8(error.what());
    }
    m_isLoading = false;
    Q_EMIT changed();
}

QCoro::Task<ImpersonationResult> ExecutiveProtectionProvider::analyzeMessage(QString senderName,
                                                                             QString senderEmail,
                                                                             QString subject, QString body)
{
    m_isAnalyzing = true;
    Q_EMIT changed();
    try {
        const ImpersonationResult result = m_service.analyzeMessage({senderName, senderEmail, subject, body});
        m_isAnalyzing = false;
        Q_EMIT changed();
        co_return result;
    } catch (...) {
        m_isAnalyzing = false;
        Q_EMIT changed();
        throw;
    }
}

void ExecutiveProtectionProvider::addExecutive(const ExecutiveProfile &profile)
{
    startDetached(m_service.addExecutive(profile), "ExecutiveProtectionService.addExecutive");
    refresh();
    Q_EMIT changed();
}

void ExecutiveProtectionProvider::removeExecutive(const QString &id)
{
    startDetached(m_service.removeExecutive(id), "ExecutiveProtectionService.removeExecutive");
    refresh();
    Q_EMIT changed();
}

void ExecutiveProtectionProvider::refresh()
{
    m_executives = m_service.executives();
    m_stats = m_service.getStatistics();
}

void ExecutiveProtectionProvider::onAlert(const ImpersonationResult &result)
{
    m_alerts.prepend(result);
    while (m_alerts.size() > MaxAlerts)
        m_alerts.removeLast();
    Q_EMIT changed();
}

QList<ExecutiveProfile> ExecutiveProtectionProvider::highValueExecutives() const
{
    QList<ExecutiveProfile> out;
    for (const auto &vip : m_executives)
        if (vip.isHighValue)
            out.append(vip);
    return out;
}

QList<ImpersonationResult> ExecutiveProtectionProvider::highRiskAlerts() const
{
    QList<ImpersonationResult> out;
    for (const auto &alert : m_alerts)
        if (alert.riskLevel == QLatin1String("high") || alert.riskLevel == QLatin1String("critical"))
            out.append(alert);
    return out;
}

QList<ImpersonationResult> ExecutiveProtectionProvider::criticalAlerts() const
{
    QList<ImpersonationResult> out;
    for (const auto &alert : m_alerts)
        if (alert.riskLevel == QLatin1String("critical"))
            out.append(alert);
    return out;
}

QRgb ExecutiveProtectionProvider::riskLevelColor(const QString &level)
{
    const QString lower = level.toLower();
    if (lower == QLatin1String("critical"))
        return 0xFFB71C1C;
    if (lower == QLatin1String("high"))
        return 0xFFFF5722;
    if (lower == QLatin1String("medium"))
        return 0xFFFF9800;
    if (lower == QLatin1String("low"))
        return 0xFFFFEB3B;
    return 0xFF4CAF50;
}

} // namespace kav::app
