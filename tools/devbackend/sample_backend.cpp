#include "sample_backend.h"

#include "sample_analytics.h"
#include "sample_footprint.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QUrl>
#include <QUrlQuery>

namespace kav::devbackend {

// ---- requests and replies -------------------------------------------------------------------------

QJsonValue SampleRequest::json() const
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    return QJsonValue(QJsonValue::Undefined);
}

QString SampleRequest::queryItem(const QString &key) const
{
    return QUrlQuery(query).queryItemValue(key, QUrl::FullyDecoded);
}

SampleReply SampleReply::json(const QJsonValue &value, int status)
{
    SampleReply reply;
    reply.status = status;
    reply.body = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                 : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return reply;
}

SampleReply SampleReply::text(const QByteArray &body, const QByteArray &contentType)
{
    SampleReply reply;
    reply.body = body;
    reply.contentType = contentType;
    return reply;
}

SampleReply SampleReply::empty(int status)
{
    SampleReply reply;
    reply.status = status;
    reply.contentType.clear();
    return reply;
}

SampleReply SampleReply::error(int status, const QString &detail)
{
    return json(QJsonObject{{QStringLiteral("detail"), detail}}, status);
}

QByteArray sampleFile(const QString &relativePath)
{
    QFile file(QStringLiteral(":/kav_samples/") + relativePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// ---- handlers --------------------------------------------------------------------------------------

namespace {

using Args = QStringList;

QJsonObject sampleObject(const QString &relativePath)
{
    return QJsonDocument::fromJson(sampleFile(relativePath)).object();
}

// The recorded answer, as it is.
SampleHandler file(const char *relativePath)
{
    const QString path = QString::fromLatin1(relativePath);
    return [path](SampleBackend &, const SampleRequest &, const Args &) {
        const QByteArray body = sampleFile(path);
        if (body.isEmpty())
            return SampleReply::error(500, QStringLiteral("missing sample ") + path);
        return SampleReply::text(body, "application/json");
    };
}

// An answer made from the generated data.
SampleHandler generated(std::function<QJsonValue(const SampleData &)> make)
{
    return [make = std::move(make)](SampleBackend &backend, const SampleRequest &, const Args &) {
        return SampleReply::json(make(backend.data()));
    };
}

SampleHandler wrapped(const char *key, QJsonArray SampleData::*list)
{
    const QString name = QString::fromLatin1(key);
    return generated([name, list](const SampleData &data) { return QJsonObject{{name, data.*list}}; });
}

// An analytics answer for the request's "period".
SampleHandler forPeriod(QJsonObject (*make)(const SampleData &, const QString &))
{
    return [make](SampleBackend &backend, const SampleRequest &request, const Args &) {
        return SampleReply::json(make(backend.data(), request.queryItem(QStringLiteral("period"))));
    };
}

SampleHandler noContent()
{
    return [](SampleBackend &, const SampleRequest &, const Args &) { return SampleReply::empty(204); };
}

SampleHandler okObject(QJsonObject object)
{
    return [object = std::move(object)](SampleBackend &, const SampleRequest &, const Args &) {
        return SampleReply::json(object);
    };
}

QString nowText(const SampleBackend &backend)
{
    return backend.data().reference().toString(Qt::ISODate);
}

QString severityForCategory(const QString &category)
{
    return category == u"suspicious" ? QStringLiteral("medium") : QStringLiteral("high");
}

QJsonObject urlVerdict(const SampleBackend &backend, const QString &url)
{
    QJsonObject verdict = sampleObject(QStringLiteral("links/url_verdict.json"));
    const auto category = rules::badHostCategory(url, backend.data());
    const auto indicator = backend.data().indicatorByValue(rules::hostOf(url));
    verdict.insert("url", url);
    verdict.insert("domain", rules::hostOf(url));
    verdict.insert("is_safe", !category.has_value());
    verdict.insert("should_block", category.has_value() && *category != u"suspicious");
    verdict.insert("category", category.value_or(QStringLiteral("safe")));
    verdict.insert("threat_level", category ? severityForCategory(*category) : QStringLiteral("safe"));
    verdict.insert("confidence", category ? 0.92 : 0.8);
    verdict.insert("description",
                   category ? QStringLiteral("The address matches a known %1 pattern").arg(*category)
                            : QStringLiteral("No threat found"));
    verdict.insert("warnings",
                   category ? QJsonArray{QStringLiteral("Listed by threat intelligence")} : QJsonArray{});
    verdict.insert("block_reason", category ? QJsonValue(QStringLiteral("Known %1 site").arg(*category))
                                            : QJsonValue(QJsonValue::Null));
    verdict.insert("allow_override", !category.has_value() || *category == u"suspicious");
    verdict.insert("campaign_name",
                   indicator ? indicator->value("campaign_name") : QJsonValue(QJsonValue::Null));
    verdict.insert("cache_hit", false);
    verdict.insert("checked_at", nowText(backend));
    return verdict;
}

SampleReply checkUrl(SampleBackend &backend, const SampleRequest &request, const Args &)
{
    return SampleReply::json(urlVerdict(backend, request.json().toObject().value("url").toString()));
}

SampleReply checkUrls(SampleBackend &backend, const SampleRequest &request, const Args &)
{
    QJsonArray results;
    for (const QJsonValue &url : request.json().toObject().value("urls").toArray())
        results.append(urlVerdict(backend, url.toString()));
    return SampleReply::json(QJsonObject{{"results", results}});
}

SampleReply domainReputation(SampleBackend &backend, const SampleRequest &, const Args &args)
{
    QJsonObject reputation = sampleObject(QStringLiteral("links/domain_reputation.json"));
    const QString domain = args.value(0).toLower();
    const auto category = rules::badHostCategory(domain, backend.data());
    reputation.insert("domain", domain);
    reputation.insert("category", category.value_or(QStringLiteral("safe")));
    reputation.insert("threat_level", category ? severityForCategory(*category) : QStringLiteral("safe"));
    reputation.insert("risk_score", category ? 0.9 : 0.05);
    reputation.insert("is_malicious", category.has_value());
    reputation.insert("is_blocked", category.has_value() && *category != u"suspicious");
    reputation.insert("last_checked", nowText(backend));
    reputation.insert("cert_valid", !category.has_value());
    return SampleReply::json(reputation);
}

QJsonObject messageVerdict(const SampleBackend &backend, const QJsonObject &message, int n)
{
    QJsonObject verdict = sampleObject(QStringLiteral("messages/sms_verdict.json"));
    const QString body = message.value("body").toString();
    const auto scam = rules::scamCategory(body);
    QJsonArray urls;
    std::optional<QString> badLink;
    static const QRegularExpression linkPattern(
        QStringLiteral(R"((https?://\S+|\b[\w-]+(\.[\w-]+)+\.[a-z]{2,}\b))"));
    for (auto it = linkPattern.globalMatch(body); it.hasNext();) {
        const QString link = it.next().captured(0);
        const auto category = rules::badHostCategory(link, backend.data());
        if (category && !badLink)
            badLink = category;
        urls.append(
            QJsonObject{{"url", link},
                        {"domain", rules::hostOf(link)},
                        {"is_malicious", category.has_value()},
                        {"category", category.value_or(QStringLiteral("safe"))},
                        {"is_shortened", false},
                        {"severity", category ? severityForCategory(*category) : QStringLiteral("info")},
                        {"confidence", 0.9}});
    }
    const bool threat = scam || badLink;
    verdict.insert("id", QStringLiteral("ver-%1").arg(n));
    verdict.insert("message_id", QStringLiteral("msg-%1").arg(n));
    verdict.insert("content", body);
    verdict.insert("is_threat", threat);
    verdict.insert("threat_level", scam      ? QStringLiteral("high")
                                   : badLink ? QStringLiteral("high")
                                             : QStringLiteral("safe"));
    verdict.insert("threat_type", scam      ? *scam
                                  : badLink ? QStringLiteral("suspicious_link")
                                            : QStringLiteral("none"));
    verdict.insert("confidence", threat ? 0.9 : 0.75);
    verdict.insert("description", scam ? QStringLiteral("The message follows a known scam pattern")
                                  : badLink
                                      ? QStringLiteral("The message links to a known %1 site").arg(*badLink)
                                      : QStringLiteral("No threat found"));
    verdict.insert("recommendations",
                   threat ? QJsonArray{"Do not reply", "Delete the message"} : QJsonArray{});
    verdict.insert("urls", urls);
    verdict.insert(
        "pattern_matches",
        scam ? QJsonArray{QJsonObject{{"pattern_name", *scam}, {"pattern_type", "lure"}, {"confidence", 0.9}}}
             : QJsonArray{});
    verdict.insert("analyzed_at", nowText(backend));
    return verdict;
}

SampleReply analyzeSms(SampleBackend &backend, const SampleRequest &request, const Args &)
{
    return SampleReply::json(messageVerdict(backend, request.json().toObject(), 1));
}

SampleReply analyzeSmsBatch(SampleBackend &backend, const SampleRequest &request, const Args &)
{
    QJsonArray results;
    int n = 0;
    for (const QJsonValue &message : request.json().toObject().value("messages").toArray())
        results.append(messageVerdict(backend, message.toObject(), ++n));
    return SampleReply::json(QJsonObject{{"results", results}});
}

SampleReply analyzeScam(SampleBackend &, const SampleRequest &request, const Args &)
{
    const QJsonObject body = request.json().toObject();
    QString text;
    for (const char *key : {"content", "message", "text", "body", "transcript"})
        text += body.value(QLatin1String(key)).toString() + u' ';
    const auto scam = rules::scamCategory(text);
    const QJsonArray indicators =
        scam
            ? QJsonArray{QJsonObject{{"type", *scam},
                                     {"description", QStringLiteral("The text follows a known scam pattern")},
                                     {"confidence", 0.9}}}
            : QJsonArray{};
    const QJsonArray tips = scam ? QJsonArray{QStringLiteral("Do not send money or codes"),
                                              QStringLiteral("Contact the sender through a known channel")}
                                 : QJsonArray{};
    return SampleReply::json(QJsonObject{{"is_scam", scam.has_value()},
                                         {"scam_type", scam.value_or(QStringLiteral("none"))},
                                         {"severity", scam ? "high" : "none"},
                                         {"risk_score", scam ? 0.9 : 0.05},
                                         {"confidence", scam ? 0.9 : 0.7},
                                         {"indicators", indicators},
                                         {"safety_tips", tips}});
}

SampleReply phoneReputation(SampleBackend &backend, const SampleRequest &, const Args &args)
{
    const QString number = QUrl::fromPercentEncoding(args.value(0).toUtf8());
    const bool known = backend.data().indicatorByValue(number).has_value();
    const bool premium = number.startsWith(QLatin1String("+1900"));
    return SampleReply::json(QJsonObject{{"phone_number", number},
                                         {"is_scam", known || premium},
                                         {"risk_score", known     ? 0.9
                                                        : premium ? 0.6
                                                                  : 0.1},
                                         {"reports", known     ? 42
                                                     : premium ? 7
                                                               : 0},
                                         {"category", known     ? "scam"
                                                      : premium ? "premium_rate"
                                                                : "unknown"},
                                         {"risk_level", known     ? "high"
                                                        : premium ? "medium"
                                                                  : "low"}});
}

SampleReply scanQr(SampleBackend &backend, const SampleRequest &request, const Args &)
{
    QJsonObject verdict = sampleObject(QStringLiteral("links/qr_verdict.json"));
    const QString content = request.json().toObject().value("content").toString();
    const bool isUrl = content.contains(QLatin1String("://"));
    const auto category = isUrl ? rules::badHostCategory(content, backend.data()) : std::nullopt;
    verdict.insert("id", QStringLiteral("qr-1"));
    verdict.insert("raw_content", content);
    verdict.insert("content_type", isUrl ? "url" : "text");
    verdict.insert("threat_level", category ? severityForCategory(*category) : QStringLiteral("safe"));
    verdict.insert("threat_score", category ? 250 : 0);
    verdict.insert("threats", category ? QJsonArray{QJsonObject{{"type", *category},
                                                                {"severity", severityForCategory(*category)},
                                                                {"description", "Known bad address"},
                                                                {"evidence", rules::hostOf(content)}}}
                                       : QJsonArray{});
    verdict.insert(
        "parsed_content",
        QString::fromUtf8(QJsonDocument(QJsonObject{{"url", content}}).toJson(QJsonDocument::Compact)));
    verdict.insert("is_safe", !category.has_value());
    verdict.insert("should_block", category.has_value());
    verdict.insert("warnings", QJsonArray{});
    verdict.insert("recommendations", category ? QJsonArray{"Do not open the link"} : QJsonArray{});
    verdict.insert("scanned_at", nowText(backend));
    verdict.insert("analysis_duration", 1200);
    return SampleReply::json(verdict);
}

SampleReply checkIndicators(SampleBackend &backend, const SampleRequest &request, const Args &)
{
    QJsonArray results;
    for (const QJsonValue &item : request.json().toObject().value("indicators").toArray()) {
        const QString value = item.toObject().value("value").toString();
        QJsonObject result{{"value", value}, {"is_threat", false}};
        if (const auto indicator = backend.data().indicatorByValue(value)) {
            for (const char *key : {"type", "severity", "confidence", "tags", "campaign_name", "description",
                                    "mitre_techniques"})
                result.insert(QLatin1String(key), indicator->value(QLatin1String(key)));
            result.insert("is_threat", true);
        } else if (const auto category = rules::badHostCategory(value, backend.data())) {
            result.insert("is_threat", true);
            result.insert("type", "domain");
            result.insert("severity", severityForCategory(*category));
            result.insert("description", QStringLiteral("Matches a %1 pattern").arg(*category));
        }
        results.append(result);
    }
    return SampleReply::json(QJsonObject{{"results", results}});
}

SampleReply checkEmail(SampleBackend &backend, const SampleRequest &request, const Args &)
{
    QJsonObject result = sampleObject(QStringLiteral("exposure/email_check.json"));
    const QString email = request.json().toObject().value("email").toString().trimmed().toLower();
    // Addresses at example domains, or naming a breach, are found in the sample breaches.
    const bool breached = email.endsWith(QLatin1String("@example.com")) ||
                          email.contains(QLatin1String("pwned")) || email.contains(QLatin1String("breach"));
    result.insert("email", email);
    result.insert("is_breached", breached);
    if (!breached) {
        result.insert("breach_count", 0);
        result.insert("breaches", QJsonArray{});
        result.insert("exposed_data_types", QJsonArray{});
        result.insert("risk_level", "low");
        result.insert("recommendations", QJsonArray{});
        result.remove("first_breach");
        result.remove("latest_breach");
    } else {
        QJsonArray breaches = result.value("breaches").toArray();
        breaches.removeLast(); // the sample's second entry has no real date
        result.insert("breaches", breaches);
        result.insert("breach_count", breaches.size());
    }
    result.insert("checked_at", nowText(backend));
    return SampleReply::json(result);
}

// A new monitored asset: its id follows from the value, so adding the same value again names the same
// registration.
SampleReply addMonitoredAsset(SampleBackend &backend, const SampleRequest &request, const Args &)
{
    const QJsonObject body = request.json().toObject();
    const QString value = body.value("value").toString();
    if (value.isEmpty())
        return SampleReply::error(422, QStringLiteral("value is required"));
    const QByteArray digest =
        QCryptographicHash::hash(value.toUtf8(), QCryptographicHash::Sha1).toHex().left(8);
    return SampleReply::json(QJsonObject{{"id", QStringLiteral("dwm-") + QString::fromLatin1(digest)},
                                         {"asset_type", body.value("asset_type")},
                                         {"created_at", nowText(backend)},
                                         {"breach_count", 0}},
                             201);
}

SampleReply checkPassword(SampleBackend &, const SampleRequest &request, const Args &)
{
    // The prefix of the SHA-1 of "password", and every prefix of "123456"'s, are well known.
    const QString prefix = request.json().toObject().value("password_hash_prefix").toString().toUpper();
    const bool known = prefix == u"5BAA6" || prefix == u"7C4A8";
    return SampleReply::json(QJsonObject{{"is_breached", known},
                                         {"breach_count", known ? 9545824 : 0},
                                         {"hash_prefix", prefix},
                                         {"risk_level", known ? "critical" : "low"}});
}

// The security word of an access point as the Wi-Fi component described it ("WPA2-PSK" reads as WPA2);
// empty when it said nothing readable.
QString securityWord(const QString &described)
{
    const QString text = described.toUpper();
    for (const char *word : {"WPA3", "WPA2", "WPA", "WEP"})
        if (text.contains(QLatin1String(word)))
            return QString::fromLatin1(word);
    if (text.contains(QLatin1String("OPEN")) || text == u"NONE")
        return QStringLiteral("OPEN");
    return {};
}

// The rogue access-point check: every access point sent comes back classified, with what was sent of
// its name, address, signal, channel and joined state. An open network named like a protected one
// nearby is an evil twin, an open one called a free hotspot is suspicious, other open, WEP and WPA
// networks call for caution, and the rest are safe.
SampleReply scanRogueAps(SampleBackend &, const SampleRequest &request, const Args &)
{
    const QJsonArray sent = request.json().toObject().value("access_points").toArray();
    QSet<QString> protectedNames;
    for (const QJsonValue &value : sent) {
        const QJsonObject ap = value.toObject();
        const QString security = securityWord(ap.value("security").toString());
        if (security == u"WPA2" || security == u"WPA3")
            protectedNames.insert(ap.value("ssid").toString());
    }
    QJsonArray classified;
    int flagged = 0;
    for (const QJsonValue &value : sent) {
        const QJsonObject ap = value.toObject();
        QJsonObject entry;
        for (const char *key : {"ssid", "bssid", "vendor"})
            if (ap.value(QLatin1String(key)).isString())
                entry.insert(QLatin1String(key), ap.value(QLatin1String(key)));
        for (const char *key : {"signal_strength", "channel"})
            if (ap.value(QLatin1String(key)).isDouble())
                entry.insert(QLatin1String(key), ap.value(QLatin1String(key)).toInt());
        const int frequency = ap.value("frequency").toInt();
        if (!entry.contains("channel") && frequency > 2407)
            entry.insert("channel", frequency >= 5000   ? (frequency - 5000) / 5
                                    : frequency == 2484 ? 14
                                                        : (frequency - 2407) / 5);
        entry.insert("is_connected", ap.value("is_connected").toBool());

        const QString ssid = ap.value("ssid").toString();
        const QString security = securityWord(ap.value("security").toString());
        QString level = QStringLiteral("safe");
        QJsonArray threats;
        if (security == u"OPEN") {
            if (!ssid.isEmpty() && protectedNames.contains(ssid)) {
                level = QStringLiteral("dangerous");
                threats.append("evil_twin");
            } else if (ssid.contains(QLatin1String("free"), Qt::CaseInsensitive)) {
                level = QStringLiteral("suspicious");
                threats.append("fake_hotspot");
            } else {
                level = QStringLiteral("caution");
            }
            threats.append("open_network");
        } else if (security == u"WEP" || security == u"WPA") {
            level = QStringLiteral("caution");
            threats.append("weak_encryption");
        } else if (security.isEmpty()) {
            level = QStringLiteral("unknown");
        }
        if (!security.isEmpty())
            entry.insert("security", security);
        entry.insert("threat_level", level);
        entry.insert("threats", threats);
        flagged += level == u"dangerous" || level == u"suspicious";
        classified.append(entry);
    }
    return SampleReply::json(
        QJsonObject{{"access_points", classified}, {"scanned", sent.size()}, {"rogue_count", flagged}});
}

SampleReply registerDevice(SampleBackend &backend, const SampleRequest &request, const Args &)
{
    QString deviceId = request.json().toObject().value("device_id").toString();
    if (deviceId.isEmpty())
        return SampleReply::error(422, QStringLiteral("device_id is required"));
    return SampleReply::json(backend.registerDevice(deviceId), 201);
}

SampleReply refreshToken(SampleBackend &backend, const SampleRequest &request, const Args &)
{
    if (const auto answer = backend.renew(request.json().toObject().value("refresh_token").toString()))
        return SampleReply::json(*answer);
    return SampleReply::error(401, QStringLiteral("Invalid refresh token"));
}

SampleReply listIndicators(SampleBackend &backend, const SampleRequest &request, const Args &)
{
    bool ok = false;
    int limit = request.queryItem(QStringLiteral("limit")).toInt(&ok);
    if (!ok)
        limit = 100;
    const int page = std::max(1, request.queryItem(QStringLiteral("page")).toInt());
    return SampleReply::json(backend.data().indicatorPage(page, limit,
                                                          request.queryItem(QStringLiteral("type")),
                                                          request.queryItem(QStringLiteral("severity"))));
}

SampleHandler page(QJsonArray SampleData::*list, bool filterActive = false)
{
    return [list, filterActive](SampleBackend &backend, const SampleRequest &request, const Args &) {
        const QString active = request.queryItem(QStringLiteral("active"));
        QJsonArray items;
        for (const QJsonValue &item : backend.data().*list)
            if (!filterActive || active.isEmpty() ||
                item.toObject().value("is_active").toBool() == (active == u"true"))
                items.append(item);
        return SampleReply::json(QJsonObject{{"data", items},
                                             {"total", items.size()},
                                             {"limit", std::max<qsizetype>(50, items.size())},
                                             {"page", 1},
                                             {"has_more", false}});
    };
}

SampleReply markAlertRead(SampleBackend &backend, const SampleRequest &, const Args &args)
{
    if (!backend.data().markAlertRead(args.value(0)))
        return SampleReply::error(404, QStringLiteral("Alert not found"));
    return SampleReply::empty(204);
}

SampleReply fullAnalysis(SampleBackend &backend, const SampleRequest &request, const Args &)
{
    const QJsonArray &reports = backend.data().forensicReports;
    const QByteArray digest = QCryptographicHash::hash(request.body, QCryptographicHash::Md5);
    return SampleReply::json(reports.at(quint8(digest.at(0)) % reports.size()));
}

SampleReply graphNodes(SampleBackend &backend, const SampleRequest &request, const Args &)
{
    const QString query = request.queryItem(QStringLiteral("query")).toLower();
    QJsonArray nodes;
    for (const QJsonValue &node : backend.data().graphNodes)
        if (query.isEmpty() || node.toObject().value("label").toString().toLower().contains(query))
            nodes.append(node);
    return SampleReply::json(QJsonObject{{"nodes", nodes}});
}

SampleHandler setEnabled(QJsonArray SampleData::*list, bool enabled)
{
    return [list, enabled](SampleBackend &backend, const SampleRequest &, const Args &args) {
        QJsonArray &items = backend.data().*list;
        for (qsizetype i = 0; i < items.size(); ++i) {
            QJsonObject item = items.at(i).toObject();
            if (item.value("id").toString() == args.value(0)) {
                item.insert("is_enabled", enabled);
                items[i] = item;
                return SampleReply::empty(204);
            }
        }
        return SampleReply::error(404, QStringLiteral("Not found"));
    };
}

SampleReply createWebhook(SampleBackend &backend, const SampleRequest &request, const Args &)
{
    QJsonObject webhook = request.json().toObject();
    webhook.insert("id", QStringLiteral("wh-%1").arg(backend.data().webhooks.size() + 100));
    webhook.insert("is_enabled", webhook.value("is_enabled").toBool(true));
    backend.data().webhooks.append(webhook);
    return SampleReply::json(webhook, 201);
}

SampleReply deleteWebhook(SampleBackend &backend, const SampleRequest &, const Args &args)
{
    QJsonArray &hooks = backend.data().webhooks;
    for (qsizetype i = 0; i < hooks.size(); ++i) {
        if (hooks.at(i).toObject().value("id").toString() == args.value(0)) {
            hooks.removeAt(i);
            return SampleReply::empty(204);
        }
    }
    return SampleReply::error(404, QStringLiteral("Webhook not found"));
}

SampleReply executePlaybook(SampleBackend &backend, const SampleRequest &, const Args &args)
{
    QJsonArray &executions = backend.data().playbookExecutions;
    const QJsonObject execution{{"id", QStringLiteral("exe-%1").arg(executions.size() + 1)},
                                {"playbook_id", args.value(0)},
                                {"status", "running"},
                                {"started_at", nowText(backend)}};
    executions.prepend(execution);
    return SampleReply::json(execution);
}

SampleReply echoObject(SampleBackend &, const SampleRequest &request, const Args &)
{
    return SampleReply::json(request.json().toObject());
}

QByteArray intelligenceFeed(const SampleData &data, int offset)
{
    return QJsonDocument(data.intelligenceFeed(offset, 2)).toJson(QJsonDocument::Compact);
}

// Splits a table path into fixed pieces and "{name}" holes.
bool matchPath(const QString &pattern, const QString &path, QStringList &arguments)
{
    const QList<QStringView> want = QStringView(pattern).split(u'/');
    const QList<QStringView> have = QStringView(path).split(u'/');
    if (want.size() != have.size())
        return false;
    QStringList found;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want.at(i).startsWith(u'{') && want.at(i).endsWith(u'}')) {
            if (have.at(i).isEmpty())
                return false;
            found.append(QUrl::fromPercentEncoding(have.at(i).toUtf8()));
        } else if (want.at(i) != have.at(i)) {
            return false;
        }
    }
    arguments = found;
    return true;
}

} // namespace

