#include "support/await.h"

#include "services/vpn/nexwal_handoff_controller.h"

#include <kavengine/codec.h>

#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace kav::app;
using kav::test::failureOf;

namespace {

enum class Answer { yes, no, fails };

// Launcher functions that answer as told and record the launches.
struct FakeLauncher {
    Answer canLaunch = Answer::no;
    Answer launchApp = Answer::yes;
    Answer launchPage = Answer::yes;
    QList<QPair<QUrl, LaunchMode>> launches;
    QList<QUrl> checks;

    static QCoro::Task<bool> answer(Answer a)
    {
        if (a == Answer::fails)
            throw kav::engine::PlatformException(QStringLiteral("error"), QStringLiteral("launcher broke"));
        co_return a == Answer::yes;
    }

    NexwalHandoffController controller()
    {
        return NexwalHandoffController(
            [this](QUrl url, LaunchMode mode) {
                launches.append({url, mode});
                return answer(url.scheme() == u"nexwal" ? launchApp : launchPage);
            },
            [this](QUrl url) {
                checks.append(url);
                return answer(canLaunch);
            });
    }
};

} // namespace

Q_DECLARE_METATYPE(Answer)

class TestNexwalHandoffController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void connect_data()
    {
        QTest::addColumn<Answer>("canLaunch");
        QTest::addColumn<Answer>("launchApp");
        QTest::addColumn<Answer>("launchPage");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<QString>("log");
        QTest::addColumn<int>("errors");
        QTest::newRow("app installed")
            << Answer::yes << Answer::yes << Answer::yes << QStringList{"nexwal:"} << "" << 0;
        QTest::newRow("app launch answers false")
            << Answer::yes << Answer::no << Answer::yes << QStringList{"nexwal:"} << "" << 0;
        QTest::newRow("no app") << Answer::no << Answer::yes << Answer::yes << QStringList{"https:"} << ""
                                << 0;
        QTest::newRow("check throws")
            << Answer::fails << Answer::yes << Answer::yes << QStringList{"https:"}
            << "^NexwalHandoffController: deep link unavailable: .*launcher broke" << 0;
        QTest::newRow("app launch throws")
            << Answer::yes << Answer::fails << Answer::yes << QStringList{"nexwal:", "https:"}
            << "^NexwalHandoffController: deep link unavailable: " << 0;
        QTest::newRow("page answers false")
            << Answer::no << Answer::yes << Answer::no << QStringList{"https:"}
            << "^NexwalHandoffController: download page failed: nothing opened it" << 1;
        QTest::newRow("both fail") << Answer::no << Answer::yes << Answer::fails << QStringList{"https:"}
                                   << "^NexwalHandoffController: download page failed: .*launcher broke" << 1;
    }
    void connect()
    {
        QFETCH(Answer, canLaunch);
        QFETCH(Answer, launchApp);
        QFETCH(Answer, launchPage);
        QFETCH(QStringList, opened);
        QFETCH(QString, log);
        QFETCH(int, errors);
        FakeLauncher launcher{canLaunch, launchApp, launchPage};
        NexwalHandoffController controller = launcher.controller();
        QSignalSpy status(controller.statusStream(), &VpnStatusStream::status);
        if (!log.isEmpty())
            QTest::ignoreMessage(QtDebugMsg, QRegularExpression(log));

        QCOMPARE(failureOf(controller.connect()), nullptr); // never fails

        QCOMPARE(launcher.checks, QList<QUrl>{QUrl(QStringLiteral("nexwal://"))});
        QStringList schemes;
        for (const auto &[url, mode] : std::as_const(launcher.launches)) {
            schemes << url.scheme() + QLatin1Char(':');
            QCOMPARE(mode, LaunchMode::externalApplication);
            if (url.scheme() == u"https")
                QCOMPARE(url.path(), QStringLiteral("/en/download"));
        }
        QCOMPARE(schemes, opened);
        QCOMPARE(status.count(), errors);
        if (errors)
            QCOMPARE(status.first().first().value<VpnStatus>(), VpnStatus::error);
    }

    void disposedControllerEmitsNothing()
    {
        FakeLauncher launcher{Answer::no, Answer::yes, Answer::fails};
        NexwalHandoffController controller = launcher.controller();
        QSignalSpy status(controller.statusStream(), &VpnStatusStream::status);
        controller.dispose();
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("download page failed")));
        QCOMPARE(failureOf(controller.connect()), nullptr);
        QCOMPARE(status.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestNexwalHandoffController)
#include "tst_nexwal_handoff_controller.moc"
