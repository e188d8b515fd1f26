#pragma once
// The entity graph of the backend (indicators, campaigns, actors, malware, tools and their
// relations): the best-connected entities drawn on the kit's graph view with a caption and a legend,
// the list of entities below, a details sheet per entity from which related entities can be followed,
// and a search that reloads the graph for a query. The lists belong to the root, so they outlast the
// page; the page keeps only its model of them.
#include "models/intelligence/threat_graph.h"
#include "presentation/kit/feature_screen.h"

namespace kav::app {

class GraphView;
class ThreatHuntingProvider;

class ThreatGraphScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit ThreatGraphScreen(ThreatHuntingProvider &lists, QWidget *parent = nullptr);
    // The page for the drawer: the screen over the root's graph lists, built once it is shown.
    static QWidget *createPage();

    const threatgraph::GraphModel &model() const { return m_model; }
    GraphView *graphView() const { return m_graph; }
    void showEntityDetails(const QString &id);
    void showSearch();
    // Reloads without a query (the refresh action and Retry).
    void reload();

protected:
    void render() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *graphPanel();
    // The laid-out nodes and relations onto the graph view.
    void showLayout();
    QWidget *entityCard(const threatgraph::GraphNode &node);

    ThreatHuntingProvider &m_lists;
    threatgraph::GraphModel m_model;
    GraphView *m_graph = nullptr;
};

} // namespace kav::app
