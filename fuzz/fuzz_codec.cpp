// The engine's message codec on arbitrary bytes: decoding never reads past the input and fails only
// with CodecError; what decodes encodes again, and that encoding is a fixed point (decoding and
// encoding it gives the same bytes). The method-call envelope is read the same way.
#include "fuzz_support.h"

#include <kavengine/codec.h>

#include <cstddef>
#include <cstdint>

using kav::engine::CodecError;
using kav::engine::StandardMessageCodec;
using kav::engine::StandardMethodCodec;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        const QByteArray encoded = StandardMessageCodec::encode(StandardMessageCodec::decode(bytes));
        const QByteArray again = StandardMessageCodec::encode(StandardMessageCodec::decode(encoded));
        kav::fuzz::check(again == encoded, "message codec: re-encoding is not stable");
    } catch (const CodecError &) {
    }
    try {
        const kav::engine::MethodCall call = StandardMethodCodec::decodeMethodCall(bytes);
        const QByteArray encoded = StandardMethodCodec::encodeMethodCall(call);
        const kav::engine::MethodCall back = StandardMethodCodec::decodeMethodCall(encoded);
        kav::fuzz::check(back.method == call.method, "method codec: the method name changed");
        kav::fuzz::check(StandardMethodCodec::encodeMethodCall(back) == encoded,
                         "method codec: re-encoding is not stable");
    } catch (const CodecError &) {
    }
    return 0;
}
