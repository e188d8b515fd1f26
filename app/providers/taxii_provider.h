#pragma once
// The state behind the STIX/TAXII screen, held by the screen while it is shown: the TAXII servers,
// their collections and the STIX objects of every collection.
//
// The walk over the collections is bounded (kMaxCollections collections, kMaxObjects objects per
// collection) and follows the TAXII 2.1 paging of each collection ("more" with a "next" token) up
// to that bound; walkCut() says when a bound cut it short. Each request is awaited on the event
// loop, so the window stays responsive however long the walk takes.
#include "core/iso_date_time.h"
#include "models/api/taxii_models.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

namespace kav::app {

class TaxiiProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxCollections = 50;
    static constexpr int kMaxObjects = 1000;

    struct Server {
        TaxiiServer server;
        std::optional<QDateTime> lastSync; // none when the answer held no readable time
    };
    struct Object {
        StixObject object;
        std::optional<IsoTime> created;
        std::optional<IsoTime> modified;
    };

    explicit TaxiiProvider(QObject *parent = nullptr);

    // Does nothing while a load runs. A failure of the servers or collections read fails the load (a
    // 404 among them: empty lists, no error); a failed objects read of one collection only leaves
    // that collection's objects out.
    QCoro::Task<> load();

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const QList<Server> &servers() const { return m_servers; }
    const QList<TaxiiCollection> &collections() const { return m_collections; }
    const QList<Object> &objects() const { return m_objects; }
    bool walkCut() const { return m_walkCut; }
    int connectedServers() const;
    // The distinct types of the objects in order of first appearance, with their counts (exact
    // spelling: "Malware" and "malware" are two types).
    QList<std::pair<QString, int>> typeCounts() const;

Q_SIGNALS:
    void changed();

private:
    bool m_loading = false;
    std::optional<QString> m_error;
    QList<Server> m_servers;
    QList<TaxiiCollection> m_collections;
    QList<Object> m_objects;
    bool m_walkCut = false;
};

namespace taxii {

// The date of a STIX time as d/M/yyyy in the zone its text named (UTC for "Z" or an offset), the
// local date otherwise; "Unknown" without a time.
QString dateText(const std::optional<IsoTime> &time);
// The part of a media type after its last "/".
QString mediaTypeTail(const QString &mediaType);

} // namespace taxii
} // namespace kav::app
