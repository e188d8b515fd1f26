#include "core/platform_messenger.h"
#include "platform/url_launcher.h"
#include "support/await.h"
#include "support/fake_tools.h"
#include "url_launcher/url_launcher_plugin.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTest>

using namespace kav;

class UrlRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened << url; }
};

class TestUrlLauncherPlugin : public QObject {
    Q_OBJECT
private:
    engine::BinaryMessenger m_messenger;
    std::unique_ptr<plugins::UrlLauncherPlugin> m_plugin;

    static bool canLaunch(const QString &url)
    {
        auto task = app::UrlLauncher::canLaunch(QUrl(url));
        return kav::test::await(std::move(task));
    }
    static bool launch(const QString &url)
    {
        auto task = app::UrlLauncher::launch(QUrl(url), app::LaunchMode::externalApplication);
        return kav::test::await(std::move(task));
    }
    // A fake xdg-mime that knows handlers for http, https, mailto, nexwal and folders.
    static void installXdgMime(test::FakeTools &tools)
    {
        tools.addByArguments(
            QStringLiteral("xdg-mime"),
            {{QStringLiteral("query default x-scheme-handler/https"), "firefox.desktop\n"},
             {QStringLiteral("query default x-scheme-handler/http"), "firefox.desktop\n"},
             {QStringLiteral("query default x-scheme-handler/mailto"), "thunderbird.desktop\n"},
             {QStringLiteral("query default x-scheme-handler/nexwal"), "nexwal.desktop\n"},
             {QStringLiteral("query default inode/directory"), "files.desktop\n"}},
            "");
    }

private Q_SLOTS:
    void initTestCase()
    {
        app::setPlatformMessenger(&m_messenger);
        m_plugin = std::make_unique<plugins::UrlLauncherPlugin>(&m_messenger);
    }

    void canLaunchFollowsTheRegisteredHandlers_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("expected");
        QTest::newRow("https") << "https://nexwal.example/en/download" << true;
        QTest::newRow("http") << "http://nexwal.example/" << true;
        QTest::newRow("mailto") << "mailto:support@nexwal.example" << true;
        QTest::newRow("installed app link") << "nexwal://" << true;
        QTest::newRow("scheme in capitals") << "NEXWAL://connect" << true;
        QTest::newRow("app not installed") << "otherapp://open" << false;
        // Local files go by their content type, and only while they exist.
        const QString folder = QUrl::fromLocalFile(QDir::tempPath()).toString();
        QTest::newRow("existing folder") << folder << true;
        QTest::newRow("missing folder") << folder + "/no-such-folder-here" << false;
        QTest::newRow("file on another host") << "file://fileserver/share" << false;
        QTest::newRow("file of a type without handler")
            << QUrl::fromLocalFile(QFINDTESTDATA("tst_url_launcher_plugin.cpp")).toString() << false;
    }
    void canLaunchFollowsTheRegisteredHandlers()
    {
        QFETCH(QString, url);
        QFETCH(bool, expected);
        test::FakeTools tools;
        installXdgMime(tools);
        QCOMPARE(canLaunch(url), expected);
    }

    void withoutXdgMimeNothingCountsAsLaunchable()
    {
        test::FakeTools tools;
        const QByteArray savedPath = qgetenv("PATH");
        qputenv("PATH", QFile::encodeName(tools.dir()));
        const bool result = canLaunch(QStringLiteral("https://nexwal.example/"));
        qputenv("PATH", savedPath);
        QVERIFY(!result);
    }

    void malformedLinksAreRefusedWithoutRunningAnything_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("no scheme") << "just text";
        QTest::newRow("scheme with shell characters") << "a;b://x";
        QTest::newRow("empty") << "";
    }
    void malformedLinksAreRefusedWithoutRunningAnything()
    {
        QFETCH(QString, url);
        test::FakeTools tools;
        installXdgMime(tools);
        app::setPlatformMessenger(&m_messenger);
        const QVariantMap args{{QStringLiteral("url"), url}};
        auto task = engine::MethodChannel(&m_messenger, QStringLiteral("kavandor/url_launcher"))
                        .invokeMethod(QStringLiteral("canLaunch"), args);
        QVERIFY_THROWS_EXCEPTION(engine::PlatformException, kav::test::await(std::move(task)));
        QVERIFY(tools.invocations(QStringLiteral("xdg-mime")).isEmpty());
    }

    void launchOpensWithTheDesktopAndReportsFailures()
    {
        test::FakeTools tools;
        installXdgMime(tools);
        UrlRecorder recorder;
        for (const char *scheme : {"https", "http", "mailto", "nexwal"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &recorder, "open");
        QVERIFY(launch(QStringLiteral("https://nexwal.example/en/download")));
        QVERIFY(launch(QStringLiteral("mailto:support@nexwal.example")));
        QVERIFY(launch(QStringLiteral("nexwal://")));
        QCOMPARE(recorder.opened.size(), 3);
        QCOMPARE(recorder.opened.at(2), QUrl(QStringLiteral("nexwal://")));

        // No handler registered: not launched, and said so.
        QVERIFY(!launch(QStringLiteral("otherapp://open")));
        QCOMPARE(recorder.opened.size(), 3);

        // A handler is registered but the desktop cannot open the link (this platform has no opener).
        QDesktopServices::unsetUrlHandler(QStringLiteral("nexwal"));
        QVERIFY(!launch(QStringLiteral("nexwal://")));
        for (const char *scheme : {"https", "http", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    void missingPluginIsDistinctFromAPlatformError()
    {
        engine::BinaryMessenger empty;
        app::setPlatformMessenger(&empty);
        auto task = app::UrlLauncher::canLaunch(QUrl(QStringLiteral("https://x.example/")));
        QVERIFY_THROWS_EXCEPTION(engine::MissingPluginException, kav::test::await(std::move(task)));
        app::setPlatformMessenger(&m_messenger);
    }
};

QTEST_MAIN(TestUrlLauncherPlugin)
#include "tst_url_launcher_plugin.moc"