// ---- the table -------------------------------------------------------------------------------------

const QList<SampleRoute> &sampleRoutes()
{
    using D = SampleData;
    static const QList<SampleRoute> routes{
        // Sign-in and health.
        {"POST", "/api/v1/auth/device", registerDevice, true},
        {"POST", "/api/v1/auth/refresh", refreshToken, true},
        {"GET", "/api/v1/health", okObject({{"status", "ok"}}), true},

        // Dashboard and statistics.
        {"GET", "/api/v1/stats/dashboard", generated([](const D &d) { return d.dashboardSummary(); })},
        {"GET", "/api/v1/stats/protection", generated([](const D &d) { return d.protectionStatus(); })},
        {"GET", "/api/v1/stats", generated([](const D &d) { return d.stats(); })},
        {"POST", "/api/v1/alerts/{alertId}/read", markAlertRead},

        // Threat-intelligence catalogue.
        {"GET", "/api/v1/indicators", listIndicators},
        {"POST", "/api/v1/indicators/check", checkIndicators},
        {"GET", "/api/v1/campaigns", page(&D::campaigns, true)},
        {"GET", "/api/v1/actors", page(&D::actors)},
        {"GET", "/api/v1/mitre/tactics", wrapped("tactics", &D::tactics)},
        {"GET", "/api/v1/mitre/techniques", wrapped("techniques", &D::techniques)},
        {"GET", "/api/v1/intel/sources", file("intelligence/intel_sources_catalogue.json")},
        {"POST", "/api/v1/sources", file("intelligence/source_created.json")},
        {"PATCH", "/api/v1/sources/{slug}", echoObject},

        // The intelligence feed.
        {"GET", "/api/v1/intelligence/pegasus",
         [](SampleBackend &b, const SampleRequest &, const Args &) {
             return SampleReply::text(intelligenceFeed(b.data(), 0), "application/json");
         }},
        {"GET", "/api/v1/intelligence/community",
         [](SampleBackend &b, const SampleRequest &, const Args &) {
             return SampleReply::text(intelligenceFeed(b.data(), 1), "application/json");
         }},

        // Correlation, graph, ML and analytics.
        {"GET", "/api/v1/correlation", wrapped("correlations", &D::correlations)},
        {"POST", "/api/v1/correlation/run", file("analytics/correlation_run.json")},
        {"GET", "/api/v1/graph/nodes", graphNodes},
        {"GET", "/api/v1/graph/relations", wrapped("relations", &D::graphRelations)},
        {"GET", "/api/v1/ml/models", generated(&analytics::mlModels)},
        {"GET", "/api/v1/ml/anomalies", generated(&analytics::anomalies)},
        {"GET", "/api/v1/ml/insights", generated(&analytics::insights)},
        {"GET", "/api/v1/analytics/detections", forPeriod(&analytics::detections)},
        {"GET", "/api/v1/analytics/geo", forPeriod(&analytics::geo)},
        {"GET", "/api/v1/analytics/alerts", forPeriod(&analytics::alerts)},
        {"GET", "/api/v1/analytics/threats", forPeriod(&analytics::threats)},
        {"POST", "/api/v1/analytics/reports", file("analytics/report_created.json")},

        // Message analysis.
        {"POST", "/api/v1/sms/analyze", analyzeSms},
        {"POST", "/api/v1/sms/analyze/batch", analyzeSmsBatch},
        {"POST", "/api/v1/sms/report-false-positive", noContent()},
        {"POST", "/api/v1/scam/analyze", analyzeScam},
        {"GET", "/api/v1/scam/patterns", file("messages/scam_patterns.json")},
        {"GET", "/api/v1/scam/phone/{number}", phoneReputation},

        // Links and QR codes.
        {"POST", "/api/v1/url/check", checkUrl},
        {"POST", "/api/v1/url/check/batch", checkUrls},
        {"GET", "/api/v1/url/reputation/{domain}", domainReputation},
        {"GET", "/api/v1/url/whitelist", file("links/url_whitelist.json")},
        {"GET", "/api/v1/url/blacklist", file("links/url_blacklist.json")},
        {"POST", "/api/v1/url/whitelist", file("links/url_list_added.json")},
        {"POST", "/api/v1/url/blacklist", file("links/url_list_added.json")},
        {"DELETE", "/api/v1/url/list/{id}", noContent()},
        {"POST", "/api/v1/qr/scan", scanQr},
        {"POST", "/api/v1/qr/report-false-positive", noContent()},

        // Personal exposure.
        {"POST", "/api/v1/darkweb/check/email", checkEmail},
        {"POST", "/api/v1/darkweb/check/password", checkPassword},
        {"GET", "/api/v1/darkweb/alerts", file("exposure/breach_alerts.json")},
        {"GET", "/api/v1/darkweb/monitor", file("exposure/darkweb_monitor.json")},
        {"POST", "/api/v1/darkweb/monitor", addMonitoredAsset},
        {"DELETE", "/api/v1/darkweb/monitor/{id}", noContent()},
        {"POST", "/api/v1/footprint/scan", footprintScan},
        {"POST", "/api/v1/footprint/removal", footprintRemoval},
        {"GET", "/api/v1/footprint/brokers", file("exposure/broker_catalogue.json")},
        {"POST", "/api/v1/social/username-scan", usernamePresence},
        {"GET", "/api/v1/apps/trackers", file("exposure/trackers.json")},
        {"GET", "/api/v1/supply-chain/trackers", file("exposure/tracker_signatures.json")},

        // Network.
        {"POST", "/api/v1/network/wifi/audit", file("network/wifi_audit.json")},
        {"POST", "/api/v1/network/rogue-ap/scan", scanRogueAps},
        {"GET", "/api/v1/network/rogue-ap/trusted", file("network/trusted_aps.json")},
        {"POST", "/api/v1/network/rogue-ap/trusted", echoObject},
        {"DELETE", "/api/v1/network/rogue-ap/trusted/{id}", noContent()},
        {"GET", "/api/v1/network/dns/leak-config", file("network/dns_leak_config.json")},
        {"POST", "/api/v1/network/dns/check", file("network/dns_check.json")},
        {"GET", "/api/v1/vpn/servers", file("network/vpn_servers.json")},
        {"GET", "/api/v1/vpn/blocked", file("network/vpn_rules.json")},

        // Device and anti-theft.
        {"POST", "/api/v1/device/{deviceId}/push-token", noContent()},
        {"GET", "/api/v1/device/{deviceId}/settings", file("device/anti_theft_settings.json")},
        {"PUT", "/api/v1/device/{deviceId}/settings", noContent()},
        {"GET", "/api/v1/device/{deviceId}/security-status", file("device/security_status.json")},
        {"GET", "/api/v1/device/{deviceId}/location/history", file("device/location_history.json")},
        {"GET", "/api/v1/device/{deviceId}/sim/history", file("device/sim_history.json")},
        {"POST", "/api/v1/device/{deviceId}/sim/trusted", noContent()},
        {"POST", "/api/v1/device/{deviceId}/locate", file("device/command.json")},
        {"POST", "/api/v1/device/{deviceId}/lock", file("device/command.json")},
        {"POST", "/api/v1/device/{deviceId}/ring", file("device/command.json")},
        {"POST", "/api/v1/device/{deviceId}/wipe", file("device/command.json")},
        {"POST", "/api/v1/device/{deviceId}/mark-stolen", noContent()},
        {"POST", "/api/v1/device/{deviceId}/mark-lost", noContent()},
        {"POST", "/api/v1/device/{deviceId}/mark-recovered", noContent()},
        // The device agent's own calls and the console's registration.
        {"POST", "/api/v1/device/register", okObject({{"status", "registered"}})},
        {"GET", "/api/v1/device/{deviceId}/commands/pending", file("device/pending_commands.json")},
        {"POST", "/api/v1/device/{deviceId}/commands/{commandId}/ack", noContent()},
        {"POST", "/api/v1/device/{deviceId}/location", noContent()},
        {"GET", "/api/v1/device/{deviceId}/sim", file("device/current_sims.json")},
        {"POST", "/api/v1/device/{deviceId}/sim", noContent()},
        {"POST", "/api/v1/device/{deviceId}/selfie", okObject({{"selfie_id", "selfie-1"}})},
        {"GET", "/api/v1/device/{deviceId}/selfies", file("device/selfies.json")},

        // Desktop and forensics.
        {"GET", "/api/v1/desktop/persistence", file("desktop/persistence.json")},
        {"GET", "/api/v1/desktop/firewall", file("desktop/firewall_rules.json")},
        {"POST", "/api/v1/desktop/network/rules", noContent()},
        {"DELETE", "/api/v1/desktop/network/rules/{id}", noContent()},
        {"GET", "/api/v1/desktop/virustotal/ip/{ip}", file("desktop/vt_ip.json")},
        {"GET", "/api/v1/desktop/virustotal/hash/{hash}", file("desktop/vt_hash.json")},
        {"POST", "/api/v1/forensics/full-analysis", fullAnalysis},
        {"GET", "/api/v1/forensics/iocs/stats", generated([](const D &d) { return d.iocStats(); })},
        {"GET", "/api/v1/forensics/capabilities", file("desktop/forensic_capabilities.json")},

        // Enterprise console.
        {"GET", "/api/v1/enterprise/compliance/frameworks",
         file("enterprise/console_compliance_frameworks.json")},
        {"GET", "/api/v1/enterprise/compliance/reports", file("enterprise/console_compliance_reports.json")},
        {"GET", "/api/v1/enterprise/compliance/controls",
         file("enterprise/console_compliance_controls.json")},
        {"POST", "/api/v1/enterprise/compliance/reports", file("enterprise/console_compliance_report.json")},
        {"GET", "/api/v1/enterprise/policies", file("enterprise/console_policies.json")},
        {"GET", "/api/v1/enterprise/stats", generated(&analytics::enterpriseStats)},
        {"GET", "/api/v1/siem/connections", wrapped("connections", &D::siemConnections)},
        {"GET", "/api/v1/siem/forwarders", file("enterprise/console_siem_forwarders.json")},
        {"GET", "/api/v1/siem/alerts", file("enterprise/console_siem_alerts.json")},
        {"GET", "/taxii2/", file("enterprise/taxii_servers.json")},
        {"GET", "/taxii2/collections/", file("enterprise/taxii_collections.json")},
        {"GET", "/taxii2/collections/{collectionId}/objects", file("enterprise/stix_objects.json")},
        {"GET", "/api/v1/webhooks", wrapped("webhooks", &D::webhooks)},
        {"POST", "/api/v1/webhooks", createWebhook},
        {"DELETE", "/api/v1/webhooks/{id}", deleteWebhook},
        {"POST", "/api/v1/webhooks/{id}/test", file("enterprise/webhook_test.json")},
        {"POST", "/api/v1/webhooks/{id}/enable", setEnabled(&D::webhooks, true)},
        {"POST", "/api/v1/webhooks/{id}/disable", setEnabled(&D::webhooks, false)},
        {"GET", "/api/v1/playbooks", wrapped("playbooks", &D::playbooks)},
        {"GET", "/api/v1/playbooks/executions", wrapped("executions", &D::playbookExecutions)},
        {"POST", "/api/v1/playbooks/{id}/execute", executePlaybook},
        {"POST", "/api/v1/playbooks/{id}/enable", setEnabled(&D::playbooks, true)},
        {"POST", "/api/v1/playbooks/{id}/disable", setEnabled(&D::playbooks, false)},
        {"GET", "/api/v1/integrations", file("enterprise/console_integrations.json")},
        {"PATCH", "/api/v1/integrations/{id}", file("enterprise/integration.json")},

        // The public feeds, in their own formats.
        {"GET", "/feeds/urlhaus/v1/urls/recent/",
         [](SampleBackend &b, const SampleRequest &, const Args &) {
             return SampleReply::text(b.data().urlhausRecent(), "application/json");
         },
         true},
        {"GET", "/feeds/openphish/feed.txt",
         [](SampleBackend &b, const SampleRequest &, const Args &) {
             return SampleReply::text(b.data().openPhishFeed());
         },
         true},
    };
    return routes;
}

