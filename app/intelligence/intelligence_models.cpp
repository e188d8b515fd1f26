#include "intelligence/intelligence_models.h"

#include "core/clock.h"
#include "core/iso_date_time.h"
#include "models/api/json_tokenizer.h"

#include <QByteArrayView>
#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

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

template<typename Enum, std::size_t N, typename View>
Enum memberIn(const std::array<std::pair<Enum, const char16_t *>, N> &table, View name, Enum fallback)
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
// Text that does not scan gives an empty result. A second pass, used only by the reference reading
// of a text the one-pass reader below leaves to QJsonDocument, so it takes what QJsonDocument takes.
QHash<QString, QStringList> nestedKeyOrder(const QByteArray &text)
{
    JsonTokenizer tokens(text, JsonTokenizer::Mode::lenient);
    if (tokens.next() != JsonToken::beginObject)
        return {};
    QHash<QString, QStringList> order;
    for (JsonToken token = tokens.next(); token != JsonToken::endObject; token = tokens.next()) {
        if (token != JsonToken::key)
            return {};
        // A name that starts with a byte order mark decodes without it, but is not the map's name.
        const bool marked = tokens.string().bytes().startsWith("\xEF\xBB\xBF");
        const QString name = tokens.string().decoded();
        token = tokens.next();
        if (token != JsonToken::beginObject) {
            if (!tokens.skipValue(token))
                return {};
            continue;
        }
        QStringList keys;
        QSet<QString> seen;
        for (token = tokens.next(); token != JsonToken::endObject; token = tokens.next()) {
            if (token != JsonToken::key)
                return {};
            QString key = tokens.string().decoded();
            if (!tokens.skipValue(tokens.next()))
                return {};
            if (!seen.contains(key)) {
                seen.insert(key);
                keys.append(std::move(key));
            }
        }
        if (!marked)
            order.insert(name, keys);
    }
    if (tokens.next() != JsonToken::end)
        return {};
    return order;
}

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

// The one-pass reader of a body's text. It reads the bytes once, straight into the models, so each
// map gets its keys in the text's order without a QJsonObject in between. It reads only strict JSON
// that QJsonDocument reads the same way, and only bodies without a fault; on anything else
// (malformed text, a value of the wrong type, a form only QJsonDocument's leniency accepts, a number
// QJsonDocument might refuse, nesting beyond its limit) it gives up, and the text is read through
// QJsonDocument, whose outcome is the reference.
struct GaveUp {};

[[noreturn]] void giveUp()
{
    throw GaveUp{};
}

using RawString = JsonStringBytes;

QString decoded(const RawString &raw)
{
    return raw.decoded();
}

// Whether a member's name is `name`, compared as a QJsonObject looks a key up: character for
// character. (Text decoded from UTF-8 loses a leading byte order mark, which the lookup sees; a name
// with other non-ASCII characters cannot be an ASCII name.)
bool isName(const RawString &raw, QLatin1StringView name)
{
    return raw.plain ? raw.latin1() == name : raw.escaped && decoded(raw) == name;
}

// Values read from the same bytes are equal: the first one read is shared (an implicitly shared Qt
// value) by the later ones, which saves their allocations. A table that finds few repeats stops.
template<typename T> class SharedByBytes {
public:
    template<typename Read> T get(QByteArrayView bytes, Read &&read)
    {
        if (!m_active)
            return read();
        ++m_lookups;
        if (const auto found = m_values.constFind(bytes); found != m_values.cend()) {
            ++m_hits;
            return *found;
        }
        T value = read();
        if (m_lookups >= 1024 && m_hits * 8 < m_lookups) {
            m_active = false;
            m_values.clear();
        } else {
            m_values.insert(bytes, value);
        }
        return value;
    }

private:
    QHash<QByteArrayView, T> m_values;
    qsizetype m_lookups = 0;
    qsizetype m_hits = 0;
    bool m_active = true;
};

class FeedReader {
public:
    FeedReader(const QByteArray &text, const QDateTime &now) : m_text(text), m_tokens(text), m_now(now) {}

