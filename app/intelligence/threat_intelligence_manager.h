#pragma once
// Keeps the local copy of the intelligence current: loads it at start-up, refreshes it when it is
// more than a day old and every six hours while the program runs, merging each refresh into what
// it holds and storing the result.
#include "intelligence/intelligence_models.h"
#include "intelligence/local_intelligence_cache.h"
#include "intelligence/threat_intelligence_api.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

namespace kav::app {

class ClockTimer;

class ThreatIntelligenceManager : public QObject {
    Q_OBJECT
public:
    // `feedBaseUrl`: the backend API base URL + "/api/v1" + "/intelligence"; the cache file lives in
    // the user's documents folder.
    explicit ThreatIntelligenceManager(const QString &feedBaseUrl, QObject *parent = nullptr);
    ThreatIntelligenceManager(std::unique_ptr<ThreatIntelligenceAPI> api,
                              std::unique_ptr<LocalIntelligenceCache> cache, QObject *parent = nullptr);
    ~ThreatIntelligenceManager() override;

    // Loads the stored copy, then refreshes when it is stale. Never fails.
    QCoro::Task<> initialize();
    // One refresh: fetch, merge into the current data, store. Never fails. When no source answered,
    // nothing is stored and the last-update time stays, so the next start-up tries again.
    QCoro::Task<> updateIntelligence();

    const std::optional<ThreatIntelligenceData> &currentData() const { return m_current; }
    ThreatIntelligenceAPI &api() { return *m_api; }
    LocalIntelligenceCache &cache() { return *m_cache; }

Q_SIGNALS:
    // After every successful refresh.
    void updated();

private:
    std::unique_ptr<ThreatIntelligenceAPI> m_api;
    std::unique_ptr<LocalIntelligenceCache> m_cache;
    std::optional<ThreatIntelligenceData> m_current;
};

// Runs a refresh every six hours, the first one six hours after the start.
class ThreatIntelligenceAutoUpdater : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds Interval{21600LL * 1000};

    explicit ThreatIntelligenceAutoUpdater(ThreatIntelligenceManager &manager, QObject *parent = nullptr);

    void startAutoUpdate();
    bool isRunning() const;

private:
    ThreatIntelligenceManager &m_manager;
    ClockTimer *m_timer = nullptr;
};

} // namespace kav::app
