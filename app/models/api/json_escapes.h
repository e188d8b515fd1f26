#pragma once
// The escapes of a JSON string, for the readers that scan JSON text themselves.
#include <optional>

namespace kav::app {

// The value of one hexadecimal digit, or -1.
inline int jsonHexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The UTF-16 unit of the four hexadecimal digits at `p` (the caller made sure they are there), or -1.
inline int jsonHexUnit(const char *p)
{
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = jsonHexDigit(p[i]);
        if (digit < 0)
            return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

// The character a one-letter escape stands for (\" \\ \/ \b \f \n \r \t); nothing for \u or a letter
// JSON does not know.
inline std::optional<char16_t> jsonEscapedChar(char escape)
{
    switch (escape) {
    case '"':
    case '\\':
    case '/':
        return char16_t(escape);
    case 'b':
        return u'\b';
    case 'f':
        return u'\f';
    case 'n':
        return u'\n';
    case 'r':
        return u'\r';
    case 't':
        return u'\t';
    default:
        return std::nullopt;
    }
}

} // namespace kav::app
