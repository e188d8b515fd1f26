#pragma once
// Passkey ceremonies with a connected security key. "register" takes a creation request and answers
// a RegistrationResponseJSON; "authenticate" takes an assertion request and answers an
// AuthenticationResponseJSON; "isAvailable" answers whether a key is connected; "cancel" ends an open
// ceremony. A new ceremony cancels the one still open. The key's blocking calls run on a worker
// thread (one per call) and come back through a queued signal.
#include "passkeys/authenticator.h"

#include <kavengine/channels.h>
#include <kavengine/engine.h>
#include <kavengine/module.h>

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QThread>

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace kav::plugins {

inline constexpr char kPasskeysChannel[] = "kavandor/passkeys";

class PasskeysPlugin final : public QObject, public engine::Plugin {
    Q_OBJECT
public:
    // Null `authenticator` means the libfido2 one.
    explicit PasskeysPlugin(engine::BinaryMessenger *messenger,
                            std::shared_ptr<Authenticator> authenticator = nullptr,
                            QObject *parent = nullptr);
    ~PasskeysPlugin() override;

Q_SIGNALS:
    // Emitted on the worker thread; received on the plug-in's thread (queued).
    void workFinished(quint64 id, const QVariantMap &outcome);

private:
    using Work = std::function<QVariant(Authenticator &)>;
    void handle(const engine::MethodCall &call, const engine::MethodResult &result);
    void startCeremony(Work work, const engine::MethodResult &result);
    void run(Work work, const engine::MethodResult &result, bool ceremony);
    void onWorkFinished(quint64 id, const QVariantMap &outcome);

    engine::MethodChannel m_channel;
    std::shared_ptr<Authenticator> m_authenticator;
    std::map<quint64, engine::MethodResult> m_waiting;
    QList<QPointer<QThread>> m_workers;
    quint64 m_nextId = 1;
    quint64 m_openCeremony = 0; // id of the ceremony in progress, 0 when none
    // The ceremony that starts once the cancelled one has ended (at most one waits).
    struct Waiting {
        Work work;
        engine::MethodResult result;
    };
    std::optional<Waiting> m_nextCeremony;
    void refuseWaiting();
};

} // namespace kav::plugins

extern "C" KAV_EXPORT void KavPasskeysPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar);
