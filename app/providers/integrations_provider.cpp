#include "providers/integrations_provider.h"

#include "core/error_text.h"
#include "models/api/json_reader.h"
#include "services/api/kavandor_api_client.h"

#include <QPointer>

namespace kav::app {

using enterprise::NoticeTone;

IntegrationsProvider::IntegrationsProvider(QObject *parent) : QObject(parent) {}

QCoro::Task<> IntegrationsProvider::load()
{
    if (m_loading)
        co_return;
    QPointer<IntegrationsProvider> self(this);
    m_loading = true;
    m_error.reset();
    emit changed();
    std::exception_ptr failure;
    QList<Integration> integrations;
    try {
        const QJsonArray answer = co_await KavandorApiClient::instance().getIntegrations();
        integrations = json::listOf<Integration>(answer, &Integration::fromJson);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_loading = false;
    if (!failure)
        m_integrations = std::move(integrations);
    else if (enterprise::isFeatureAbsent(failure))
        m_integrations.clear();
    else
        m_error = QStringLiteral("Failed to load integrations: ") + errorText(failure);
    if (failure)
        logFailure("Failed to load integrations: ", failure);
    emit changed();
}

QCoro::Task<> IntegrationsProvider::setConnected(QString id, bool connected)
{
    const auto position = [this, &id] {
        return std::find_if(m_integrations.begin(), m_integrations.end(),
                            [&id](const Integration &i) { return i.id == id; });
    };
    if (id.isEmpty() || position() == m_integrations.end())
        co_return;
    const QString name = position()->name;
    QPointer<IntegrationsProvider> self(this);
    std::exception_ptr failure;
    try {
        const QJsonObject changes{{QStringLiteral("is_connected"), connected}};
        co_await KavandorApiClient::instance().updateIntegration(id, changes);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        emit notice(QStringLiteral("Failed to %1 %2: %3")
                        .arg(connected ? QStringLiteral("connect") : QStringLiteral("disconnect"), name,
                             errorText(failure)),
                    NoticeTone::failure);
        co_return;
    }
    if (auto it = position(); it != m_integrations.end())
        it->isConnected = connected;
    emit changed();
    if (connected)
        emit notice(name + QStringLiteral(" connected successfully"), NoticeTone::success);
    else
        emit notice(name + QStringLiteral(" disconnected"), NoticeTone::neutral);
}

int IntegrationsProvider::connectedCount() const
{
    return int(std::count_if(m_integrations.cbegin(), m_integrations.cend(),
                             [](const Integration &i) { return i.isConnected; }));
}

} // namespace kav::app
