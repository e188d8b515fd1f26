#pragma once
// The local copy of indicators of compromise: one indicator, and one body of intelligence made of
// six maps from indicator text to indicator.
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <stdexcept>

namespace kav::app {

namespace feed {

// The kinds of indicator the feed carries (not the backend catalogue's indicator type).
enum class IndicatorType { domain, ip, fileHash, processName, certificate, packageName };
// The feed's severity.
enum class ThreatSeverity { critical, high, medium, low, info };

// JSON form: the member name exactly ("fileHash", "processName", ...).
QString memberName(IndicatorType type);
QString memberName(ThreatSeverity severity);
// Exact match on the member name; `domain` / `medium` for anything else.
IndicatorType indicatorTypeFromName(QStringView name);
ThreatSeverity threatSeverityFromName(QStringView name);

} // namespace feed

// A body of intelligence that cannot be read: a value of the wrong JSON type or a date that does
// not parse. The message names the key.
class IntelligenceFormatError : public std::runtime_error {
public:
    explicit IntelligenceFormatError(const QString &message);
};

struct IndicatorOfCompromise {
    QString value;
    feed::IndicatorType type = feed::IndicatorType::domain;
    feed::ThreatSeverity severity = feed::ThreatSeverity::medium;
    QString description;
    QStringList tags;
    // Local times. A time whose text named its zone is an instant (written back with its offset).
    QDateTime firstSeen;
    QDateTime lastSeen;
    bool firstSeenHasZone = false;
    bool lastSeenHasZone = false;
    qint64 reportCount = 1;
    QStringList sources;
    QJsonObject metadata;

    // Every key is optional (absent or null takes the default; missing dates are `now`). "type" and
    // "severity" never fail; any other key of the wrong type throws IntelligenceFormatError.
    static IndicatorOfCompromise fromJson(const QJsonObject &json, const QDateTime &now);
    // Throws IntelligenceFormatError when a date cannot be written in a form fromJson reads.
    QJsonObject toJson() const;

    bool operator==(const IndicatorOfCompromise &) const = default;
};

} // namespace kav::app

// Every member is an implicitly shared Qt value or a plain value: a list of indicators grows by
// moving bytes.
Q_DECLARE_TYPEINFO(kav::app::IndicatorOfCompromise, Q_RELOCATABLE_TYPE);

namespace kav::app {

// Indicators under their texts, in insertion order. Inserting an existing key replaces the
// indicator and keeps the key's place.
class IndicatorMap {
public:
    void insert(const QString &key, IndicatorOfCompromise indicator);
    qsizetype size() const { return m_keys.size(); }
    bool isEmpty() const { return m_keys.isEmpty(); }
    bool contains(const QString &key) const { return m_index.contains(key); }
    // The indicator under `key`; a default indicator when there is none.
    IndicatorOfCompromise value(const QString &key) const;
    const QStringList &keys() const { return m_keys; }
    const IndicatorOfCompromise &at(qsizetype i) const { return m_values.at(i); }
    void reserve(qsizetype size);

    bool operator==(const IndicatorMap &other) const
    {
        return m_keys == other.m_keys && m_values == other.m_values;
    }

private:
    QStringList m_keys;
    QList<IndicatorOfCompromise> m_values;
    QHash<QString, qsizetype> m_index;
};

struct ThreatIntelligenceData {
    IndicatorMap domains;
    IndicatorMap ips;
    IndicatorMap fileHashes;
    IndicatorMap processNames;
    IndicatorMap certificates;
    IndicatorMap packageNames;
    QDateTime lastUpdated;
    bool lastUpdatedHasZone = false;
    qint64 version = 0;

    // What a read does with a record it cannot read: the feed's answers fail as a whole; the
    // stored copy skips the record (an unreadable indicator is left out, an unreadable
    // "last_updated" or "version" takes its default) so one bad record never loses the rest.
    enum class BadRecords { Fail, Skip };

    qsizetype totalIndicators() const;

    // Six empty maps, `lastUpdated` now, version 0.
    static ThreatIntelligenceData empty();
    // Adds every indicator of `other`, map by map; an existing key gets the other indicator.
    // `lastUpdated` and `version` stay as they are.
    void merge(const ThreatIntelligenceData &other);

    // Throws IntelligenceFormatError (see IndicatorOfCompromise::fromJson; the maps must be objects
    // of objects, "last_updated" a parsable date, "version" an integer).
    static ThreatIntelligenceData fromJson(const QJsonObject &json, BadRecords bad = BadRecords::Fail);
    // Decodes a whole JSON text, which must hold an object. The maps take their keys in the order
    // the text gives them (a QJsonObject would sort them); a repeated key keeps its first place and
    // takes its last indicator. The result, and the error or skipped records of a body that does
    // not read, are those of fromJson on the QJsonDocument of the text.
    static ThreatIntelligenceData fromJsonText(const QByteArray &text, BadRecords bad = BadRecords::Fail);
    // The JSON form; a QJsonObject holds its members sorted, so the maps' order is lost here.
    // Indicators that cannot be written in a form fromJson reads are left out (logged).
    QJsonObject toJson() const;
    // The JSON form as compact text, with every map's keys in insertion order (the cache file);
    // `written`, when given, receives how many indicators it holds (those left out not counted).
    QByteArray toJsonText(qsizetype *written = nullptr) const;

    bool operator==(const ThreatIntelligenceData &) const = default;
};

} // namespace kav::app
