#pragma once
// Records of the threat-intelligence exchange listings: TAXII servers, their collections and the
// STIX objects of a collection.
//
// Reading rules shared by the three records: a text field takes a string, null or nothing (any
// other type is a JsonTypeError); a flag takes true, false, null or nothing; an integer field takes
// a number written as an integer, null or nothing (a real such as 3.0 is a JsonTypeError when the
// answer's number kinds are known); where two keys are given, the second is read only when the first
// is missing or null; a date must be a text, and a missing or unparsable one gives the clock's now.
#include "models/api/json_number_types.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kav::app {

struct TaxiiServer {
    QString title;              // "title", then "name"; "Unknown Server"
    QString description;        // ""
    QString discoveryUrl;       // "discovery_url", then "url"; ""
    QString version;            // "2.1"
    bool isConnected = false;   // "is_connected", then "connected"
    qint64 collectionCount = 0; // "collection_count", then "collections"
    QDateTime lastSync;

    static TaxiiServer fromJson(const QJsonObject &json, const JsonNumberTypes &numbers = {});
    // Every element must be an object (JsonTypeError otherwise).
    static QList<TaxiiServer> listFromJson(const JsonListWithNumbers &list);
    bool operator==(const TaxiiServer &) const = default;
};

struct TaxiiCollection {
    static inline const QString defaultMediaType = QStringLiteral("application/stix+json;version=2.1");

    QString title;       // "title", then "name"; "Unknown Collection"
    QString description; // ""
    QString serverName;  // "server_name", then "server"; "Unknown Server"
    bool canRead = true;
    bool canWrite = false;
    qint64 objectCount = 0; // "object_count", then "objects"
    QStringList mediaTypes{defaultMediaType};

    static TaxiiCollection fromJson(const QJsonObject &json, const JsonNumberTypes &numbers = {});
    static QList<TaxiiCollection> listFromJson(const JsonListWithNumbers &list);
    bool operator==(const TaxiiCollection &) const = default;
};

struct StixObject {
    QString id;
    QString type;        // when missing or empty: the part of the id before its first "--"
    QString specVersion; // "spec_version"; "2.1"
    std::optional<QString> name;
    std::optional<QString> description;
    QDateTime created;
    QDateTime modified;

    static StixObject fromJson(const QJsonObject &json);
    static QList<StixObject> listFromJson(const JsonListWithNumbers &list);
    bool operator==(const StixObject &) const = default;
};

// One page of a collection's objects: the list, and the TAXII 2.1 envelope's paging ("more" true
// with a "next" token when the server holds further objects). Paging members of another kind count
// as absent: the walk then ends at this page.
struct StixObjectsPage {
    JsonListWithNumbers objects;
    bool more = false;
    std::optional<QString> next;

    // The page of an answer body (nothing: an empty page) and its text: a bare array is the objects
    // alone; an envelope gives its "objects" array (none when it is not an array) and its paging.
    static StixObjectsPage fromAnswer(const std::optional<QJsonValue> &body, const QByteArray &text);
};

} // namespace kav::app
