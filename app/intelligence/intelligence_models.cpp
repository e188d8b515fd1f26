#include "intelligence/intelligence_models.h"

#include "core/clock.h"
#include "core/iso_date_time.h"

#include <QByteArrayView>
#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

#include <array>
#include <cmath>
#include <utility>

namespace kav::app {

namespace feed {

namespace {
constexpr std::array<std::pair<IndicatorType, const char16_t *>, 6> kTypes{{
    {IndicatorType::domain, u"domain"},
    {IndicatorType::ip, u"ip"},
    {IndicatorType::fileHash, u"fileHash"},
    {IndicatorType::processName, u"processName"},
    {IndicatorType::certificate, u"certificate"},
    {IndicatorType::packageName, u"packageName"},
}};
constexpr std::array<std::pair<ThreatSeverity, const char16_t *>, 5> kSeverities{{
    {ThreatSeverity::critical, u"critical"},
    {ThreatSeverity::high, u"high"},
    {ThreatSeverity::medium, u"medium"},
    {ThreatSeverity::low, u"low"},
    {ThreatSeverity::info, u"info"},
}};

template<typename Enum, std::size_t N>
QString nameIn(const std::array<std::pair<Enum, const char16_t *>, N> &table, Enum member)
{
    for (const auto &[candidate, name] : table) {
        if (candidate == member)
            return QString::fromUtf16(name);
    }
    return QString::fromUtf16(table.front().second);
}

template<typename Enum, std::size_t N>
Enum memberIn(const std::array<std::pair<Enum, const char16_t *>, N> &table, QStringView name, Enum fallback)
{
    for (const auto &[member, candidate] : table) {
        if (name == QStringView(candidate))
            return member;
    }
    return fallback;
}
} // namespace

QString memberName(IndicatorType type)
{
    return nameIn(kTypes, type);
}

QString memberName(ThreatSeverity severity)
{
    return nameIn(kSeverities, severity);
}

IndicatorType indicatorTypeFromName(QStringView name)
{
    return memberIn(kTypes, name, IndicatorType::domain);
}

ThreatSeverity threatSeverityFromName(QStringView name)
{
    return memberIn(kSeverities, name, ThreatSeverity::medium);
}

} // namespace feed

IntelligenceFormatError::IntelligenceFormatError(const QString &message)
    : std::runtime_error(message.toStdString())
{
}

namespace {

// JSON keys, looked up as Latin-1.
constexpr QLatin1StringView kValue("value");
constexpr QLatin1StringView kType("type");
constexpr QLatin1StringView kSeverity("severity");
constexpr QLatin1StringView kDescription("description");
constexpr QLatin1StringView kTags("tags");
constexpr QLatin1StringView kFirstSeen("first_seen");
constexpr QLatin1StringView kLastSeen("last_seen");
constexpr QLatin1StringView kReportCount("report_count");
constexpr QLatin1StringView kSources("sources");
constexpr QLatin1StringView kMetadata("metadata");
constexpr QLatin1StringView kLastUpdated("last_updated");
constexpr QLatin1StringView kVersion("version");

struct MapKey {
    IndicatorMap ThreatIntelligenceData::*map;
    const char *key;
};
constexpr std::array<MapKey, 6> kMaps{{
    {&ThreatIntelligenceData::domains, "domains"},
    {&ThreatIntelligenceData::ips, "ips"},
    {&ThreatIntelligenceData::fileHashes, "file_hashes"},
    {&ThreatIntelligenceData::processNames, "process_names"},
    {&ThreatIntelligenceData::certificates, "certificates"},
    {&ThreatIntelligenceData::packageNames, "package_names"},
}};

// The member names of the objects nested one level inside a JSON object text, in the order the
// text gives them (a repeated name counts where it first appears): member name -> names inside.
// Text that does not scan gives an empty result.
class NestedKeyOrder {
public:
    explicit NestedKeyOrder(const QByteArray &text) : m_text(text) {}

    QHash<QString, QStringList> scan()
    {
        QHash<QString, QStringList> order;
        if (m_text.startsWith("\xEF\xBB\xBF"))
            m_pos = 3;
        skipSpace();
        if (!expect('{'))
            return {};
        skipSpace();
        if (take('}'))
            return order;
        for (;;) {
            QString name;
            if (!string(&name) || !colon())
                return {};
            if (peek() == '{') {
                QStringList keys;
                if (!object(&keys))
                    return {};
                order.insert(name, keys);
            } else if (!value(0)) {
                return {};
            }
            skipSpace();
            if (take(','))
                continue;
            if (take('}'))
                return order;
            return {};
        }
    }

private:
    static constexpr int MaxDepth = 1024;

