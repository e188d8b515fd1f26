// The camera library as the module opens it: only from an absolute folder (the module's own), never
// through a relative path and so never from the working directory; Qt Multimedia enters the process
// only when the library is opened, and that waits for a camera node; and on a machine without
// cameras the feed reports none and neither starts nor shows anything.
#include "platform/camera_feed.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace kav::app;

namespace {

QString dataFolder()
{
    return qEnvironmentVariable("KAV_BIN_DIR") + QStringLiteral("/data");
}

// Whether a Qt Multimedia library is mapped into this process.
bool multimediaLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Multimedia");
}

// A device-node folder with a camera node in it (a plain file stands in for the device).
bool plantCameraNode(const QTemporaryDir &nodes)
{
    QFile node(nodes.filePath(QStringLiteral("video0")));
    return node.open(QIODevice::WriteOnly);
}

} // namespace

class TestCameraFeed : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensNothingOutsideAnAbsoluteFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("workingDirectory");
        QTest::addColumn<bool>("plantGarbage");
        // "data" names the real library when resolved against the working directory.
        QTest::newRow("relative") << QStringLiteral("data") << qEnvironmentVariable("KAV_BIN_DIR") << false;
        QTest::newRow("empty") << QString() << QString() << false;
        QTest::newRow("no library there") << QStringLiteral("<temp>") << QString() << false;
        QTest::newRow("not a library") << QStringLiteral("<temp>") << QString() << true;
    }
    void opensNothingOutsideAnAbsoluteFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, workingDirectory);
        QFETCH(bool, plantGarbage);
        QVERIFY(QFile::exists(dataFolder() + QStringLiteral("/libkavcamera.so")));
        QTemporaryDir temp;
        if (folder == QLatin1String("<temp>"))
            folder = temp.path();
        if (plantGarbage) {
            QFile planted(temp.filePath(QStringLiteral("libkavcamera.so")));
            QVERIFY(planted.open(QIODevice::WriteOnly));
            planted.write("not an ELF file");
        }
        const QString before = QDir::currentPath();
        if (!workingDirectory.isEmpty())
            QVERIFY(QDir::setCurrent(workingDirectory));
        QTemporaryDir nodes;
        QVERIFY(plantCameraNode(nodes));
        QObject owner;
        CameraFeed *feed = loadCameraFeed(&owner, folder, nodes.path());
        QDir::setCurrent(before);
        QVERIFY(!feed);
        QVERIFY(!multimediaLoaded());
    }

    // Without a camera node nothing is opened; a library that turns out not to load once a node
    // appears is reported as a failure, once.
    void withoutACameraNodeNothingIsOpened()
    {
        QTemporaryDir library;
        QFile planted(library.filePath(QStringLiteral("libkavcamera.so")));
        QVERIFY(planted.open(QIODevice::WriteOnly));
        planted.write("not an ELF file");
        planted.close();
        QTemporaryDir nodes;
        QObject owner;
        CameraFeed *feed = loadCameraFeed(&owner, library.path(), nodes.path());
        QVERIFY(feed);
        QSignalSpy changes(feed, &CameraFeed::changed);
        QSignalSpy failures(feed, &CameraFeed::failed);
        QCOMPARE(feed->cameraCount(), 0);
        QVERIFY(!feed->hasTorch());
        feed->start();
        feed->switchCamera();
        feed->setTorch(true);
        feed->stop();
        QFile(nodes.filePath(QStringLiteral("mem"))).open(QIODevice::WriteOnly);
        QTest::qWait(100);
        QCOMPARE(failures.count(), 0);
        QVERIFY(plantCameraNode(nodes));
        QTRY_COMPARE(failures.count(), 1);
        QVERIFY(failures.first().first().toString().contains(QLatin1String("not loaded")));
        QFile(nodes.filePath(QStringLiteral("video1"))).open(QIODevice::WriteOnly);
        QTest::qWait(100);
        QCOMPARE(failures.count(), 1);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(feed->cameraCount(), 0);
        QVERIFY(!multimediaLoaded());
    }

    // The real library waits for a node, then opens with a start asked for meanwhile kept.
    void theDataFolderLibraryReportsNoCameraHere()
    {
        QVERIFY(!multimediaLoaded());
        QTemporaryDir nodes;
        QObject owner;
        CameraFeed *feed = loadCameraFeed(&owner, dataFolder(), nodes.path());
        QVERIFY(feed);
        QCOMPARE(feed->parent(), &owner);
        QSignalSpy changes(feed, &CameraFeed::changed);
        QSignalSpy opening(feed, &CameraFeed::failed);
        feed->start();
        QVERIFY(!multimediaLoaded());
        QVERIFY(plantCameraNode(nodes));
        QTRY_VERIFY(changes.count() + opening.count() > 0);
        if (!opening.isEmpty())
            QSKIP("the camera library could not be loaded here (see the debug line above)");
        QCOMPARE(changes.count(), 1);
        QVERIFY(multimediaLoaded());
        QSignalSpy frames(feed, &CameraFeed::frame);
        QSignalSpy failures(feed, &CameraFeed::failed);
        const bool cameraHere =
            !QDir(QStringLiteral("/dev")).entryList({QStringLiteral("video*")}, QDir::System).isEmpty();
        if (!cameraHere)
            QCOMPARE(feed->cameraCount(), 0);
        // With nothing to start, every control is harmless and nothing arrives.
        feed->start();
        feed->switchCamera();
        feed->setTorch(true);
        QCoreApplication::processEvents();
        if (!cameraHere) {
            QVERIFY(!feed->hasTorch());
            QCOMPARE(frames.count(), 0);
            QCOMPARE(failures.count(), 0);
        }
        feed->stop();
        delete feed;
    }
};

QTEST_MAIN(TestCameraFeed)
#include "tst_camera_feed.moc"
