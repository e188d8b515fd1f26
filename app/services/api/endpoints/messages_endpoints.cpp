#include "services/api/endpoints/messages_endpoints.h"

#include "models/api/json_reader.h"
#include "services/api/kavandor_api_client.h"

namespace kav::app {

KavandorApiClient &MessageEndpoints::client()
{
    return static_cast<KavandorApiClient &>(*this);
}

QCoro::Task<SmsAnalysisResult> MessageEndpoints::analyzeSms(SmsAnalysisRequest request)
{
    ApiRequest httpRequest = ApiRequest::post(QStringLiteral("/api/v1/sms/analyze"), request.toJson());
    const auto body = co_await client().call(std::move(httpRequest));
    co_return SmsAnalysisResult::fromJson(KavandorApiClient::readObject(body));
}

QCoro::Task<QList<SmsAnalysisResult>> MessageEndpoints::analyzeSmssBatch(QList<SmsAnalysisRequest> requests)
{
    QJsonArray messages;
    for (const auto &request : requests)
        messages.append(request.toJson());
    const QJsonObject payload{{QStringLiteral("messages"), messages}};
    ApiRequest httpRequest = ApiRequest::post(QStringLiteral("/api/v1/sms/analyze/batch"), payload);
    const auto body = co_await client().call(std::move(httpRequest));
    co_return json::listOf<SmsAnalysisResult>(KavandorApiClient::asList(body, QStringLiteral("results")),
                                              &SmsAnalysisResult::fromJson);
}

QCoro::Task<> MessageEndpoints::reportSmsFalsePositive(QString messageId, QString content)
{
    const QJsonObject payload{{QStringLiteral("message_id"), messageId},
                              {QStringLiteral("content"), content}};
    ApiRequest httpRequest = ApiRequest::post(QStringLiteral("/api/v1/sms/report-false-positive"), payload);
    const auto body = co_await client().call(std::move(httpRequest));
    Q_UNUSED(body);
}

QCoro::Task<QJsonObject> MessageEndpoints::analyzeScam(QJsonObject request)
{
    ApiRequest httpRequest = ApiRequest::post(QStringLiteral("/api/v1/scam/analyze"), request);
    const auto body = co_await client().call(std::move(httpRequest));
    co_return KavandorApiClient::readObjectOrEmpty(body);
}

QCoro::Task<QJsonArray> MessageEndpoints::getScamPatterns()
{
    ApiRequest httpRequest = ApiRequest::get(QStringLiteral("/api/v1/scam/patterns"));
    const auto body = co_await client().call(std::move(httpRequest));
    co_return KavandorApiClient::readRequiredList(
        body, QStringLiteral("scam_types"),
        QStringLiteral("Unexpected scam patterns response: missing \"scam_types\" list"));
}

QCoro::Task<QJsonObject> MessageEndpoints::getPhoneReputation(QString phoneNumber)
{
    ApiRequest httpRequest = ApiRequest::get(ApiEndpoints::scamPhoneReputation(phoneNumber));
    const auto body = co_await client().call(std::move(httpRequest));
    co_return KavandorApiClient::readObjectOrEmpty(body);
}

} // namespace kav::app
