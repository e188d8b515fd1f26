// The system name that texts about this machine use: each system's own spelling from what QSysInfo
// reports, and Linux on this program's system.
#include "core/host_system_name.h"

#include <QTest>

using namespace kav::app;

class TestHostSystemName : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void names_data()
    {
        QTest::addColumn<QString>("kernel");
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("name");
        QTest::newRow("debian") << "linux"
                                << "debian"
                                << "Linux";
        QTest::newRow("unknown distribution") << "linux"
                                              << "unknown"
                                              << "Linux";
        QTest::newRow("android kernel") << "linux"
                                        << "android"
                                        << "Android";
        QTest::newRow("windows") << "winnt"
                                 << "windows"
                                 << "Windows";
        QTest::newRow("macos") << "darwin"
                               << "macos"
                               << "macOS";
        QTest::newRow("older mac") << "darwin"
                                   << "osx"
                                   << "macOS";
        QTest::newRow("ios") << "darwin"
                             << "ios"
                             << "iOS";
        QTest::newRow("other") << "freebsd"
                               << "freebsd"
                               << "Freebsd";
        QTest::newRow("none") << ""
                              << ""
                              << "this system";
    }

    void names()
    {
        QFETCH(QString, kernel);
        QFETCH(QString, product);
        QTEST(hostSystemNameFor(kernel, product), "name");
    }

    void thisSystem()
    {
#if defined(Q_OS_LINUX)
        QCOMPARE(hostSystemName(), QStringLiteral("Linux"));
#elif defined(Q_OS_WIN)
        QCOMPARE(hostSystemName(), QStringLiteral("Windows"));
#elif defined(Q_OS_MACOS)
        QCOMPARE(hostSystemName(), QStringLiteral("macOS"));
#endif
    }
};

QTEST_GUILESS_MAIN(TestHostSystemName)
#include "tst_host_system_name.moc"
