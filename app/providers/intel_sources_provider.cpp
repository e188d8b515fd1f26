#include "providers/intel_sources_provider.h"

#include "core/error_text.h"
#include "models/api/json_reader.h"
#include "services/api/kavandor_api_client.h"

#include <QPointer>

#include <exception>
#include <stdexcept>

namespace kav::app {

IntelSourcesProvider::IntelSourcesProvider(QObject *parent) : QObject(parent) {}

QCoro::Task<> IntelSourcesProvider::loadSources()
{
    QPointer<IntelSourcesProvider> self(this);
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    std::optional<QList<IntelSource>> read;
    std::exception_ptr failure;
    try {
        const QJsonArray list = co_await KavandorApiClient::instance().getIntelSources();
        QList<IntelSource> sources;
        for (const QJsonValue &value : list) {
            if (!value.isObject())
                throw JsonTypeError(QStringLiteral("source: expected an object, got ") +
                                    json::typeName(value));
            sources.append(IntelSource::fromJson(value.toObject()));
        }
        read = std::move(sources);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (read)
        m_sources = *read;
    else
        m_error = QStringLiteral("Failed to load intelligence sources: ") + errorText(failure);
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<> IntelSourcesProvider::toggleSource(QString slug, bool enabled)
{
    // Without a slug the request would go to the list of sources itself.
    if (slug.isEmpty())
        throw std::invalid_argument("the source has no slug");
    QPointer<IntelSourcesProvider> self(this);
    m_toggling.insert(slug);
    Q_EMIT changed();
    std::optional<IntelSource> updated;
    std::exception_ptr failure;
    try {
        const QJsonObject changes{{QStringLiteral("enabled"), enabled}};
        updated = IntelSource::fromJson(co_await KavandorApiClient::instance().updateSource(slug, changes));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (updated) {
        for (IntelSource &source : m_sources)
            if (source.slug == slug) {
                source = *updated;
                break;
            }
    }
    m_toggling.remove(slug);
    Q_EMIT changed();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<IntelSource> IntelSourcesProvider::createSource(intel::NewSource entries)
{
    const QString problem = intel::newSourceProblem(entries);
    if (!problem.isEmpty())
        throw std::invalid_argument(problem.toStdString());
    const QJsonObject body = intel::newSourceBody(entries);
    co_return IntelSource::fromJson(co_await KavandorApiClient::instance().createSource(body));
}

} // namespace kav::app
