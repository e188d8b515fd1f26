#pragma once
// The message analysis endpoints of the backend client. KavandorApiClient inherits this class, so the
// methods are called on the client itself (KavandorApiClient::instance().method(...)).
#include "models/api/message_models.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace kav::app {

class KavandorApiClient;

class MessageEndpoints {
public:
    // POST /api/v1/sms/analyze with the request's JSON; the verdict (format and type errors of the
    // verdict reader pass unchanged).
    QCoro::Task<SmsAnalysisResult> analyzeSms(SmsAnalysisRequest request);
    // POST /api/v1/sms/analyze/batch with {"messages": [...]}; the verdicts under "results" (or a
    // bare array), empty when the answer holds no list. One bad verdict fails the whole batch.
    QCoro::Task<QList<SmsAnalysisResult>> analyzeSmssBatch(QList<SmsAnalysisRequest> requests);
    // POST /api/v1/sms/report-false-positive with {"message_id", "content"}.
    QCoro::Task<> reportSmsFalsePositive(QString messageId, QString content);
    // POST /api/v1/scam/analyze with the caller's object; the answer object ({} for no body).
    QCoro::Task<QJsonObject> analyzeScam(QJsonObject request);
    // GET /api/v1/scam/patterns: the "scam_types" list; ApiError "BAD_RESPONSE" without it.
    QCoro::Task<QJsonArray> getScamPatterns();
    // GET /api/v1/scam/phone/{number} with the number percent-encoded as one segment ("+" is
    // "%2B"); the answer object ({} for no body).
    QCoro::Task<QJsonObject> getPhoneReputation(QString phoneNumber);

private:
    KavandorApiClient &client();
};

} // namespace kav::app
