#pragma once
// The link and QR endpoints of the backend client. KavandorApiClient inherits this class, so the
// methods are called on the client itself (KavandorApiClient::instance().method(...)).
#include "models/api/link_models.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace kav::app {

class KavandorApiClient;

class LinkEndpoints {
public:
    // POST /api/v1/url/check with {"url"}; the verdict.
    QCoro::Task<UrlReputationResult> checkUrl(QString url);
    // POST /api/v1/url/check/batch with {"urls"}; the verdicts under "results" (or a bare array),
    // empty when the answer holds no list. One bad verdict fails the whole batch.
    QCoro::Task<QList<UrlReputationResult>> checkUrlsBatch(QStringList urls);
    // GET /api/v1/url/reputation/{domain} (one percent-encoded segment); the domain record.
    QCoro::Task<DomainReputation> getDomainReputation(QString domain);
    // POST /api/v1/qr/scan with the request's JSON; the verdict.
    QCoro::Task<QrScanResult> scanQrCode(QrScanRequest request);
    // POST /api/v1/qr/report-false-positive with {"content", "reason"}.
    QCoro::Task<> reportQrFalsePositive(QString content);

private:
    KavandorApiClient &client();
};

} // namespace kav::app
