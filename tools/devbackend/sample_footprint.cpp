#include "sample_footprint.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kav::devbackend {

namespace {

QByteArray digestOf(const QString &text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1);
}

QString isoSecondsAgo(const SampleBackend &backend, qint64 seconds)
{
    return backend.data().reference().addSecs(-seconds).toString(Qt::ISODate);
}

} // namespace

SampleReply footprintScan(SampleBackend &backend, const SampleRequest &request, const QStringList &)
{
    const QString email = request.json().toObject().value(QStringLiteral("email")).toString();
    const QByteArray digest = digestOf(email);
    const QJsonArray catalogue =
        QJsonDocument::fromJson(sampleFile(QStringLiteral("exposure/broker_catalogue.json"))).array();
    QJsonArray findings;
    int found = 0;
    for (qsizetype i = 0; i < catalogue.size(); ++i) {
        const QJsonObject broker = catalogue.at(i).toObject();
        // Every broker but one lists the person; which one is spared depends on the address.
        const bool listed = i != qsizetype(quint8(digest.at(0)) % catalogue.size());
        found += listed ? 1 : 0;
        findings.append(
            QJsonObject{{"broker_id", broker.value("id")},
                        {"broker_name", broker.value("name")},
                        {"broker_url", broker.value("domain").isString() ? broker.value("domain")
                                                                         : broker.value("site_url")},
                        {"category", broker.value("category")},
                        {"found", listed},
                        {"opt_out_method", broker.value("opt_out_method")},
                        {"estimated_days", broker.value("processing_days")},
                        {"opt_out_difficulty", broker.value("opt_out_difficulty")},
                        {"data_types", broker.value("data_types")}});
    }
    const QJsonArray exposures{
        QJsonObject{{"id", "exp-1"},
                    {"type", "email"},
                    {"source_name", "Forum breach"},
                    {"severity", "high"},
                    {"first_seen", isoSecondsAgo(backend, 86400 * 40)}},
        QJsonObject{{"id", "exp-2"}, {"type", "phone"}, {"source", "data_broker"}, {"severity", "medium"}},
        QJsonObject{
            {"id", "exp-3"}, {"type", "address"}, {"source_name", "public_record"}, {"severity", "low"}}};
    return SampleReply::json(
        QJsonObject{{"id", QStringLiteral("fps-") + QString::fromLatin1(digest.toHex().left(8))},
                    {"status", "completed"},
                    {"started_at", isoSecondsAgo(backend, 5)},
                    {"completed_at", isoSecondsAgo(backend, 0)},
                    {"breaches_found", 1},
                    {"dark_web_exposures", 0},
                    {"data_brokers_found", found},
                    {"total_exposures", exposures.size()},
                    {"risk_score", 37.5},
                    {"risk_level", "medium"},
                    {"broker_findings", findings},
                    {"exposures", exposures}});
}

SampleReply footprintRemoval(SampleBackend &backend, const SampleRequest &request, const QStringList &)
{
    QString broker = request.json().toObject().value(QStringLiteral("broker_id")).toString();
    if (broker.isEmpty())
        broker = QStringLiteral("unknown");
    static const char *const statuses[] = {"pending", "in_progress", "completed", "queued", "rejected"};
    const int pick = quint8(digestOf(broker).at(0)) % 5;
    return SampleReply::json(QJsonObject{{"id", QStringLiteral("rm-") + broker},
                                         {"broker_id", broker},
                                         {"status", statuses[pick]},
                                         {"created_at", isoSecondsAgo(backend, 86400 * pick)}});
}

SampleReply usernamePresence(SampleBackend &, const SampleRequest &request, const QStringList &)
{
    const QString username = request.json().toObject().value(QStringLiteral("username")).toString();
    const QByteArray digest = digestOf(username);
    const QList<std::pair<const char *, const char *>> platforms{
        {"GitHub", "github.com"},       {"Reddit", "reddit.com"}, {"Instagram", "instagram.com"},
        {"TikTok", "tiktok.com"},       {"Twitter/X", "x.com"},   {"YouTube", "youtube.com"},
        {"Pinterest", "pinterest.com"}, {"Twitch", "twitch.tv"}};
    QJsonArray results;
    for (qsizetype i = 0; i < platforms.size(); ++i) {
        const int bits = quint8(digest.at(i)) % 3;
        results.append(QJsonObject{
            {"platform", platforms.at(i).first},
            {"url",
             QStringLiteral("https://%1/%2").arg(QString::fromLatin1(platforms.at(i).second), username)},
            {"status", bits == 0   ? "found"
                       : bits == 1 ? "not_found"
                                   : "blocked"}});
    }
    return SampleReply::json(QJsonObject{{"username", username}, {"results", results}});
}

} // namespace kav::devbackend
