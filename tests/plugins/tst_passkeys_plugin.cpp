#include "core/platform_messenger.h"
#include "passkeys/fido_authenticator.h"
#include "passkeys/passkeys_plugin.h"
#include "passkeys/webauthn_mapping.h"
#include "platform/passkey_authenticator.h"
#include "support/await.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace kav;
namespace wa = kav::plugins::webauthn;

namespace {
// A security key that answers from the test; records what it was asked, and on which thread.
class FakeAuthenticator final : public plugins::Authenticator {
public:
    wa::CreationRequest lastCreation;
    wa::AssertionRequest lastAssertion;
    QByteArray lastHash;
    QThread *calledOn = nullptr;
    QByteArray userHandle;
    bool excluded = false;
    bool isAvailable() override { return true; }
    wa::MadeCredential makeCredential(const wa::CreationRequest &r, const QByteArray &hash) override
    {
        calledOn = QThread::currentThread();
        lastCreation = r;
        lastHash = hash;
        if (excluded)
            throw engine::PlatformException(
                QStringLiteral("CREDENTIAL_EXCLUDED"),
                QStringLiteral("The security key already holds a credential from the exclude list."));
        return {QByteArray("\x01\x02\x03", 3),
                QStringLiteral("packed"),
                QByteArray(1, char(0xa0)),
                QByteArray("AUTHDATA"),
                {}};
    }
    wa::Assertion getAssertion(const wa::AssertionRequest &r, const QByteArray &hash) override
    {
        calledOn = QThread::currentThread();
        lastAssertion = r;
        lastHash = hash;
        return {QByteArray("\xff\xfe", 2), QByteArray("AD"), QByteArray("SIG"), userHandle};
    }
    void cancel() override {}
};

// A security key whose first ceremony waits for the user until it is cancelled; later ones answer at once.
class BlockingAuthenticator final : public plugins::Authenticator {
public:
    std::atomic<int> entered{0};
    bool isAvailable() override { return true; }
    wa::MadeCredential makeCredential(const wa::CreationRequest &, const QByteArray &) override
    {
        throw engine::PlatformException(QStringLiteral("NOT_SUPPORTED"), QStringLiteral("not in this test"));
    }
    wa::Assertion getAssertion(const wa::AssertionRequest &, const QByteArray &) override
    {
        if (entered++ == 0) {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [this] { return m_cancelled; });
            throw engine::PlatformException(QStringLiteral("CANCELLED"),
                                            QStringLiteral("The passkey request was cancelled."));
        }
        return {QByteArray("\x01", 1), QByteArray("AD"), QByteArray("SIG"), {}};
    }
    void cancel() override
    {
        std::lock_guard lock(m_mutex);
        m_cancelled = true;
        m_cv.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_cancelled = false;
};

QString failureCode(QCoro::Task<QJsonObject> &&task)
{
    try {
        kav::test::await(task);
    } catch (const engine::PlatformException &e) {
        return e.code();
    } catch (const engine::MissingPluginException &) {
        return QStringLiteral("missing plug-in");
    }
    return QStringLiteral("succeeded");
}

QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}
} // namespace

