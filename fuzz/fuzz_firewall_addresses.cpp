// Fuzzes the classification of threat-feed entries and the batch built from them: whatever the feed
// holds, the batch's address lists carry only address characters and no entry is blocked twice.
#include "persistence_fuzz_support.h"
#include "services/desktop/desktop_firewall_enforcer.h"

#include <QRegularExpression>
#include <QSet>

using namespace kav::app;
using namespace kav::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QStringList entries = toolText(data, size).split(u'\n');
    const firewall_block::Partition split = firewall_block::partition(entries);
    const QStringList all = split.ipv4 + split.ipv6;
    require(all.size() <= firewall_block::kMaxAddresses, "at most the cap");
    require(QSet<QString>(all.begin(), all.end()).size() == all.size(), "no address twice");
    static const QRegularExpression safe(QStringLiteral("^[0-9A-Fa-f:./]+$"));
    for (const QString &address : all)
        require(safe.match(address).hasMatch(), "address characters only");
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
    return 0;
}
