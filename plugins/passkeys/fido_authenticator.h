#pragma once
// The first FIDO2 security key connected over USB, through libfido2.
#include "passkeys/authenticator.h"

#include <mutex>

namespace kav::plugins {

class FidoAuthenticator final : public Authenticator {
public:
    FidoAuthenticator();
    bool isAvailable() override;
    webauthn::MadeCredential makeCredential(const webauthn::CreationRequest &request,
                                            const QByteArray &clientDataHash) override;
    webauthn::Assertion getAssertion(const webauthn::AssertionRequest &request,
                                     const QByteArray &clientDataHash) override;
    void cancel() override;
    void beginCeremony() override;

private:
    struct OpenDevice;
    std::mutex m_mutex;
    void *m_openDevice = nullptr; // fido_dev_t of the ceremony in progress
    bool m_cancelled = false;     // the current ceremony was cancelled (perhaps before its key was open)
    void throwIfCancelled();      // with m_mutex held
};

} // namespace kav::plugins
