#include "providers/taxii_provider.h"

#include "core/error_text.h"
#include "models/api/json_reader.h"
#include "providers/enterprise_loads.h"
#include "services/api/kavandor_api_client.h"

#include <QPointer>

namespace kav::app {

namespace {

std::optional<IsoTime> isoTimeOf(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return parseIsoTime(value.toString());
}

} // namespace

TaxiiProvider::TaxiiProvider(QObject *parent) : QObject(parent) {}

QCoro::Task<> TaxiiProvider::load()
{
    if (m_loading)
        co_return;
    QPointer<TaxiiProvider> self(this);
    m_loading = true;
    m_error.reset();
    emit changed();

    auto &api = KavandorApiClient::instance();
    auto first = std::make_shared<enterprise::FirstFailure>();
    auto serversRead = enterprise::captured(api.getTaxiiServers(), first);
    auto collectionsRead = enterprise::captured(api.getTaxiiCollections(), first);
    const auto serversJson = co_await std::move(serversRead);
    const auto collectionsJson = co_await std::move(collectionsRead);
    if (!self)
        co_return;

    std::exception_ptr failure = first->failure();
    QList<Server> servers;
    QList<TaxiiCollection> collections;
    QList<Object> objects;
    bool cut = false;
    try {
        if (failure)
            std::rethrow_exception(failure);
        const QList<TaxiiServer> readServers = TaxiiServer::listFromJson(*serversJson);
        for (qsizetype i = 0; i < readServers.size(); ++i) {
            const QJsonValue sync = serversJson->items.at(i).toObject().value(QStringLiteral("last_sync"));
            servers.append({readServers.at(i), sync.isString() ? parseIsoDateTime(sync.toString())
                                                               : std::optional<QDateTime>()});
        }
        collections = TaxiiCollection::listFromJson(*collectionsJson);

        const QJsonArray &items = collectionsJson->items;
        if (items.size() > kMaxCollections)
            cut = true;
        for (qsizetype i = 0; i < std::min<qsizetype>(items.size(), kMaxCollections); ++i) {
            const std::optional<QString> id = json::optString(items.at(i).toObject(), QStringLiteral("id"));
            if (!id || id->isEmpty())
                continue;
            QJsonArray gathered;
            std::optional<QString> next;
            bool failed = false;
            while (true) {
                StixObjectsPage page;
                try {
                    page = co_await api.getStixObjectsPage(*id, next);
                } catch (...) {
                    logFailure("Failed to fetch STIX objects of a collection: ", std::current_exception());
                    failed = true;
                }
                if (!self)
                    co_return;
                if (failed)
                    break;
                for (const QJsonValue &item : std::as_const(page.objects.items)) {
                    if (gathered.size() >= kMaxObjects) {
                        cut = true;
                        break;
                    }
                    gathered.append(item);
                }
                const bool further = page.more && page.next && page.next != next;
                if (!further)
                    break;
                if (gathered.size() >= kMaxObjects || page.objects.items.isEmpty()) {
                    cut = cut || gathered.size() >= kMaxObjects;
                    break;
                }
                next = page.next;
            }
            if (failed)
                continue;
            JsonListWithNumbers list;
            list.items = gathered;
            const QList<StixObject> read = StixObject::listFromJson(list);
            for (qsizetype k = 0; k < read.size(); ++k) {
                const QJsonObject raw = gathered.at(k).toObject();
                objects.append({read.at(k), isoTimeOf(raw.value(QStringLiteral("created"))),
                                isoTimeOf(raw.value(QStringLiteral("modified")))});
            }
        }
        failure = nullptr;
    } catch (...) {
        failure = std::current_exception();
    }
    m_loading = false;
    if (failure) {
        logFailure("Failed to load TAXII data: ", failure);
        if (enterprise::isFeatureAbsent(failure)) {
            m_servers.clear();
            m_collections.clear();
            m_objects.clear();
            m_walkCut = false;
        } else {
            m_error = errorText(failure);
        }
    } else {
        m_servers = std::move(servers);
        m_collections = std::move(collections);
        m_objects = std::move(objects);
        m_walkCut = cut;
    }
    emit changed();
}

int TaxiiProvider::connectedServers() const
{
    return int(std::count_if(m_servers.cbegin(), m_servers.cend(),
                             [](const Server &s) { return s.server.isConnected; }));
}

QList<std::pair<QString, int>> TaxiiProvider::typeCounts() const
{
    QList<std::pair<QString, int>> counts;
    for (const Object &entry : m_objects) {
        auto it = std::find_if(counts.begin(), counts.end(),
                               [&entry](const auto &count) { return count.first == entry.object.type; });
        if (it == counts.end())
            counts.append({entry.object.type, 1});
        else
            ++it->second;
    }
    return counts;
}

namespace taxii {

QString dateText(const std::optional<IsoTime> &time)
{
    if (!time)
        return QStringLiteral("Unknown");
    const QDate date = time->hasZone ? time->local.toUTC().date() : time->local.date();
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

QString mediaTypeTail(const QString &mediaType)
{
    const qsizetype slash = mediaType.lastIndexOf(u'/');
    return slash < 0 ? mediaType : mediaType.mid(slash + 1);
}

} // namespace taxii
} // namespace kav::app
