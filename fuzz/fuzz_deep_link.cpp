// The check of links handed to the program (its own "kavandor:" scheme), the pick of the link among
// the start arguments, and the running instance's reading of a second start's hand-off line, on
// arbitrary bytes. Properties beyond "no crash": an accepted link fits the hand-off limit in UTF-8 and
// is picked from the arguments as it is; a refused one is never picked; the pick is the first accepted
// argument. Of the received bytes only the first line decides, and it is taken whole with its line end
// (never more than was received); a line over the limit or not UTF-8 (checked here by a validator of
// its own) is refused; a delivered link is an application link whose UTF-8 is the line less its
// surrounding whitespace, and every acceptable line is delivered; an empty line only shows the window;
// a peer is dropped only once no acceptable line can follow, and waiting ends with the limit.
#include "fuzz_support.h"

#include "deep_links/deep_links_plugin.h"

#include <cstddef>
#include <cstdint>

using namespace kav::plugins;

namespace {

// Strict UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool isStrictUtf8(QByteArrayView bytes)
{
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto lead = std::uint8_t(bytes[i]);
        int length = 0;
        std::uint32_t code = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            code = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            code = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            code = lead & 0x07;
        } else {
            return false;
        }
        if (i + length > bytes.size())
            return false;
        for (int k = 1; k < length; ++k) {
            const auto next = std::uint8_t(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        const std::uint32_t shortest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (code < shortest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

bool isAsciiSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The line without the whitespace around it, found here without the plug-in's helpers.
QByteArrayView withoutSurroundingSpace(QByteArrayView line)
{
    qsizetype from = 0;
    qsizetype to = line.size();
    while (from < to && isAsciiSpace(line[from]))
        ++from;
    while (to > from && isAsciiSpace(line[to - 1]))
        --to;
    return line.sliced(from, to - from);
}

bool sameDecision(const HandOffLine &a, const HandOffLine &b)
{
    return a.action == b.action && a.consumed == b.consumed && a.link == b.link;
}

void checkArguments(const QByteArray &bytes)
{
    // Two candidates split at the first newline: the hand-off is one line, arguments are many.
    const qsizetype newline = bytes.indexOf('\n');
    const QString first = QString::fromUtf8(newline < 0 ? bytes : bytes.left(newline));
    const QString second = newline < 0 ? QString() : QString::fromUtf8(bytes.mid(newline + 1));

    const bool accepted = isApplicationLink(first);
    const auto picked = applicationLinkFromArguments({QStringLiteral("kavandor"), first});
    kav::fuzz::check(picked.has_value() == accepted, "the pick disagrees with the check");
    if (accepted) {
        kav::fuzz::check(*picked == first, "the picked link was changed");
        kav::fuzz::check(first.toUtf8().size() <= kMaxHandOffLinkBytes,
                         "an accepted link does not fit the hand-off line");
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
}

void checkHandOffLine(const QByteArray &received)
{
    using Action = HandOffLine::Action;
    const HandOffLine decision = readHandOffLine(received);
    kav::fuzz::check(decision.consumed >= 0 && decision.consumed <= received.size(),
                     "more bytes were consumed than received");
    kav::fuzz::check(decision.action == Action::Deliver || decision.link.isEmpty(),
                     "a link came with a decision that delivers none");

    const qsizetype end = received.indexOf('\n');
    if (end < 0) {
        kav::fuzz::check(decision.consumed == 0, "bytes were consumed before a line end");
        kav::fuzz::check(decision.action ==
                             (received.size() > kMaxHandOffLinkBytes ? Action::Drop : Action::Wait),
                         "without a line end, waiting does not end exactly at the limit");
        return;
    }
    kav::fuzz::check(decision.action != Action::Wait && decision.action != Action::Drop,
                     "a complete line got no answer");
    kav::fuzz::check(decision.consumed == end + 1, "the first line was not taken whole with its line end");
    // Whatever follows the first line changes nothing.
    kav::fuzz::check(sameDecision(decision, readHandOffLine(received.first(end + 1))),
                     "bytes after the first line changed its decision");
    // Before its line end arrived, the same line was waited for, or dropped only when it was too long
    // to be accepted anyway.
    const HandOffLine before = readHandOffLine(received.first(end));
    kav::fuzz::check(before.action == Action::Wait ||
                         (before.action == Action::Drop && decision.action == Action::Refuse),
                     "a peer was dropped while its line could still be accepted");

    const QByteArrayView line = QByteArrayView(received).first(end);
    if (line.size() > kMaxHandOffLinkBytes)
        kav::fuzz::check(decision.action == Action::Refuse, "a line over the limit was not refused");
    if (!isStrictUtf8(line))
        kav::fuzz::check(decision.action == Action::Refuse, "a line that is not UTF-8 was not refused");
    const QByteArrayView content = withoutSurroundingSpace(line);
    kav::fuzz::check((decision.action == Action::Show) ==
                         (content.isEmpty() && line.size() <= kMaxHandOffLinkBytes),
                     "the window was shown for a line that is not empty, or not for an empty one");
    // And nothing acceptable is refused: a line within the limit, of UTF-8, holding an application link.
    const bool acceptable = line.size() <= kMaxHandOffLinkBytes && isStrictUtf8(line) && !content.isEmpty() &&
                            isApplicationLink(QString::fromUtf8(content));
    kav::fuzz::check((decision.action == Action::Deliver) == acceptable,
                     "an application link was refused, or something else delivered");

    if (decision.action != Action::Deliver)
        return;
    const QByteArray link = decision.link.toUtf8();
    kav::fuzz::check(!link.isEmpty() && link.size() <= kMaxHandOffLinkBytes,
                     "a delivered link is empty or too long");
    kav::fuzz::check(isApplicationLink(decision.link), "a delivered link is not an application link");
    kav::fuzz::check(isStrictUtf8(link) && !link.contains('\n'), "a delivered link is not one line of UTF-8");
    // The decoder drops one leading byte order mark; nothing else of the line is changed.
    const QByteArrayView bom("\xEF\xBB\xBF");
    kav::fuzz::check(content == link || (content.startsWith(bom) && content.sliced(bom.size()) == link),
                     "the delivered link is not the line's text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kav::fuzz::ensureApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    checkArguments(bytes);
    checkHandOffLine(bytes);
    return 0;
}
