#pragma once
// The ML analysis page: the backend's models (Models), the anomalies its anomaly model found
// (Anomalies) and its insights with the models' accuracy (Insights). It owns its holder, loads once
// when opened; Refresh and Retry load everything again, Run Analysis and Check Again only the
// anomalies. An anomaly model that is not trained yet shows as such, never as "nothing found".
#include "presentation/kit/feature_screen.h"

namespace kav::app {

class MlAnalysisProvider;
struct AnomalyDetection;

class MlAnalysisScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit MlAnalysisScreen(QWidget *parent = nullptr);

    MlAnalysisProvider &provider() const { return *m_provider; }
    void runAnalysis();
    void showAnomaly(const AnomalyDetection &anomaly);

protected:
    void render() override;

private:
    void load();
    void renderModels(Column &column);
    void renderAnomalies(Column &column);
    void renderInsights(Column &column);
    // The load's error with Retry, in place of a list that did not come.
    QWidget *loadFailedView(const QString &name);

    MlAnalysisProvider *m_provider;
    QWidget *m_runButton = nullptr;
    QWidget *m_runSpinner = nullptr;
};

} // namespace kav::app
