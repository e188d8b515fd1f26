// The QR decoding library as the logic opens it: only from an absolute folder (the logic's own),
// never through a relative path and so never from the working directory; ZXing enters the process
// only when the library is opened; and without the library a decode says it is unavailable instead
// of "no code found".
#include "platform/camera_feed.h"
#include "services/qr/qr_image_decoder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kav::app;

namespace {

// Whether a ZXing library is mapped into this process.
bool zxingLoaded()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libZXing");
}

QImage blankPicture()
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

class TestQrDecoder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs first: nothing before it decoded.
    void refusesEverythingButALibraryInAnAbsoluteFolder_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("workingDirectory");
        QTest::addColumn<bool>("plantGarbage");
        // The bare file name resolves to the real library when taken against the working directory.
        QTest::newRow("relative") << QStringLiteral(".") << moduleFolder() << false;
        QTest::newRow("empty") << QString() << QString() << false;
        QTest::newRow("no library there") << QStringLiteral("<temp>") << QString() << false;
        QTest::newRow("not a library") << QStringLiteral("<temp>") << QString() << true;
    }
    void refusesEverythingButALibraryInAnAbsoluteFolder()
    {
        QFETCH(QString, folder);
        QFETCH(QString, workingDirectory);
        QFETCH(bool, plantGarbage);
        QVERIFY(QFile::exists(QDir(moduleFolder()).filePath(QStringLiteral(KAV_QR_LIBRARY_FILE_NAME))));
        QTemporaryDir temp;
        if (folder == QLatin1String("<temp>"))
            folder = temp.path();
        if (plantGarbage) {
            QFile planted(temp.filePath(QStringLiteral(KAV_QR_LIBRARY_FILE_NAME)));
            QVERIFY(planted.open(QIODevice::WriteOnly));
            planted.write("not an ELF file");
        }
        const QString before = QDir::currentPath();
        if (!workingDirectory.isEmpty())
            QVERIFY(QDir::setCurrent(workingDirectory));
        const KavQrDecodeFunction decoder = loadQrDecoder(folder);
        QDir::setCurrent(before);
        QVERIFY(!decoder);
        QVERIFY(!zxingLoaded());
    }

    void saysUnavailableWithoutTheLibrary()
    {
        const QrDecodeResult result = decodeQrImage(blankPicture(), nullptr);
        QCOMPARE(result.status, QrDecodeStatus::unavailable);
        QVERIFY(!result.ok());
        QVERIFY(qrDecodeFailureText(result.status) != qrDecodeFailureText(QrDecodeStatus::noCode));
        // A picture that cannot be read is still reported as such.
        QCOMPARE(decodeQrImage(QImage(), nullptr).status, QrDecodeStatus::unreadable);
        QVERIFY(!zxingLoaded());
    }

    void opensTheLibraryBesideTheLogicOnFirstDecode()
    {
        QVERIFY(!zxingLoaded());
        QCOMPARE(decodeQrImage(blankPicture()).status, QrDecodeStatus::noCode);
        QVERIFY(zxingLoaded());
        const KavQrDecodeFunction decoder = loadQrDecoder(moduleFolder());
        QVERIFY(decoder);
        // The entry refuses what it cannot read rather than reading past the picture.
        const unsigned char pixel = 0;
        const auto sink = [](void *, const char *, size_t) {};
        QCOMPARE(decoder(&pixel, 4, 4, 2, sink, nullptr), -1);
        QCOMPARE(decoder(nullptr, 4, 4, 4, sink, nullptr), -1);
        QCOMPARE(decoder(&pixel, 0, 1, 1, sink, nullptr), -1);
    }
};

QTEST_GUILESS_MAIN(TestQrDecoder)
#include "tst_qr_decoder.moc"
