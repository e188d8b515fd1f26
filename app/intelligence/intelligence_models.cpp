#include "intelligence/intelligence_models.h"

#include "core/clock.h"
#include "core/iso_date_time.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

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
    return fromJson(document.object(), bad);
}

QJsonObject ThreatIntelligenceData::toJson() const
{
    QJsonObject json;
    for (const MapKey &entry : kMaps) {
        const IndicatorMap &map = this->*entry.map;
        QJsonObject object;
        for (qsizetype i = 0; i < map.size(); ++i) {
            try {
                object.insert(map.keys().at(i), map.at(i).toJson());
            } catch (const IntelligenceFormatError &error) {
                qDebug().noquote() << "[Cache] Left out an indicator: " + QString::fromUtf8(error.what());
            }
        }
        json.insert(QString::fromLatin1(entry.key), object);
    }
    QString updated = lastUpdatedHasZone ? toIsoStringWithOffset(lastUpdated) : toIsoString(lastUpdated);
    if (updated.isEmpty())
        updated = toIsoString(Clock::instance().now());
    json.insert(kLastUpdated, updated);
    json.insert(kVersion, version);
    return json;
}

} // namespace kav::app
