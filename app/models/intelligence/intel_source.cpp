#include "models/intelligence/intel_source.h"

#include "core/iso_date_time.h"
#include "models/api/json_reader.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace kav::app {

namespace {

const char *const kKnownCategories[] = {"abuse_ch",   "phishing", "ip_reputation", "mobile", "general",
                                        "government", "isac",     "community",     "premium"};

qint64 truncatedCount(const QJsonObject &json, const QString &key)
{
    const std::optional<double> value = json::optNumber(json, key);
    if (!value || !std::isfinite(*value))
        return 0;
    return qint64(std::clamp(std::trunc(*value), -9.0e18, 9.0e18));
}

} // namespace

IntelSource IntelSource::fromJson(const QJsonObject &json)
{
    IntelSource source;
    source.name = json::string(json, QStringLiteral("name"), source.name);
    source.slug = json::string(json, QStringLiteral("slug"), source.slug);
    source.type = json::string(json, QStringLiteral("type"), source.type);
    source.category = json::string(json, QStringLiteral("category"), source.category);
    source.status = json::string(json, QStringLiteral("status"), source.status);
    source.indicatorCount = truncatedCount(json, QStringLiteral("indicator_count"));
    const QJsonValue fetched = json.value(QStringLiteral("last_fetched"));
    if (fetched.isString()) {
        if (const std::optional<QDateTime> time = parseIsoDateTime(fetched.toString()))
            source.lastFetched = time->toLocalTime();
    }
    const QJsonValue interval = json.value(QStringLiteral("update_interval"));
    if (interval.isDouble() && interval.toDouble() > 0 && interval.toDouble() < 9.0e18)
        source.updateInterval = std::chrono::microseconds(qint64(interval.toDouble()) / 1000);
    source.requiresApiKey = json::boolean(json, QStringLiteral("requires_api_key"), false);
    source.description = json::optString(json, QStringLiteral("description"));
    source.lastError = json::optString(json, QStringLiteral("last_error"));
    return source;
}

QJsonObject IntelSource::toJson() const
{
    QJsonObject json{{QStringLiteral("name"), name},
                     {QStringLiteral("slug"), slug},
                     {QStringLiteral("type"), type},
                     {QStringLiteral("category"), category},
                     {QStringLiteral("status"), status},
                     {QStringLiteral("indicator_count"), double(indicatorCount)},
                     {QStringLiteral("requires_api_key"), requiresApiKey}};
    if (lastFetched)
        json.insert(QStringLiteral("last_fetched"), toIsoString(*lastFetched));
    if (updateInterval)
        json.insert(QStringLiteral("update_interval"), double(updateInterval->count()) * 1000.0);
    if (description)
        json.insert(QStringLiteral("description"), *description);
    if (lastError)
        json.insert(QStringLiteral("last_error"), *lastError);
    return json;
}

