#pragma once
// Reads the QR code in an image file the user picked. The file is checked before it is decoded: its
// size on disk and its pixel dimensions (read from the header, without decoding) must stay within
// the limits, so a hostile or huge picture cannot exhaust memory.
#include "services/qr/qr_decode_library.h"

#include <QImage>
#include <QString>

#include <optional>

namespace kav::app {

struct QrImageLimits {
    qint64 maxFileBytes = 20 * 1024 * 1024; // 20 MiB on disk
    int maxSide = 8000;                     // pixels, either side
    qint64 maxPixels = 40'000'000;          // width × height
};

// unavailable: the decoding library (qr_decode_library.h) is not there, so nothing was looked at.
enum class QrDecodeStatus { decoded, fileTooLarge, imageTooLarge, unreadable, noCode, unavailable };

struct QrDecodeResult {
    QrDecodeStatus status = QrDecodeStatus::noCode;
    QString text; // the code's text when decoded (may be empty for an empty code)

    bool ok() const { return status == QrDecodeStatus::decoded; }
};

// The text of the first QR code found in the image file at `path`.
QrDecodeResult decodeQrImageFile(const QString &path, const QrImageLimits &limits = {});
// The text of the first QR code found in `image` (any format; converted to grey levels), read by the
// decoding library beside this code, opened on the first call.
QrDecodeResult decodeQrImage(const QImage &image);
// The same through `decoder`; without one the result is unavailable.
QrDecodeResult decodeQrImage(const QImage &image, KavQrDecodeFunction decoder);
// The decode entry of the library in `folder` (an absolute path; a relative one is refused, so the
// working directory is never searched), or null when it is not there or does not load.
KavQrDecodeFunction loadQrDecoder(const QString &folder);
// The text of the first QR code in a camera picture, read from a copy no longer than kQrFrameSide
// on either side (a few milliseconds on the UI thread, and a code that fills a fair part of the
// picture still has enough pixels).
inline constexpr int kQrFrameSide = 640;
QrDecodeResult decodeQrFrame(const QImage &frame);
// A short sentence for the user about a failed decode.
QString qrDecodeFailureText(QrDecodeStatus status);

} // namespace kav::app