    // The body, or nullopt when the text must be read through QJsonDocument.
    std::optional<ThreatIntelligenceData> read()
    {
        if (m_text.size() > std::numeric_limits<int>::max()) // QJsonDocument's parser counts in int
            return std::nullopt;
        try {
            ThreatIntelligenceData data;
            body(data);
            return data;
        } catch (const GaveUp &) {
            return std::nullopt;
        }
    }

private:
    enum class Field {
        value,
        type,
        severity,
        description,
        tags,
        firstSeen,
        lastSeen,
        reportCount,
        sources,
        metadata,
        other
    };

    // The next token; a text that is not strict JSON is left to QJsonDocument.
    JsonToken next()
    {
        const JsonToken token = m_tokens.next();
        if (token == JsonToken::error)
            giveUp();
        return token;
    }
    void expect(JsonToken expected)
    {
        if (next() != expected)
            giveUp();
    }
    // A string token just read, when QJsonDocument is sure to read it the same way (a lone
    // surrogate escape it may take is left to it).
    const RawString &checked(JsonToken token)
    {
        if ((token != JsonToken::string && token != JsonToken::key) || m_tokens.string().loneSurrogate)
            giveUp();
        return m_tokens.string();
    }
    // The next token, which must be a string.
    RawString string() { return checked(next()); }

    // The members of an object whose beginning was read: `member(name)` reads each value.
    template<typename Member> void members(Member &&member)
    {
        for (JsonToken token = next(); token != JsonToken::endObject; token = next())
            member(RawString(checked(token)));
    }

    void body(ThreatIntelligenceData &data)
    {
        expect(JsonToken::beginObject);
        IsoTime lastUpdated{m_now, false};
        qint64 version = 0;
        std::array<bool, kMaps.size()> seen{};
        members([&](const RawString &name) {
            const JsonToken token = next();
            for (std::size_t i = 0; i < kMaps.size(); ++i) {
                if (!isName(name, QLatin1StringView(kMaps[i].key)))
                    continue;
                IndicatorMap &map = data.*kMaps[i].map;
                if (seen[i]) // the last of a repeated member counts
                    map = IndicatorMap();
                seen[i] = true;
                if (token != JsonToken::null)
                    indicators(token, map);
                return;
            }
            if (isName(name, kLastUpdated))
                lastUpdated = token == JsonToken::null ? IsoTime{m_now, false} : date(token);
            else if (isName(name, kVersion))
                version = token == JsonToken::null ? 0 : integer(token);
            else
                skip(token);
        });
        expect(JsonToken::end);
        data.lastUpdated = std::move(lastUpdated.local);
        data.lastUpdatedHasZone = lastUpdated.hasZone;
        data.version = version;
    }

    void indicators(JsonToken token, IndicatorMap &map)
    {
        if (token != JsonToken::beginObject)
            giveUp();
        members([&](const RawString &key) {
            // A key that starts with a byte order mark reads without it, yet is a key of its own in
            // a QJsonObject: which of two such keys wins is left to the reference reading.
            if (!key.escaped && key.bytes().startsWith("\xEF\xBB\xBF"))
                giveUp();
            const QString keyText = decoded(key);
            IndicatorOfCompromise indicator;
            readIndicator(indicator, key, keyText);
            map.insert(keyText, std::move(indicator));
        });
    }

