#include "core/platform_messenger.h"
#include "deep_links/deep_links_plugin.h"
#include "platform/deep_link_source.h"
#include "support/await.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kav;

class TestDeepLinks : public QObject {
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

    // Sends `parts` to the running instance's socket one write at a time and returns its answer.
    static QByteArray sendToRunningInstance(const QList<QByteArray> &parts)
    {
        QLocalSocket socket;
        socket.connectToServer(plugins::deepLinkSocketPath());
        if (!socket.waitForConnected(2000))
            return "not connected";
        for (const QByteArray &part : parts) {
            socket.write(part);
            socket.flush();
            QTest::qWait(20);
        }
        QByteArray answer;
        QDeadlineTimer deadline(3000);
        while (!answer.endsWith('\n') && !deadline.hasExpired() &&
               socket.state() == QLocalSocket::ConnectedState) {
            QTest::qWait(10);
            answer += socket.readAll();
        }
        return answer + socket.readAll();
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

        plugins::DeepLinksPlugin none(&messenger,
                                      {QStringLiteral("kavandor"), QStringLiteral("https://x.example/")});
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
        QCOMPARE(links.at(0).at(0).toUrl().toString(QUrl::FullyEncoded),
                 QStringLiteral("kavandor://login?code=a%2Bb"));

        // An https link is neither forwarded nor delivered: the second start only asks the running
        // instance to show itself, and ends.
        QCOMPARE(secondStart(QStringLiteral("https://evil.example/login?code=x")), 0);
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

    void handedOverLinesAreCheckedWhole_data()
    {
        QTest::addColumn<QList<QByteArray>>("parts");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("delivered");
        const QByteArray longCode(8192 - int(qstrlen("kavandor://login?code=")), 'a');
        QTest::newRow("written in pieces") << QList<QByteArray>{"kavandor://lo", "gin?code=pie", "ces\n"}
                                           << QByteArray("OK\n") << "kavandor://login?code=pieces";
        QTest::newRow("exactly the limit")
            << QList<QByteArray>{"kavandor://login?code=" + longCode + "\n"} << QByteArray("OK\n")
            << QString::fromLatin1("kavandor://login?code=" + longCode);
        QTest::newRow("longer than the limit, one write")
            << QList<QByteArray>{"kavandor://login?code=" + longCode + "bbbb\n"} << QByteArray("REFUSED\n")
            << QString();
        QTest::newRow("not UTF-8") << QList<QByteArray>{"kavandor://login?code=\xff\xfe\n"}
                                   << QByteArray("REFUSED\n") << QString();
        QTest::newRow("not UTF-8 in the path")
            << QList<QByteArray>{"kavandor://login/\xc3(?code=a\n"} << QByteArray("REFUSED\n") << QString();
    }
    void handedOverLinesAreCheckedWhole()
    {
        QFETCH(QList<QByteArray>, parts);
        QFETCH(QByteArray, answer);
        QFETCH(QString, delivered);
        engine::BinaryMessenger messenger;
        plugins::DeepLinksPlugin plugin(&messenger, {QStringLiteral("kavandor")});
        QVERIFY(plugin.isListening());
        QSignalSpy received(&plugin, &plugins::DeepLinksPlugin::linkReceived);
        QCOMPARE(sendToRunningInstance(parts), answer);
        QCOMPARE(received.count(), delivered.isEmpty() ? 0 : 1);
        if (!delivered.isEmpty())
            QCOMPARE(received.at(0).at(0).toString(), delivered);
    }

    void handOffLineIsDecidedOnItsFirstLine_data()
    {
        using Action = plugins::HandOffLine::Action;
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<Action>("action");
        QTest::addColumn<qsizetype>("consumed");
        QTest::addColumn<QString>("link");
        QTest::newRow("link, then more") << QByteArray("kavandor://a\r\nkavandor://b\n") << Action::Deliver
                                         << qsizetype(14) << "kavandor://a";
        QTest::newRow("blank line") << QByteArray(" \t\r\nkavandor://b\n") << Action::Show << qsizetype(4)
                                    << QString();
        QTest::newRow("limit, no line end yet")
            << QByteArray(plugins::kMaxHandOffLinkBytes, 'a') << Action::Wait << qsizetype(0) << QString();
        QTest::newRow("past the limit, no line end") << QByteArray(plugins::kMaxHandOffLinkBytes + 1, 'a')
                                                     << Action::Drop << qsizetype(0) << QString();
        QTest::newRow("blank but past the limit")
            << QByteArray(plugins::kMaxHandOffLinkBytes + 1, ' ') + '\n'
            << Action::Refuse << plugins::kMaxHandOffLinkBytes + 2 << QString();
    }
    void handOffLineIsDecidedOnItsFirstLine()
    {
        QFETCH(QByteArray, received);
        QFETCH(plugins::HandOffLine::Action, action);
        QFETCH(qsizetype, consumed);
        QFETCH(QString, link);
        const plugins::HandOffLine decision = plugins::readHandOffLine(received);
        QCOMPARE(decision.action, action);
        QCOMPARE(decision.consumed, consumed);
        QCOMPARE(decision.link, link);
    }

    void linkTooLongForTheHandOffIsNoApplicationLink()
    {
        // 3000 characters of 3 UTF-8 bytes each: short in characters, too long on the wire.
        const QString link = QStringLiteral("kavandor://login?code=") + QString(3000, QChar(0x20AC));
        QVERIFY(!plugins::isApplicationLink(link));
    }

    void cancellingOneListenerKeepsTheOthersServed()
    {
        engine::BinaryMessenger messenger;
        app::setPlatformMessenger(&messenger);
        plugins::DeepLinksPlugin plugin(&messenger, {QStringLiteral("kavandor")});
        app::DeepLinkSource first;
        app::DeepLinkSource second;
        QSignalSpy secondLinks(&second, &app::DeepLinkSource::linkReceived);
        first.listen();
        second.listen();
        first.cancel();
        QTest::qWait(50); // the subscriptions and the cancellation reach the plug-in
        QCOMPARE(sendToRunningInstance({"kavandor://login?code=both\n"}), QByteArray("OK\n"));
        QVERIFY(secondLinks.count() == 1 || secondLinks.wait(2000));
        QCOMPARE(secondLinks.at(0).at(0).toUrl().toString(), QStringLiteral("kavandor://login?code=both"));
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

QTEST_GUILESS_MAIN(TestDeepLinks)
#include "tst_deep_links.moc"
