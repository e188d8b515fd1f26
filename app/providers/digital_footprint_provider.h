#pragma once
// The state behind the digital footprint screen: a full footprint scan of a person on the backend
// (the last result kept), the backend's catalogue of data brokers, and the removal (opt-out) requests
// filed in this run, one broker at a time or as a batch. Nothing is stored: the catalogue, the result
// and the requests live as long as the provider.
//
// No operation throws to its caller. A failed catalogue load keeps the previous catalogue, a failed
// scan the previous result, a failed removal files nothing; each failure's text is kept beside the
// data (catalogueError, scanError, removalError) so the screen shows it as a failure, never as an
// empty "nothing found".
#include "models/api/footprint_models.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include <optional>

namespace kav::app {

// The brokers of one category, in catalogue order.
struct BrokerGroup {
    BrokerCategory category;
    QList<DataBroker> brokers;
};

// The first and last name of a full-name field: split at each single blank, the first piece is the
// first name and the last piece the last name when there are two pieces or more.
struct PersonName {
    std::optional<QString> first;
    std::optional<QString> last;
    static PersonName split(const QString &fullName);
};

class DigitalFootprintProvider : public QObject {
    Q_OBJECT
public:
    explicit DigitalFootprintProvider(QObject *parent = nullptr);
    ~DigitalFootprintProvider() override;

    // The screen's start-up load: the catalogue, with isLoading() set meanwhile.
    QCoro::Task<> init();
    // Replaces the catalogue when every entry reads; otherwise keeps it and sets catalogueError().
    QCoro::Task<> loadBrokers();
    // A full scan; the result, or nullopt on failure (the previous result stays).
    QCoro::Task<std::optional<FootprintScanResult>> scan(QString email, std::optional<QString> firstName = {},
                                                         std::optional<QString> lastName = {},
                                                         std::optional<QString> phone = {});
    // Files one removal request; the request, or nullopt on failure (nothing is filed).
    QCoro::Task<std::optional<RemovalRequest>> requestRemoval(DataBroker broker);
    // One request per broker, each after the previous one; how many were filed.
    QCoro::Task<int> requestBatchRemoval(QList<DataBroker> brokers);

    // The body of a full scan, in the backend's key order.
    static QJsonObject scanRequest(const QString &email, const std::optional<QString> &firstName,
                                   const std::optional<QString> &lastName,
                                   const std::optional<QString> &phone);
    // Brokers by category: groups in the order their first broker stands, brokers in list order.
    static QList<BrokerGroup> groupByCategory(const QList<DataBroker> &brokers);

    QList<DataBroker> brokers() const { return m_brokers; }
    QList<RemovalRequest> requests() const { return m_requests; }
    QList<RemovalRequest> pendingRequests() const;
    QList<RemovalRequest> completedRequests() const;
    int requestsCompleted() const { return int(completedRequests().size()); }
    const std::optional<FootprintScanResult> &lastScanResult() const { return m_lastScanResult; }
    bool isLoading() const { return m_isLoading; }
    bool isScanning() const { return m_isScanning; }
    bool isRequestingRemoval() const { return m_isRequestingRemoval; }
    double scanProgress() const { return m_scanProgress; }
    // Whether a catalogue load has succeeded in this run.
    bool catalogueLoaded() const { return m_catalogueLoaded; }
    // The failure of the latest catalogue load, scan or removal request; cleared by the next success
    // of the same operation.
    const std::optional<QString> &catalogueError() const { return m_catalogueError; }
    const std::optional<QString> &scanError() const { return m_scanError; }
    const std::optional<QString> &removalError() const { return m_removalError; }

Q_SIGNALS:
    void changed();

private:
    QList<DataBroker> m_brokers;
    QList<RemovalRequest> m_requests;
    std::optional<FootprintScanResult> m_lastScanResult;
    bool m_isLoading = false;
    bool m_isScanning = false;
    bool m_isRequestingRemoval = false;
    double m_scanProgress = 0;
    bool m_catalogueLoaded = false;
    std::optional<QString> m_catalogueError;
    std::optional<QString> m_scanError;
    std::optional<QString> m_removalError;
};

} // namespace kav::app
