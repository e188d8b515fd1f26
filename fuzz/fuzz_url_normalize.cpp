// Link normalisation and domain extraction on arbitrary typed text. Properties: normalising twice
// gives the same text as normalising once; a normalised link always has a web scheme; a domain taken
// from a host is lower case and the same whether the text was normalised first or not.
#include "providers/url_provider.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using kav::app::UrlProvider;
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString once = UrlProvider::normalizeUrl(text);
    if (UrlProvider::normalizeUrl(once) != once)
        std::abort();
    if (!once.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !once.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        std::abort();
    const QString domain = UrlProvider::extractDomain(text);
    if (domain != text) {
        if (domain != domain.toLower())
            std::abort();
        if (UrlProvider::extractDomain(once) != domain)
            std::abort();
    }
    return 0;
}
