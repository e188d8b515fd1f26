#include "intelligence/intelligence_models.h"

#include "core/clock.h"
#include "core/iso_date_time.h"
#include "models/api/json_escapes.h"

#include <QByteArrayView>
#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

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
// of a text the one-pass reader below leaves to QJsonDocument.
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
            // A name that starts with a byte order mark decodes without it, but is not the map's name.
            const bool marked = m_text.mid(m_pos + 1, 3) == "\xEF\xBB\xBF";
            if (!string(&name) || !colon())
                return {};
            if (peek() == '{') {
                QStringList keys;
                if (!object(&keys))
                    return {};
                if (!marked)
                    order.insert(name, keys);
            } else if (!value(0)) {
                return {};
            }
            skipSpace();
            if (take(',')) {
                skipSpace();
                continue;
            }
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
            if (take(',')) {
                skipSpace();
                continue;
            }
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

constexpr int kMaxNesting = 1024; // QJsonDocument's limit

// A string token as written: the bytes between the quotes, escapes not decoded. `plain` when it
// is ASCII without escapes, so its bytes are its characters.
struct RawString {
    const char *data = nullptr;
    qsizetype size = 0;
    bool escaped = false;
    bool plain = true;

    QByteArrayView bytes() const { return {data, size}; }
    QLatin1StringView latin1() const { return {data, size}; }
};

