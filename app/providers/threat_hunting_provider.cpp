#include "providers/threat_hunting_provider.h"

#include "core/clock.h"
#include "core/error_text.h"
#include "services/api/kavandor_api_client.h"
#include "services/security/threat_hunting_service.h"

#include <QDebug>
#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace kav::app {

namespace {

QList<QJsonObject> objectsOf(const QJsonArray &items)
{
    QList<QJsonObject> objects;
    objects.reserve(items.size());
    for (const QJsonValue &item : items)
        if (item.isObject())
            objects << item.toObject();
    return objects;
}

void debugLog(const QString &line)
{
    qDebug().noquote() << line;
}

} // namespace

ThreatHuntingProvider::ThreatHuntingProvider(QObject *parent)
    : QObject(parent), m_service(new ThreatHuntingService(this))
{
}

ThreatHuntingProvider::~ThreatHuntingProvider() = default;

QCoro::Task<> ThreatHuntingProvider::initialize()
{
    m_loading = true;
    Q_EMIT changed();
    try {
        co_await m_service->initialize();
        for (const QMetaObject::Connection &subscription : std::as_const(m_subscriptions))
            disconnect(subscription);
        m_subscriptions = {
            connect(m_service, &ThreatHuntingService::huntProgress, this,
                    [this](const HuntProgress &progress) {
                        m_currentProgress = progress;
                        Q_EMIT changed();
                    }),
            connect(m_service, &ThreatHuntingService::findingRaised, this,
                    [this](const HuntFinding &finding) {
                        m_recentFindings.prepend(finding);
                        if (m_recentFindings.size() > kRecentFindings)
                            m_recentFindings.removeLast();
                        Q_EMIT changed();
                    }),
            connect(m_service, &ThreatHuntingService::caseUpdated, this,
                    [this](const InvestigationCase &item) {
                        const auto it =
                            std::find_if(m_cases.begin(), m_cases.end(),
                                         [&item](const InvestigationCase &c) { return c.id == item.id; });
                        if (it != m_cases.end())
                            *it = item;
                        else
                            m_cases.append(item);
                        Q_EMIT changed();
                    }),
        };
        m_hunts = m_service->getAvailableHunts();
        m_cases = m_service->getCases();
    } catch (const std::exception &error) {
        debugLog(QStringLiteral("Error: ") + errorText(error));
    }
    m_loading = false;
    Q_EMIT changed();
}

void ThreatHuntingProvider::storeResult(const HuntResult &result)
{
    const auto it = std::find_if(m_results.begin(), m_results.end(), [&result](const HuntResult &earlier) {
        return earlier.huntId == result.huntId;
    });
    if (it != m_results.end())
        *it = result;
    else
        m_results.append(result);
}

void ThreatHuntingProvider::endRun()
{
    m_hunting = false;
    m_currentHuntId.reset();
    m_currentProgress.reset();
    Q_EMIT changed();
}

QCoro::Task<std::optional<HuntResult>> ThreatHuntingProvider::executeHunt(QString huntId)
{
    if (m_hunting)
        co_return std::nullopt;
    m_hunting = true;
    m_currentHuntId = huntId;
    Q_EMIT changed();
    std::optional<HuntResult> result;
    try {
        result = co_await m_service->executeHunt(huntId);
        storeResult(*result);
    } catch (const std::exception &error) {
        // A hunt that did not start leaves nothing but the cleared busy state.
        debugLog(QStringLiteral("ThreatHuntingProvider: ") + errorText(error));
        result.reset();
    }
    endRun();
    co_return result;
}

QCoro::Task<QList<HuntResult>> ThreatHuntingProvider::executeAllCriticalHunts()
{
    if (m_hunting)
        co_return {};
    m_hunting = true;
    Q_EMIT changed();
    QList<HuntResult> results;
    try {
        results = co_await m_service->executeAllCriticalHunts();
        for (const HuntResult &result : std::as_const(results))
            storeResult(result);
    } catch (const std::exception &error) {
        debugLog(QStringLiteral("ThreatHuntingProvider: ") + errorText(error));
        results.clear();
    }
    endRun();
    co_return results;
}

QCoro::Task<> ThreatHuntingProvider::loadGraphData()
{
    co_await loadGraphData(std::nullopt);
}

QCoro::Task<> ThreatHuntingProvider::loadGraphData(std::optional<QString> query)
{
    if (m_loadingGraph)
        co_return;
    m_loadingGraph = true;
    m_graphError.reset();
    Q_EMIT changed();
    try {
        KavandorApiClient &api = KavandorApiClient::instance();
        const QJsonArray nodes = co_await api.getGraphNodes(query);
        const QJsonArray relations = co_await api.getGraphRelations();
        m_graphNodes = objectsOf(nodes);
        m_graphRelations = objectsOf(relations);
    } catch (const std::exception &error) {
        const QString text = QStringLiteral("Failed to load graph data: ") + errorText(error);
        debugLog(text);
        m_graphError = text;
        m_graphNodes.clear();
        m_graphRelations.clear();
    }
    m_loadingGraph = false;
    Q_EMIT changed();
}

