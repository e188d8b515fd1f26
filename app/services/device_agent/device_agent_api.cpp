#include "services/device_agent/device_agent_api.h"

#include "models/api/json_reader.h"
#include "services/api/api_endpoints.h"
#include "services/api/api_error.h"
#include "services/api/kavandor_api_client.h"

namespace kav::app {

DeviceAgentApi::DeviceAgentApi(QString deviceId, KavandorApiClient *client)
    : m_deviceId(std::move(deviceId)), m_client(client)
{
    // Checks the id now, so no request is ever built from an empty or dot segment.
    [[maybe_unused]] const QString checked = ApiEndpoints::segment(m_deviceId);
}

KavandorApiClient &DeviceAgentApi::client() const
{
    return m_client ? *m_client : KavandorApiClient::instance();
}

QString DeviceAgentApi::base() const
{
    return ApiEndpoints::apiPrefix + QStringLiteral("/device/") + ApiEndpoints::segment(m_deviceId);
}

QCoro::Task<QJsonObject> DeviceAgentApi::getSettings()
{
    const ApiResponse response =
        co_await client().fetch(ApiRequest::get(base() + QStringLiteral("/settings")));
    co_return KavandorApiClient::jsonAs<QJsonObject>(response.body);
}

QCoro::Task<QList<QJsonObject>> DeviceAgentApi::fetchList(QString suffix, QString key, QString message,
                                                          bool fresh)
{
    const ApiResponse response =
        co_await client().fetch(ApiRequest::get(base() + suffix).withForceRefresh(fresh));
    const QJsonObject answer = KavandorApiClient::jsonAs<QJsonObject>(response.body);
    const QJsonValue list = answer.value(key);
    if (!list.isArray())
        throw JsonFormatError(message);
    QList<QJsonObject> items;
    for (const QJsonValue &item : list.toArray())
        if (item.isObject())
            items << item.toObject();
    co_return items;
}

QCoro::Task<QList<QJsonObject>> DeviceAgentApi::fetchPendingCommands()
{
    // Every poll must see the current queue: acknowledged commands leave it, new ones join it.
    return fetchList(QStringLiteral("/commands/pending"), QStringLiteral("commands"),
                     QStringLiteral("Unexpected pending-commands response: missing \"commands\" list"), true);
}

QCoro::Task<> DeviceAgentApi::ackCommand(QString commandId, QString result, QString error)
{
    const QString path =
        base() + QStringLiteral("/commands/") + ApiEndpoints::segment(commandId) + QStringLiteral("/ack");
    const QJsonObject body{{QStringLiteral("result"), result}, {QStringLiteral("error"), error}};
    co_await client().fetch(ApiRequest::post(path, body));
}

QCoro::Task<> DeviceAgentApi::reportLocation(QJsonObject location)
{
    co_await client().fetch(ApiRequest::post(base() + QStringLiteral("/location"), location));
}

QCoro::Task<> DeviceAgentApi::reportSims(QJsonArray sims)
{
    co_await client().fetch(ApiRequest::post(base() + QStringLiteral("/sim"), sims));
}

QCoro::Task<QList<QJsonObject>> DeviceAgentApi::getCurrentSims()
{
    return fetchList(QStringLiteral("/sim"), QStringLiteral("sims"),
                     QStringLiteral("Unexpected current-SIMs response: missing \"sims\" list"), false);
}

QCoro::Task<QJsonObject> DeviceAgentApi::uploadSelfie(QString imageUrl, QString imageHash,
                                                      QString triggerType, int attemptCount)
{
    const QJsonObject body{{QStringLiteral("image_url"), imageUrl},
                           {QStringLiteral("image_hash"), imageHash},
                           {QStringLiteral("trigger_type"), triggerType},
                           {QStringLiteral("attempt_count"), attemptCount}};
    const ApiResponse response =
        co_await client().fetch(ApiRequest::post(base() + QStringLiteral("/selfie"), body));
    co_return KavandorApiClient::jsonAs<QJsonObject>(response.body);
}

QCoro::Task<QList<QJsonObject>> DeviceAgentApi::getSelfies()
{
    return fetchList(QStringLiteral("/selfies"), QStringLiteral("selfies"),
                     QStringLiteral("Unexpected selfies response: missing \"selfies\" list"), false);
}

} // namespace kav::app
