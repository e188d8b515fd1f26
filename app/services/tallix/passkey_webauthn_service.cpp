#include "services/tallix/passkey_webauthn_service.h"

#include "models/api/json_reader.h"
#include "platform/passkey_authenticator.h"

namespace kav::app {

namespace {

QJsonObject asMap(const QJsonValue &value)
{
    return value.isObject() ? value.toObject() : QJsonObject{};
}

QString typeMismatch(const QString &key, const QJsonValue &value, const char *expected)
{
    return QStringLiteral("Passkey option \"") + key + QStringLiteral("\" is ") + json::typeName(value) +
           QStringLiteral(", expected ") + QLatin1String(expected);
}

// A text member; absent or null gives `fallback`, another type fails.
QString text(const QJsonObject &object, const QString &key, const QString &fallback = {})
{
    return json::string(object, key, fallback);
}

QString requiredText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        throw JsonFormatError(QStringLiteral("Passkey options are missing \"") + key + u'"');
    if (!value.isString())
        throw JsonTypeError(typeMismatch(key, value, "string"));
    return value.toString();
}

void copyTimeout(const QJsonObject &options, QJsonObject &request)
{
    const QJsonValue value = options.value(QStringLiteral("timeout"));
    if (value.isUndefined() || value.isNull())
        return;
    const std::optional<qint64> timeout = json::optInt(options, QStringLiteral("timeout"));
    if (!timeout)
        throw JsonTypeError(typeMismatch(QStringLiteral("timeout"), value, "integer"));
    request.insert(QStringLiteral("timeout"), double(*timeout));
}

} // namespace

PasskeyWebAuthnService::Authenticator PasskeyWebAuthnService::platformAuthenticator()
{
    return {[] { return PasskeyAuthenticator::isAvailable(); },
            [](QJsonObject request) { return PasskeyAuthenticator::registerCredential(std::move(request)); },
            [](QJsonObject request) { return PasskeyAuthenticator::authenticate(std::move(request)); }};
}

PasskeyWebAuthnService::PasskeyWebAuthnService(Authenticator authenticator, QString relyingPartyId)
    : m_authenticator(std::move(authenticator)), m_relyingPartyId(std::move(relyingPartyId))
{
}

QJsonArray PasskeyWebAuthnService::credentials(const QJsonValue &value)
{
    QJsonArray descriptors;
    if (!value.isArray())
        return descriptors;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject item = element.toObject();
        if (!item.value(QStringLiteral("id")).isString())
            continue;
        QJsonArray transports;
        for (const QJsonValue &transport : item.value(QStringLiteral("transports")).toArray())
            if (transport.isString())
                transports.append(transport);
        const QJsonValue type = item.value(QStringLiteral("type"));
        descriptors.append(QJsonObject{
            {QStringLiteral("type"), type.isString() ? type.toString() : QStringLiteral("public-key")},
            {QStringLiteral("id"), item.value(QStringLiteral("id"))},
            {QStringLiteral("transports"), transports}});
    }
    return descriptors;
}

QJsonArray PasskeyWebAuthnService::pubKeyCredParams(const QJsonValue &value)
{
    QJsonArray params;
    if (!value.isArray())
        return params;
    for (const QJsonValue &element : value.toArray()) {
        if (!element.isObject())
            continue;
        const QJsonObject item = element.toObject();
        const QJsonValue alg = item.value(QStringLiteral("alg"));
        if (!alg.isDouble())
            continue;
        const std::optional<qint64> whole = json::toInteger<qint64>(alg.toDouble());
        if (!whole || double(*whole) != alg.toDouble())
            continue;
        const QJsonValue type = item.value(QStringLiteral("type"));
        params.append(QJsonObject{
            {QStringLiteral("type"), type.isString() ? type.toString() : QStringLiteral("public-key")},
            {QStringLiteral("alg"), double(*whole)}});
    }
    return params;
}

QJsonObject PasskeyWebAuthnService::buildRegisterRequest(const QJsonObject &options) const
{
    const QJsonObject rp = asMap(options.value(QStringLiteral("rp")));
    const QJsonObject user = asMap(options.value(QStringLiteral("user")));
    const QJsonObject selection = asMap(options.value(QStringLiteral("authenticatorSelection")));

    QJsonObject request;
    request.insert(QStringLiteral("challenge"), requiredText(options, QStringLiteral("challenge")));
    const QString rpId = text(rp, QStringLiteral("id"), m_relyingPartyId);
    if (rpId != m_relyingPartyId)
        throw JsonFormatError(QStringLiteral("Passkey options name the relying party \"") + rpId +
                              QStringLiteral("\", which is not this application's"));
    const QString rpName =
        text(rp, QStringLiteral("name"), text(rp, QStringLiteral("id"), QStringLiteral("Kavandor")));
    request.insert(QStringLiteral("rp"),
                   QJsonObject{{QStringLiteral("id"), rpId}, {QStringLiteral("name"), rpName}});
    const QString userName = text(user, QStringLiteral("name"));
    request.insert(
        QStringLiteral("user"),
        QJsonObject{{QStringLiteral("id"), requiredText(user, QStringLiteral("id"))},
                    {QStringLiteral("name"), userName},
                    {QStringLiteral("displayName"), text(user, QStringLiteral("displayName"), userName)}});

    QJsonObject selectionOut;
    if (const std::optional<QString> attachment =
            json::optString(selection, QStringLiteral("authenticatorAttachment")))
        selectionOut.insert(QStringLiteral("authenticatorAttachment"), *attachment);
    const QJsonValue requireResident = selection.value(QStringLiteral("requireResidentKey"));
    if (!requireResident.isUndefined() && !requireResident.isNull() && !requireResident.isBool())
        throw JsonTypeError(typeMismatch(QStringLiteral("requireResidentKey"), requireResident, "bool"));
    selectionOut.insert(QStringLiteral("requireResidentKey"), requireResident.toBool(false));
    selectionOut.insert(QStringLiteral("residentKey"),
                        text(selection, QStringLiteral("residentKey"), QStringLiteral("preferred")));
    selectionOut.insert(QStringLiteral("userVerification"),
                        text(selection, QStringLiteral("userVerification"), QStringLiteral("preferred")));
    request.insert(QStringLiteral("authenticatorSelection"), selectionOut);

    const QJsonArray params = pubKeyCredParams(options.value(QStringLiteral("pubKeyCredParams")));
    if (!params.isEmpty())
        request.insert(QStringLiteral("pubKeyCredParams"), params);
    request.insert(QStringLiteral("excludeCredentials"),
                   credentials(options.value(QStringLiteral("excludeCredentials"))));
    copyTimeout(options, request);
    if (const std::optional<QString> attestation = json::optString(options, QStringLiteral("attestation")))
        request.insert(QStringLiteral("attestation"), *attestation);
    return request;
}