// The text of a string the reader checked. With escapes it is built character by character, the
// way QJsonDocument builds such a string (so a byte order mark after an escape is kept as it does).
QString decoded(const RawString &raw)
{
    if (!raw.escaped)
        return raw.plain ? QString::fromLatin1(raw.data, raw.size) : QString::fromUtf8(raw.data, raw.size);
    QString out;
    out.reserve(raw.size);
    const auto *p = reinterpret_cast<const uchar *>(raw.data);
    const auto *const end = p + raw.size;
    while (p < end) {
        const uchar c = *p;
        if (c == '\\') {
            const char escape = char(p[1]);
            p += 2;
            if (escape == 'u') {
                out += QChar(char16_t(jsonHexUnit(reinterpret_cast<const char *>(p))));
                p += 4;
            } else {
                out += QChar(jsonEscapedChar(escape).value_or(char16_t(escape)));
            }
        } else if (c < 0x80) {
            out += QLatin1Char(char(c));
            ++p;
        } else {
            const int length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
            char32_t code = c & (0x7F >> length);
            for (int i = 1; i < length; ++i)
                code = (code << 6) | (p[i] & 0x3F);
            for (const char16_t unit : QChar::fromUcs4(code))
                out += QChar(unit);
            p += length;
        }
    }
    return out;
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
    FeedReader(const QByteArray &text, const QDateTime &now)
        : m_p(text.constData()), m_end(text.constData() + text.size()), m_now(now)
    {
    }

    // The body, or nullopt when the text must be read through QJsonDocument.
    std::optional<ThreatIntelligenceData> read()
    {
        if (m_end - m_p > std::numeric_limits<int>::max()) // QJsonDocument's parser counts in int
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

    char peek() const { return m_p < m_end ? *m_p : '\0'; }
    bool take(char c)
    {
        if (m_p == m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }
    void expect(char c)
    {
        if (!take(c))
            giveUp();
    }
    void space()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }
    bool isDigit() const { return m_p < m_end && *m_p >= '0' && *m_p <= '9'; }
    void literal(QByteArrayView word)
    {
        if (m_end - m_p < word.size() || QByteArrayView(m_p, word.size()) != word)
            giveUp();
        m_p += word.size();
    }
    bool null()
    {
        if (m_end - m_p < 4 || QByteArrayView(m_p, 4) != QByteArrayView("null"))
            return false;
        m_p += 4;
        return true;
    }

    // The members of an object whose '{' was read: `member(name)` reads each value.
    template<typename Member> void members(Member &&member)
    {
        space();
        if (take('}'))
            return;
        for (;;) {
            const RawString name = string();
            space();
            expect(':');
            space();
            member(name);
            space();
            if (!take(',')) {
                expect('}');
                return;
            }
            space();
        }
    }

    void body(ThreatIntelligenceData &data)
    {
        if (m_end - m_p > 3 && QByteArrayView(m_p, 3) == QByteArrayView("\xEF\xBB\xBF"))
            m_p += 3;
        space();
        expect('{');
        IsoTime lastUpdated{m_now, false};
        qint64 version = 0;
        std::array<bool, kMaps.size()> seen{};
        members([&](const RawString &name) {
            for (std::size_t i = 0; i < kMaps.size(); ++i) {
                if (!isName(name, QLatin1StringView(kMaps[i].key)))
                    continue;
                IndicatorMap &map = data.*kMaps[i].map;
                if (seen[i]) // the last of a repeated member counts
                    map = IndicatorMap();
                seen[i] = true;
                if (!null())
                    indicators(map);
                return;
            }
            if (isName(name, kLastUpdated))
                lastUpdated = null() ? IsoTime{m_now, false} : date();
            else if (isName(name, kVersion))
                version = null() ? 0 : integer();
            else
                skipValue(2);
        });
        space();
        if (m_p != m_end)
            giveUp();
        data.lastUpdated = std::move(lastUpdated.local);
        data.lastUpdatedHasZone = lastUpdated.hasZone;
        data.version = version;
    }

    void indicators(IndicatorMap &map)
    {
        expect('{');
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
        expect('{');
        indicator.firstSeen = m_now;
        indicator.lastSeen = m_now;
        // Each member sets its field whole (null gives the default), so a repeated member ends with
        // what its last occurrence says, as in a QJsonObject.
        members([&](const RawString &name) {
            switch (fieldOf(name)) {
            case Field::value:
                if (null()) {
                    indicator.value = QString();
                } else {
                    const RawString value = string();
                    indicator.value = value.bytes() == key.bytes() ? keyText : decoded(value);
                }
                break;
            case Field::type:
                indicator.type = peek() == '"' ? nameOf(feed::kTypes, string(), feed::IndicatorType::domain)
                                               : (skipValue(4), feed::IndicatorType::domain);
                break;
            case Field::severity:
                indicator.severity = peek() == '"'
                                         ? nameOf(feed::kSeverities, string(), feed::ThreatSeverity::medium)
                                         : (skipValue(4), feed::ThreatSeverity::medium);
                break;
            case Field::description:
                indicator.description = null() ? QString() : text(string());
                break;
            case Field::tags:
                indicator.tags = null() ? QStringList() : textList();
                break;
            case Field::firstSeen: {
                IsoTime time = null() ? IsoTime{m_now, false} : date();
                indicator.firstSeen = std::move(time.local);
                indicator.firstSeenHasZone = time.hasZone;
                break;
            }
            case Field::lastSeen: {
                IsoTime time = null() ? IsoTime{m_now, false} : date();
                indicator.lastSeen = std::move(time.local);
                indicator.lastSeenHasZone = time.hasZone;
                break;
            }
            case Field::reportCount:
                indicator.reportCount = null() ? 1 : integer();
                break;
            case Field::sources:
                indicator.sources = null() ? QStringList() : textList();
                break;
            case Field::metadata:
                indicator.metadata = null() ? QJsonObject() : object();
                break;
            case Field::other:
                skipValue(4);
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

    // A string token, checked: well-formed UTF-8 and escapes only. Raw control characters, other
    // escapes and unpaired surrogate escapes, which QJsonDocument may take, are left to it.
    RawString string()
    {
        // Bytes that stand for themselves inside a string.
        static constexpr auto plainByte = [] {
            std::array<bool, 256> table{};
            for (int c = 0x20; c < 0x80; ++c)
                table[std::size_t(c)] = c != '"' && c != '\\';
            return table;
        }();
        expect('"');
        RawString raw;
        raw.data = m_p;
        for (;;) {
            while (m_p < m_end && plainByte[uchar(*m_p)])
                ++m_p;
            if (m_p == m_end)
                giveUp();
            const auto c = uchar(*m_p);
            if (c == '"')
                break;
            raw.plain = false;
            if (c == '\\') {
                raw.escaped = true;
                escape();
            } else if (c >= 0x80) {
                utf8Sequence();
            } else {
                giveUp();
            }
        }
        raw.size = m_p - raw.data;
        ++m_p;
        return raw;
    }

    void escape()
    {
        if (m_end - m_p < 2)
            giveUp();
        if (jsonEscapedChar(m_p[1])) {
            m_p += 2;
            return;
        }
        if (m_p[1] != 'u')
            giveUp();
        if (m_end - m_p < 6)
            giveUp();
        const int unit = jsonHexUnit(m_p + 2);
        m_p += 6;
        if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
            giveUp();
        if (unit >= 0xD800 && unit <= 0xDBFF) { // a high surrogate takes an escaped low one
            if (m_end - m_p < 6 || m_p[0] != '\\' || m_p[1] != 'u')
                giveUp();
            const int low = jsonHexUnit(m_p + 2);
            if (low < 0xDC00 || low > 0xDFFF)
                giveUp();
            m_p += 6;
        }
    }

    // One multi-byte UTF-8 sequence: no overlong form, no surrogate, nothing past U+10FFFF.
    void utf8Sequence()
    {
        const auto lead = uchar(*m_p);
        qsizetype length = 0;
        uchar low = 0x80;
        uchar high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            giveUp();
        }
        if (m_end - m_p < length)
            giveUp();
        if (uchar(m_p[1]) < low || uchar(m_p[1]) > high)
            giveUp();
        for (qsizetype i = 2; i < length; ++i) {
            if ((uchar(m_p[i]) & 0xC0) != 0x80)
                giveUp();
        }
        m_p += length;
    }

    // A string field's text, shared with earlier equal ones.
    QString text(const RawString &raw)
    {
        return m_texts.get(raw.bytes(), [&] { return decoded(raw); });
    }

    // An array of strings.
    QStringList textList()
    {
        const char *const start = m_p;
        expect('[');
        m_items.clear();
        space();
        if (!take(']')) {
            for (;;) {
                m_items.push_back(string());
                space();
                if (!take(',')) {
                    expect(']');
                    break;
                }
                space();
            }
        }
        return m_lists.get(QByteArrayView(start, m_p - start), [&] {
            QStringList list;
            list.reserve(qsizetype(m_items.size()));
            for (const RawString &item : m_items)
                list.append(text(item));
            return list;
        });
    }

    IsoTime date()
    {
        const RawString raw = string();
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
    qint64 integer()
    {
        const bool negative = take('-');
        const char *const start = m_p;
        while (isDigit())
            ++m_p;
        const qsizetype digits = m_p - start;
        if (digits == 0 || digits > 18 || (digits > 1 && *start == '0'))
            giveUp();
        if (peek() == '.' || peek() == 'e' || peek() == 'E')
            giveUp();
        qint64 value = 0;
        for (const char *p = start; p < m_p; ++p)
            value = value * 10 + (*p - '0');
        return negative ? -value : value;
    }

    // An object at the fourth level, as QJsonDocument reads it.
    QJsonObject object()
    {
        if (peek() != '{')
            giveUp();
        const char *const start = m_p;
        skipValue(4);
        const QByteArrayView bytes(start, m_p - start);
        return m_objects.get(bytes, [&] {
            QJsonParseError error;
            const QJsonDocument document =
                QJsonDocument::fromJson(QByteArray::fromRawData(bytes.data(), bytes.size()), &error);
            if (error.error != QJsonParseError::NoError || !document.isObject())
                giveUp();
            return document.object();
        });
    }

    // Checks a value that is not read, which would be at nesting level `depth` if it were an
    // object or an array.
    void skipValue(int depth)
    {
        switch (peek()) {
        case '"':
            string();
            return;
        case '{':
        case '[': {
            if (depth > kMaxNesting)
                giveUp();
            const char close = *m_p++ == '{' ? '}' : ']';
            space();
            if (take(close))
                return;
            for (;;) {
                if (close == '}') {
                    string();
                    space();
                    expect(':');
                    space();
                }
                skipValue(depth + 1);
                space();
                if (!take(',')) {
                    expect(close);
                    return;
                }
                space();
            }
        }
        case 't':
            literal("true");
            return;
        case 'f':
            literal("false");
            return;
        case 'n':
            literal("null");
            return;
        default:
            number();
            return;
        }
    }

    // A number in strict JSON form. Only short ones with at most two exponent digits are taken:
    // they can neither overflow nor underflow, which QJsonDocument refuses.
    void number()
    {
        const char *const start = m_p;
        take('-');
        if (!take('0')) {
            if (!isDigit())
                giveUp();
            while (isDigit())
                ++m_p;
        }
        if (take('.')) {
            if (!isDigit())
                giveUp();
            while (isDigit())
                ++m_p;
        }
        if (take('e') || take('E')) {
            if (!take('+'))
                take('-');
            const char *const exponent = m_p;
            while (isDigit())
                ++m_p;
            if (m_p == exponent || m_p - exponent > 2)
                giveUp();
        }
        if (m_p - start > 40)
            giveUp();
    }

    const char *m_p;
    const char *const m_end;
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
