// The QR decoding library (libkavqr.so): the decode entry of qr_decode_library.h over ZXing. It is
// the only code of the program that links ZXing; the module opens it on first decode.
#include "services/qr/qr_decode_library.h"

#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>

#include <exception>

extern "C" __attribute__((visibility("default"))) int kavandor_qr_decode(const unsigned char *grey, int width,
                                                                         int height, int bytesPerLine,
                                                                         KavQrTextSink sink, void *context)
{
    if (!grey || !sink || width <= 0 || height <= 0 || bytesPerLine < width)
        return -1;
    // No exception may leave through the C entry.
    try {
        const ZXing::ImageView view(grey, width, height, ZXing::ImageFormat::Lum, bytesPerLine);
        ZXing::DecodeHints hints;
        hints.setFormats(ZXing::BarcodeFormat::QRCode);
        hints.setTryHarder(true);
        hints.setTryRotate(true);
        const ZXing::Result result = ZXing::ReadBarcode(view, hints);
        if (!result.isValid())
            return 0;
        const std::string text = result.text();
        sink(context, text.data(), text.size());
        return 1;
    } catch (const std::exception &) {
        return -1;
    }
}
