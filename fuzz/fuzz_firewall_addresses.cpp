// Fuzzes the classification of threat-feed entries and the batch built from them: whatever the feed
// holds, the batch's address lists carry only address characters and no entry is blocked twice.
#include "persistence_fuzz_support.h"
#include "services/desktop/desktop_firewall_enforcer.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

using namespace kav::app;
using namespace kav::fuzz;

namespace {

void check(const QStringList &entries)
{
    const firewall_block::Partition split = firewall_block::partition(entries);
    const QStringList all = split.ipv4 + split.ipv6;
    require(all.size() <= firewall_block::kMaxAddresses, "at most the cap");
    require(QSet<QString>(all.begin(), all.end()).size() == all.size(), "no address twice");
    // Anchored to the whole text: "$" alone also matches before a final line break.
    static const QRegularExpression safe(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f:./]+")));
    for (const QString &address : all) {
        require(safe.match(address).hasMatch(), "address characters only");
        require(std::none_of(address.cbegin(), address.cend(),
                             [](QChar c) { return c.category() == QChar::Other_Control || c.isSpace(); }),
                "no control character or blank");
    }
    for (const QString &address : split.ipv4)
        require(firewall_block::classify(address) == firewall_block::AddressFamily::ipv4, "stable class");
    if (!all.isEmpty()) {
        const QString batch = firewall_block::applyBatch(all);
        require(batch.count(QStringLiteral("\r\n")) ==
                    3 + 2 * ((all.size() + firewall_block::kGroupSize - 1) / firewall_block::kGroupSize),
                "one line per group and direction");
        require(!batch.contains(u'%') && !batch.contains(u'^') &&
                    !batch.contains(u'"' + QStringLiteral(" &")),
                "nothing the command interpreter would expand");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = toolText(data, size);
    // One entry per line, and the same text as comma-separated entries that may hold line breaks.
    check(text.split(u'\n'));
    check(text.split(u','));
    return 0;
}
