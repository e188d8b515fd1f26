#pragma once
// Network connectivity from the connectivity plug-in, as a ConnectivitySource. The change stream is
// subscribed as soon as something connects to connectivityChanged (or listen() is called) and delivers
// one signal per change. When the platform cannot tell (no backend, state unknown) checkConnectivity
// fails with engine::PlatformException (codes "UNAVAILABLE", "UNKNOWN") instead of guessing, and the
// stream reports streamError.
#include "platform/connectivity_source.h"

#include <kavengine/channels.h>

#include <memory>

namespace kav::app {

// The link kind of a plug-in name; unknown names count as `other`.
ConnectivityType connectivityTypeFromName(const QString &name);

class PlatformConnectivity final : public ConnectivitySource {
    Q_OBJECT
public:
    using ConnectivitySource::ConnectivitySource;
    ~PlatformConnectivity() override;

    QCoro::Task<ConnectivityResults> checkConnectivity() override;
    void listen();
    void cancel();
    bool isListening() const;

Q_SIGNALS:
    void streamError(const QString &code, const QString &message);

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    std::unique_ptr<engine::EventSubscription> m_subscription;
};

} // namespace kav::app
