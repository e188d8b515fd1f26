#include "providers/campaigns_provider.h"

#include "core/error_text.h"
#include "services/api/kavandor_api_client.h"

#include <QPointer>

#include <algorithm>

namespace kav::app {

CampaignsProvider::CampaignsProvider(QObject *parent) : QObject(parent) {}

QCoro::Task<> CampaignsProvider::load()
{
    QPointer<CampaignsProvider> self(this);
    const int generation = ++m_generation;
    m_loading = true;
    emit changed();
    std::optional<QList<Campaign>> page;
    std::optional<QString> failure;
    try {
        page = (co_await KavandorApiClient::instance().listCampaigns(m_activeOnly)).data;
    } catch (...) {
        failure = QStringLiteral("Failed to load campaigns: ") + errorText(std::current_exception());
    }
    if (!self || generation != m_generation)
        co_return;
    m_campaigns = page.value_or(QList<Campaign>{});
    m_error = failure;
    m_loading = false;
    emit changed();
}

QCoro::Task<> CampaignsProvider::toggleActiveOnly()
{
    m_activeOnly = !m_activeOnly;
    co_await load();
}

QList<Campaign> CampaignsProvider::activeCampaigns() const
{
    QList<Campaign> active;
    std::copy_if(m_campaigns.cbegin(), m_campaigns.cend(), std::back_inserter(active),
                 [](const Campaign &c) { return c.isActive; });
    return active;
}

QList<Campaign> CampaignsProvider::criticalCampaigns() const
{
    QList<Campaign> critical;
    std::copy_if(m_campaigns.cbegin(), m_campaigns.cend(), std::back_inserter(critical),
                 [](const Campaign &c) { return c.severity == SeverityLevel::critical; });
    return critical;
}

CampaignStats CampaignsProvider::stats() const
{
    CampaignStats stats;
    stats.total = m_campaigns.size();
    for (const Campaign &campaign : m_campaigns) {
        stats.active += campaign.isActive ? 1 : 0;
        stats.critical += campaign.severity == SeverityLevel::critical ? 1 : 0;
        stats.high += campaign.severity == SeverityLevel::high ? 1 : 0;
        stats.indicators += campaign.indicatorCount;
    }
    return stats;
}

QString CampaignsProvider::formatDate(const QDateTime &date, const QDateTime &now)
{
    const qint64 days = std::max<qint64>(0, date.secsTo(now) / 86400);
    if (days == 0)
        return QStringLiteral("Today");
    if (days == 1)
        return QStringLiteral("Yesterday");
    if (days < 7)
        return QStringLiteral("%1 days ago").arg(days);
    if (days < 30)
        return QStringLiteral("%1 weeks ago").arg(days / 7);
    const QDate day = date.date();
    return QStringLiteral("%1/%2/%3").arg(day.month()).arg(day.day()).arg(day.year());
}

QString CampaignsProvider::icon(const std::optional<QString> &objective)
{
    const QString kind = objective.value_or(QStringLiteral("unknown")).toLower();
    if (kind == QLatin1String("phishing"))
        return QStringLiteral("letter");
    if (kind == QLatin1String("ransomware"))
        return QStringLiteral("lock");
    if (kind == QLatin1String("espionage"))
        return QStringLiteral("eye");
    if (kind == QLatin1String("financial"))
        return QStringLiteral("wallet");
    if (kind == QLatin1String("sabotage"))
        return QStringLiteral("danger_triangle");
    return QStringLiteral("flag");
}

} // namespace kav::app
