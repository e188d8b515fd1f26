#include "intelligence/threat_intelligence_api.h"

#include "core/clock.h"
#include "core/error_text.h"
#include "core/preference_store.h"
#include "platform/secure_storage.h"
#include "services/api/api_config.h"
#include "services/api/kavandor_api_client.h"

#include <QCoro/QCoroNetworkReply>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <exception>
#include <memory>

namespace kav::app {

FeedRequestError::FeedRequestError(const QString &message) : std::runtime_error(message.toStdString()) {}

namespace {

QUrl feedAddress(const QString &key, const QString &fallback)
{
    std::optional<QString> configured;
    try {
        configured = PreferenceStore::instance().getString(key);
    } catch (const std::exception &error) {
        qDebug().noquote() << "[ThreatIntel] Cannot read" << key
                           << "- using the built-in address:" << error.what();
    }
    if (configured) {
        if (const auto accepted = acceptedBackendUrl(*configured, BackendUrlKind::Http))
            return QUrl(*accepted);
    }
    return QUrl(fallback);
}

// Aborts a transfer that stalls: no connection within the connect time-out, or no data for the
// receive time-out; and one whose answer grows past the size limit.
class TransferGuard : public QObject {
public:
    TransferGuard(QNetworkReply *reply, qint64 maxBytes)
        : QObject(reply), m_reply(reply), m_timer(Clock::instance().createTimer(this)), m_maxBytes(maxBytes)
    {
        m_timer->setSingleShot(true);
        connect(m_timer, &ClockTimer::timeout, this, [this] {
            failure = m_connected ? QStringLiteral("No answer was received within %1 ms")
                                        .arg(ThreatIntelligenceAPI::ReceiveTimeout.count())
                                  : QStringLiteral("The connection was not established within %1 ms")
                                        .arg(ThreatIntelligenceAPI::ConnectTimeout.count());
            m_reply->abort();
        });
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] {
            m_connected = true;
            const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > m_maxBytes)
                refuseTooLarge(length.toLongLong());
            else
                m_timer->start(ThreatIntelligenceAPI::ReceiveTimeout);
        });
        connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
            m_connected = true;
            if (received > m_maxBytes)
                refuseTooLarge(received);
            else if (!failure)
                m_timer->start(ThreatIntelligenceAPI::ReceiveTimeout);
        });
        m_timer->start(ThreatIntelligenceAPI::ConnectTimeout);
    }

    void stop() { m_timer->stop(); }

    std::optional<QString> failure;

private:
    void refuseTooLarge(qint64 bytes)
    {
        if (failure)
            return;
        failure = QStringLiteral("The answer is too large (%1 bytes; at most %2 are accepted)")
                      .arg(bytes)
                      .arg(m_maxBytes);
        m_timer->stop();
        m_reply->abort();
    }

    QNetworkReply *m_reply;
    ClockTimer *m_timer;
    qint64 m_maxBytes;
    bool m_connected = false;
};

struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace

ThreatIntelligenceAPI::ThreatIntelligenceAPI(QString baseUrl, QObject *parent)
    : QObject(parent), m_baseUrl(std::move(baseUrl)), m_base(m_baseUrl),
      m_network(new QNetworkAccessManager(this))
{
}

ThreatIntelligenceAPI::~ThreatIntelligenceAPI() = default;

QList<QPair<QString, QUrl>> ThreatIntelligenceAPI::publicFeeds()
{
    return {
        {QStringLiteral("abuse_ch"), feedAddress(UrlhausFeedUrlKey, DefaultUrlhausFeedUrl)},
        {QStringLiteral("openphish"), feedAddress(OpenPhishFeedUrlKey, DefaultOpenPhishFeedUrl)},
    };
}

bool ThreatIntelligenceAPI::isBackendAddress(const QUrl &url) const
{
    if (!m_base.isValid() || !url.isValid())
        return false;
    if (url.scheme().compare(m_base.scheme(), Qt::CaseInsensitive) != 0 ||
        url.host().compare(m_base.host(), Qt::CaseInsensitive) != 0 || url.port(-1) != m_base.port(-1) ||
        !url.userInfo().isEmpty())
        return false;
    QString basePath = m_base.path();
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    const QString path = url.path();
    return path == basePath || path.startsWith(basePath + u'/') || basePath.isEmpty();
}