namespace intel {

QString categoryTitle(const QString &category)
{
    static const QHash<QString, QString> titles{
        {QStringLiteral("abuse_ch"), QStringLiteral("Abuse.ch")},
        {QStringLiteral("phishing"), QStringLiteral("Phishing")},
        {QStringLiteral("ip_reputation"), QStringLiteral("IP Reputation")},
        {QStringLiteral("mobile"), QStringLiteral("Mobile & Spyware")},
        {QStringLiteral("general"), QStringLiteral("General")},
        {QStringLiteral("government"), QStringLiteral("Government")},
        {QStringLiteral("isac"), QStringLiteral("ISAC")},
        {QStringLiteral("community"), QStringLiteral("Community")},
        {QStringLiteral("premium"), QStringLiteral("Premium")},
    };
    return titles.value(category, category);
}

QList<SourceSection> sourceSections(const QList<IntelSource> &sources)
{
    QStringList order;
    for (const char *known : kKnownCategories)
        order.append(QString::fromLatin1(known));
    for (const IntelSource &source : sources)
        if (!order.contains(source.category))
            order.append(source.category);
    QList<SourceSection> sections;
    for (const QString &category : order) {
        SourceSection section{category, categoryTitle(category), {}};
        for (const IntelSource &source : sources)
            if (source.category == category)
                section.sources.append(source);
        if (!section.sources.isEmpty())
            sections.append(section);
    }
    return sections;
}

QString sourceIcon(const QString &type)
{
    const QString lower = type.toLower();
    if (lower == u"taxii")
        return QStringLiteral("transfer_horizontal");
    if (lower == u"api")
        return QStringLiteral("code");
    if (lower == u"feed")
        return QStringLiteral("file_text");
    if (lower == u"github")
        return QStringLiteral("programming");
    if (lower == u"community")
        return QStringLiteral("users_group_rounded");
    return QStringLiteral("structure");
}

int activeCount(const QList<IntelSource> &sources)
{
    return int(std::count_if(sources.cbegin(), sources.cend(),
                             [](const IntelSource &source) { return source.isEnabled(); }));
}

qint64 indicatorTotal(const QList<IntelSource> &sources)
{
    qint64 total = 0;
    for (const IntelSource &source : sources)
        total += source.indicatorCount;
    return total;
}

QString compactCount(qint64 count)
{
    if (count >= 1000000)
        return QString::number(double(count) / 1000000.0, 'f', 1) + u'M';
    if (count >= 1000)
        return QString::number(double(count) / 1000.0, 'f', 1) + u'K';
    return QString::number(count);
}

QString lastFetchedText(const std::optional<QDateTime> &lastFetched, const QDateTime &now)
{
    if (!lastFetched)
        return QStringLiteral("never");
    const qint64 seconds = lastFetched->secsTo(now);
    if (seconds < 60)
        return QStringLiteral("just now");
    if (seconds < 3600)
        return QString::number(seconds / 60) + QStringLiteral("m ago");
    if (seconds < 86400)
        return QString::number(seconds / 3600) + QStringLiteral("h ago");
    return QString::number(seconds / 86400) + QStringLiteral("d ago");
}

QString intervalText(std::chrono::microseconds interval)
{
    const qint64 hours = std::chrono::duration_cast<std::chrono::hours>(interval).count();
    const qint64 minutes = std::chrono::duration_cast<std::chrono::minutes>(interval).count();
    if (hours >= 24 && hours % 24 == 0)
        return QString::number(hours / 24) + u'd';
    if (minutes >= 60 && minutes % 60 == 0)
        return QString::number(hours) + u'h';
    return QString::number(minutes) + u'm';
}

QString suggestSlug(const QString &name)
{
    static const QRegularExpression outside(QStringLiteral("[^a-z0-9]+"));
    static const QRegularExpression edges(QStringLiteral("^_+|_+$"));
    QString slug = name.toLower();
    slug.replace(outside, QStringLiteral("_"));
    slug.remove(edges);
    return slug.left(64);
}

bool isValidSlug(const QString &slug)
{
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9_-]{1,64}$"));
    return pattern.match(slug).hasMatch();
}

QStringList sourceTypes()
{
    return {QStringLiteral("api"),   QStringLiteral("feed"),   QStringLiteral("github"),
            QStringLiteral("taxii"), QStringLiteral("manual"), QStringLiteral("community")};
}

bool urlRequired(const QString &type)
{
    return type == u"api" || type == u"feed" || type == u"github" || type == u"taxii";
}

bool isWebUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == u"http" || scheme == u"https") && !parsed.host().isEmpty();
}

QString newSourceProblem(const NewSource &entries)
{
    const QString slug = entries.slug.trimmed().toLower();
    const QString url = entries.url.trimmed();
    if (entries.name.trimmed().isEmpty())
        return QStringLiteral("Name is required");
    if (slug.isEmpty())
        return QStringLiteral("Slug is required");
    if (!isValidSlug(slug))
        return QStringLiteral("Slug may hold only a-z, 0-9, _ and - (at most 64)");
    if (urlRequired(entries.type) && url.isEmpty())
        return QStringLiteral("URL is required for ") + entries.type + QStringLiteral(" sources");
    if (!url.isEmpty() && !isWebUrl(url))
        return QStringLiteral("URL must be an http or https address");
    return {};
}

QJsonObject newSourceBody(const NewSource &entries)
{
    QJsonObject body{{QStringLiteral("name"), entries.name.trimmed()},
                     {QStringLiteral("slug"), entries.slug.trimmed().toLower()},
                     {QStringLiteral("type"), entries.type}};
    if (const QString url = entries.url.trimmed(); !url.isEmpty())
        body.insert(QStringLiteral("url"), url);
    if (const QString description = entries.description.trimmed(); !description.isEmpty())
        body.insert(QStringLiteral("description"), description);
    return body;
}

} // namespace intel

} // namespace kav::app
