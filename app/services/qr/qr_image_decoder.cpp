#include "services/qr/qr_image_decoder.h"

#include "platform/camera_feed.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLibrary>

namespace kav::app {

namespace {

void receiveText(void *context, const char *text, size_t size)
{
    *static_cast<QString *>(context) = QString::fromUtf8(text, qsizetype(size));
}

} // namespace

KavQrDecodeFunction loadQrDecoder(const QString &folder)
{
    const auto fail = [](const QString &line) {
        qDebug().noquote() << QStringLiteral("QrDecoder: ") + line;
        return KavQrDecodeFunction(nullptr);
    };
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return fail(QStringLiteral("no absolute folder to look for the decoding library in"));
    const QString path = QDir(folder).filePath(QStringLiteral(KAV_QR_LIBRARY_FILE_NAME));
    if (!QFileInfo(path).isFile())
        return fail(QStringLiteral("no decoding library at ") + path);
    QLibrary library(path);
    // The entry is kept for the rest of the process: the library is never unloaded.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    auto decode = reinterpret_cast<KavQrDecodeFunction>(library.resolve(KAV_QR_DECODE_SYMBOL));
    if (!decode)
        return fail(QStringLiteral("decoding library not loaded: ") + library.errorString());
    return decode;
}

QrDecodeResult decodeQrImage(const QImage &image, KavQrDecodeFunction decoder)
{
    if (image.isNull())
        return {QrDecodeStatus::unreadable, {}};
    if (!decoder)
        return {QrDecodeStatus::unavailable, {}};
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    QString text;
    const int found =
        decoder(grey.constBits(), grey.width(), grey.height(), int(grey.bytesPerLine()), &receiveText, &text);
    if (found < 0)
        return {QrDecodeStatus::unreadable, {}};
    if (found == 0)
        return {QrDecodeStatus::noCode, {}};
    return {QrDecodeStatus::decoded, text};
}

QrDecodeResult decodeQrImage(const QImage &image)
{
    // Opened once, on the first picture to decode (the UI thread's), and kept.
    static const KavQrDecodeFunction decoder = loadQrDecoder(moduleFolder());
    return decodeQrImage(image, decoder);
}

QrDecodeResult decodeQrFrame(const QImage &frame)
{
    if (frame.width() <= kQrFrameSide && frame.height() <= kQrFrameSide)
        return decodeQrImage(frame);
    return decodeQrImage(
        frame.scaled(kQrFrameSide, kQrFrameSide, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QrDecodeResult decodeQrImageFile(const QString &path, const QrImageLimits &limits)
{
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return {QrDecodeStatus::unreadable, {}};
    if (info.size() > limits.maxFileBytes)
        return {QrDecodeStatus::fileTooLarge, {}};

    QImageReader reader(path);
    const QSize size = reader.size();
    if (!size.isValid())
        return {QrDecodeStatus::unreadable, {}};
    if (size.width() > limits.maxSide || size.height() > limits.maxSide ||
        qint64(size.width()) * size.height() > limits.maxPixels)
        return {QrDecodeStatus::imageTooLarge, {}};
    // A reader's own cap as well, for formats whose header under-states what decoding allocates.
    reader.setAllocationLimit(int(limits.maxPixels * 4 / (1024 * 1024)) + 1);
    const QImage image = reader.read();
    if (image.isNull())
        return {QrDecodeStatus::unreadable, {}};
    if (image.width() > limits.maxSide || image.height() > limits.maxSide)
        return {QrDecodeStatus::imageTooLarge, {}};
    return decodeQrImage(image);
}

QString qrDecodeFailureText(QrDecodeStatus status)
{
    switch (status) {
    case QrDecodeStatus::decoded:
        return {};
    case QrDecodeStatus::fileTooLarge:
        return QStringLiteral("The image file is too large to check.");
    case QrDecodeStatus::imageTooLarge:
        return QStringLiteral("The image is too large to check.");
    case QrDecodeStatus::unreadable:
        return QStringLiteral("The image could not be read.");
    case QrDecodeStatus::unavailable:
        return QStringLiteral("QR codes cannot be read here: the decoding library is missing.");
    case QrDecodeStatus::noCode:
        break;
    }
    return QStringLiteral("No QR code found in the image.");
}

} // namespace kav::app
