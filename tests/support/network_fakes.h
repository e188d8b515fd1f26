#pragma once
// Fakes for the network checks: the native Wi-Fi component on its channel (answers or fails per
// method; a method without either is missing) and a host resolver answering from a table.
#include "platform/wifi_channel.h"
#include "services/network/host_resolver.h"

#include <kavengine/channels.h>

#include <QCoro/QCoroTimer>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <chrono>
#include <utility>

namespace kav::test {

struct FakeWifiNative {
    engine::MethodChannel channel;
    QHash<QString, QVariant> answers;
    QHash<QString, QString> failures; // method → platform error message
    QStringList calls;

    explicit FakeWifiNative(engine::BinaryMessenger *messenger)
        : channel(messenger, QString::fromLatin1(app::WifiChannel::kName))
    {
        channel.setMethodCallHandler([this](const engine::MethodCall &call, engine::MethodResult result) {
            calls << call.method;
            if (failures.contains(call.method))
                result.error(QStringLiteral("ERROR"), failures.value(call.method));
            else if (answers.contains(call.method))
                result.success(answers.value(call.method));
            else
                result.notImplemented();
        });
    }
    ~FakeWifiNative() { channel.setMethodCallHandler({}); }
};

// Names not in the table answer with no address. After hold() every look-up waits for release().
class FakeResolver final : public app::HostResolver {
public:
    QHash<QString, app::HostLookup> table;
    QList<std::pair<QString, std::chrono::milliseconds>> asked;

    QCoro::Task<app::HostLookup> lookup(QString host, std::chrono::milliseconds timeout) override
    {
        asked << std::pair{host, timeout};
        if (m_gate.isActive())
            co_await m_gate;
        co_return table.value(host);
    }
    void hold()
    {
        m_gate.setSingleShot(true);
        m_gate.start(std::chrono::hours(1));
    }
    // Lets every held look-up go on (they wait for the gate timer, which now fires at once).
    void release() { m_gate.start(0); }

    static app::HostLookup answered(QStringList addresses)
    {
        return {app::HostLookup::Outcome::answered, std::move(addresses), {}};
    }
    static app::HostLookup timedOut() { return {app::HostLookup::Outcome::timedOut, {}, {}}; }

private:
    QTimer m_gate; // single-shot
};

} // namespace kav::test
