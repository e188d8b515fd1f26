// The check of links handed to the program (its own "kavandor:" scheme) and the pick of the link
// among the start arguments, on arbitrary text. Properties beyond "no crash": an accepted link fits
// the hand-off limit in UTF-8 and is picked from the arguments as it is; a refused one is never
// picked; the pick is the first accepted argument.
#include "fuzz_support.h"

#include "deep_links/deep_links_plugin.h"

#include <cstddef>
#include <cstdint>

using namespace kav::plugins;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kav::fuzz::ensureApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    // Two candidates split at the first newline: the hand-off is one line, arguments are many.
    const qsizetype newline = bytes.indexOf('\n');
    const QString first = QString::fromUtf8(newline < 0 ? bytes : bytes.left(newline));
    const QString second = newline < 0 ? QString() : QString::fromUtf8(bytes.mid(newline + 1));

    const bool accepted = isApplicationLink(first);
    const auto picked = applicationLinkFromArguments({QStringLiteral("kavandor"), first});
    kav::fuzz::check(picked.has_value() == accepted, "the pick disagrees with the check");
    if (accepted) {
        kav::fuzz::check(*picked == first, "the picked link was changed");
        kav::fuzz::check(first.toUtf8().size() <= 8192, "an accepted link does not fit the hand-off line");
    }
    const auto ofTwo = applicationLinkFromArguments({QStringLiteral("kavandor"), first, second});
    if (accepted)
        kav::fuzz::check(ofTwo == first, "the first application link was not picked");
    else if (isApplicationLink(second))
        kav::fuzz::check(ofTwo == second, "the only application link was not picked");
    else
        kav::fuzz::check(!ofTwo, "a link was picked where none is valid");
    // The program itself is never taken for a link.
    kav::fuzz::check(!applicationLinkFromArguments({first}), "the program name was taken for a link");
    return 0;
}
