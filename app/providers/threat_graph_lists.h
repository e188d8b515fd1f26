#pragma once
// The threat graph's two lists as the backend sends them: the entity nodes (optionally those matching
// a search) and every relation between them, loaded one after the other. The root keeps one
// instance, so the lists outlast the graph page for its next visit.
#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QObject>
#include <QString>

#include <optional>

namespace kav::app {

class ThreatGraphLists : public QObject {
    Q_OBJECT
public:
    explicit ThreatGraphLists(QObject *parent = nullptr);

    // Returns at once while a load runs. Otherwise loads the nodes (with `query` when given) and then
    // the relations; on any failure both lists are emptied and graphError() is "Failed to load graph
    // data: " and the failure's text. Never fails.
    QCoro::Task<> loadGraphData(std::optional<QString> query = std::nullopt);

    const QJsonArray &graphNodes() const { return m_nodes; }
    const QJsonArray &graphRelations() const { return m_relations; }
    bool isLoadingGraph() const { return m_loading; }
    const std::optional<QString> &graphError() const { return m_error; }

Q_SIGNALS:
    void changed();

private:
    QJsonArray m_nodes;
    QJsonArray m_relations;
    bool m_loading = false;
    std::optional<QString> m_error;
};

} // namespace kav::app
