#include "models/api/secops_models.h"

#include "models/api/enterprise_fields.h"
#include "models/api/json_reader.h"

#include <QUrl>

namespace kav::app {

namespace {

QString text(const QJsonObject &json, const QString &key, const QString &fallback = {})
{
    return json::string(json, key, fallback);
}

QString text2(const QJsonObject &json, const QString &first, const QString &second, const QString &fallback)
{
    return wire::strictText(wire::firstPresent(json, first, second), first).value_or(fallback);
}

bool flag2(const QJsonObject &json, const QString &first, const QString &second, bool fallback)
{
    return wire::strictFlag(wire::firstPresent(json, first, second), first).value_or(fallback);
}

qint64 count(const QJsonObject &json, const QString &key, qint64 fallback = 0)
{
    return wire::truncatedNumber(json::present(json, key), key).value_or(fallback);
}

qint64 count2(const QJsonObject &json, const QString &first, const QString &second, qint64 fallback = 0)
{
    return wire::truncatedNumber(wire::firstPresent(json, first, second), first).value_or(fallback);
}

std::optional<QDateTime> time(const std::optional<QJsonValue> &value)
{
    if (!value)
        return std::nullopt;
    return wire::timeOf(QJsonValue(wire::valueText(*value)));
}

QString oneDecimal(double value, const char *unit)
{
    return QString::number(value, 'f', 1) + QString::fromLatin1(unit);
}

} // namespace

SiemConnection SiemConnection::fromJson(const QJsonObject &json)
{
    SiemConnection c;
    c.name = text(json, QStringLiteral("name"));
    c.type = text(json, QStringLiteral("type"));
    c.endpoint = text(json, QStringLiteral("endpoint"));
    c.isConnected = flag2(json, QStringLiteral("is_connected"), QStringLiteral("isConnected"), false);
    c.eventsPerMinute = count2(json, QStringLiteral("events_per_minute"), QStringLiteral("eventsPerMinute"));
    c.eventsSent = count2(json, QStringLiteral("events_sent"), QStringLiteral("eventsSent"));
    c.errors = count(json, QStringLiteral("errors"));
    c.lastSync = time(wire::firstPresent(json, QStringLiteral("last_sync"), QStringLiteral("lastSync")));
    return c;
}

EventForwarder EventForwarder::fromJson(const QJsonObject &json)
{
    EventForwarder f;
    f.name = text(json, QStringLiteral("name"));
    f.destination = text(json, QStringLiteral("destination"));
    if (const auto types =
            wire::firstPresent(json, QStringLiteral("event_types"), QStringLiteral("eventTypes")))
        f.eventTypes = wire::textList(*types);
    f.format = text(json, QStringLiteral("format"), QStringLiteral("JSON"));
    f.batchSize = count2(json, QStringLiteral("batch_size"), QStringLiteral("batchSize"), 100);
    f.isEnabled = flag2(json, QStringLiteral("is_enabled"), QStringLiteral("isEnabled"), false);
    return f;
}

SiemAlert SiemAlert::fromJson(const QJsonObject &json)
{
    SiemAlert a;
    a.severity = text(json, QStringLiteral("severity"), QStringLiteral("info"));
    a.title = text(json, QStringLiteral("title"));
    a.description = text(json, QStringLiteral("description"));
    a.source = text(json, QStringLiteral("source"));
    a.createdAt = time(json::present(json, QStringLiteral("created_at")));
    a.forwarded = json::boolean(json, QStringLiteral("forwarded"), false);
    a.forwardError = wire::anyText(json, QStringLiteral("forward_error"));
    if (a.forwardError && a.forwardError->isEmpty())
        a.forwardError.reset();
    return a;
}

PlaybookStep PlaybookStep::fromJson(const QJsonObject &json)
{
    return {text(json, QStringLiteral("name")), text(json, QStringLiteral("action"))};
}

Playbook Playbook::fromJson(const QJsonObject &json)
{
    Playbook p;
    p.id = text(json, QStringLiteral("id"));
    p.name = text(json, QStringLiteral("name"), QStringLiteral("Unnamed Playbook"));
    p.description = text(json, QStringLiteral("description"));
    p.trigger = text(json, QStringLiteral("trigger"));
    p.steps = json::list<PlaybookStep>(json, QStringLiteral("steps"), &PlaybookStep::fromJson);
    p.executionCount = count(json, QStringLiteral("execution_count"));
    p.isEnabled = json::boolean(json, QStringLiteral("is_enabled"), true);
    return p;
}

PlaybookExecution PlaybookExecution::fromJson(const QJsonObject &json)
{
    PlaybookExecution e;
    e.id = text(json, QStringLiteral("id"));
    e.playbookName = text(json, QStringLiteral("playbook_name"));
    e.status = text(json, QStringLiteral("status"), QStringLiteral("unknown"));
    e.triggeredBy = text(json, QStringLiteral("triggered_by"));
    e.startedAt = wire::timeOf(json.value(QStringLiteral("started_at")));
    e.stepsCompleted = count(json, QStringLiteral("steps_completed"));
    e.totalSteps = count(json, QStringLiteral("total_steps"));
    e.duration = count(json, QStringLiteral("duration"));
    return e;
}

Webhook Webhook::fromJson(const QJsonObject &json)
{
    Webhook w;
    w.id = wire::anyText(json, QStringLiteral("id")).value_or(QString());
    w.name = text(json, QStringLiteral("name"));
    w.url = text(json, QStringLiteral("url"));
    w.type = text(json, QStringLiteral("type"), QStringLiteral("Custom"));
    w.events = json::stringList(json, QStringLiteral("events"));
    w.sentCount = count2(json, QStringLiteral("sent_count"), QStringLiteral("sentCount"));
    w.lastStatus = text2(json, QStringLiteral("last_status"), QStringLiteral("lastStatus"), {});
    w.isEnabled = flag2(json, QStringLiteral("is_enabled"), QStringLiteral("isEnabled"), true);
    return w;
}

QRgb Integration::parseColor(const QJsonValue &value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        const auto whole = json::toInteger<qint64>(number);
        if (!whole || double(*whole) != number || *whole < 0 || *whole > 0xFFFFFFFFLL)
            return kDefaultColour;
        return QRgb(*whole);
    }
    if (!value.isString())
        return kDefaultColour;
    QString digits = value.toString();
    digits.remove(u'#');
    digits.remove(QStringLiteral("0x"));
    if (digits.size() == 6)
        digits.prepend(QStringLiteral("FF"));
    bool ok = false;
    const qulonglong parsed = digits.toULongLong(&ok, 16);
    if (!ok || digits.isEmpty() || parsed > 0xFFFFFFFFULL)
        return kDefaultColour;
    return QRgb(parsed);
}

