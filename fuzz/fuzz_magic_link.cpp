// Fuzzes the sign-in link parser on arbitrary text. Properties beyond "no crash": a code comes only
// from a "kavandor" link whose host or a path segment is "login"; it is never blank and has no
// surrounding white space; and a link rebuilt from the code gives the same code back.
#include "fuzz_support.h"

#include "services/tallix/magic_link_deep_link.h"

#include <QUrl>
#include <QUrlQuery>

#include <cstddef>
#include <cstdint>

using namespace kav::app;
using kav::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kav::fuzz::ensureApplication();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QUrl link(text);
    const std::optional<QString> code = magicCodeFromUri(link);
    if (!code)
        return 0;
    check(link.scheme().compare(QLatin1String("kavandor"), Qt::CaseInsensitive) == 0,
          "a code from another scheme");
    check(link.host().compare(QLatin1String("login"), Qt::CaseInsensitive) == 0 ||
              link.path(QUrl::FullyDecoded).split(u'/').contains(QLatin1String("login")),
          "a code from a link that is not a sign-in link");
    check(!code->isEmpty() && *code == code->trimmed(), "a blank or untrimmed code");

    QUrl rebuilt(QStringLiteral("kavandor://login"));
    rebuilt.setQuery(QStringLiteral("code=") + QString::fromLatin1(QUrl::toPercentEncoding(*code)));
    check(magicCodeFromUri(rebuilt) == code, "a rebuilt link gives another code");
    return 0;
}
