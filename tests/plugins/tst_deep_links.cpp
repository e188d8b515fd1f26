#include "support/await.h"
#include "core/platform_messenger.h"
#include "deep_links/deep_links_plugin.h"
#include "platform/deep_link_source.h"

#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kav;

class TstDeepLinks : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_runtime;

    int secondStart(const QString &link)
    {
        // The event loop keeps running meanwhile: this process is the running instance that answers.
        QProcess second;
        QSignalSpy finished(&second, &QProcess::finished);
        second.start(QStringLiteral(DEEP_LINK_SECOND_START), {link});
        if (!finished.wait(10000))
            return -1;
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    void applicationLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("sign-in link") << "kavandor://login?code=abc" << true;
        QTest::newRow("capital scheme") << "KAVANDOR://login?code=abc" << true;
        QTest::newRow("path form") << "kavandor:/login?code=a+b%20c" << true;
        QTest::newRow("https") << "https://kavandor.example/login?code=abc" << false;
        QTest::newRow("other scheme") << "nexwal://connect" << false;
        QTest::newRow("not a url") << "kavandor login" << false;
        QTest::newRow("empty") << "" << false;
    }
    void applicationLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, accepted);
        QCOMPARE(plugins::isApplicationLink(link), accepted);
    }

    void initialLinkComesFromTheArguments()
    {
        engine::BinaryMessenger messenger;
        app::setPlatformMessenger(&messenger);
        plugins::DeepLinksPlugin plugin(&messenger, {QStringLiteral("kavandor"), QStringLiteral("--flag"),
                                                     QStringLiteral("https://x.example/"),
                                                     QStringLiteral("kavandor://login?code=first")});
        app::DeepLinkSource source;
        auto task = source.initialLink();
        const auto link = kav::test::await(std::move(task));
        QVERIFY(link.has_value());
        QCOMPARE(link->toString(), QStringLiteral("kavandor://login?code=first"));

        plugins::DeepLinksPlugin none(&messenger, {QStringLiteral("kavandor"), QStringLiteral("https://x.example/")});
        QVERIFY(!none.initialLink().has_value());
    }

    void secondStartHandsItsLinkToTheRunningInstance()
    {
        engine::BinaryMessenger messenger;
        app::setPlatformMessenger(&messenger);
        plugins::DeepLinksPlugin plugin(&messenger, {QStringLiteral("kavandor")});
        QVERIFY(plugin.isListening());
        app::DeepLinkSource source;
        QSignalSpy links(&source, &app::DeepLinkSource::linkReceived);
        source.listen();

        QCOMPARE(secondStart(QStringLiteral("kavandor://login?code=a%2Bb")), 0);
        QVERIFY(links.count() == 1 || links.wait(5000));
        QCOMPARE(links.count(), 1);
        QCOMPARE(links.at(0).at(0).toUrl().toString(QUrl::FullyEncoded), QStringLiteral("kavandor://login?code=a%2Bb"));

        // An https link is neither forwarded nor delivered: the second start carries on by itself.
        QCOMPARE(secondStart(QStringLiteral("https://evil.example/login?code=x")), 3);
        QVERIFY(!links.wait(300));
        QCOMPARE(links.count(), 1);
    }

    void runningInstanceRefusesForeignLinksOnItsSocket()
    {
        engine::BinaryMessenger messenger;
        plugins::DeepLinksPlugin plugin(&messenger, {QStringLiteral("kavandor")});
        QSignalSpy received(&plugin, &plugins::DeepLinksPlugin::linkReceived);
        QLocalSocket socket;
        socket.connectToServer(plugins::deepLinkSocketPath());
        QVERIFY(socket.waitForConnected(2000));
        QSignalSpy answered(&socket, &QLocalSocket::readyRead);
        socket.write("https://evil.example/\n");
        QVERIFY(answered.wait(3000));
        QCOMPARE(socket.readAll(), QByteArray("REFUSED\n"));
        QCOMPARE(received.count(), 0);
    }

    void linksArrivingBeforeAnyListenerAreKept()
    {
        engine::BinaryMessenger messenger;
        app::setPlatformMessenger(&messenger);
        plugins::DeepLinksPlugin plugin(&messenger, {QStringLiteral("kavandor")});
        QSignalSpy received(&plugin, &plugins::DeepLinksPlugin::linkReceived);
        QCOMPARE(secondStart(QStringLiteral("kavandor://login?code=early")), 0);
        QVERIFY(received.count() == 1 || received.wait(5000));

        app::DeepLinkSource source;
        QSignalSpy links(&source, &app::DeepLinkSource::linkReceived);
        source.listen();
        QVERIFY(links.wait(2000));
        QCOMPARE(links.at(0).at(0).toUrl().toString(), QStringLiteral("kavandor://login?code=early"));
    }

    void withoutPluginTheStreamReportsTheMissingHandler()
    {
        engine::BinaryMessenger messenger;
        app::setPlatformMessenger(&messenger);
        app::DeepLinkSource source;
        QSignalSpy errors(&source, &app::DeepLinkSource::streamError);
        source.listen();
        QVERIFY(errors.wait(2000));
        QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("MissingPluginException"));
        auto task = source.initialLink();
        QVERIFY_THROWS_EXCEPTION(engine::MissingPluginException, kav::test::await(std::move(task)));
    }
};

QTEST_GUILESS_MAIN(TstDeepLinks)
#include "tst_deep_links.moc"
