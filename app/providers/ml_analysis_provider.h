#pragma once
// The state behind the ML analysis screen: the backend's models, anomalies and insights. A full load
// reads the three one after another; each failure empties only its own list and adds one part to the
// load's error text. An anomaly model that is not trained yet (HTTP 409) is no error: it is kept as
// its own state with the server's message. A run reads the anomalies again, one at a time.
//
// The screen owns its instance; results that arrive after it is gone are dropped.
#include "models/api/ml_models.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace kav::app {

class MlAnalysisProvider : public QObject {
    Q_OBJECT
public:
    // How a run of the anomaly model ended.
    struct RunOutcome {
        enum Kind { skipped, found, notTrained, failed };
        Kind kind = skipped;
        int count = 0;   // anomalies found
        QString failure; // the failure's text
        // The snack bar's text: "Analysis complete — 3 anomalies detected", "Analysis failed: ...";
        // empty for a run that was skipped or met the untrained model.
        QString message() const;
    };

    explicit MlAnalysisProvider(QObject *parent = nullptr);

    QCoro::Task<> loadData();
    // Returns `skipped` at once while a run is in flight. A failed run keeps the anomalies shown.
    QCoro::Task<RunOutcome> runAnalysis();

    bool isLoading() const { return m_loading; }
    bool isAnalyzing() const { return m_analyzing; }
    // Whether a full load has ended (the tabs show data, not a spinner).
    bool hasLoaded() const { return m_loaded; }
    std::optional<QString> error() const { return m_error; }
    // Whether the last full load read each list; a list that failed is empty and counts nothing.
    bool modelsRead() const { return m_modelsRead; }
    bool anomaliesRead() const { return m_anomaliesRead; }
    bool insightsRead() const { return m_insightsRead; }
    const QList<MLModel> &models() const { return m_models; }
    const QList<AnomalyDetection> &anomalies() const { return m_anomalies; }
    const QList<MLInsight> &insights() const { return m_insights; }
    bool modelsNotTrained() const { return m_notTrained; }
    std::optional<QString> notTrainedMessage() const { return m_notTrainedMessage; }
    int readyModelCount() const;

Q_SIGNALS:
    void changed();

private:
    bool m_loading = false;
    bool m_analyzing = false;
    bool m_loaded = false;
    std::optional<QString> m_error;
    bool m_modelsRead = false;
    bool m_anomaliesRead = false;
    bool m_insightsRead = false;
    QList<MLModel> m_models;
    QList<AnomalyDetection> m_anomalies;
    QList<MLInsight> m_insights;
    bool m_notTrained = false;
    std::optional<QString> m_notTrainedMessage;
};

// The integer part of a fraction times 100 followed by "%" (0.876 reads "87%"); "n/a" without one.
QString fractionPercent(const std::optional<double> &fraction);

} // namespace kav::app
