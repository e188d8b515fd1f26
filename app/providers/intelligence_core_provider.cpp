#include "providers/intelligence_core_provider.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/error_text.h"
#include "services/api/kavandor_api_client.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

#include <exception>
#include <memory>
#include <stdexcept>

namespace kav::app {

namespace {

// What a time-limited wait ends with: the answer, its failure, or the time running out first.
class LoadRace : public QObject {
    Q_OBJECT
public:
    void settle()
    {
        if (done)
            return;
        done = true;
        Q_EMIT settled();
    }

    bool done = false;
    std::optional<PaginatedResponse<ThreatIndicator>> page;
    std::exception_ptr failure;

Q_SIGNALS:
    void settled();
};

QCoro::Task<> collect(QPointer<LoadRace> race, QCoro::Task<PaginatedResponse<ThreatIndicator>> fetch)
{
    std::optional<PaginatedResponse<ThreatIndicator>> page;
    std::exception_ptr failure;
    try {
        page = co_await std::move(fetch);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!race || race->done)
        co_return;
    race->page = std::move(page);
    race->failure = failure;
    race->settle();
}

// The first page, or a failure "Exception: Request timed out" once `limit` passed without an answer
// (the request itself goes on, and its late answer is dropped).
QCoro::Task<PaginatedResponse<ThreatIndicator>> firstPageWithin(std::chrono::milliseconds limit)
{
    auto race = std::make_unique<LoadRace>();
    QPointer<LoadRace> guard(race.get());
    ClockTimer *timer = Clock::instance().createTimer(race.get());
    timer->setSingleShot(true);
    QObject::connect(timer, &ClockTimer::timeout, race.get(), &LoadRace::settle);
    timer->start(limit);
    startDetached(collect(guard, KavandorApiClient::instance().listIndicators()),
                  "IntelligenceCoreProvider.loadIndicators");
    if (!race->done)
        co_await qCoro(race.get(), &LoadRace::settled);
    if (race->failure)
        std::rethrow_exception(race->failure);
    if (!race->page)
        throw std::runtime_error("Exception: Request timed out");
    co_return std::move(*race->page);
}

} // namespace

IntelligenceCoreProvider::IntelligenceCoreProvider(QObject *parent) : QObject(parent) {}

QCoro::Task<> IntelligenceCoreProvider::loadIndicators()
{
    QPointer<IntelligenceCoreProvider> self(this);
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    std::optional<PaginatedResponse<ThreatIndicator>> page;
    std::exception_ptr failure;
    try {
        page = co_await firstPageWithin(kLoadTimeLimit);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (page)
        m_indicators = page->data;
    else
        m_error = QStringLiteral("Failed to load indicators: ") + errorText(failure);
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<bool> IntelligenceCoreProvider::checkIndicators(QString input)
{
    const QList<IndicatorCheckRequest> requests = intel::checkRequestsFrom(input);
    if (requests.isEmpty())
        co_return false;
    QPointer<IntelligenceCoreProvider> self(this);
    m_checking = true;
    Q_EMIT changed();
    std::optional<QList<IndicatorCheckResult>> verdicts;
    std::exception_ptr failure;
    try {
        verdicts = co_await KavandorApiClient::instance().checkIndicators(requests);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    m_checking = false;
    if (verdicts)
        m_history = *verdicts + m_history;
    Q_EMIT changed();
    if (failure)
        std::rethrow_exception(failure);
    co_return true;
}

void IntelligenceCoreProvider::setSelectedType(const QString &label)
{
    m_selectedType = label;
    Q_EMIT changed();
}

void IntelligenceCoreProvider::setSearchQuery(const QString &query)
{
    const QString stored = query.trimmed().toLower();
    if (stored == m_query)
        return;
    m_query = stored;
    Q_EMIT changed();
}

QList<ThreatIndicator> IntelligenceCoreProvider::shownIndicators() const
{
    return intel::browseList(m_indicators, m_selectedType, m_query);
}

} // namespace kav::app

#include "intelligence_core_provider.moc"
