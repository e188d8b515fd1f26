#include "host_utilities.h"

#include <cstdio>
#include <iostream>
#include <unistd.h>

namespace kav::host {

void OpenDebugConsole(NativeWindowSystem &system)
{
    if (!system.allocConsole())
        return;

    const QByteArray device = system.consoleOutputDevice().toLocal8Bit();
    if (!std::freopen(device.constData(), "w", stdout))
        ::dup2(::fileno(stdout), STDOUT_FILENO);
    if (!std::freopen(device.constData(), "w", stderr))
        ::dup2(::fileno(stdout), STDERR_FILENO);

    // The C++ streams write through the C streams; make them usable again after the reopen.
    std::ios_base::sync_with_stdio(true);
    std::cout.clear();
    std::cerr.clear();
    std::clog.clear();
}

std::vector<std::string> CollectArguments(const NativeWindowSystem &system)
{
    std::vector<std::string> arguments;
    const std::optional<std::vector<std::u16string>> commandLine = system.commandLineArguments();
    if (!commandLine)
        return arguments;
    for (std::size_t i = 1; i < commandLine->size(); ++i)
        arguments.push_back(ToUtf8((*commandLine)[i].c_str()));
    return arguments;
}

std::string ToUtf8(const char16_t *utf16)
{
    if (!utf16)
        return {};

    std::string out;
    for (const char16_t *p = utf16; *p; ++p) {
        char32_t code = *p;
        if (code >= 0xD800 && code <= 0xDBFF) {
            const char16_t low = p[1];
            if (low < 0xDC00 || low > 0xDFFF)
                return {}; // high surrogate without its low half
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            ++p;
        } else if (code >= 0xDC00 && code <= 0xDFFF) {
            return {}; // low surrogate without a high half
        }

        if (code < 0x80) {
            out.push_back(char(code));
        } else if (code < 0x800) {
            out.push_back(char(0xC0 | (code >> 6)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(char(0xE0 | (code >> 12)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (code >> 18)));
            out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(char(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

namespace {

// Length of the valid UTF-8 sequence starting at `i` and its code point, or 0 when the bytes there
// do not form one (overlong forms, encoded surrogates and values above U+10FFFF are invalid).
std::size_t DecodeSequence(std::string_view bytes, std::size_t i, char32_t *code)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        *code = lead;
        return 1;
    }

    std::size_t length;
    char32_t value;
    unsigned char low = 0x80, high = 0xBF; // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }

    if (i + length > bytes.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const unsigned char next = byte(i + k);
        const unsigned char min = k == 1 ? low : 0x80;
        const unsigned char max = k == 1 ? high : 0xBF;
        if (next < min || next > max)
            return 0;
        value = (value << 6) | (next & 0x3F);
    }
    *code = value;
    return length;
}

} // namespace

std::u16string DecodeArgumentBytes(std::string_view bytes)
{
    std::u16string out;
    std::size_t i = 0;
    while (i < bytes.size()) {
        char32_t code = 0;
        const std::size_t length = DecodeSequence(bytes, i, &code);
        if (length == 0) {
            out.push_back(char16_t(0xDC00 + static_cast<unsigned char>(bytes[i])));
            ++i;
            continue;
        }
        if (code >= 0x10000) {
            code -= 0x10000;
            out.push_back(char16_t(0xD800 + (code >> 10)));
            out.push_back(char16_t(0xDC00 + (code & 0x3FF)));
        } else {
            out.push_back(char16_t(code));
        }
        i += length;
    }
    return out;
}

} // namespace kav::host
