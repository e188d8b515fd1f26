#pragma once
// One threat-intelligence source the backend collects from, and what the sources page derives from
// the list: category sections, counters, the last-fetch and interval texts, the slug suggested for a
// new source's name and the checks of the Add Source form.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace kav::app {

struct IntelSource {
    QString name = QStringLiteral("Unknown");
    QString slug;
    QString type = QStringLiteral("unknown");
    QString category = QStringLiteral("general");
    QString status = QStringLiteral("disabled");
    qint64 indicatorCount = 0;
    std::optional<QDateTime> lastFetched; // local time
    std::optional<std::chrono::microseconds> updateInterval;
    bool requiresApiKey = false;
    std::optional<QString> description;
    std::optional<QString> lastError;

    bool isEnabled() const { return status == u"active"; }
    bool hasError() const { return status == u"error"; }

    // Missing or null keys take the defaults above; a text, count or flag of another JSON type throws
    // JsonTypeError. "update_interval" is in nanoseconds (one hour arrives as 3.6e12); none unless it
    // is a number above 0. "last_fetched" is none unless it is an ISO-8601 text.
    static IntelSource fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

namespace intel {

// A group of sources of one category, in the backend's order.
struct SourceSection {
    QString category;
    QString title;
    QList<IntelSource> sources;
};
// The known categories in display order (only those that occur), then every other category in the
// order it first occurs. Categories compare exactly.
QList<SourceSection> sourceSections(const QList<IntelSource> &sources);
QString categoryTitle(const QString &category);
// The icon of a source type (compared in lower case); "structure" for any other.
QString sourceIcon(const QString &type);

int activeCount(const QList<IntelSource> &sources);
qint64 indicatorTotal(const QList<IntelSource> &sources);
// "999", "1.5K", "1000.0K", "1.0M".
QString compactCount(qint64 count);
// "never", "just now" (also for a time ahead of `now`), "5m ago", "5h ago", "3d ago".
QString lastFetchedText(const std::optional<QDateTime> &lastFetched, const QDateTime &now);
// "2d" when whole days, "6h" when whole hours, else the whole minutes: "90m", "0m".
QString intervalText(std::chrono::microseconds interval);

// The slug suggested for a typed name: lower case, every run of characters outside a-z and 0-9 one
// "_", no "_" at either end, at most 64 characters ("My Feed (Beta)" → "my_feed_beta").
QString suggestSlug(const QString &name);
// Whether a slug (already lower-cased) is 1 to 64 of a-z, 0-9, "_" and "-".
bool isValidSlug(const QString &slug);
// The source types of the form, in menu order, and whether a type needs a URL.
QStringList sourceTypes();
bool urlRequired(const QString &type);
// Whether a URL is an absolute http or https address with a host.
bool isWebUrl(const QString &url);

// The Add Source form's entries as typed, and the request body they give.
struct NewSource {
    QString name;
    QString slug;
    QString type = QStringLiteral("feed");
    QString url;
    QString description;
};
// The first problem of the entries ("Name is required", ...), or "" when they can be sent.
QString newSourceProblem(const NewSource &entries);
// {"name", "slug" (lower-cased), "type", then "url" and "description" when given}, trimmed.
QJsonObject newSourceBody(const NewSource &entries);

} // namespace intel

} // namespace kav::app
