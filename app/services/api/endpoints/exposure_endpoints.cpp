#include "services/api/endpoints/exposure_endpoints.h"

#include "models/api/json_reader.h"
#include "services/api/kavandor_api_client.h"

namespace kav::app {

namespace {
constexpr int kCatalogueTtl = 86400;

// The signature text of one entry of the supply-chain tracker list, or nullopt to drop it: a text
// stays; of an object the first present key of "signature", "package_prefix" and "name" counts,
// and only when it holds a text.
std::optional<QString> trackerSignature(const QJsonValue &entry)
{
    if (entry.isString())
        return entry.toString();
    if (!entry.isObject())
        return std::nullopt;
    const QJsonObject object = entry.toObject();
    for (const auto *key : {"signature", "package_prefix", "name"}) {
        const auto value = json::present(object, QString::fromLatin1(key));
        if (!value)
            continue;
        if (value->isString())
            return value->toString();
        return std::nullopt;
    }
    return std::nullopt;
}
} // namespace

KavandorApiClient &ExposureEndpoints::client()
{
    return static_cast<KavandorApiClient &>(*this);
}

QCoro::Task<BreachCheckResult> ExposureEndpoints::checkEmailBreaches(QString email)
{
    const QJsonObject payload{{QStringLiteral("email"), email}};
    ApiRequest httpRequest = ApiRequest::post(QStringLiteral("/api/v1/darkweb/check/email"), payload);
    const auto body = co_await client().call(std::move(httpRequest));
    co_return BreachCheckResult::fromJson(KavandorApiClient::readObject(body));
}

QCoro::Task<PasswordBreachResult> ExposureEndpoints::checkPasswordBreaches(QString passwordHashPrefix)
{
    const QJsonObject payload{{QStringLiteral("password_hash_prefix"), passwordHashPrefix}};
    ApiRequest httpRequest = ApiRequest::post(QStringLiteral("/api/v1/darkweb/check/password"), payload);
    const auto body = co_await client().call(std::move(httpRequest));
    co_return PasswordBreachResult::fromJson(KavandorApiClient::readObject(body));
}

QCoro::Task<QList<BreachAlert>> ExposureEndpoints::getBreachAlerts()
{
    ApiRequest httpRequest = ApiRequest::get(QStringLiteral("/api/v1/darkweb/alerts"));
    const auto body = co_await client().call(std::move(httpRequest));
    const QJsonObject object = body && body->isObject() ? body->toObject() : QJsonObject{};
    const QJsonValue unread = object.value(QStringLiteral("unread"));
    const QJsonValue read = object.value(QStringLiteral("read"));
    if (!unread.isArray() || !read.isArray())
        throw ApiError(
            QStringLiteral("Unexpected dark web alerts response: missing \"unread\"/\"read\" lists"),
            std::nullopt, ApiError::BadResponse);
    QJsonArray entries = unread.toArray();
    for (const auto &entry : read.toArray())
        entries.append(entry);
    co_return json::listOf<BreachAlert>(entries, &BreachAlert::fromJson);
}

QCoro::Task<QJsonObject> ExposureEndpoints::scanDigitalFootprint(QJsonObject request)
{
    ApiRequest httpRequest = ApiRequest::post(QStringLiteral("/api/v1/footprint/scan"), request);
    const auto body = co_await client().call(std::move(httpRequest));
    co_return KavandorApiClient::readObject(body);
}

QCoro::Task<QJsonObject> ExposureEndpoints::requestDataRemoval(QString brokerId)
{
    const QJsonObject payload{{QStringLiteral("broker_id"), brokerId}};
    ApiRequest httpRequest = ApiRequest::post(QStringLiteral("/api/v1/footprint/removal"), payload);
    const auto body = co_await client().call(std::move(httpRequest));
    co_return KavandorApiClient::readObject(body);
}

QCoro::Task<QJsonArray> ExposureEndpoints::getDataBrokers()
{
    ApiRequest httpRequest = ApiRequest::get(QStringLiteral("/api/v1/footprint/brokers"));
    const auto body = co_await client().call(std::move(httpRequest));
    if (!body || !body->isArray())
        throw ApiError(QStringLiteral("Unexpected brokers response: expected a JSON array"), std::nullopt,
                       ApiError::BadResponse);
    co_return body->toArray();
}

QCoro::Task<QJsonObject> ExposureEndpoints::scanUsername(QString username)
{
    const QString trimmed = username.trimmed();
    if (trimmed.isEmpty())
        throw ApiError(QStringLiteral("A username is required"), std::nullopt, ApiError::InvalidArgument);
    const QJsonObject payload{{QStringLiteral("username"), trimmed}};
    ApiRequest httpRequest = ApiRequest::post(QStringLiteral("/api/v1/social/username-scan"), payload);
    const auto body = co_await client().call(std::move(httpRequest));
    co_return KavandorApiClient::readObjectOrEmpty(body);
}

QCoro::Task<QList<TrackerInfo>> ExposureEndpoints::getTrackers()
{
    ApiRequest httpRequest = ApiRequest::get(QStringLiteral("/api/v1/apps/trackers"));
    httpRequest.withCacheTtl(kCatalogueTtl);
    const auto body = co_await client().call(std::move(httpRequest));
    co_return json::listOf<TrackerInfo>(KavandorApiClient::asList(body, QStringLiteral("trackers")),
                                        &TrackerInfo::fromJson);
}

QCoro::Task<QStringList> ExposureEndpoints::getTrackerSignatures()
{
    ApiRequest httpRequest = ApiRequest::get(QStringLiteral("/api/v1/supply-chain/trackers"));
    httpRequest.withCacheTtl(kCatalogueTtl);
    const auto body = co_await client().call(std::move(httpRequest));
    const QJsonValue trackers =
        body && body->isObject() ? body->toObject().value(QStringLiteral("trackers")) : QJsonValue();
    if (!trackers.isArray())
        throw ApiError(QStringLiteral("Unexpected supply-chain trackers response: missing \"trackers\" list"),
                       std::nullopt, ApiError::BadResponse);
    QStringList signatures;
    for (const auto &entry : trackers.toArray()) {
        if (auto signature = trackerSignature(entry))
            signatures.append(*signature);
    }
    co_return signatures;
}

} // namespace kav::app