    void readIndicator(IndicatorOfCompromise &indicator, const RawString &key, const QString &keyText)
    {
        expect(JsonToken::beginObject);
        indicator.firstSeen = m_now;
        indicator.lastSeen = m_now;
        // Each member sets its field whole (null gives the default), so a repeated member ends with
        // what its last occurrence says, as in a QJsonObject.
        members([&](const RawString &name) {
            const Field field = fieldOf(name);
            const JsonToken token = next();
            const bool null = token == JsonToken::null;
            switch (field) {
            case Field::value:
                if (null) {
                    indicator.value = QString();
                } else {
                    const RawString &value = checked(token);
                    indicator.value = value.bytes() == key.bytes() ? keyText : decoded(value);
                }
                break;
            case Field::type:
                indicator.type = token == JsonToken::string
                                     ? nameOf(feed::kTypes, checked(token), feed::IndicatorType::domain)
                                     : (skip(token), feed::IndicatorType::domain);
                break;
            case Field::severity:
                indicator.severity = token == JsonToken::string ? nameOf(feed::kSeverities, checked(token),
                                                                         feed::ThreatSeverity::medium)
                                                                : (skip(token), feed::ThreatSeverity::medium);
                break;
            case Field::description:
                indicator.description = null ? QString() : text(checked(token));
                break;
            case Field::tags:
                indicator.tags = null ? QStringList() : textList(token);
                break;
            case Field::firstSeen: {
                IsoTime time = null ? IsoTime{m_now, false} : date(token);
                indicator.firstSeen = std::move(time.local);
                indicator.firstSeenHasZone = time.hasZone;
                break;
            }
            case Field::lastSeen: {
                IsoTime time = null ? IsoTime{m_now, false} : date(token);
                indicator.lastSeen = std::move(time.local);
                indicator.lastSeenHasZone = time.hasZone;
                break;
            }
            case Field::reportCount:
                indicator.reportCount = null ? 1 : integer(token);
                break;
            case Field::sources:
                indicator.sources = null ? QStringList() : textList(token);
                break;
            case Field::metadata:
                indicator.metadata = null ? QJsonObject() : object(token);
                break;
            case Field::other:
                skip(token);
                break;
            }
        });
    }

    static Field fieldOf(const RawString &name)
    {
        static constexpr std::array<std::pair<QLatin1StringView, Field>, 10> fields{{
            {kValue, Field::value},
            {kType, Field::type},
            {kSeverity, Field::severity},
            {kDescription, Field::description},
            {kTags, Field::tags},
            {kFirstSeen, Field::firstSeen},
            {kLastSeen, Field::lastSeen},
            {kReportCount, Field::reportCount},
            {kSources, Field::sources},
            {kMetadata, Field::metadata},
        }};
        if (name.plain) {
            for (const auto &[candidate, field] : fields) {
                if (name.latin1() == candidate)
                    return field;
            }
            return Field::other;
        }
        if (!name.escaped) // see isName()
            return Field::other;
        const QString text = decoded(name);
        for (const auto &[candidate, field] : fields) {
            if (text == candidate)
                return field;
        }
        return Field::other;
    }

    template<typename Enum, std::size_t N>
    static Enum nameOf(const std::array<std::pair<Enum, const char16_t *>, N> &table, const RawString &name,
                       Enum fallback)
    {
        return name.plain ? feed::memberIn(table, name.latin1(), fallback)
                          : feed::memberIn(table, QStringView(decoded(name)), fallback);
    }

    // A string field's text, shared with earlier equal ones.
    QString text(const RawString &raw)
    {
        return m_texts.get(raw.bytes(), [&] { return decoded(raw); });
    }

    // An array of strings, from its first token.
    QStringList textList(JsonToken token)
    {
        if (token != JsonToken::beginArray)
            giveUp();
        const qsizetype start = m_tokens.tokenOffset();
        m_items.clear();
        for (token = next(); token != JsonToken::endArray; token = next())
            m_items.push_back(checked(token));
        const QByteArrayView bytes(m_text.constData() + start, m_tokens.offset() - start);
        return m_lists.get(bytes, [&] {
            QStringList list;
            list.reserve(qsizetype(m_items.size()));
            for (const RawString &item : m_items)
                list.append(text(item));
            return list;
        });
    }

    IsoTime date(JsonToken token)
    {
        const RawString &raw = checked(token);
        return m_dates.get(raw.bytes(), [&] {
            std::optional<IsoTime> parsed;
            std::array<char16_t, 48> wide;
            if (raw.plain && raw.size <= qsizetype(wide.size())) {
                for (qsizetype i = 0; i < raw.size; ++i)
                    wide[std::size_t(i)] = char16_t(uchar(raw.data[i]));
                parsed = parseIsoTime(QStringView(wide.data(), raw.size));
            } else {
                parsed = parseIsoTime(decoded(raw));
            }
            if (!parsed)
                giveUp();
            return std::move(*parsed);
        });
    }

