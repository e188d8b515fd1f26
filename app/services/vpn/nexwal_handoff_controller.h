#pragma once
// The hand-off to the maker's separate VPN app: this application runs no tunnel of its own. connect()
// opens the app through its nexwal:// link when the desktop can open that link, and otherwise the
// app's download page in the browser. Made anew for each use and disposed after its hand-off.
#include "platform/url_launcher.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

#ifndef KAV_NEXWAL_DOWNLOAD_URL
#define KAV_NEXWAL_DOWNLOAD_URL "https://nexwal.example/en/download"
#endif

namespace kav::app {

enum class VpnStatus { disconnected, connecting, connected, error };

// The hand-off's status events, for any number of listeners. Once closed it emits nothing more.
class VpnStatusStream : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Emits `status` unless the stream is closed.
    void add(VpnStatus status);
    void close() { m_closed = true; }
    bool isClosed() const { return m_closed; }

Q_SIGNALS:
    void status(kav::app::VpnStatus status);

private:
    bool m_closed = false;
};

class NexwalHandoffController {
public:
    // Opens a link in a launch mode and yields whether it was opened.
    using LaunchFunction = std::function<QCoro::Task<bool>(QUrl, LaunchMode)>;
    // Yields whether a link can be opened.
    using CanLaunchFunction = std::function<QCoro::Task<bool>(QUrl)>;

    // The deep link of the VPN app and its download page (path /en/download on the maker's site).
    static QUrl deepLink();
    static QUrl downloadPage();

    // A controller over the given launcher functions (by default the URL launcher's own) and its
    // own new status stream.
    NexwalHandoffController(LaunchFunction launch = defaultLaunch(),
                            CanLaunchFunction canLaunch = defaultCanLaunch());
    ~NexwalHandoffController();
    NexwalHandoffController(const NexwalHandoffController &) = delete;
    NexwalHandoffController &operator=(const NexwalHandoffController &) = delete;

    static LaunchFunction defaultLaunch();
    static CanLaunchFunction defaultCanLaunch();

    // Opens the VPN app, or else its download page; when even that fails or opens nothing, logs it
    // and emits VpnStatus::error. Never fails.
    QCoro::Task<> connect();
    // Closes the status stream; later events are dropped.
    void dispose();

    VpnStatusStream *statusStream() const { return m_status.get(); }

private:
    void setStatus(VpnStatus status);

    LaunchFunction m_launch;
    CanLaunchFunction m_canLaunch;
    std::unique_ptr<VpnStatusStream> m_status;
};

} // namespace kav::app

Q_DECLARE_METATYPE(kav::app::VpnStatus)
