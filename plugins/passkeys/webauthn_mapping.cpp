#include "passkeys/webauthn_mapping.h"

#include <kavengine/codec.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace kav::plugins::webauthn {

namespace {
[[noreturn]] void invalid(const QString &message)
{
    throw engine::PlatformException(QStringLiteral("INVALID_ARGUMENT"), message);
}

bool isText(const QVariant &v)
{
    return v.typeId() == QMetaType::QString;
}

bool isInteger(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Optional text member: absent/null gives `fallback`, another type is refused.
QString optionalText(const QVariantMap &map, const QString &key, const QString &fallback,
                     const QString &where)
{
    const QVariant v = map.value(key);
    if (!v.isValid() || v.isNull())
        return fallback;
    if (!isText(v))
        invalid(QStringLiteral("%1.%2 must be text").arg(where, key));
    return v.toString();
}

QVariantMap optionalObject(const QVariantMap &map, const QString &key)
{
    const QVariant v = map.value(key);
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap{};
}

QByteArray requiredBase64Url(const QVariant &value, const QString &what, bool allowPadding = false)
{
    if (!isText(value))
        invalid(QStringLiteral("%1 is missing or not text").arg(what));
    const auto bytes = decodeBase64Url(value.toString(), allowPadding);
    if (!bytes)
        invalid(QStringLiteral("%1 is not base64url text").arg(what));
    return *bytes;
}

std::optional<qint64> optionalTimeout(const QVariantMap &map)
{
    const QVariant v = map.value(QStringLiteral("timeout"));
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    if (!isInteger(v))
        invalid(QStringLiteral("timeout must be an integer"));
    const qint64 ms = v.toLongLong();
    return ms > 0 ? std::optional<qint64>(ms) : std::nullopt;
}

QList<CredentialDescriptor> descriptors(const QVariant &value, const QString &what)
{
    QList<CredentialDescriptor> out;
    const QVariantList list = value.toList();
    for (const QVariant &element : list) {
        if (element.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap m = element.toMap();
        if (!isText(m.value(QStringLiteral("id"))))
            continue;
        CredentialDescriptor d;
        d.id = requiredBase64Url(m.value(QStringLiteral("id")), what + QStringLiteral(" id"));
        d.type = optionalText(m, QStringLiteral("type"), d.type, what);
        const QVariantList transports = m.value(QStringLiteral("transports")).toList();
        for (const QVariant &t : transports) {
            if (isText(t))
                d.transports << t.toString();
        }
        out << d;
    }
    return out;
}

void appendCborHead(QByteArray &out, quint8 major, quint64 value)
{
    const quint8 m = quint8(major << 5);
    if (value < 24) {
        out.append(char(m | value));
    } else if (value <= 0xff) {
        out.append(char(m | 24));
        out.append(char(value));
    } else if (value <= 0xffff) {
        out.append(char(m | 25));
        for (int shift = 8; shift >= 0; shift -= 8)
            out.append(char((value >> shift) & 0xff));
    } else if (value <= 0xffffffffULL) {
        out.append(char(m | 26));
        for (int shift = 24; shift >= 0; shift -= 8)
            out.append(char((value >> shift) & 0xff));
    } else {
        out.append(char(m | 27));
        for (int shift = 56; shift >= 0; shift -= 8)
            out.append(char((value >> shift) & 0xff));
    }
}

void appendCborText(QByteArray &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    appendCborHead(out, 3, quint64(utf8.size()));
    out.append(utf8);
}
} // namespace

std::optional<QByteArray> decodeBase64Url(const QString &text, bool allowPadding)
{
    static const QRegularExpression plain(QStringLiteral("\\A[A-Za-z0-9_-]+\\z"));
    static const QRegularExpression padded(QStringLiteral("\\A[A-Za-z0-9_-]+={0,2}\\z"));
    if (!(allowPadding ? padded : plain).match(text).hasMatch())
        return std::nullopt;
    QString body = text;
    while (body.endsWith(u'='))
        body.chop(1);
    if (body.size() % 4 == 1)
        return std::nullopt;
    if (text.size() != body.size() && text.size() % 4 != 0)
        return std::nullopt; // padding that does not complete a quantum
    auto decoded = QByteArray::fromBase64Encoding(
        body.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals |
                             QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return decoded.decoded;
}

QString encodeBase64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

CreationRequest parseCreationRequest(const QVariantMap &json)
{
    CreationRequest r;
    requiredBase64Url(json.value(QStringLiteral("challenge")), QStringLiteral("challenge"));
    r.challenge = json.value(QStringLiteral("challenge")).toString();

    const QVariantMap rp = optionalObject(json, QStringLiteral("rp"));
    r.rpId = optionalText(rp, QStringLiteral("id"), {}, QStringLiteral("rp"));
    if (r.rpId.isEmpty())
        invalid(QStringLiteral("rp.id is required"));
    r.rpName = optionalText(rp, QStringLiteral("name"), r.rpId, QStringLiteral("rp"));

    const QVariantMap user = optionalObject(json, QStringLiteral("user"));
    r.userId = requiredBase64Url(user.value(QStringLiteral("id")), QStringLiteral("user.id"), true);
    r.userName = optionalText(user, QStringLiteral("name"), {}, QStringLiteral("user"));
    r.userDisplayName = optionalText(user, QStringLiteral("displayName"), r.userName, QStringLiteral("user"));

    const QVariantList params = json.value(QStringLiteral("pubKeyCredParams")).toList();
    for (const QVariant &p : params) {
        const QVariantMap m = p.toMap();
        if (p.typeId() == QMetaType::QVariantMap && isInteger(m.value(QStringLiteral("alg"))) &&
            optionalText(m, QStringLiteral("type"), QStringLiteral("public-key"),
                         QStringLiteral("pubKeyCredParams")) == u"public-key")
            r.algorithms << m.value(QStringLiteral("alg")).toInt();
    }
    r.excludeCredentials =
        descriptors(json.value(QStringLiteral("excludeCredentials")), QStringLiteral("excludeCredentials"));

    const QVariantMap sel = optionalObject(json, QStringLiteral("authenticatorSelection"));
    const QString attachment = optionalText(sel, QStringLiteral("authenticatorAttachment"), {},
                                            QStringLiteral("authenticatorSelection"));
    if (!attachment.isEmpty())
        r.authenticatorAttachment = attachment;
    const QVariant rk = sel.value(QStringLiteral("requireResidentKey"));
    if (rk.isValid() && !rk.isNull()) {
        if (rk.typeId() != QMetaType::Bool)
            invalid(QStringLiteral("authenticatorSelection.requireResidentKey must be true or false"));
        r.requireResidentKey = rk.toBool();
    }
    r.residentKey = optionalText(sel, QStringLiteral("residentKey"), r.residentKey,
                                 QStringLiteral("authenticatorSelection"));
    r.userVerification = optionalText(sel, QStringLiteral("userVerification"), r.userVerification,
                                      QStringLiteral("authenticatorSelection"));
    r.timeoutMs = optionalTimeout(json);
    r.attestation =
        optionalText(json, QStringLiteral("attestation"), r.attestation, QStringLiteral("options"));
    return r;
}

AssertionRequest parseAssertionRequest(const QVariantMap &json)
{
    AssertionRequest r;
    requiredBase64Url(json.value(QStringLiteral("challenge")), QStringLiteral("challenge"));
    r.challenge = json.value(QStringLiteral("challenge")).toString();
    r.rpId = optionalText(json, QStringLiteral("rpId"), {}, QStringLiteral("options"));
    if (r.rpId.isEmpty())
        invalid(QStringLiteral("rpId is required by a security key"));
    r.allowCredentials =
        descriptors(json.value(QStringLiteral("allowCredentials")), QStringLiteral("allowCredentials"));
    r.userVerification =
        optionalText(json, QStringLiteral("userVerification"), r.userVerification, QStringLiteral("options"));
    r.timeoutMs = optionalTimeout(json);
    return r;
}

QByteArray clientDataJson(const QString &type, const QString &challenge, const QString &origin)
{
    // Members in the order the WebAuthn client data is usually serialised.
    QByteArray out = "{\"type\":";
    out += QJsonDocument(QJsonObject{{QStringLiteral("v"), type}})
               .toJson(QJsonDocument::Compact)
               .mid(5)
               .chopped(1);
    out += ",\"challenge\":";
    out += QJsonDocument(QJsonObject{{QStringLiteral("v"), challenge}})
               .toJson(QJsonDocument::Compact)
               .mid(5)
               .chopped(1);
    out += ",\"origin\":";
    out += QJsonDocument(QJsonObject{{QStringLiteral("v"), origin}})
               .toJson(QJsonDocument::Compact)
               .mid(5)
               .chopped(1);
    out += ",\"crossOrigin\":false}";
    return out;
}

QString originForRelyingParty(const QString &rpId)
{
    return QStringLiteral("https://") + rpId;
}

QByteArray attestationObject(const QString &fmt, const QByteArray &attStmtCbor, const QByteArray &authData)
{
    QByteArray out;
    appendCborHead(out, 5, 3);
    appendCborText(out, QStringLiteral("fmt"));
    appendCborText(out, fmt);
    appendCborText(out, QStringLiteral("attStmt"));
    out.append(attStmtCbor.isEmpty() ? QByteArray(1, char(0xa0)) : attStmtCbor);
    appendCborText(out, QStringLiteral("authData"));
    appendCborHead(out, 2, quint64(authData.size()));
    out.append(authData);
    return out;
}

std::optional<QByteArray> cborByteString(const QByteArray &encoded)
{
    if (encoded.isEmpty() || (quint8(encoded.at(0)) >> 5) != 2)
        return std::nullopt;
    const quint8 info = quint8(encoded.at(0)) & 0x1f;
    quint64 length = 0;
    qsizetype header = 1;
    if (info < 24) {
        length = info;
    } else if (info >= 24 && info <= 27) {
        const int bytes = 1 << (info - 24);
        if (encoded.size() < 1 + bytes)
            return std::nullopt;
        for (int i = 0; i < bytes; ++i)
            length = (length << 8) | quint8(encoded.at(1 + i));
        header += bytes;
    } else {
        return std::nullopt;
    }
    if (quint64(encoded.size() - header) != length)
        return std::nullopt;
    return encoded.mid(header);
}

QVariantMap registrationResponse(const MadeCredential &credential, const QByteArray &clientData,
                                 const QString &attestationPreference)
{
    // Without a request for attestation the authenticator's statement is not passed on.
    const bool keepAttestation = attestationPreference == u"direct" ||
                                 attestationPreference == u"enterprise" ||
                                 attestationPreference == u"indirect";
    const QByteArray object =
        keepAttestation ? attestationObject(credential.fmt, credential.attStmtCbor, credential.authData)
                        : attestationObject(QStringLiteral("none"), {}, credential.authData);
    QVariantMap response{
        {QStringLiteral("clientDataJSON"), encodeBase64Url(clientData)},
        {QStringLiteral("attestationObject"), encodeBase64Url(object)},
    };
    if (!credential.transports.isEmpty())
        response.insert(QStringLiteral("transports"), QVariant(credential.transports).toList());
    const QString id = encodeBase64Url(credential.credentialId);
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("rawId"), id},
        {QStringLiteral("type"), QStringLiteral("public-key")},
        {QStringLiteral("response"), response},
        {QStringLiteral("clientExtensionResults"), QVariantMap{}},
    };
}

QVariantMap authenticationResponse(const Assertion &assertion, const QByteArray &clientData)
{
    QVariantMap response{
        {QStringLiteral("clientDataJSON"), encodeBase64Url(clientData)},
        {QStringLiteral("authenticatorData"), encodeBase64Url(assertion.authenticatorData)},
        {QStringLiteral("signature"), encodeBase64Url(assertion.signature)},
    };
    if (!assertion.userHandle.isEmpty())
        response.insert(QStringLiteral("userHandle"), encodeBase64Url(assertion.userHandle));
    const QString id = encodeBase64Url(assertion.credentialId);
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("rawId"), id},
        {QStringLiteral("type"), QStringLiteral("public-key")},
        {QStringLiteral("response"), response},
        {QStringLiteral("clientExtensionResults"), QVariantMap{}},
    };
}

} // namespace kav::plugins::webauthn
