#include "passkeys/passkeys_plugin.h"

#include "passkeys/fido_authenticator.h"

#include <QCryptographicHash>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPasskeys, "Kavandor.Passkeys")

namespace kav::plugins {

namespace {
QVariantMap errorOutcome(const QString &code, const QString &message)
{
    return {
        {QStringLiteral("ok"), false}, {QStringLiteral("code"), code}, {QStringLiteral("message"), message}};
}
} // namespace

PasskeysPlugin::PasskeysPlugin(engine::BinaryMessenger *messenger,
                               std::shared_ptr<Authenticator> authenticator, QObject *parent)
    : QObject(parent), m_channel(messenger, QString::fromLatin1(kPasskeysChannel)),
      m_authenticator(authenticator ? std::move(authenticator) : std::make_shared<FidoAuthenticator>())
{
    connect(this, &PasskeysPlugin::workFinished, this, &PasskeysPlugin::onWorkFinished, Qt::QueuedConnection);
    m_channel.setMethodCallHandler(
        [this](const engine::MethodCall &call, engine::MethodResult result) { handle(call, result); });
}

PasskeysPlugin::~PasskeysPlugin()
{
    m_channel.setMethodCallHandler({});
    refuseWaiting();
    m_authenticator->cancel();
    for (const auto &worker : std::as_const(m_workers)) {
        if (worker)
            worker->wait();
    }
}

void PasskeysPlugin::handle(const engine::MethodCall &call, const engine::MethodResult &result)
{
    const QVariantMap args = call.arguments.toMap();
    try {
        if (call.method == u"isAvailable") {
            run([](Authenticator &a) { return QVariant(a.isAvailable()); }, result, false);
        } else if (call.method == u"cancel") {
            refuseWaiting();
            m_authenticator->cancel();
            result.success();
        } else if (call.method == u"register") {
            const auto request = webauthn::parseCreationRequest(args);
            const QByteArray clientData =
                webauthn::clientDataJson(QStringLiteral("webauthn.create"), request.challenge,
                                         webauthn::originForRelyingParty(request.rpId));
            startCeremony(
                [request, clientData](Authenticator &a) {
                    const auto made = a.makeCredential(
                        request, QCryptographicHash::hash(clientData, QCryptographicHash::Sha256));
                    return QVariant(webauthn::registrationResponse(made, clientData, request.attestation));
                },
                result);
        } else if (call.method == u"authenticate") {
            const auto request = webauthn::parseAssertionRequest(args);
            const QByteArray clientData =
                webauthn::clientDataJson(QStringLiteral("webauthn.get"), request.challenge,
                                         webauthn::originForRelyingParty(request.rpId));
            startCeremony(
                [request, clientData](Authenticator &a) {
                    const auto assertion = a.getAssertion(
                        request, QCryptographicHash::hash(clientData, QCryptographicHash::Sha256));
                    return QVariant(webauthn::authenticationResponse(assertion, clientData));
                },
                result);
        } else {
            result.notImplemented();
        }
    } catch (const engine::PlatformException &e) {
        result.error(e.code(), e.message());
    }
}

void PasskeysPlugin::startCeremony(Work work, const engine::MethodResult &result)
{
    if (m_openCeremony == 0) {
        run(std::move(work), result, true);
        return;
    }
    // One ceremony at a time on the key: cancel the open one and start when it has ended. A request
    // that was itself waiting is replaced (and told so).
    m_authenticator->cancel();
    refuseWaiting();
    m_nextCeremony = Waiting{std::move(work), result};
}

void PasskeysPlugin::refuseWaiting()
{
    // Taken out of the member first: answering must not run inside the object being replaced.
    if (auto waiting = std::exchange(m_nextCeremony, std::nullopt))
        waiting->result.error(QStringLiteral("CANCELLED"),
                              QStringLiteral("The passkey request was cancelled."));
}

void PasskeysPlugin::run(Work work, const engine::MethodResult &result, bool ceremony)
{
    const quint64 id = m_nextId++;
    m_waiting.emplace(id, result);
    if (ceremony) {
        m_openCeremony = id;
        m_authenticator->beginCeremony();
    }
    std::shared_ptr<Authenticator> authenticator = m_authenticator;
    QThread *worker = QThread::create([this, id, authenticator, work = std::move(work)] {
        QVariantMap outcome;
        try {
            outcome = {{QStringLiteral("ok"), true}, {QStringLiteral("value"), work(*authenticator)}};
        } catch (const engine::PlatformException &e) {
            outcome = errorOutcome(e.code(), e.message());
        } catch (const std::exception &e) {
            outcome = errorOutcome(QStringLiteral("AUTHENTICATOR_ERROR"), QString::fromUtf8(e.what()));
        }
        Q_EMIT workFinished(id, outcome); // queued to the plug-in's thread
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    m_workers.removeAll(nullptr);
    m_workers.append(worker);
    worker->start();
}

void PasskeysPlugin::onWorkFinished(quint64 id, const QVariantMap &outcome)
{
    const auto it = m_waiting.find(id);
    if (it == m_waiting.end())
        return;
    const engine::MethodResult result = it->second;
    m_waiting.erase(it);
    if (outcome.value(QStringLiteral("ok")).toBool()) {
        result.success(outcome.value(QStringLiteral("value")));
    } else {
        qCInfo(lcPasskeys) << "passkey request failed:" << outcome.value(QStringLiteral("code")).toString();
        result.error(outcome.value(QStringLiteral("code")).toString(),
                     outcome.value(QStringLiteral("message")).toString());
    }
    if (id == m_openCeremony) {
        m_openCeremony = 0;
        if (auto next = std::exchange(m_nextCeremony, std::nullopt))
            run(std::move(next->work), next->result, true);
    }
}

} // namespace kav::plugins

extern "C" KAV_EXPORT void KavPasskeysPluginRegisterWithRegistrar(kav::engine::PluginRegistrar *registrar)
{
    registrar->addPlugin(std::make_unique<kav::plugins::PasskeysPlugin>(registrar->messenger()));
}