    char peek() const { return m_pos < m_text.size() ? m_text.at(m_pos) : '\0'; }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    bool expect(char c) { return take(c); }
    void skipSpace()
    {
        while (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r')
            ++m_pos;
    }
    bool colon()
    {
        skipSpace();
        if (!take(':'))
            return false;
        skipSpace();
        return true;
    }

    // A string; decoded into `out` when given.
    bool string(QString *out)
    {
        if (!take('"'))
            return false;
        const qsizetype start = m_pos;
        bool escaped = false;
        while (m_pos < m_text.size()) {
            const char c = m_text.at(m_pos++);
            if (c == '"') {
                if (out) {
                    const QByteArray raw = m_text.mid(start - 1, m_pos - start + 1);
                    *out = escaped ? QJsonDocument::fromJson("[" + raw + "]").array().at(0).toString()
                                   : QString::fromUtf8(raw.mid(1, raw.size() - 2));
                }
                return true;
            }
            if (c == '\\') {
                escaped = true;
                ++m_pos;
            }
        }
        return false;
    }

    // An object whose member names go into `keys` (first appearance only).
    bool object(QStringList *keys)
    {
        take('{');
        skipSpace();
        if (take('}'))
            return true;
        QSet<QString> seen;
        for (;;) {
            QString name;
            if (!string(&name) || !colon() || !value(1))
                return false;
            if (!seen.contains(name)) {
                seen.insert(name);
                keys->append(name);
            }
            skipSpace();
            if (take(','))
                continue;
            return take('}');
        }
    }

    // Skips any value.
    bool value(int depth)
    {
        if (depth > MaxDepth)
            return false;
        switch (peek()) {
        case '"':
            return string(nullptr);
        case '{':
        case '[': {
            const char close = peek() == '{' ? '}' : ']';
            const bool isObject = close == '}';
            ++m_pos;
            skipSpace();
            if (take(close))
                return true;
            for (;;) {
                if (isObject && (!string(nullptr) || !colon()))
                    return false;
                if (!value(depth + 1))
                    return false;
                skipSpace();
                if (take(',')) {
                    skipSpace();
                    continue;
                }
                return take(close);
            }
        }
        default: {
            const qsizetype start = m_pos;
            while (m_pos < m_text.size() && !QByteArrayView(",}] \t\r\n").contains(m_text.at(m_pos)))
                ++m_pos;
            return m_pos > start;
        }
        }
    }

    const QByteArray &m_text;
    qsizetype m_pos = 0;
};

// A string as a JSON text.
QByteArray quoted(const QString &text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

bool isPresent(const QJsonValue &value)
{
    return !value.isUndefined() && !value.isNull();
}

[[noreturn]] void wrongType(const QString &key, const char *expected)
{
    throw IntelligenceFormatError(QStringLiteral("\"%1\" must be %2").arg(key, QLatin1String(expected)));
}

QString textOr(const QJsonObject &json, QLatin1StringView key, const QString &fallback)
{
    const QJsonValue value = json.value(key);
    if (!isPresent(value))
        return fallback;
    if (!value.isString())
        wrongType(key, "a string");
    return value.toString();
}

QStringList textListOr(const QJsonObject &json, QLatin1StringView key)
{
    const QJsonValue value = json.value(key);
    if (!isPresent(value))
        return {};
    if (!value.isArray())
        wrongType(key, "an array of strings");
    const QJsonArray array = value.toArray();
    QStringList list;
    list.reserve(array.size());
    for (const QJsonValue &element : array) {
        if (!element.isString())
            wrongType(key, "an array of strings");
        list.append(element.toString());
    }
    return list;
}

IsoTime dateOr(const QJsonObject &json, QLatin1StringView key, const QDateTime &fallback)
{
    const QJsonValue value = json.value(key);
    if (!isPresent(value))
        return {fallback, false};
    if (!value.isString())
        wrongType(key, "an ISO-8601 date-time string");
    auto parsed = parseIsoTime(value.toString());
    if (!parsed)
        throw IntelligenceFormatError(
            QStringLiteral("\"%1\" is not an ISO-8601 date-time: %2").arg(key, value.toString()));
    return std::move(*parsed);
}

QString dateText(const QDateTime &time, bool hasZone, QLatin1StringView key)
{
    const QString text = hasZone ? toIsoStringWithOffset(time) : toIsoString(time);
    if (text.isEmpty())
        throw IntelligenceFormatError(
            QStringLiteral("\"%1\" cannot be written as an ISO-8601 date-time").arg(key));
    return text;
}

qint64 integerOr(const QJsonObject &json, QLatin1StringView key, qint64 fallback)
{
    const QJsonValue value = json.value(key);
    if (!isPresent(value))
        return fallback;
    if (!value.isDouble())
        wrongType(key, "an integer");
    const double number = value.toDouble();
    // A whole number in the range of a 64-bit integer; a fraction is a real, not an integer.
    if (!std::isfinite(number) || number != std::trunc(number) || std::fabs(number) >= 9.2e18)
        wrongType(key, "an integer");
    return value.toInteger();
}

} // namespace

IndicatorOfCompromise IndicatorOfCompromise::fromJson(const QJsonObject &json, const QDateTime &now)
{
    IndicatorOfCompromise indicator;
    indicator.value = textOr(json, kValue, QString());
    if (const QJsonValue type = json.value(kType); type.isString())
        indicator.type = feed::indicatorTypeFromName(type.toString());
    if (const QJsonValue severity = json.value(kSeverity); severity.isString())
        indicator.severity = feed::threatSeverityFromName(severity.toString());
    indicator.description = textOr(json, kDescription, QString());
    indicator.tags = textListOr(json, kTags);
    IsoTime firstSeen = dateOr(json, kFirstSeen, now);
    indicator.firstSeen = std::move(firstSeen.local);
    indicator.firstSeenHasZone = firstSeen.hasZone;
    IsoTime lastSeen = dateOr(json, kLastSeen, now);
    indicator.lastSeen = std::move(lastSeen.local);
    indicator.lastSeenHasZone = lastSeen.hasZone;
    indicator.reportCount = integerOr(json, kReportCount, 1);
    indicator.sources = textListOr(json, kSources);
    if (const QJsonValue metadata = json.value(kMetadata); isPresent(metadata)) {
        if (!metadata.isObject())
            wrongType(kMetadata, "an object");
        indicator.metadata = metadata.toObject();
    }
    return indicator;
}

QJsonObject IndicatorOfCompromise::toJson() const
{
    QJsonObject json;
    json.insert(kValue, value);
    json.insert(kType, feed::memberName(type));
    json.insert(kSeverity, feed::memberName(severity));
    json.insert(kDescription, description);
    json.insert(kTags, QJsonArray::fromStringList(tags));
    json.insert(kFirstSeen, dateText(firstSeen, firstSeenHasZone, kFirstSeen));
    json.insert(kLastSeen, dateText(lastSeen, lastSeenHasZone, kLastSeen));
    json.insert(kReportCount, reportCount);
    json.insert(kSources, QJsonArray::fromStringList(sources));
    json.insert(kMetadata, metadata);
    return json;
}

void IndicatorMap::insert(const QString &key, IndicatorOfCompromise indicator)
{
    const auto found = m_index.constFind(key);
    if (found != m_index.cend()) {
        m_values[*found] = std::move(indicator);
        return;
    }
    m_index.insert(key, m_keys.size());
    m_keys.append(key);
    m_values.append(std::move(indicator));
}

IndicatorOfCompromise IndicatorMap::value(const QString &key) const
{
    const auto found = m_index.constFind(key);
    return found == m_index.cend() ? IndicatorOfCompromise() : m_values.at(*found);
}

void IndicatorMap::reserve(qsizetype size)
{
    m_keys.reserve(size);
    m_values.reserve(size);
    m_index.reserve(size);
}

qsizetype ThreatIntelligenceData::totalIndicators() const
{
    qsizetype total = 0;
    for (const MapKey &entry : kMaps)
        total += (this->*entry.map).size();
    return total;
}

ThreatIntelligenceData ThreatIntelligenceData::empty()
{
    ThreatIntelligenceData data;
    data.lastUpdated = Clock::instance().now();
    return data;
}

void ThreatIntelligenceData::merge(const ThreatIntelligenceData &other)
{
    for (const MapKey &entry : kMaps) {
        IndicatorMap &mine = this->*entry.map;
        const IndicatorMap &theirs = other.*entry.map;
        for (qsizetype i = 0; i < theirs.size(); ++i)
            mine.insert(theirs.keys().at(i), theirs.at(i));
    }
}

ThreatIntelligenceData ThreatIntelligenceData::fromJson(const QJsonObject &json, BadRecords bad)
{
    const QDateTime now = Clock::instance().now();
    ThreatIntelligenceData data;
    qsizetype skipped = 0;
    for (const MapKey &entry : kMaps) {
        const QString key = QString::fromLatin1(entry.key);
        const QJsonValue value = json.value(key);
        if (!isPresent(value))
            continue;
        if (!value.isObject())
            wrongType(key, "an object of indicators");
        const QJsonObject object = value.toObject();
        IndicatorMap &map = data.*entry.map;
        map.reserve(object.size());
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            try {
                if (!it.value().isObject())
                    wrongType(key + u'.' + it.key(), "an indicator object");
                map.insert(it.key(), IndicatorOfCompromise::fromJson(it.value().toObject(), now));
            } catch (const IntelligenceFormatError &error) {
                if (bad == BadRecords::Fail)
                    throw;
                ++skipped;
                qDebug().noquote() << "[Cache] Skipped an unreadable indicator: " +
                                          QString::fromUtf8(error.what());
            }
        }
    }
    try {
        IsoTime lastUpdated = dateOr(json, kLastUpdated, now);
        data.lastUpdated = std::move(lastUpdated.local);
        data.lastUpdatedHasZone = lastUpdated.hasZone;
    } catch (const IntelligenceFormatError &) {
        if (bad == BadRecords::Fail)
            throw;
        data.lastUpdated = now;
    }
    try {
        data.version = integerOr(json, kVersion, 0);
    } catch (const IntelligenceFormatError &) {
        if (bad == BadRecords::Fail)
            throw;
    }
    if (skipped > 0)
        qDebug().noquote() << QStringLiteral("[Cache] Skipped %1 unreadable indicators").arg(skipped);
    return data;
}

ThreatIntelligenceData ThreatIntelligenceData::fromJsonText(const QByteArray &text, BadRecords bad)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        throw IntelligenceFormatError(
            QStringLiteral("not JSON: %1 at offset %2").arg(error.errorString()).arg(error.offset));
    if (!document.isObject())
        throw IntelligenceFormatError(QStringLiteral("the JSON text does not hold an object"));
    ThreatIntelligenceData data = fromJson(document.object(), bad);
    // Put each map's keys back in the order of the text (records skipped as unreadable stay out).
    const QHash<QString, QStringList> order = NestedKeyOrder(text).scan();
    for (const MapKey &entry : kMaps) {
        IndicatorMap &map = data.*entry.map;
        if (map.isEmpty())
            continue;
        IndicatorMap ordered;
        ordered.reserve(map.size());
        for (const QString &key : order.value(QString::fromLatin1(entry.key))) {
            if (map.contains(key) && !ordered.contains(key))
                ordered.insert(key, map.value(key));
        }
        if (ordered.size() == map.size())
            map = std::move(ordered);
    }
    return data;
}

namespace {

// "last_updated" as written: with its offset when the text it came from had one; now when unset.
QString lastUpdatedText(const ThreatIntelligenceData &data)
{
    QString updated =
        data.lastUpdatedHasZone ? toIsoStringWithOffset(data.lastUpdated) : toIsoString(data.lastUpdated);
    if (updated.isEmpty())
        updated = toIsoString(Clock::instance().now());
    return updated;
}

// The indicator's JSON form, or nothing (logged) when it cannot be written in a form fromJson reads.
std::optional<QJsonObject> writableJson(const IndicatorOfCompromise &indicator)
{
    try {
        return indicator.toJson();
    } catch (const IntelligenceFormatError &error) {
        qDebug().noquote() << "[Cache] Left out an indicator: " + QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

} // namespace

QJsonObject ThreatIntelligenceData::toJson() const
{
    QJsonObject json;
    for (const MapKey &entry : kMaps) {
        const IndicatorMap &map = this->*entry.map;
        QJsonObject object;
        for (qsizetype i = 0; i < map.size(); ++i) {
            if (const auto value = writableJson(map.at(i)))
                object.insert(map.keys().at(i), *value);
        }
        json.insert(QString::fromLatin1(entry.key), object);
    }
    json.insert(kLastUpdated, lastUpdatedText(*this));
    json.insert(kVersion, version);
    return json;
}

QByteArray ThreatIntelligenceData::toJsonText() const
{
    QByteArray text = "{";
    for (const MapKey &entry : kMaps) {
        const IndicatorMap &map = this->*entry.map;
        text += quoted(QString::fromLatin1(entry.key)) + ":{";
        bool first = true;
        for (qsizetype i = 0; i < map.size(); ++i) {
            const auto value = writableJson(map.at(i));
            if (!value)
                continue;
            if (!first)
                text += ',';
            first = false;
            text += quoted(map.keys().at(i)) + ':' + QJsonDocument(*value).toJson(QJsonDocument::Compact);
        }
        text += "},";
    }
    text += quoted(kLastUpdated) + ':' + quoted(lastUpdatedText(*this)) + ',';
    text += quoted(kVersion) + ':' + QByteArray::number(version) + '}';
    return text;
}

} // namespace kav::app