// ---- state -----------------------------------------------------------------------------------------

SampleBackend::SampleBackend(SampleBackendOptions options)
    : m_options(std::move(options)), m_data(m_options.reference, m_options.seed)
{
}

QByteArray SampleBackend::newToken(const char *prefix)
{
    // Random, so a token cannot be guessed from the order of issue.
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
    ++m_tokenCounter;
    return QByteArray(prefix) +
           bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

QJsonObject SampleBackend::registerDevice(const QString &deviceId)
{
    const QByteArray access = newToken("dev-at-");
    const QByteArray refresh = newToken("dev-rt-");
    m_accessTokens.insert(access, now().addSecs(m_options.tokenLifetime.count()));
    m_refreshTokens.insert(refresh);
    return QJsonObject{{"device_id", deviceId},
                       {"api_key", QString::fromLatin1(access)},
                       {"refresh_token", QString::fromLatin1(refresh)},
                       {"status", "registered"}};
}

std::optional<QJsonObject> SampleBackend::renew(const QString &refreshToken)
{
    if (!m_refreshTokens.remove(refreshToken.toLatin1()))
        return std::nullopt;
    const QByteArray access = newToken("dev-at-");
    const QByteArray refresh = newToken("dev-rt-");
    m_accessTokens.insert(access, now().addSecs(m_options.tokenLifetime.count()));
    m_refreshTokens.insert(refresh);
    return QJsonObject{{"token", QString::fromLatin1(access)},
                       {"refresh_token", QString::fromLatin1(refresh)}};
}

QDateTime SampleBackend::now() const
{
    return m_options.now ? m_options.now() : QDateTime::currentDateTimeUtc();
}

bool SampleBackend::acceptsToken(const QByteArray &bearer) const
{
    const auto it = m_accessTokens.constFind(bearer);
    return it != m_accessTokens.cend() && now() < *it;
}

SampleReply SampleBackend::answer(const SampleRequest &request)
{
    const QByteArray method = request.method.toUpper();
    bool pathKnown = false;
    for (const SampleRoute &route : sampleRoutes()) {
        QStringList arguments;
        if (!matchPath(route.path, request.path, arguments))
            continue;
        pathKnown = true;
        if (route.method != method)
            continue;
        if (!route.open && m_options.requireToken && !acceptsToken(request.bearer))
            return SampleReply::error(401, QStringLiteral("Not authenticated"));
        return route.handler(*this, request, arguments);
    }
    return pathKnown ? SampleReply::error(405, QStringLiteral("Method Not Allowed"))
                     : SampleReply::error(404, QStringLiteral("Not Found"));
}

} // namespace kav::devbackend
