#pragma once
// The platform's report of the active network links, as the connection manager needs it.
// ConnectivitySource::instance() is the stand-in used until the connectivity plug-in's client is
// bound here; tests install their own source.
#include <QCoro/QCoroTask>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

namespace kav::app {

enum class ConnectivityType { wifi, mobile, ethernet, vpn, bluetooth, satellite, other, none };
using ConnectivityResults = QList<ConnectivityType>;

QString connectivityTypeName(ConnectivityType type); // "wifi", "mobile", ... "none"

// True when the list is not empty and at least one entry is not `none`.
bool hasNetwork(const ConnectivityResults &results);

class ConnectivitySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The active links now, one entry per kind; [none] or an empty list means no network.
    virtual QCoro::Task<ConnectivityResults> checkConnectivity() = 0;

    // The process-wide source unless a test installed another.
    static ConnectivitySource &instance();
    // Installs `source` (not owned); nullptr restores the default.
    static void setInstance(ConnectivitySource *source);

Q_SIGNALS:
    // Every change of the active links.
    void connectivityChanged(const kav::app::ConnectivityResults &results);
};

} // namespace kav::app

Q_DECLARE_METATYPE(kav::app::ConnectivityType)
