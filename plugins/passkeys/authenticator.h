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
    // Ends an open ceremony (its call then fails with "CANCELLED"); callable from any thread.
    virtual void cancel() = 0;
};

} // namespace kav::plugins
