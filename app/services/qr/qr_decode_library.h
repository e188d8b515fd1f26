#pragma once
// The boundary between the module and the QR decoding library (libkavqr.so beside the code that
// opens it), which holds everything that needs ZXing so that the module never loads it at start. The
// library is opened on first decode and exports one C entry over plain types: nothing of ZXing or of
// the module's C++ crosses.
#include <cstddef>

extern "C" {
// Receives the text of a decoded code (UTF-8, `size` bytes, not terminated) during the call.
typedef void (*KavQrTextSink)(void *context, const char *text, size_t size);
// Looks for a QR code in a grey picture of `width` × `height` pixels, one byte each, rows
// `bytesPerLine` apart. Returns 1 and hands the text to `sink` when a code was found, 0 when none
// was, and -1 when the arguments were unusable.
typedef int (*KavQrDecodeFunction)(const unsigned char *grey, int width, int height, int bytesPerLine,
                                   KavQrTextSink sink, void *context);
}
#define KAV_QR_DECODE_SYMBOL "kavandor_qr_decode"
#define KAV_QR_LIBRARY_FILE_NAME "libkavqr.so"