QCoro::Task<> ThreatHuntingProvider::loadCorrelationRules()
{
    if (m_loadingCorrelations)
        co_return;
    m_loadingCorrelations = true;
    m_correlationError.reset();
    Q_EMIT changed();
    try {
        m_correlations = objectsOf(co_await KavandorApiClient::instance().getCorrelations());
    } catch (const std::exception &error) {
        const QString text = QStringLiteral("Failed to load correlation results: ") + errorText(error);
        debugLog(text);
        m_correlationError = text;
        m_correlations.clear();
    }
    m_loadingCorrelations = false;
    Q_EMIT changed();
}

QCoro::Task<> ThreatHuntingProvider::loadMLModels()
{
    if (m_loadingML)
        co_return;
    m_loadingML = true;
    Q_EMIT changed();
    try {
        m_mlModels = objectsOf(co_await KavandorApiClient::instance().getMLModels());
    } catch (const std::exception &error) {
        debugLog(QStringLiteral("Failed to load ML models: ") + errorText(error));
        m_mlModels.clear();
    }
    m_loadingML = false;
    Q_EMIT changed();
}

QCoro::Task<int> ThreatHuntingProvider::runCorrelation()
{
    const QJsonObject answer = co_await KavandorApiClient::instance().runCorrelation();
    const QJsonValue correlations = answer.value(QStringLiteral("correlations"));
    co_return correlations.isArray() ? int(correlations.toArray().size()) : 0;
}

void ThreatHuntingProvider::dispose()
{
    for (const QMetaObject::Connection &subscription : std::as_const(m_subscriptions))
        disconnect(subscription);
    m_subscriptions.clear();
    m_service->dispose();
}

QList<CorrelationEvent> ThreatHuntingProvider::correlationEvents() const
{
    QList<CorrelationEvent> events;
    for (const QJsonObject &json : m_correlations)
        events << CorrelationEvent::fromJson(json);
    return events;
}

QList<MlModelView> ThreatHuntingProvider::modelViews() const
{
    const QDateTime now = Clock::instance().now();
    QList<MlModelView> models;
    for (const QJsonObject &json : m_mlModels)
        models << MlModelView::fromJson(json, now);
    return models;
}

QList<InvestigationCase> ThreatHuntingProvider::openCases() const
{
    QList<InvestigationCase> open;
    std::copy_if(m_cases.cbegin(), m_cases.cend(), std::back_inserter(open),
                 [](const InvestigationCase &item) { return item.status == CaseStatus::open; });
    return open;
}

int ThreatHuntingProvider::totalFindings() const
{
    int total = 0;
    for (const HuntResult &result : m_results)
        total += int(result.findings.size());
    return total;
}

int ThreatHuntingProvider::criticalFindingsCount() const
{
    int count = 0;
    for (const HuntResult &result : m_results)
        count += int(std::count_if(result.findings.cbegin(), result.findings.cend(),
                                   [](const HuntFinding &finding) { return finding.isCritical(); }));
    return count;
}

std::optional<ThreatHunt> ThreatHuntingProvider::getHunt(const QString &id) const
{
    for (const ThreatHunt &hunt : m_hunts)
        if (hunt.id == id)
            return hunt;
    return std::nullopt;
}

std::optional<HuntResult> ThreatHuntingProvider::getHuntResult(const QString &id) const
{
    for (const HuntResult &result : m_results)
        if (result.huntId == id)
            return result;
    return std::nullopt;
}

QRgb ThreatHuntingProvider::getHuntTypeColor(HuntType type)
{
    switch (type) {
    case HuntType::iocSweep:
        return 0xFF53D2D8;
    case HuntType::behaviorAnalysis:
        return 0xFFC79BD6;
    case HuntType::anomalyDetection:
    case HuntType::threatIntel:
        return 0xFFFF3DA6;
    case HuntType::dataExfiltration:
    case HuntType::privilegeEscalation:
        return 0xFFFF5C6C;
    case HuntType::persistenceMechanism:
        return 0xFF9FB1E6;
    case HuntType::lateralMovement:
        return 0xFF7FE6A8;
    }
    return 0xFF53D2D8;
}

QRgb ThreatHuntingProvider::getPriorityColor(HuntPriority priority)
{
    switch (priority) {
    case HuntPriority::critical:
        return 0xFFE0354A;
    case HuntPriority::high:
        return 0xFFFF5C6C;
    case HuntPriority::medium:
        return 0xFFFF3DA6;
    case HuntPriority::low:
        return 0xFFFFB800;
    }
    return 0xFFFFB800;
}

QRgb ThreatHuntingProvider::getSeverityColor(double severity)
{
    if (std::isnan(severity))
        return 0xFF53D2D8;
    if (severity >= 0.9)
        return 0xFFE0354A;
    if (severity >= 0.7)
        return 0xFFFF5C6C;
    if (severity >= 0.5)
        return 0xFFFF3DA6;
    if (severity >= 0.3)
        return 0xFFFFB800;
    return 0xFF53D2D8;
}

QRgb ThreatHuntingProvider::getCaseStatusColor(CaseStatus status)
{
    switch (status) {
    case CaseStatus::open:
        return 0xFF53D2D8;
    case CaseStatus::investigating:
        return 0xFFFF3DA6;
    case CaseStatus::pendingAction:
        return 0xFFFF5C6C;
    case CaseStatus::resolved:
        return 0xFFC6FF3D;
    case CaseStatus::falsePositive:
        return 0xFF9A9CA6;
    case CaseStatus::closed:
        return 0xFF7FE6A8;
    }
    return 0xFF53D2D8;
}

} // namespace kav::app
