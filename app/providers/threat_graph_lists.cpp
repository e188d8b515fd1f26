#include "providers/threat_graph_lists.h"

#include "core/error_text.h"
#include "services/api/kavandor_api_client.h"

#include <QPointer>

#include <exception>

namespace kav::app {

ThreatGraphLists::ThreatGraphLists(QObject *parent) : QObject(parent) {}

QCoro::Task<> ThreatGraphLists::loadGraphData(std::optional<QString> query)
{
    if (m_loading)
        co_return;
    QPointer<ThreatGraphLists> self(this);
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    std::exception_ptr failure;
    QJsonArray nodes, relations;
    try {
        nodes = co_await KavandorApiClient::instance().getGraphNodes(query);
        relations = co_await KavandorApiClient::instance().getGraphRelations();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        logFailure("Failed to load graph data: ", failure);
        m_error = QStringLiteral("Failed to load graph data: ") + errorText(failure);
        nodes = {};
        relations = {};
    }
    m_nodes = nodes;
    m_relations = relations;
    m_loading = false;
    Q_EMIT changed();
}

} // namespace kav::app
