#include "providers/webhooks_provider.h"

#include "core/error_text.h"
#include "models/api/json_reader.h"
#include "services/api/kavandor_api_client.h"

#include <QDebug>
#include <QJsonArray>
#include <QPointer>

namespace kav::app {

using enterprise::NoticeTone;

WebhooksProvider::WebhooksProvider(QObject *parent) : QObject(parent) {}

QCoro::Task<> WebhooksProvider::load()
{
    if (m_loading)
        co_return;
    QPointer<WebhooksProvider> self(this);
    m_loading = true;
    m_error.reset();
    emit changed();
    std::exception_ptr failure;
    QList<Webhook> webhooks;
    try {
        const QJsonArray answer = co_await KavandorApiClient::instance().getWebhooks();
        webhooks = json::listOf<Webhook>(answer, &Webhook::fromJson);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_loading = false;
    if (failure) {
        logFailure("Failed to load webhooks: ", failure);
        m_error = errorText(failure);
    } else {
        m_webhooks = std::move(webhooks);
    }
    emit changed();
}

QCoro::Task<> WebhooksProvider::create(QString name, QString url)
{
    if (name.isEmpty() || !secops::isWebhookUrl(url)) {
        emit notice(QStringLiteral("Failed to create webhook: the URL must be an https address"),
                    NoticeTone::failure);
        co_return;
    }
    QPointer<WebhooksProvider> self(this);
    const QJsonObject body{{QStringLiteral("name"), name},
                           {QStringLiteral("url"), url},
                           {QStringLiteral("type"), QStringLiteral("Custom")},
                           {QStringLiteral("events"), QJsonArray{QStringLiteral("threat.detected")}},
                           {QStringLiteral("is_enabled"), true}};
    std::exception_ptr failure;
    try {
        co_await KavandorApiClient::instance().createWebhook(body);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        qDebug().noquote() << QStringLiteral("Failed to create webhook for %1: %2")
                                  .arg(secops::maskedWebhookUrl(url), errorText(failure));
        emit notice(QStringLiteral("Failed to create webhook: ") + errorText(failure), NoticeTone::failure);
        co_return;
    }
    co_await load();
}

QCoro::Task<> WebhooksProvider::test(QString id)
{
    const std::optional<Webhook> hook = find(id);
    if (id.isEmpty() || !hook)
        co_return;
    QPointer<WebhooksProvider> self(this);
    std::exception_ptr failure;
    try {
        co_await KavandorApiClient::instance().testWebhook(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure)
        emit notice(QStringLiteral("Failed to test %1: %2").arg(hook->name, errorText(failure)),
                    NoticeTone::failure);
    else
        emit notice(QStringLiteral("Test delivery sent to ") + hook->name, NoticeTone::success);
}

QCoro::Task<> WebhooksProvider::remove(QString id)
{
    if (id.isEmpty() || !find(id))
        co_return;
    QPointer<WebhooksProvider> self(this);
    std::exception_ptr failure;
    try {
        co_await KavandorApiClient::instance().deleteWebhook(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        emit notice(QStringLiteral("Failed to delete webhook: ") + errorText(failure), NoticeTone::failure);
        co_return;
    }
    co_await load();
}

QCoro::Task<> WebhooksProvider::setEnabled(QString id, bool enabled)
{
    const auto position = [this, &id] {
        return std::find_if(m_webhooks.begin(), m_webhooks.end(),
                            [&id](const Webhook &w) { return w.id == id; });
    };
    auto it = position();
    if (id.isEmpty() || it == m_webhooks.end())
        co_return;
    const bool previous = it->isEnabled;
    it->isEnabled = enabled;
    emit changed();
    QPointer<WebhooksProvider> self(this);
    std::exception_ptr failure;
    try {
        co_await KavandorApiClient::instance().setWebhookEnabled(id, enabled);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !failure)
        co_return;
    if (auto again = position(); again != m_webhooks.end())
        again->isEnabled = previous;
    emit notice(QStringLiteral("Failed to update webhook: ") + errorText(failure), NoticeTone::failure);
    emit changed();
}

int WebhooksProvider::activeCount() const
{
    return int(
        std::count_if(m_webhooks.cbegin(), m_webhooks.cend(), [](const Webhook &w) { return w.isEnabled; }));
}

qint64 WebhooksProvider::totalSent() const
{
    qint64 sum = 0;
    for (const Webhook &w : m_webhooks)
        sum += w.sentCount;
    return sum;
}

std::optional<Webhook> WebhooksProvider::find(const QString &id) const
{
    for (const Webhook &w : m_webhooks)
        if (w.id == id)
            return w;
    return std::nullopt;
}

} // namespace kav::app
