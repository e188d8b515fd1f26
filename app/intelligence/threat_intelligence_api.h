#pragma once
// The intelligence feed's own HTTP client: the backend's Pegasus and community indicator sources
// and the public feeds. Its requests pass through none of the backend client's interceptors.
#include "intelligence/intelligence_models.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

namespace kav::app {

// A feed request that failed: transport, status, time-out or an answer over the size limit.
class FeedRequestError : public std::runtime_error {
public:
    explicit FeedRequestError(const QString &message);
};

class ThreatIntelligenceAPI : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds ConnectTimeout{30000};
    static constexpr std::chrono::milliseconds ReceiveTimeout{30000};
    // Feed answers are data only; one larger than this is refused unread.
    static constexpr qint64 DefaultMaxAnswerBytes = 50LL * 1024 * 1024;

    // Preference keys (text) of the two public feed addresses; absent or unusable values mean the
    // built-in addresses below. Only https, or http on a loopback host, is accepted.
    static inline const QString UrlhausFeedUrlKey = QStringLiteral("threat_intel_feed_urlhaus_url");
    static inline const QString OpenPhishFeedUrlKey = QStringLiteral("threat_intel_feed_openphish_url");
    static inline const QString DefaultUrlhausFeedUrl =
        QStringLiteral("https://urlhaus-api.abuse.ch/v1/urls/recent/");
    static inline const QString DefaultOpenPhishFeedUrl = QStringLiteral("https://openphish.com/feed.txt");

    static inline const QString AccessTokenKey = QStringLiteral("kavandor_auth_token");

    // `baseUrl`: the backend's feed address (API base URL + "/api/v1" + "/intelligence").
    explicit ThreatIntelligenceAPI(QString baseUrl, QObject *parent = nullptr);
    ~ThreatIntelligenceAPI() override;

    const QString &baseUrl() const { return m_baseUrl; }
    void setMaxAnswerBytes(qint64 bytes) { m_maxAnswerBytes = bytes; }
    qint64 maxAnswerBytes() const { return m_maxAnswerBytes; }

    // Fetches every source at once and merges them, in order, into an empty body (now, version 0).
    // A failing source contributes nothing; when neither backend source answers, throws
    // FeedRequestError, since nothing was learnt.
    QCoro::Task<ThreatIntelligenceData> fetchLatestIoCs();
    // One backend source; empty data on any failure (logged).
    QCoro::Task<ThreatIntelligenceData> fetchPegasusIoCs();
    QCoro::Task<ThreatIntelligenceData> fetchCommunityIoCs();
    // Downloads the public feeds one after the other ("abuse_ch", then "openphish"). Their content
    // adds no indicators: the result is always empty data.
    QCoro::Task<ThreatIntelligenceData> fetchPublicFeeds();

    // The public feeds as (key, address), from the settings.
    static QList<QPair<QString, QUrl>> publicFeeds();
    // True when `url` lies under the backend's feed address (same scheme, host and port, and a path
    // at or below the base path): only such requests carry the access token.
    bool isBackendAddress(const QUrl &url) const;

    // GETs `url`; throws FeedRequestError. The body, at most maxAnswerBytes() long.
    QCoro::Task<QByteArray> get(const QUrl &url);

private:
    QCoro::Task<std::optional<ThreatIntelligenceData>> fetchBackendSource(QString path, QString label);

    QString m_baseUrl;
    QUrl m_base;
    qint64 m_maxAnswerBytes = DefaultMaxAnswerBytes;
    QNetworkAccessManager *m_network;
};

} // namespace kav::app
