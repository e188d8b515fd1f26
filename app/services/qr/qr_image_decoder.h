#pragma once
// Reads the QR code in an image file the user picked. The file is checked before it is decoded: its
// size on disk and its pixel dimensions (read from the header, without decoding) must stay within
// the limits, so a hostile or huge picture cannot exhaust memory.
#include <QImage>
#include <QString>

#include <optional>

namespace kav::app {

struct QrImageLimits {
    qint64 maxFileBytes = 20 * 1024 * 1024; // 20 MiB on disk
    int maxSide = 8000;                     // pixels, either side
    qint64 maxPixels = 40'000'000;          // width × height
};

enum class QrDecodeStatus { decoded, fileTooLarge, imageTooLarge, unreadable, noCode };

struct QrDecodeResult {
    QrDecodeStatus status = QrDecodeStatus::noCode;
    QString text; // the code's text when decoded (may be empty for an empty code)

    bool ok() const { return status == QrDecodeStatus::decoded; }
};

// The text of the first QR code found in the image file at `path`.
QrDecodeResult decodeQrImageFile(const QString &path, const QrImageLimits &limits = {});
// The text of the first QR code found in `image` (any format; converted to grey levels).
QrDecodeResult decodeQrImage(const QImage &image);
// The text of the first QR code in a camera picture, read from a copy no longer than kQrFrameSide
// on either side (a few milliseconds on the UI thread, and a code that fills a fair part of the
// picture still has enough pixels).
inline constexpr int kQrFrameSide = 640;
QrDecodeResult decodeQrFrame(const QImage &frame);
// A short sentence for the user about a failed decode.
QString qrDecodeFailureText(QrDecodeStatus status);

} // namespace kav::app
