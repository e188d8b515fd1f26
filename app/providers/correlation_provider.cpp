#include "providers/correlation_provider.h"

#include "core/error_text.h"
#include "models/api/json_reader.h"
#include "services/api/kavandor_api_client.h"

#include <QPointer>

#include <exception>

namespace kav::app {

CorrelationProvider::CorrelationProvider(QObject *parent) : QObject(parent) {}

QCoro::Task<> CorrelationProvider::loadResults()
{
    QPointer<CorrelationProvider> self(this);
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    std::optional<QJsonArray> list;
    std::exception_ptr failure;
    try {
        list = co_await KavandorApiClient::instance().getCorrelations();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (list) {
        try {
            QList<CorrelationResult> results;
            for (const QJsonValue &value : *list) {
                if (!value.isObject())
                    throw JsonTypeError(QStringLiteral("correlation: expected an object, got ") +
                                        json::typeName(value));
                results.append(CorrelationResult::fromJson(value.toObject()));
            }
            m_results = results;
        } catch (...) {
            failure = std::current_exception();
            m_results.clear();
        }
    }
    if (failure)
        m_error = QStringLiteral("Failed to load correlation results: ") + errorText(failure);
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<QString> CorrelationProvider::runCorrelation()
{
    QPointer<CorrelationProvider> self(this);
    m_running = true;
    Q_EMIT changed();
    std::optional<QJsonObject> answer;
    std::exception_ptr failure;
    try {
        answer = co_await KavandorApiClient::instance().runCorrelation();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return QString();
    m_running = false;
    Q_EMIT changed();
    if (failure)
        std::rethrow_exception(failure);
    const QString summary = correlation::runSummary(*answer);
    co_await loadResults();
    co_return summary;
}

void CorrelationProvider::setSelectedEngine(const QString &engine)
{
    m_engine = engine;
    Q_EMIT changed();
}

} // namespace kav::app
