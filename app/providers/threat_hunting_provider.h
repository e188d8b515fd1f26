#pragma once
// The state of threat hunting for its screens: the hunt catalogue, the last result of each hunt run
// here, the findings as they are raised (newest 50), the stored cases, one hunt (or the batch of
// critical hunts) at a time with its progress, and three backend loads for the analyst tabs: the
// entity graph, the correlation results and the ML model records.
//
// The threat graph screen of the analyst consoles reads the same instance: loadGraphData(query),
// graphNodes(), graphRelations(), isLoadingGraph() and graphError(). Graph loading needs no
// initialize. Each load has its own busy flag; a call while the same load runs is ignored. No
// failure escapes an operation; every change ends with changed().
#include "models/security/threat_hunt.h"
#include "providers/threat_hunting_views.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QRgb>
#include <QString>

#include <optional>

namespace kav::app {

class ThreatHuntingService;

class ThreatHuntingProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kRecentFindings = 50;

    explicit ThreatHuntingProvider(QObject *parent = nullptr);
    ~ThreatHuntingProvider() override;

    // Reloads the catalogue and the stored cases and subscribes to the service once (an earlier
    // subscription is dropped), so opening the screen again duplicates nothing.
    QCoro::Task<> initialize();
    // The run's result; none while busy or when the run did not start.
    QCoro::Task<std::optional<HuntResult>> executeHunt(QString huntId);
    // The results of the critical and high hunts; empty while busy or when a start failed.
    QCoro::Task<QList<HuntResult>> executeAllCriticalHunts();
    // Both graph lists are replaced together when both requests succeed; after a failure both are
    // empty and graphError() holds "Failed to load graph data: <error>".
    QCoro::Task<> loadGraphData();
    QCoro::Task<> loadGraphData(std::optional<QString> query);
    QCoro::Task<> loadCorrelationRules();
    QCoro::Task<> loadMLModels();
    // Starts a correlation run on the backend: the number of correlations it reports (the length of
    // the answer's "correlations" list, 0 without one). A failure reaches the caller.
    QCoro::Task<int> runCorrelation();
    // Drops the subscriptions and stops the service.
    void dispose();

    const QList<ThreatHunt> &hunts() const { return m_hunts; }
    // The latest result of each hunt run here, in the order hunts first finished.
    const QList<HuntResult> &huntResults() const { return m_results; }
    const QList<InvestigationCase> &cases() const { return m_cases; }
    const std::optional<QString> &currentHuntId() const { return m_currentHuntId; }
    const std::optional<HuntProgress> &currentProgress() const { return m_currentProgress; }
    bool isLoading() const { return m_loading; }
    bool isHunting() const { return m_hunting; }
    const QList<HuntFinding> &recentFindings() const { return m_recentFindings; }

    const QList<QJsonObject> &graphNodes() const { return m_graphNodes; }
    const QList<QJsonObject> &graphRelations() const { return m_graphRelations; }
    bool isLoadingGraph() const { return m_loadingGraph; }
    const std::optional<QString> &graphError() const { return m_graphError; }

    const QList<QJsonObject> &correlationRules() const { return m_correlations; }
    bool isLoadingCorrelations() const { return m_loadingCorrelations; }
    const std::optional<QString> &correlationError() const { return m_correlationError; }
    const QList<QJsonObject> &mlModels() const { return m_mlModels; }
    bool isLoadingML() const { return m_loadingML; }

    // The loaded lists as the analyst tabs show them.
    HuntGraph huntGraph() const { return buildHuntGraph(m_graphNodes, m_graphRelations); }
    // How many relations touch the entity `id`.
    int graphConnections(const QString &id) const { return connectionCount(m_graphRelations, id); }
    QList<CorrelationEvent> correlationEvents() const;
    // Models without a training time count as trained now.
    QList<MlModelView> modelViews() const;

    QList<InvestigationCase> openCases() const;
    int totalFindings() const;
    int criticalFindingsCount() const;
    std::optional<ThreatHunt> getHunt(const QString &id) const;
    std::optional<HuntResult> getHuntResult(const QString &id) const;

    static QRgb getHuntTypeColor(HuntType type);
    static QRgb getPriorityColor(HuntPriority priority);
    static QRgb getSeverityColor(double severity);
    static QRgb getCaseStatusColor(CaseStatus status);

Q_SIGNALS:
    void changed();

private:
    void storeResult(const HuntResult &result);
    void endRun();

    ThreatHuntingService *m_service;
    QList<QMetaObject::Connection> m_subscriptions;
    QList<ThreatHunt> m_hunts;
    QList<HuntResult> m_results;
    QList<InvestigationCase> m_cases;
    std::optional<QString> m_currentHuntId;
    std::optional<HuntProgress> m_currentProgress;
    bool m_loading = false;
    bool m_hunting = false;
    QList<HuntFinding> m_recentFindings;
    QList<QJsonObject> m_graphNodes;
    QList<QJsonObject> m_graphRelations;
    bool m_loadingGraph = false;
    std::optional<QString> m_graphError;
    QList<QJsonObject> m_correlations;
    bool m_loadingCorrelations = false;
    std::optional<QString> m_correlationError;
    QList<QJsonObject> m_mlModels;
    bool m_loadingML = false;
};

} // namespace kav::app