QJsonObject PasskeyWebAuthnService::buildAuthenticateRequest(const QJsonObject &options) const
{
    QJsonObject request;
    const QString rpId = text(options, QStringLiteral("rpId"));
    // An absent id leaves the choice to the authenticator's configured party; any other is refused.
    if (!rpId.isEmpty() && rpId != m_relyingPartyId)
        throw JsonFormatError(QStringLiteral("Passkey options name the relying party \"") + rpId +
                              QStringLiteral("\", which is not this application's"));
    request.insert(QStringLiteral("rpId"), rpId.isEmpty() ? m_relyingPartyId : rpId);
    request.insert(QStringLiteral("challenge"), requiredText(options, QStringLiteral("challenge")));
    copyTimeout(options, request);
    request.insert(QStringLiteral("userVerification"),
                   text(options, QStringLiteral("userVerification"), QStringLiteral("preferred")));
    const QJsonArray allow = credentials(options.value(QStringLiteral("allowCredentials")));
    if (!allow.isEmpty())
        request.insert(QStringLiteral("allowCredentials"), allow);
    return request;
}

QJsonObject PasskeyWebAuthnService::authenticationAnswer(const QJsonObject &reply)
{
    const QJsonObject inner = asMap(reply.value(QStringLiteral("response")));
    QJsonObject response{
        {QStringLiteral("clientDataJSON"), inner.value(QStringLiteral("clientDataJSON"))},
        {QStringLiteral("authenticatorData"), inner.value(QStringLiteral("authenticatorData"))},
        {QStringLiteral("signature"), inner.value(QStringLiteral("signature"))}};
    const QString handle = inner.value(QStringLiteral("userHandle")).toString();
    if (!handle.isEmpty())
        response.insert(QStringLiteral("userHandle"), handle);
    return QJsonObject{{QStringLiteral("id"), reply.value(QStringLiteral("id"))},
                       {QStringLiteral("rawId"), reply.value(QStringLiteral("rawId"))},
                       {QStringLiteral("type"), QStringLiteral("public-key")},
                       {QStringLiteral("response"), response},
                       {QStringLiteral("clientExtensionResults"), QJsonObject{}}};
}

QJsonObject PasskeyWebAuthnService::registrationAnswer(const QJsonObject &reply)
{
    const QJsonObject inner = asMap(reply.value(QStringLiteral("response")));
    QJsonObject response{
        {QStringLiteral("clientDataJSON"), inner.value(QStringLiteral("clientDataJSON"))},
        {QStringLiteral("attestationObject"), inner.value(QStringLiteral("attestationObject"))}};
    QJsonArray transports;
    for (const QJsonValue &transport : inner.value(QStringLiteral("transports")).toArray())
        if (transport.isString())
            transports.append(transport);
    if (!transports.isEmpty())
        response.insert(QStringLiteral("transports"), transports);
    return QJsonObject{{QStringLiteral("id"), reply.value(QStringLiteral("id"))},
                       {QStringLiteral("rawId"), reply.value(QStringLiteral("rawId"))},
                       {QStringLiteral("type"), QStringLiteral("public-key")},
                       {QStringLiteral("response"), response},
                       {QStringLiteral("clientExtensionResults"), QJsonObject{}}};
}

QCoro::Task<bool> PasskeyWebAuthnService::isAvailable()
{
    if (!m_authenticator.isAvailable)
        co_return false;
    try {
        co_return co_await m_authenticator.isAvailable();
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<QJsonObject> PasskeyWebAuthnService::authenticate(QJsonObject options)
{
    const QJsonObject request = buildAuthenticateRequest(options);
    const QJsonObject reply = co_await m_authenticator.authenticate(request);
    co_return authenticationAnswer(reply);
}

QCoro::Task<QJsonObject> PasskeyWebAuthnService::registerCredential(QJsonObject options)
{
    const QJsonObject request = buildRegisterRequest(options);
    const QJsonObject reply = co_await m_authenticator.registerCredential(request);
    co_return registrationAnswer(reply);
}

} // namespace kav::app
