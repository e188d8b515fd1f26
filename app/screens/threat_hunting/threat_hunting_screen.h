#pragma once
// The analyst page of threat hunting, in seven tabs: Hunts (the catalogue by priority, each hunt's
// last result and its details), Findings, Cases, MITRE (the techniques the hunts cover), Graph (a
// small picture of the backend's entity graph), Correlate (correlation results and a manual run)
// and ML (the backend's model records). Above every tab it shows the hunt statistics, or the
// progress of the running hunt.
//
// It reads the application's ThreatHuntingProvider, starts its loads after the first turn of each
// opening and renders again on every change. A hunt with unevaluated rules shows "Inconclusive",
// never "Clean".
#include "presentation/kit/feature_screen.h"
#include "presentation/kit/graph_view.h"

#include <QPointer>
#include <QString>

namespace kav::app {

class ThreatHuntingProvider;
struct ThreatHunt;

class ThreatHuntingScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit ThreatHuntingScreen(ThreatHuntingProvider &provider, QWidget *parent = nullptr);

    // The page of the application's provider, for the drawer and the security center.
    static QWidget *createPage();

    // Opens the details sheet of the hunt `huntId`.
    void showHuntDetails(const QString &huntId);
    // Opens the details sheet of the graph entity `id`.
    void showEntityDetails(const QString &id);
    bool isRunningCorrelation() const { return m_runningCorrelation; }
    GraphView *graphView() const { return m_graphView; }

protected:
    void render() override;

private:
    void renderHeader();
    void renderHunts(Column &column);
    void renderFindings(Column &column);
    void renderCases(Column &column);
    void renderMitre(Column &column);
    void renderGraph(Column &column);
    void renderCorrelations(Column &column);
    void renderModels(Column &column);
    QWidget *huntTile(const ThreatHunt &hunt);
    void runHunt(const QString &huntId);
    void runAllCritical();
    void loadGraph();
    void runCorrelation();
    void showModelDetails(int index);
    void openSheet(QWidget *content, double height, const QString &route);

    ThreatHuntingProvider &m_provider;
    QWidget *m_header;
    QWidget *m_headerContent = nullptr;
    QWidget *m_action;
    QWidget *m_actionContent = nullptr;
    QPointer<GraphView> m_graphView;
    QString m_graphKey;
    bool m_runningCorrelation = false;
};

} // namespace kav::app
