#include "providers/enterprise_overview_provider.h"

#include "core/error_text.h"
#include "services/api/kavandor_api_client.h"

#include <QPointer>

#include <exception>
#include <utility>

namespace kav::app {

namespace {

// Runs `task` to its end and hands over its value or its failure, so two requests can run side by
// side and both be awaited whatever becomes of the first.
template<typename T> QCoro::Task<std::pair<std::optional<T>, std::exception_ptr>> settle(QCoro::Task<T> task)
{
    try {
        co_return std::pair(std::optional<T>(co_await std::move(task)), std::exception_ptr{});
    } catch (...) {
        co_return std::pair(std::optional<T>{}, std::current_exception());
    }
}

bool isNotFound(const std::exception_ptr &failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ApiError &error) {
        return error.statusCode() == 404;
    } catch (...) {
    }
    return false;
}

} // namespace

EnterpriseOverviewProvider::EnterpriseOverviewProvider(QObject *parent) : QObject(parent) {}

QCoro::Task<> EnterpriseOverviewProvider::load()
{
    if (m_running)
        co_return;
    QPointer<EnterpriseOverviewProvider> self(this);
    m_running = true;
    m_loading = true;
    m_error.reset();
    emit changed();

    KavandorApiClient &api = KavandorApiClient::instance();
    // Both start now; each is awaited to its end.
    auto statsTask = settle(api.getEnterpriseStats());
    auto policiesTask = settle(api.getEnterprisePolicies());
    const auto stats = co_await std::move(statsTask);
    const auto policies = co_await std::move(policiesTask);
    if (!self)
        co_return;
    const std::exception_ptr failure = stats.second ? stats.second : policies.second;
    if (!failure) {
        m_stats = EnterpriseStats::fromJson(*stats.first);
        m_policies = policies.first->size();
        qint64 enabled = 0;
        for (const QJsonObject &policy : *policies.first)
            enabled += policy.value(QStringLiteral("enabled")) == QJsonValue(true) ? 1 : 0;
        m_enabled = enabled;
    } else if (isNotFound(failure)) {
        m_stats = EnterpriseStats::empty();
        m_policies.reset();
        m_enabled.reset();
    } else {
        m_error = QStringLiteral("Failed to load enterprise data: ") + errorText(failure);
    }
    m_running = false;
    m_loading = false;
    emit changed();
}

} // namespace kav::app
