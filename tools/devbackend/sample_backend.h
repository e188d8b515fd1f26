#pragma once
// The sample backend: every REST path the client speaks, the TAXII paths, the intelligence feed and
// the two public-feed formats, answered from one route table. The answers come from the recorded
// samples (tests/data/api, built in as resources under ":/kav_samples") or, where a screen wants a
// believable amount of data, from SampleData. The dev backend serves it over HTTP; the tests' fake
// backend answers from the same table.
//
// Adding an endpoint: one line in the table in sample_backend.cpp naming the method, the path (a
// "{name}" piece matches one path segment) and the sample file.
#include "sample_data.h"

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QList>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>

namespace kav::devbackend {

struct SampleRequest {
    QByteArray method; // "GET", "POST", ...
    QString path;      // as sent: percent-encoded, without the query
    QString query;     // without '?'
    QByteArray bearer; // the token of "Authorization: Bearer …", empty when none
    QByteArray body;

    QJsonValue json() const; // the body as JSON (undefined when it does not parse)
    QString queryItem(const QString &key) const;
};

struct SampleReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";

    static SampleReply json(const QJsonValue &value, int status = 200);
    static SampleReply text(const QByteArray &body,
                            const QByteArray &contentType = "text/plain; charset=utf-8");
    static SampleReply empty(int status = 204);
    static SampleReply error(int status, const QString &detail);
};

class SampleBackend;
using SampleHandler = std::function<SampleReply(SampleBackend &backend, const SampleRequest &request,
                                                const QStringList &pathArguments)>;

struct SampleRoute {
    QByteArray method;
    QString path; // "/api/v1/webhooks/{id}/test"
    SampleHandler handler;
    bool open = false; // answered without a token (registration, renewal, health, public feeds)
};

// The table, in the order of the client's endpoint families.
const QList<SampleRoute> &sampleRoutes();

// The bytes of a built-in sample (path relative to tests/data/api); empty when there is none.
QByteArray sampleFile(const QString &relativePath);

struct SampleBackendOptions {
    // Check "Authorization: Bearer" on every route that is not open (401 without a valid token).
    bool requireToken = true;
    std::chrono::seconds tokenLifetime{3600};
    QDateTime reference = QDateTime::currentDateTimeUtc(); // "now" of the generated data
    quint32 seed = SampleData::DefaultSeed;
    // The clock of token expiry (the system clock when empty).
    std::function<QDateTime()> now;
};

// The state behind the table: the generated data, the tokens issued, what the user changed.
class SampleBackend {
public:
    explicit SampleBackend(SampleBackendOptions options = {});

    SampleReply answer(const SampleRequest &request);
    // Whether `bearer` is a live access token (the WebSocket handshake asks too).
    bool acceptsToken(const QByteArray &bearer) const;

    const SampleData &data() const { return m_data; }
    SampleData &data() { return m_data; }
    const SampleBackendOptions &options() const { return m_options; }

    // Tokens: an access token lives tokenLifetime; a refresh token is good for one renewal.
    QJsonObject registerDevice(const QString &deviceId);
    std::optional<QJsonObject> renew(const QString &refreshToken);

private:
    QByteArray newToken(const char *prefix);
    QDateTime now() const;

    SampleBackendOptions m_options;
    SampleData m_data;
    QHash<QByteArray, QDateTime> m_accessTokens; // token -> expiry
    QSet<QByteArray> m_refreshTokens;
    quint64 m_tokenCounter = 0;
};

} // namespace kav::devbackend
