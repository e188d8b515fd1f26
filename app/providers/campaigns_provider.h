#pragma once
// The state behind the threat campaigns screen: one page of campaigns (page 1, at most 50) read with
// the active-only flag, and what its tabs list: the active ones, the critical ones, the statistics
// and all of them. A load that a later one overtook (the toggle starts one while another runs) is
// dropped when it ends.
//
// The screen owns its instance; results that arrive after it is gone are dropped.
#include "models/api/intelligence_models.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace kav::app {

struct CampaignStats {
    qint64 total = 0;
    qint64 active = 0;
    qint64 critical = 0;
    qint64 high = 0;
    qint64 indicators = 0;
};

class CampaignsProvider : public QObject {
    Q_OBJECT
public:
    explicit CampaignsProvider(QObject *parent = nullptr);

    QCoro::Task<> load();
    // Inverts the active-only flag and loads again, also while a load runs.
    QCoro::Task<> toggleActiveOnly();

    // True from construction until the first load ends.
    bool isLoading() const { return m_loading; }
    bool showActiveOnly() const { return m_activeOnly; }
    std::optional<QString> error() const { return m_error; }
    const QList<Campaign> &campaigns() const { return m_campaigns; }
    QList<Campaign> activeCampaigns() const;
    QList<Campaign> criticalCampaigns() const;
    CampaignStats stats() const;

    // Whole days from `date` to `now`: "Today", "Yesterday", "3 days ago", "2 weeks ago", then
    // month/day/year unpadded ("3/5/2024"). A date ahead of `now` reads "Today".
    static QString formatDate(const QDateTime &date, const QDateTime &now);
    // By the lower-cased objective: phishing, ransomware, espionage, financial, sabotage, else "flag".
    static QString icon(const std::optional<QString> &objective);

Q_SIGNALS:
    void changed();

private:
    bool m_loading = true;
    bool m_activeOnly = true;
    int m_generation = 0;
    std::optional<QString> m_error;
    QList<Campaign> m_campaigns;
};

} // namespace kav::app