Integration Integration::fromJson(const QJsonObject &json)
{
    Integration i;
    i.id = text(json, QStringLiteral("id"));
    i.name = text(json, QStringLiteral("name"), QStringLiteral("Unknown"));
    i.type = text(json, QStringLiteral("type"), QStringLiteral("other"));
    i.description = text(json, QStringLiteral("description"));
    i.colour = parseColor(json.value(QStringLiteral("color")));
    if (const auto features = json::optArray(json, QStringLiteral("features")))
        i.features = wire::textList(*features);
    i.isConnected = json::boolean(json, QStringLiteral("is_connected"), false);
    return i;
}

namespace secops {

const QList<SiemPlatform> &supportedSiemPlatforms()
{
    static const QList<SiemPlatform> platforms{
        {QStringLiteral("Splunk"), QStringLiteral("chart"), 0xFF65A637},
        {QStringLiteral("Elastic"), QStringLiteral("magnifer"), 0xFF00BFB3},
        {QStringLiteral("ArcSight"), QStringLiteral("shield_check"), 0xFF00A3E0},
        {QStringLiteral("QRadar"), QStringLiteral("radar_2"), 0xFF054ADA},
        {QStringLiteral("Sentinel"), QStringLiteral("cloud_storage"), 0xFF0078D4},
        {QStringLiteral("Chronicle"), QStringLiteral("history"), 0xFF4285F4}};
    return platforms;
}

QString siemIcon(const QString &type)
{
    const QString key = type.toLower();
    for (const SiemPlatform &platform : supportedSiemPlatforms())
        if (platform.name.toLower() == key)
            return platform.icon;
    return QStringLiteral("server_square");
}

QString compactCount(qint64 count)
{
    if (count >= 1'000'000)
        return oneDecimal(double(count) / 1'000'000.0, "M");
    if (count >= 1'000)
        return oneDecimal(double(count) / 1'000.0, "K");
    return QString::number(count);
}

QString sentCountText(qint64 count)
{
    return compactCount(count);
}

QString ageText(const std::optional<QDateTime> &then, const QDateTime &now)
{
    if (!then || !then->isValid())
        return QStringLiteral("Unknown");
    const qint64 seconds = then->secsTo(now);
    const qint64 minutes = seconds / 60;
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral("m ago");
    const qint64 hours = minutes / 60;
    if (hours < 24)
        return QString::number(hours) + QStringLiteral("h ago");
    return QString::number(hours / 24) + QStringLiteral("d ago");
}

QString capitalized(const QString &text)
{
    if (text.isEmpty())
        return text;
    return text.left(1).toUpper() + text.mid(1);
}

bool isWebhookUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    return url.isValid() && url.scheme() == u"https" && !url.host().isEmpty() && url.userInfo().isEmpty();
}

QString maskedWebhookUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("…");
    QString shown = url.scheme() + QStringLiteral("://") + url.host();
    if (url.port() != -1)
        shown += u':' + QString::number(url.port());
    const bool more = (!url.path().isEmpty() && url.path() != u"/") || url.hasQuery() || url.hasFragment();
    return more ? shown + QStringLiteral("/…") : shown;
}

} // namespace secops
} // namespace kav::app
