#include "passkeys/fido_authenticator.h"

#include <kavengine/codec.h>

#include <fido.h>

#include <algorithm>
#include <memory>

namespace kav::plugins {

namespace {
constexpr size_t kMaxDevices = 16;

[[noreturn]] void fail(const QString &code, const QString &message)
{
    throw engine::PlatformException(code, message);
}

[[noreturn]] void failFido(int r)
{
    switch (r) {
    case FIDO_ERR_CREDENTIAL_EXCLUDED:
        fail(QStringLiteral("CREDENTIAL_EXCLUDED"),
             QStringLiteral("The security key already holds a credential from the exclude list."));
    case FIDO_ERR_NO_CREDENTIALS:
        fail(QStringLiteral("NO_CREDENTIALS"),
             QStringLiteral("The security key holds no passkey for this site."));
    case FIDO_ERR_ACTION_TIMEOUT:
    case FIDO_ERR_USER_ACTION_TIMEOUT:
    case FIDO_ERR_RX:
        fail(QStringLiteral("TIMEOUT"), QStringLiteral("The security key was not touched in time."));
    case FIDO_ERR_KEEPALIVE_CANCEL:
    case FIDO_ERR_OPERATION_DENIED:
        fail(QStringLiteral("CANCELLED"), QStringLiteral("The passkey request was cancelled."));
    case FIDO_ERR_PIN_REQUIRED:
    case FIDO_ERR_PIN_INVALID:
    case FIDO_ERR_PIN_NOT_SET:
    case FIDO_ERR_UV_BLOCKED:
        fail(QStringLiteral("PIN_REQUIRED"),
             QStringLiteral("The security key asks for its PIN, which this application cannot collect."));
    case FIDO_ERR_UNSUPPORTED_ALGORITHM:
    case FIDO_ERR_UNSUPPORTED_OPTION:
        fail(QStringLiteral("NOT_SUPPORTED"),
             QStringLiteral("The security key does not support this request."));
    default:
        fail(QStringLiteral("AUTHENTICATOR_ERROR"),
             QStringLiteral("Security key error: %1").arg(QString::fromUtf8(fido_strerr(r))));
    }
}

void check(int r)
{
    if (r != FIDO_OK)
        failFido(r);
}

QByteArray bytes(const unsigned char *ptr, size_t len)
{
    return ptr && len ? QByteArray(reinterpret_cast<const char *>(ptr), qsizetype(len)) : QByteArray();
}

const unsigned char *data(const QByteArray &b)
{
    return reinterpret_cast<const unsigned char *>(b.constData());
}

struct DevInfoList {
    fido_dev_info_t *list = fido_dev_info_new(kMaxDevices);
    size_t count = 0;
    ~DevInfoList() { fido_dev_info_free(&list, kMaxDevices); }
};

std::string firstDevicePath()
{
    DevInfoList devices;
    if (!devices.list || fido_dev_info_manifest(devices.list, kMaxDevices, &devices.count) != FIDO_OK ||
        devices.count == 0)
        fail(QStringLiteral("NO_AUTHENTICATOR"), QStringLiteral("No security key is connected."));
    return fido_dev_info_path(fido_dev_info_ptr(devices.list, 0));
}

int timeoutMs(const std::optional<qint64> &ms)
{
    // Without a limit from the server, a minute for the user to touch the key.
    return int(std::clamp<qint64>(ms.value_or(60000), 1000, 600000));
}

fido_opt_t uvOption(const QString &userVerification)
{
    return userVerification == u"required" ? FIDO_OPT_TRUE : FIDO_OPT_OMIT;
}
} // namespace

// Opens the first key and makes it the cancellable ceremony; closes it again when done.
struct FidoAuthenticator::OpenDevice {
    FidoAuthenticator *owner;
    fido_dev_t *dev = nullptr;
    OpenDevice(FidoAuthenticator *o, const std::optional<qint64> &timeout) : owner(o)
    {
        {
            std::lock_guard lock(owner->m_mutex);
            owner->throwIfCancelled();
        }
        const std::string path = firstDevicePath();
        dev = fido_dev_new();
        if (!dev)
            fail(QStringLiteral("AUTHENTICATOR_ERROR"), QStringLiteral("out of memory"));
        const int r = fido_dev_open(dev, path.c_str());
        if (r != FIDO_OK) {
            fido_dev_free(&dev);
            failFido(r);
        }
        fido_dev_set_timeout(dev, timeoutMs(timeout));
        std::lock_guard lock(owner->m_mutex);
        if (owner->m_cancelled) { // cancelled while the key was being opened
            fido_dev_close(dev);
            fido_dev_free(&dev);
            owner->throwIfCancelled();
        }
        owner->m_openDevice = dev;
    }
    ~OpenDevice()
    {
        {
            std::lock_guard lock(owner->m_mutex);
            owner->m_openDevice = nullptr;
        }
        fido_dev_close(dev);
        fido_dev_free(&dev);
    }
};

FidoAuthenticator::FidoAuthenticator()
{
    fido_init(0);
}

bool FidoAuthenticator::isAvailable()
{
    DevInfoList devices;
    return devices.list && fido_dev_info_manifest(devices.list, kMaxDevices, &devices.count) == FIDO_OK &&
           devices.count > 0;
}

void FidoAuthenticator::cancel()
{
    std::lock_guard lock(m_mutex);
    m_cancelled = true;
    if (m_openDevice)
        fido_dev_cancel(static_cast<fido_dev_t *>(m_openDevice));
}

void FidoAuthenticator::beginCeremony()
{
    std::lock_guard lock(m_mutex);
    m_cancelled = false;
}

void FidoAuthenticator::throwIfCancelled()
{
    if (m_cancelled)
        fail(QStringLiteral("CANCELLED"), QStringLiteral("The passkey request was cancelled."));
}

webauthn::MadeCredential FidoAuthenticator::makeCredential(const webauthn::CreationRequest &request,
                                                           const QByteArray &clientDataHash)
{
    if (request.authenticatorAttachment == u"platform")
        fail(QStringLiteral("NOT_SUPPORTED"),
             QStringLiteral("This device has no built-in passkey authenticator."));

    int algorithm = COSE_ES256;
    if (!request.algorithms.isEmpty()) {
        const QList<int> supported = {COSE_ES256, COSE_EDDSA, COSE_RS256};
        auto it = std::find_if(request.algorithms.cbegin(), request.algorithms.cend(),
                               [&](int alg) { return supported.contains(alg); });
        if (it == request.algorithms.cend())
            fail(QStringLiteral("NOT_SUPPORTED"),
                 QStringLiteral("None of the requested key algorithms is supported."));
        algorithm = *it;
    }

    std::unique_ptr<fido_cred_t, void (*)(fido_cred_t *)> cred(fido_cred_new(),
                                                               [](fido_cred_t *c) { fido_cred_free(&c); });
    const QByteArray rpId = request.rpId.toUtf8();
    const QByteArray rpName = request.rpName.toUtf8();
    const QByteArray userName = request.userName.toUtf8();
    const QByteArray displayName = request.userDisplayName.toUtf8();
    check(fido_cred_set_type(cred.get(), algorithm));
    check(fido_cred_set_clientdata_hash(cred.get(), data(clientDataHash), size_t(clientDataHash.size())));
    check(fido_cred_set_rp(cred.get(), rpId.constData(), rpName.constData()));
    check(fido_cred_set_user(cred.get(), data(request.userId), size_t(request.userId.size()),
                             userName.constData(), displayName.constData(), nullptr));
    for (const auto &d : request.excludeCredentials)
        check(fido_cred_exclude(cred.get(), data(d.id), size_t(d.id.size())));
    const bool residentKey = request.requireResidentKey || request.residentKey == u"required";
    check(fido_cred_set_rk(cred.get(), residentKey ? FIDO_OPT_TRUE : FIDO_OPT_OMIT));
    check(fido_cred_set_uv(cred.get(), uvOption(request.userVerification)));

    OpenDevice device(this, request.timeoutMs);
    check(fido_dev_make_cred(device.dev, cred.get(), nullptr));

    webauthn::MadeCredential made;
    made.credentialId = bytes(fido_cred_id_ptr(cred.get()), fido_cred_id_len(cred.get()));
    made.fmt = QString::fromUtf8(fido_cred_fmt(cred.get()));
    made.attStmtCbor = bytes(fido_cred_attstmt_ptr(cred.get()), fido_cred_attstmt_len(cred.get()));
    made.authData = bytes(fido_cred_authdata_raw_ptr(cred.get()), fido_cred_authdata_raw_len(cred.get()));
    made.transports = {QStringLiteral("usb")}; // the only way this build reaches a key
    if (made.credentialId.isEmpty() || made.authData.isEmpty())
        fail(QStringLiteral("AUTHENTICATOR_ERROR"),
             QStringLiteral("The security key gave an incomplete answer."));
    return made;
}

webauthn::Assertion FidoAuthenticator::getAssertion(const webauthn::AssertionRequest &request,
                                                    const QByteArray &clientDataHash)
{
    std::unique_ptr<fido_assert_t, void (*)(fido_assert_t *)> assertion(
        fido_assert_new(), [](fido_assert_t *a) { fido_assert_free(&a); });
    const QByteArray rpId = request.rpId.toUtf8();
    check(fido_assert_set_clientdata_hash(assertion.get(), data(clientDataHash),
                                          size_t(clientDataHash.size())));
    check(fido_assert_set_rp(assertion.get(), rpId.constData()));
    for (const auto &d : request.allowCredentials)
        check(fido_assert_allow_cred(assertion.get(), data(d.id), size_t(d.id.size())));
    check(fido_assert_set_uv(assertion.get(), uvOption(request.userVerification)));

    OpenDevice device(this, request.timeoutMs);
    check(fido_dev_get_assert(device.dev, assertion.get(), nullptr));
    if (fido_assert_count(assertion.get()) == 0)
        failFido(FIDO_ERR_NO_CREDENTIALS);

    webauthn::Assertion out;
    out.credentialId = bytes(fido_assert_id_ptr(assertion.get(), 0), fido_assert_id_len(assertion.get(), 0));
    // A key may leave the id out when the allow list named exactly one credential.
    if (out.credentialId.isEmpty() && request.allowCredentials.size() == 1)
        out.credentialId = request.allowCredentials.constFirst().id;
    const auto authData = webauthn::cborByteString(
        bytes(fido_assert_authdata_ptr(assertion.get(), 0), fido_assert_authdata_len(assertion.get(), 0)));
    out.authenticatorData = authData.value_or(QByteArray());
    out.signature = bytes(fido_assert_sig_ptr(assertion.get(), 0), fido_assert_sig_len(assertion.get(), 0));
    out.userHandle =
        bytes(fido_assert_user_id_ptr(assertion.get(), 0), fido_assert_user_id_len(assertion.get(), 0));
    if (out.credentialId.isEmpty() || out.authenticatorData.isEmpty() || out.signature.isEmpty())
        fail(QStringLiteral("AUTHENTICATOR_ERROR"),
             QStringLiteral("The security key gave an incomplete answer."));
    return out;
}

} // namespace kav::plugins
