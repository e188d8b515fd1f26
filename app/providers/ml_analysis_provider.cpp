#include "providers/ml_analysis_provider.h"

#include "core/error_text.h"
#include "models/api/json_reader.h"
#include "services/api/kavandor_api_client.h"

#include <QPointer>

#include <algorithm>

namespace kav::app {

QString MlAnalysisProvider::RunOutcome::message() const
{
    switch (kind) {
    case found:
        if (count == 0)
            return QStringLiteral("Analysis complete — no anomalies detected");
        return QStringLiteral("Analysis complete — %1 anomal%2 detected")
            .arg(count)
            .arg(count == 1 ? QStringLiteral("y") : QStringLiteral("ies"));
    case failed:
        return QStringLiteral("Analysis failed: ") + failure;
    case skipped:
    case notTrained:
        break;
    }
    return {};
}

MlAnalysisProvider::MlAnalysisProvider(QObject *parent) : QObject(parent) {}

int MlAnalysisProvider::readyModelCount() const
{
    return int(
        std::count_if(m_models.cbegin(), m_models.cend(), [](const MLModel &m) { return m.isReady(); }));
}

QCoro::Task<> MlAnalysisProvider::loadData()
{
    QPointer<MlAnalysisProvider> self(this);
    m_loading = true;
    m_error.reset();
    emit changed();

    KavandorApiClient &api = KavandorApiClient::instance();
    QStringList failures;
    QList<MLModel> models;
    bool modelsRead = false;
    try {
        models = mlModelsFromJson(co_await api.getMLModels());
        modelsRead = true;
    } catch (...) {
        failures << QStringLiteral("models: ") + errorText(std::current_exception());
    }
    QList<AnomalyDetection> anomalies;
    bool notTrained = false;
    std::optional<QString> notTrainedMessage;
    bool anomaliesRead = false;
    try {
        anomalies = anomaliesFromJson(co_await api.getAnomalies());
        anomaliesRead = true;
    } catch (const MlModelsNotTrainedError &untrained) {
        notTrained = true;
        notTrainedMessage = untrained.message();
    } catch (...) {
        failures << QStringLiteral("anomalies: ") + errorText(std::current_exception());
    }
    QList<MLInsight> insights;
    bool insightsRead = false;
    try {
        insights = insightsFromJson(co_await api.getMLInsights());
        insightsRead = true;
    } catch (...) {
        failures << QStringLiteral("insights: ") + errorText(std::current_exception());
    }
    if (!self)
        co_return;
    m_models = std::move(models);
    m_anomalies = std::move(anomalies);
    m_insights = std::move(insights);
    m_modelsRead = modelsRead;
    m_anomaliesRead = anomaliesRead;
    m_insightsRead = insightsRead;
    m_notTrained = notTrained;
    m_notTrainedMessage = notTrainedMessage;
    if (failures.isEmpty())
        m_error.reset();
    else
        m_error = QStringLiteral("Failed to load ML data — ") + failures.join(QStringLiteral("; "));
    m_loading = false;
    m_loaded = true;
    emit changed();
}

QCoro::Task<MlAnalysisProvider::RunOutcome> MlAnalysisProvider::runAnalysis()
{
    if (m_analyzing)
        co_return RunOutcome{};
    QPointer<MlAnalysisProvider> self(this);
    m_analyzing = true;
    emit changed();

    RunOutcome outcome;
    QList<AnomalyDetection> anomalies;
    std::optional<QString> untrainedMessage;
    try {
        anomalies = anomaliesFromJson(co_await KavandorApiClient::instance().getAnomalies());
        outcome = {RunOutcome::found, int(anomalies.size()), {}};
    } catch (const MlModelsNotTrainedError &untrained) {
        outcome.kind = RunOutcome::notTrained;
        untrainedMessage = untrained.message();
    } catch (...) {
        outcome = {RunOutcome::failed, 0, errorText(std::current_exception())};
    }
    if (!self)
        co_return RunOutcome{};
    if (outcome.kind == RunOutcome::found) {
        m_anomalies = std::move(anomalies);
        m_anomaliesRead = true;
        m_notTrained = false;
        m_notTrainedMessage.reset();
    } else if (outcome.kind == RunOutcome::notTrained) {
        m_notTrained = true;
        m_notTrainedMessage = untrainedMessage;
    }
    m_analyzing = false;
    emit changed();
    co_return outcome;
}

QString fractionPercent(const std::optional<double> &fraction)
{
    const std::optional<qint64> whole = fraction ? json::toInteger<qint64>(*fraction * 100) : std::nullopt;
    return whole ? QString::number(*whole) + u'%' : QStringLiteral("n/a");
}

} // namespace kav::app