class TestPasskeysPlugin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void base64UrlValidation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("allowPadding");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "AQID" << false << true;
        QTest::newRow("unpadded tail") << "AQIDBA" << false << true;
        QTest::newRow("url alphabet") << "-_-_" << false << true;
        QTest::newRow("standard alphabet refused") << "+/+/" << false << false;
        QTest::newRow("padding refused") << "AQIDBA==" << false << false;
        QTest::newRow("padding allowed for user id") << "AQIDBA==" << true << true;
        QTest::newRow("three pads") << "AQ===" << true << false;
        QTest::newRow("impossible length") << "AQIDB" << false << false;
        QTest::newRow("empty") << "" << false << false;
    }
    void base64UrlValidation()
    {
        QFETCH(QString, text);
        QFETCH(bool, allowPadding);
        QFETCH(bool, valid);
        QCOMPARE(wa::decodeBase64Url(text, allowPadding).has_value(), valid);
    }

    void refusesMalformedRequestsBeforeAnyPrompt_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("no challenge") << QByteArray(R"({"rp":{"id":"x.example"},"user":{"id":"AQID"}})");
        QTest::newRow("challenge not base64url")
            << QByteArray(R"({"challenge":"a b","rp":{"id":"x.example"},"user":{"id":"AQID"}})");
        QTest::newRow("no user id") << QByteArray(
            R"({"challenge":"AQID","rp":{"id":"x.example"},"user":{"name":"n"}})");
        QTest::newRow("timeout not an integer") << QByteArray(
            R"({"challenge":"AQID","rp":{"id":"x.example"},"user":{"id":"AQID"},"timeout":"60"})");
        QTest::newRow("requireResidentKey not a bool") << QByteArray(
            R"({"challenge":"AQID","rp":{"id":"x.example"},"user":{"id":"AQID"},"authenticatorSelection":{"requireResidentKey":"yes"}})");
        QTest::newRow("exclude id not base64url") << QByteArray(
            R"({"challenge":"AQID","rp":{"id":"x.example"},"user":{"id":"AQID"},"excludeCredentials":[{"id":"!!"}]})");
    }
    void refusesMalformedRequestsBeforeAnyPrompt()
    {
        QFETCH(QByteArray, request);
        engine::BinaryMessenger messenger;
        app::setPlatformMessenger(&messenger);
        auto fake = std::make_shared<FakeAuthenticator>();
        plugins::PasskeysPlugin plugin(&messenger, fake);
        try {
            auto task =
                app::PasskeyAuthenticator::registerCredential(QJsonDocument::fromJson(request).object());
            kav::test::await(std::move(task));
            QFAIL("accepted");
        } catch (const engine::PlatformException &e) {
            QCOMPARE(e.code(), QStringLiteral("INVALID_ARGUMENT"));
        }
        QVERIFY(!fake->calledOn);
    }

    void registrationMapsRequestAndAnswer()
    {
        engine::BinaryMessenger messenger;
        app::setPlatformMessenger(&messenger);
        auto fake = std::make_shared<FakeAuthenticator>();
        plugins::PasskeysPlugin plugin(&messenger, fake);
        auto task = app::PasskeyAuthenticator::registerCredential(json(R"({
            "challenge":"Y2hhbGxlbmdl","rp":{"id":"nexwal.example","name":"Nexwal"},
            "user":{"id":"dXNlcg==","name":"a@b.c","displayName":"A"},
            "pubKeyCredParams":[{"type":"public-key","alg":-257},{"alg":"x"},{"type":"public-key","alg":-7}],
            "excludeCredentials":[{"id":"AQID","transports":["usb",3]},{"type":"public-key"}],
            "authenticatorSelection":{"residentKey":"required","userVerification":"required"},
            "timeout":60000,"attestation":"none"})"));
        const QJsonObject answer = kav::test::await(std::move(task));

        QVERIFY(fake->calledOn && fake->calledOn != QThread::currentThread()); // off the UI thread
        QCOMPARE(fake->lastCreation.rpId, QStringLiteral("nexwal.example"));
        QCOMPARE(fake->lastCreation.userId, QByteArray("user"));
        QCOMPARE(fake->lastCreation.algorithms, (QList<int>{-257, -7}));
        QCOMPARE(fake->lastCreation.excludeCredentials.size(), 1);
        QCOMPARE(fake->lastCreation.excludeCredentials.at(0).transports, QStringList{QStringLiteral("usb")});
        QCOMPARE(fake->lastCreation.timeoutMs, std::optional<qint64>(60000));

        QCOMPARE(answer.value(QStringLiteral("id")).toString(), QStringLiteral("AQID"));
        QCOMPARE(answer.value(QStringLiteral("rawId")).toString(), QStringLiteral("AQID"));
        QCOMPARE(answer.value(QStringLiteral("type")).toString(), QStringLiteral("public-key"));
        QCOMPARE(answer.value(QStringLiteral("clientExtensionResults")).toObject(), QJsonObject());
        QVERIFY(!answer.contains(QStringLiteral("authenticatorAttachment")));
        const QJsonObject response = answer.value(QStringLiteral("response")).toObject();
        QVERIFY(!response.contains(QStringLiteral("transports"))); // none reported
        const QByteArray clientData =
            *wa::decodeBase64Url(response.value(QStringLiteral("clientDataJSON")).toString());
        const QJsonObject cd = QJsonDocument::fromJson(clientData).object();
        QCOMPARE(cd.value(QStringLiteral("type")).toString(), QStringLiteral("webauthn.create"));
        QCOMPARE(cd.value(QStringLiteral("challenge")).toString(), QStringLiteral("Y2hhbGxlbmdl"));
        QCOMPARE(cd.value(QStringLiteral("origin")).toString(), QStringLiteral("https://nexwal.example"));
        QCOMPARE(fake->lastHash, QCryptographicHash::hash(clientData, QCryptographicHash::Sha256));
        // attestation "none": {"fmt":"none","attStmt":{},"authData":h'AUTHDATA'}
        QCOMPARE(*wa::decodeBase64Url(response.value(QStringLiteral("attestationObject")).toString()),
                 wa::attestationObject(QStringLiteral("none"), {}, QByteArray("AUTHDATA")));
        QCOMPARE(wa::attestationObject(QStringLiteral("none"), {}, QByteArray("AUTHDATA")),
                 QByteArray::fromHex("a363666d74646e6f6e656761747453746d74a068617574684461746148") +
                     QByteArray("AUTHDATA"));
    }

    void excludedCredentialErrorNamesExclude()
    {
        engine::BinaryMessenger messenger;
        app::setPlatformMessenger(&messenger);
        auto fake = std::make_shared<FakeAuthenticator>();
        fake->excluded = true;
        plugins::PasskeysPlugin plugin(&messenger, fake);
        try {
            auto task = app::PasskeyAuthenticator::registerCredential(
                json(R"({"challenge":"AQID","rp":{"id":"x.example"},"user":{"id":"AQID"}})"));
            kav::test::await(std::move(task));
            QFAIL("succeeded");
        } catch (const engine::PlatformException &e) {
            QVERIFY(e.message().contains(QStringLiteral("exclude")));
        }
    }

    void assertionMapsUserHandleOnlyWhenPresent_data()
    {
        QTest::addColumn<QByteArray>("userHandle");
        QTest::newRow("with user handle") << QByteArray("uid");
        QTest::newRow("empty user handle") << QByteArray();
    }
    void assertionMapsUserHandleOnlyWhenPresent()
    {
        QFETCH(QByteArray, userHandle);
        engine::BinaryMessenger messenger;
        app::setPlatformMessenger(&messenger);
        auto fake = std::make_shared<FakeAuthenticator>();
        fake->userHandle = userHandle;
        plugins::PasskeysPlugin plugin(&messenger, fake);
        auto task = app::PasskeyAuthenticator::authenticate(
            json(R"({"challenge":"AQID","rpId":"nexwal.example","allowCredentials":[]})"));
        const QJsonObject answer = kav::test::await(std::move(task));
        QVERIFY(fake->lastAssertion.allowCredentials.isEmpty());
        QCOMPARE(fake->lastAssertion.userVerification, QStringLiteral("preferred"));
        QCOMPARE(answer.value(QStringLiteral("id")).toString(), QStringLiteral("__4"));
        const QJsonObject response = answer.value(QStringLiteral("response")).toObject();
        QCOMPARE(response.value(QStringLiteral("authenticatorData")).toString(), QStringLiteral("QUQ"));
        QCOMPARE(response.value(QStringLiteral("signature")).toString(), QStringLiteral("U0lH"));
        QCOMPARE(response.contains(QStringLiteral("userHandle")), !userHandle.isEmpty());
        if (!userHandle.isEmpty())
            QCOMPARE(response.value(QStringLiteral("userHandle")).toString(), QStringLiteral("dWlk"));
    }

    void newCeremonyCancelsTheOpenOneAndReplacesAWaitingOne()
    {
        engine::BinaryMessenger messenger;
        app::setPlatformMessenger(&messenger);
        auto fake = std::make_shared<BlockingAuthenticator>();
        plugins::PasskeysPlugin plugin(&messenger, fake);
        const QJsonObject request = json(R"({"challenge":"AQID","rpId":"nexwal.example"})");

        auto first = app::PasskeyAuthenticator::authenticate(request);
        QTRY_COMPARE(fake->entered.load(), 1);                          // the key waits for a touch
        auto second = app::PasskeyAuthenticator::authenticate(request); // cancels the first, then waits
        auto third = app::PasskeyAuthenticator::authenticate(request);  // replaces the second
        QCOMPARE(failureCode(std::move(first)), QStringLiteral("CANCELLED"));
        QCOMPARE(failureCode(std::move(second)), QStringLiteral("CANCELLED"));
        const QJsonObject answer = kav::test::await(std::move(third));
        QCOMPARE(answer.value(QStringLiteral("id")).toString(), QStringLiteral("AQ"));
        QCOMPARE(fake->entered.load(), 2); // the replaced request never reached the key
    }

    void cancelAnswersTheWaitingCeremonyAsCancelled()
    {
        engine::BinaryMessenger messenger;
        app::setPlatformMessenger(&messenger);
        auto fake = std::make_shared<BlockingAuthenticator>();
        plugins::PasskeysPlugin plugin(&messenger, fake);
        const QJsonObject request = json(R"({"challenge":"AQID","rpId":"nexwal.example"})");

        auto first = app::PasskeyAuthenticator::authenticate(request);
        QTRY_COMPARE(fake->entered.load(), 1);
        auto second = app::PasskeyAuthenticator::authenticate(request);
        auto cancel = app::PasskeyAuthenticator::cancel();
        kav::test::await(std::move(cancel));
        QCOMPARE(failureCode(std::move(second)), QStringLiteral("CANCELLED"));
        QCOMPARE(failureCode(std::move(first)), QStringLiteral("CANCELLED"));
        QCOMPARE(fake->entered.load(), 1);
    }

    void cborByteStringUnwrapping()
    {
        QCOMPARE(wa::cborByteString(QByteArray::fromHex("43010203")),
                 std::optional<QByteArray>(QByteArray::fromHex("010203")));
        QByteArray longer = QByteArray::fromHex("5825") + QByteArray(37, 'a');
        QCOMPARE(wa::cborByteString(longer), std::optional<QByteArray>(QByteArray(37, 'a')));
        QCOMPARE(wa::cborByteString(QByteArray::fromHex("4301")), std::nullopt); // truncated
        QCOMPARE(wa::cborByteString(QByteArray::fromHex("6161")), std::nullopt); // text, not bytes
    }

    void realAuthenticatorHonoursACancelThatCameBeforeTheKeyWasOpened()
    {
        plugins::FidoAuthenticator fido;
        fido.beginCeremony();
        fido.cancel(); // the plug-in cancelled while the worker was still starting
        try {
            fido.getAssertion(
                wa::parseAssertionRequest({{QStringLiteral("challenge"), QStringLiteral("AQID")},
                                           {QStringLiteral("rpId"), QStringLiteral("x.example")}}),
                QByteArray(32, 'h'));
            QFAIL("the ceremony went on");
        } catch (const engine::PlatformException &e) {
            QCOMPARE(e.code(), QStringLiteral("CANCELLED"));
        }
        // The next ceremony starts afresh (and here finds no key, or a connected key's own answer).
        fido.beginCeremony();
        if (fido.isAvailable())
            return;
        try {
            fido.getAssertion(
                wa::parseAssertionRequest({{QStringLiteral("challenge"), QStringLiteral("AQID")},
                                           {QStringLiteral("rpId"), QStringLiteral("x.example")}}),
                QByteArray(32, 'h'));
            QFAIL("succeeded without a key");
        } catch (const engine::PlatformException &e) {
            QCOMPARE(e.code(), QStringLiteral("NO_AUTHENTICATOR"));
        }
    }

    void withoutSecurityKeyTheRealAuthenticatorSaysSo()
    {
        plugins::FidoAuthenticator fido;
        if (fido.isAvailable())
            QSKIP("a security key is connected to this machine");
        engine::BinaryMessenger messenger;
        app::setPlatformMessenger(&messenger);
        plugins::PasskeysPlugin plugin(&messenger);
        auto available = app::PasskeyAuthenticator::isAvailable();
        QCOMPARE(kav::test::await(std::move(available)), false);
        try {
            auto task = app::PasskeyAuthenticator::registerCredential(
                json(R"({"challenge":"AQID","rp":{"id":"x.example"},"user":{"id":"AQID"}})"));
            kav::test::await(std::move(task));
            QFAIL("succeeded without a key");
        } catch (const engine::PlatformException &e) {
            QCOMPARE(e.code(), QStringLiteral("NO_AUTHENTICATOR"));
            QCOMPARE(e.message(), QStringLiteral("No security key is connected."));
        }
    }
};

QTEST_GUILESS_MAIN(TestPasskeysPlugin)
#include "tst_passkeys_plugin.moc"
