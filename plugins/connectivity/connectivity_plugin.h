#pragma once
// Network connectivity as a list of link kinds ("none", "wifi", "ethernet", "mobile", "bluetooth",
// "other"). "check" answers the current list; the event channel delivers the list once per change.
// Without a network-information backend, or while the backend does not know the state yet, the plug-in
// says so with an error instead of guessing.
#include <kavengine/channels.h>
#include <kavengine/engine.h>
#include <kavengine/module.h>

#include <QNetworkInformation>
#include <QObject>
#include <QStringList>

#include <memory>
#include <optional>

namespace kav::plugins {

inline constexpr char kConnectivityChannel[] = "kavandor/connectivity";
inline constexpr char kConnectivityEventChannel[] = "kavandor/connectivity/status";

// Where the plug-in learns the state. The default reads QNetworkInformation; tests drive a fake.
class ConnectivitySource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool isAvailable() const = 0;
    virtual QNetworkInformation::Reachability reachability() const = 0;
    virtual QNetworkInformation::TransportMedium transportMedium() const = 0;
Q_SIGNALS:
    // Something changed; several signals for one change are fine (the plug-in coalesces them).
    void changed();
};

// QNetworkInformation with the backend that knows the transport medium when there is one, else the
// default backend. The backend (and the system libraries under it) is loaded by the first question,
// not at start-up.
class NetworkInformationSource final : public ConnectivitySource {
    Q_OBJECT
public:
    explicit NetworkInformationSource(QObject *parent = nullptr);
    bool isAvailable() const override;
    QNetworkInformation::Reachability reachability() const override;
    QNetworkInformation::TransportMedium transportMedium() const override;

private:
    QNetworkInformation *backend() const;

    mutable bool m_loaded = false;
};

// The link kinds for a state, or nothing when the state is not known.
std::optional<QStringList> connectivityTypes(QNetworkInformation::Reachability reachability,
                                             QNetworkInformation::TransportMedium medium);

class ConnectivityPlugin final : public QObject, public engine::Plugin {
    Q_OBJECT
public:
    // Takes ownership of `source`; null means the QNetworkInformation source.
    explicit ConnectivityPlugin(engine::BinaryMessenger *messenger, ConnectivitySource *source = nullptr,
                                QObject *parent = nullptr);
    ~ConnectivityPlugin() override;

private:
    std::optional<QStringList> current() const;
    void scheduleEvaluation();
    void evaluate();

    engine::MethodChannel m_channel;
    engine::EventChannel m_events;
    std::unique_ptr<ConnectivitySource> m_source;
    // One entry per listener, with the state it last heard of (changes count from its subscription).
    // The engine holds the only strong reference to a sink, so a cancelled listener's entry expires.
    struct Listener {
        std::weak_ptr<engine::EventSink> sink;
        std::optional<QStringList> lastDelivered;
    };
    QList<Listener> m_listeners;
    bool m_evaluationPending = false;
};

} // namespace kav::plugins

extern "C" KAV_EXPORT void
KavConnectivityPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
