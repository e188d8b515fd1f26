#pragma once
// A security key as the passkeys plug-in uses it. Every call but cancel() blocks and runs on a worker
// thread; failures are thrown as engine::PlatformException with a code and a plain message.
#include "passkeys/webauthn_mapping.h"

namespace kav::plugins {

class Authenticator {
public:
    virtual ~Authenticator() = default;
    virtual bool isAvailable() = 0;
    virtual webauthn::MadeCredential makeCredential(const webauthn::CreationRequest &request,
                                                    const QByteArray &clientDataHash) = 0;
    virtual webauthn::Assertion getAssertion(const webauthn::AssertionRequest &request,
                                             const QByteArray &clientDataHash) = 0;
    // Ends an open ceremony (its call then fails with "CANCELLED"); callable from any thread. A
    // cancel that comes before the ceremony's call has reached the key still ends it.
    virtual void cancel() = 0;
    // Called on the plug-in's thread before a ceremony's call is handed to its worker: cancels asked
    // for until now belonged to earlier ceremonies.
    virtual void beginCeremony() {}
};

} // namespace kav::plugins
