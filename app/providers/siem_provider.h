#pragma once
// The state behind the SIEM Integration screen, held by the screen while it is shown: the
// connections, forwarders and alerts of the last successful load, read side by side.
#include "models/api/secops_models.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

namespace kav::app {

class SiemProvider : public QObject {
    Q_OBJECT
public:
    explicit SiemProvider(QObject *parent = nullptr);

    // Does nothing while a load runs. A 404 on the first failing read empties the lists without an
    // error; another failure (a read or a record of the wrong shape) becomes error() and the lists
    // keep what they held.
    QCoro::Task<> load();

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const QList<SiemConnection> &connections() const { return m_connections; }
    const QList<EventForwarder> &forwarders() const { return m_forwarders; }
    const QList<SiemAlert> &alerts() const { return m_alerts; }

    int connectedCount() const;
    qint64 eventsPerMinute() const;
    qint64 errorCount() const;
    int criticalAlerts() const;
    int forwardedAlerts() const;

Q_SIGNALS:
    void changed();

private:
    bool m_loading = false;
    std::optional<QString> m_error;
    QList<SiemConnection> m_connections;
    QList<EventForwarder> m_forwarders;
    QList<SiemAlert> m_alerts;
};

} // namespace kav::app
