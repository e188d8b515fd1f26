// Content-type detection of QR content on arbitrary text. Properties: the word is one of the known
// words, every word has a display name, and for ASCII content letter case does not change it.
#include "providers/qr_provider.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using kav::app::QrProvider;
    const QString content = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString word = QrProvider::detectContentType(content);
    bool ascii = true;
    for (const QChar c : content)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii && (QrProvider::detectContentType(content.toLower()) != word ||
                  QrProvider::detectContentType(content.toUpper()) != word))
        std::abort();
    if (QrProvider::getContentTypeDisplayName(word) == QLatin1String("Unknown"))
        std::abort();
    return 0;
}
