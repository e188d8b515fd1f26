#include "services/qr/qr_image_decoder.h"

#include <QFileInfo>
#include <QImageReader>

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

namespace kav::app {

QrDecodeResult decodeQrImage(const QImage &image)
{
    if (image.isNull())
        return {QrDecodeStatus::unreadable, {}};
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(), ZXing::ImageFormat::Lum,
                                int(grey.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryRotate(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return {QrDecodeStatus::noCode, {}};
    return {QrDecodeStatus::decoded, QString::fromStdString(result.text())};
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
    case QrDecodeStatus::noCode:
        break;
    }
    return QStringLiteral("No QR code found in the image.");
}

} // namespace kav::app
