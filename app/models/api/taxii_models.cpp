#include "models/api/taxii_models.h"

#include "core/clock.h"

namespace kav::app {

namespace {

std::optional<QString> firstString(const QJsonObject &json, const QString &first, const QString &second)
{
    if (auto value = json::optString(json, first))
        return value;
    return json::optString(json, second);
}

std::optional<bool> firstBool(const QJsonObject &json, const QString &first, const QString &second)
{
    if (auto value = json::optBool(json, first))
        return value;
    return json::optBool(json, second);
}

std::optional<qint64> firstInt(const QJsonObject &json, const JsonNumberTypes &numbers, const QString &first,
                               const QString &second)
{
    if (auto value = json::optExactInt(json, first, numbers))
        return value;
    return json::optExactInt(json, second, numbers);
}

QDateTime dateOrNow(const QJsonObject &json, const QString &key)
{
    return json::dateTime(json, key, Clock::instance().now());
}

template<typename T, typename Read> QList<T> readList(const JsonListWithNumbers &list, Read read)
{
    QList<T> result;
    result.reserve(list.items.size());
    for (qsizetype i = 0; i < list.items.size(); ++i) {
        const QJsonValue item = list.items.at(i);
        if (!item.isObject())
            throw JsonTypeError(
                QStringLiteral("[%1]: expected an object, got %2").arg(i).arg(json::typeName(item)));
        result.append(read(item.toObject(), list.numbers.element(i)));
    }
    return result;
}

} // namespace

TaxiiServer TaxiiServer::fromJson(const QJsonObject &json, const JsonNumberTypes &numbers)
{
    TaxiiServer server;
    server.title = firstString(json, QStringLiteral("title"), QStringLiteral("name"))
                       .value_or(QStringLiteral("Unknown Server"));
    server.description = json::string(json, QStringLiteral("description"));
    server.discoveryUrl =
        firstString(json, QStringLiteral("discovery_url"), QStringLiteral("url")).value_or(QString());
    server.version = json::string(json, QStringLiteral("version"), QStringLiteral("2.1"));
    server.isConnected =
        firstBool(json, QStringLiteral("is_connected"), QStringLiteral("connected")).value_or(false);
    server.collectionCount =
        firstInt(json, numbers, QStringLiteral("collection_count"), QStringLiteral("collections"))
            .value_or(0);
    server.lastSync = dateOrNow(json, QStringLiteral("last_sync"));
    return server;
}

QList<TaxiiServer> TaxiiServer::listFromJson(const JsonListWithNumbers &list)
{
    return readList<TaxiiServer>(list, [](const QJsonObject &json, const JsonNumberTypes &numbers) {
        return fromJson(json, numbers);
    });
}

TaxiiCollection TaxiiCollection::fromJson(const QJsonObject &json, const JsonNumberTypes &numbers)
{
    TaxiiCollection collection;
    collection.title = firstString(json, QStringLiteral("title"), QStringLiteral("name"))
                           .value_or(QStringLiteral("Unknown Collection"));
    collection.description = json::string(json, QStringLiteral("description"));
    collection.serverName = firstString(json, QStringLiteral("server_name"), QStringLiteral("server"))
                                .value_or(QStringLiteral("Unknown Server"));
    collection.canRead = json::boolean(json, QStringLiteral("can_read"), true);
    collection.canWrite = json::boolean(json, QStringLiteral("can_write"), false);
    // TAXII 2.1 servers may send the collection's objects themselves under "objects": their number
    // is the count then, rather than a type error that would fail the whole list.
    const QJsonValue objects = json.value(QStringLiteral("objects"));
    if (!json::present(json, QStringLiteral("object_count")) && objects.isArray())
        collection.objectCount = objects.toArray().size();
    else
        collection.objectCount =
            firstInt(json, numbers, QStringLiteral("object_count"), QStringLiteral("objects")).value_or(0);
    if (json::present(json, QStringLiteral("media_types")))
        collection.mediaTypes = json::stringList(json, QStringLiteral("media_types"));
    return collection;
}

QList<TaxiiCollection> TaxiiCollection::listFromJson(const JsonListWithNumbers &list)
{
    return readList<TaxiiCollection>(list, [](const QJsonObject &json, const JsonNumberTypes &numbers) {
        return fromJson(json, numbers);
    });
}

StixObject StixObject::fromJson(const QJsonObject &json)
{
    StixObject object;
    const std::optional<QString> id = json::optString(json, QStringLiteral("id"));
    object.id = id.value_or(QString());
    object.type = json::string(json, QStringLiteral("type"));
    if (object.type.isEmpty() && id) {
        const qsizetype separator = id->indexOf(QStringLiteral("--"));
        if (separator >= 0)
            object.type = id->left(separator);
    }
    object.specVersion = json::string(json, QStringLiteral("spec_version"), QStringLiteral("2.1"));
    object.name = json::optString(json, QStringLiteral("name"));
    object.description = json::optString(json, QStringLiteral("description"));
    object.created = dateOrNow(json, QStringLiteral("created"));
    object.modified = dateOrNow(json, QStringLiteral("modified"));
    return object;
}

QList<StixObject> StixObject::listFromJson(const JsonListWithNumbers &list)
{
    return readList<StixObject>(
        list, [](const QJsonObject &json, const JsonNumberTypes &) { return fromJson(json); });
}

StixObjectsPage StixObjectsPage::fromAnswer(const std::optional<QJsonValue> &body, const QByteArray &text)
{
    StixObjectsPage page;
    if (!body)
        return page;
    const JsonNumberTypes numbers = JsonNumberTypes::scan(text);
    if (body->isArray()) {
        page.objects.items = body->toArray();
        page.objects.numbers = numbers;
        return page;
    }
    if (!body->isObject())
        return page;
    const QJsonObject envelope = body->toObject();
    const QString key = QStringLiteral("objects");
    if (const QJsonValue value = envelope.value(key); value.isArray()) {
        page.objects.items = value.toArray();
        page.objects.numbers = numbers.member(key);
    }
    const QJsonValue more = envelope.value(QStringLiteral("more"));
    const QJsonValue next = envelope.value(QStringLiteral("next"));
    page.more = more.isBool() && more.toBool();
    if (next.isString() && !next.toString().isEmpty())
        page.next = next.toString();
    return page;
}

} // namespace kav::app