QCoro::Task<QByteArray> ThreatIntelligenceAPI::get(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setRawHeader("Content-Type", "application/json");
    if (isBackendAddress(url)) {
        // The token goes to the backend only, and never follows a redirect to another origin.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::SameOriginRedirectPolicy);
        // A device registration still under way brings the token this request needs.
        co_await KavandorApiClient::instance().registrationSettled();
        std::optional<QString> token;
        try {
            token = co_await SecureStorage::instance().read(AccessTokenKey);
        } catch (const std::exception &error) {
            qDebug().noquote() << "[ThreatIntel] Cannot read the access token:" << error.what();
        }
        if (token && !token->isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    }

    std::unique_ptr<QNetworkReply, DeleteLater> reply(m_network->get(request));
    auto *guard = new TransferGuard(reply.get(), m_maxAnswerBytes);
    co_await reply.get();
    guard->stop();

    if (guard->failure)
        throw FeedRequestError(*guard->failure);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (reply->error() != QNetworkReply::NoError && !status.isValid())
        throw FeedRequestError(reply->errorString());
    const int code = status.toInt();
    if (code < 200 || code > 299)
        throw FeedRequestError(QStringLiteral("Request failed with status code %1").arg(code));
    QByteArray body = reply->readAll();
    if (body.size() > m_maxAnswerBytes)
        throw FeedRequestError(QStringLiteral("The answer is too large (%1 bytes)").arg(body.size()));
    co_return body;
}

QCoro::Task<std::optional<ThreatIntelligenceData>> ThreatIntelligenceAPI::fetchBackendSource(QString path,
                                                                                             QString label)
{
    try {
        const QByteArray body = co_await get(QUrl(m_baseUrl + path));
        co_return ThreatIntelligenceData::fromJsonText(body);
    } catch (const std::exception &error) {
        qDebug().noquote() << QStringLiteral("Error fetching %1 IoCs: ").arg(label) + errorText(error);
    }
    co_return std::nullopt;
}

QCoro::Task<ThreatIntelligenceData> ThreatIntelligenceAPI::fetchPegasusIoCs()
{
    auto data = co_await fetchBackendSource(QStringLiteral("/pegasus"), QStringLiteral("Pegasus"));
    co_return data ? std::move(*data) : ThreatIntelligenceData::empty();
}

QCoro::Task<ThreatIntelligenceData> ThreatIntelligenceAPI::fetchCommunityIoCs()
{
    auto data = co_await fetchBackendSource(QStringLiteral("/community"), QStringLiteral("community"));
    co_return data ? std::move(*data) : ThreatIntelligenceData::empty();
}

QCoro::Task<ThreatIntelligenceData> ThreatIntelligenceAPI::fetchPublicFeeds()
{
    try {
        for (const auto &[key, url] : publicFeeds()) {
            try {
                // Downloaded and bounded in size; the content is never interpreted.
                const QByteArray content = co_await get(url);
                Q_UNUSED(content);
            } catch (const std::exception &error) {
                qDebug().noquote() << QStringLiteral("Error fetching %1: ").arg(key) + errorText(error);
            }
        }
    } catch (const std::exception &error) {
        qDebug().noquote() << "Error fetching public feeds: " + errorText(error);
    }
    co_return ThreatIntelligenceData::empty();
}

QCoro::Task<ThreatIntelligenceData> ThreatIntelligenceAPI::fetchLatestIoCs()
{
    try {
        // Tasks start at once: the three fetches run side by side.
        auto pegasusTask = fetchBackendSource(QStringLiteral("/pegasus"), QStringLiteral("Pegasus"));
        auto communityTask = fetchBackendSource(QStringLiteral("/community"), QStringLiteral("community"));
        auto publicTask = fetchPublicFeeds();
        const auto pegasus = co_await std::move(pegasusTask);
        const auto community = co_await std::move(communityTask);
        const auto publicFeedData = co_await std::move(publicTask);

        if (!pegasus && !community)
            throw FeedRequestError(QStringLiteral("no intelligence source answered"));

        ThreatIntelligenceData merged = ThreatIntelligenceData::empty();
        if (pegasus)
            merged.merge(*pegasus);
        if (community)
            merged.merge(*community);
        merged.merge(publicFeedData);
        co_return merged;
    } catch (const std::exception &error) {
        qDebug().noquote() << "Error fetching threat intelligence: " + errorText(error);
        throw;
    }
}

} // namespace kav::app
