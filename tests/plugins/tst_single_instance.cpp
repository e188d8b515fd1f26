// One running instance per profile: a second start hands over and exits, and a running instance that
// is slow to answer keeps its socket.
#include "deep_links/deep_links_plugin.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/stat.h>

using namespace kav;

namespace {

ino_t inodeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_runtime;
    QProcess m_instance; // the running program
    QByteArray m_said;   // what it printed so far

    // Waits until the running instance has printed `line`; the lines before it are consumed.
    bool instanceSays(const QByteArray &line, int timeoutMs = 5000)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            m_said += m_instance.readAllStandardOutput();
            const qsizetype at = m_said.indexOf(line + '\n');
            if (at >= 0) {
                m_said.remove(0, at + line.size() + 1);
                return true;
            }
            if (deadline.hasExpired() || m_instance.state() != QProcess::Running)
                return false;
            m_instance.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 100)));
        }
    }

    static int secondStart(const QStringList &arguments)
    {
        QProcess second;
        second.start(QStringLiteral(DEEP_LINK_SECOND_START), arguments);
        if (!second.waitForFinished(20000))
            return -1;
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
        // Nothing runs yet: a start goes on by itself.
        QCOMPARE(secondStart({}), 3);

        m_instance.start(QStringLiteral(DEEP_LINK_INSTANCE), {});
        QVERIFY(m_instance.waitForStarted());
        QVERIFY(instanceSays("ready"));
    }

    void cleanupTestCase()
    {
        if (m_instance.state() == QProcess::Running)
            ::kill(pid_t(m_instance.processId()), SIGCONT);
        m_instance.kill();
        m_instance.waitForFinished();
    }

    void secondStartHandsOverAndExits_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("link"); // what the running instance receives; empty: none
        QTest::newRow("no arguments") << QStringList() << QByteArray();
        QTest::newRow("application link")
            << QStringList{"kavandor://login?code=a%2Bb"} << QByteArray("kavandor://login?code=a%2Bb");
        QTest::newRow("link after an option")
            << QStringList{"--minimized", "kavandor://open/scan"} << QByteArray("kavandor://open/scan");
        QTest::newRow("foreign link is not handed over")
            << QStringList{"https://evil.example/login"} << QByteArray();
    }

    void secondStartHandsOverAndExits()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, link);
        QCOMPARE(secondStart(arguments), 0);
        if (!link.isEmpty())
            QVERIFY(instanceSays("link " + link));
        QVERIFY(instanceSays("activated"));
        QVERIFY2(!m_said.contains("link "), m_said.constData()); // nothing else arrived
    }

    void busyInstanceKeepsItsSocket()
    {
        const QString socketPath = plugins::deepLinkSocketPath();
        const ino_t socketBefore = inodeOf(socketPath);
        QVERIFY(socketBefore != 0);

        // The running instance stops answering, and its queue of connections fills up, so a probe
        // cannot even connect.
        QCOMPARE(::kill(pid_t(m_instance.processId()), SIGSTOP), 0);
        std::vector<std::unique_ptr<QLocalSocket>> waiting;
        for (int i = 0; i < 80; ++i) {
            waiting.push_back(std::make_unique<QLocalSocket>());
            waiting.back()->connectToServer(socketPath);
        }
        QTest::qWait(100);
        {
            QLocalSocket probe;
            probe.connectToServer(socketPath);
            QVERIFY(!probe.waitForConnected(500));
        }

        // Another start in this process neither listens nor removes the running instance's socket.
        {
            engine::BinaryMessenger messenger;
            plugins::DeepLinksPlugin plugin(&messenger, {QStringLiteral("kavandor")});
            QVERIFY(!plugin.isListening());
        }
        QCOMPARE(inodeOf(socketPath), socketBefore);

        waiting.clear();
        QCOMPARE(::kill(pid_t(m_instance.processId()), SIGCONT), 0);
        QCOMPARE(secondStart({QStringLiteral("kavandor://after/pause")}), 0);
        QVERIFY(instanceSays("link kavandor://after/pause"));
    }

    // The lock goes with its process, however that ends: after the running instance is killed, the
    // next start goes on by itself.
    void killedInstanceLeavesNoLock()
    {
        // An earlier version, which took the lock with `QLockFile`, sees the running instance.
        const QString lockPath = plugins::deepLinkSocketPath() + QStringLiteral(".lock");
        {
            QLockFile earlier(lockPath);
            earlier.setStaleLockTime(0);
            QVERIFY(!earlier.tryLock(0));
        }

        m_instance.kill();
        QVERIFY(m_instance.waitForFinished());
        QCOMPARE(secondStart({}), 3);
        QCOMPARE(secondStart({QStringLiteral("kavandor://open/scan")}), 3);

        // ... and sees it gone, too.
        QLockFile earlier(lockPath);
        earlier.setStaleLockTime(0);
        QVERIFY(earlier.tryLock(0));
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