    // An integer written without fraction or exponent, short enough to be exact in any reading.
    qint64 integer(JsonToken token)
    {
        if (token != JsonToken::number || m_tokens.numberIsReal())
            giveUp();
        QByteArrayView digits = m_tokens.number();
        const bool negative = digits.startsWith('-');
        if (negative)
            digits = digits.sliced(1);
        if (digits.size() > 18)
            giveUp();
        qint64 value = 0;
        for (const char digit : digits)
            value = value * 10 + (digit - '0');
        return negative ? -value : value;
    }

    // An object at the fourth level, as QJsonDocument reads it.
    QJsonObject object(JsonToken token)
    {
        if (token != JsonToken::beginObject)
            giveUp();
        const qsizetype start = m_tokens.tokenOffset();
        skip(token);
        const QByteArrayView bytes(m_text.constData() + start, m_tokens.offset() - start);
        return m_objects.get(bytes, [&] {
            QJsonParseError error;
            const QJsonDocument document =
                QJsonDocument::fromJson(QByteArray::fromRawData(bytes.data(), bytes.size()), &error);
            if (error.error != QJsonParseError::NoError || !document.isObject())
                giveUp();
            return document.object();
        });
    }

    // Checks a value that is not read, from its first token.
    void skip(JsonToken token)
    {
        const int outer =
            m_tokens.depth() - (token == JsonToken::beginObject || token == JsonToken::beginArray);
        for (;;) {
            if (token == JsonToken::string || token == JsonToken::key)
                checked(token);
            else if (token == JsonToken::number)
                number();
            if (m_tokens.depth() == outer)
                return;
            token = next();
        }
    }

    // Only short numbers with at most two exponent digits are taken: they can neither overflow nor
    // underflow, which QJsonDocument refuses.
    void number()
    {
        const QByteArrayView text = m_tokens.number();
        if (text.size() > 40)
            giveUp();
        const qsizetype exponent = std::max(text.indexOf('e'), text.indexOf('E'));
        if (exponent >= 0) {
            qsizetype digits = text.size() - exponent - 1;
            if (text[exponent + 1] == '+' || text[exponent + 1] == '-')
                --digits;
            if (digits > 2)
                giveUp();
        }
    }

    const QByteArray &m_text;
    JsonTokenizer m_tokens;
    const QDateTime m_now;
    std::vector<RawString> m_items;
    SharedByBytes<QString> m_texts;
    SharedByBytes<QStringList> m_lists;
    SharedByBytes<IsoTime> m_dates;
    SharedByBytes<QJsonObject> m_objects;
};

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
    // One lookup: a new key enters the index with a placeholder that is set here.
    const qsizetype before = m_index.size();
    qsizetype &place = m_index[key];
    if (m_index.size() == before) {
        m_values[place] = std::move(indicator);
        return;
    }
    place = m_keys.size();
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
    // Nearly every text reads in one pass; the rest (faults, lenient forms) goes the reference way.
    if (auto data = FeedReader(text, Clock::instance().now()).read())
        return std::move(*data);
    // The reference reading: QJsonDocument, then each map's keys put back in the text's order.
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        throw IntelligenceFormatError(
            QStringLiteral("not JSON: %1 at offset %2").arg(error.errorString()).arg(error.offset));
    if (!document.isObject())
        throw IntelligenceFormatError(QStringLiteral("the JSON text does not hold an object"));
    ThreatIntelligenceData data = fromJson(document.object(), bad);
    // Put each map's keys back in the order of the text (records skipped as unreadable stay out).
    const QHash<QString, QStringList> order = nestedKeyOrder(text);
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

QByteArray ThreatIntelligenceData::toJsonText(qsizetype *written) const
{
    qsizetype count = 0;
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
            ++count;
        }
        text += "},";
    }
    text += quoted(kLastUpdated) + ':' + quoted(lastUpdatedText(*this)) + ',';
    text += quoted(kVersion) + ':' + QByteArray::number(version) + '}';
    if (written)
        *written = count;
    return text;
}

} // namespace kav::app
