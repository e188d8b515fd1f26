// Fuzzes the connection collector's readers of netstat -ano and tasklist /FO CSV output.
#include "persistence_fuzz_support.h"
#include "services/desktop/desktop_host_collector.h"

using namespace kav::app;
using namespace kav::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = toolText(data, size);
    const QHash<qint64, QString> names = parseTasklistCsv(text);
    for (const HostNetworkConnection &connection : parseNetstat(text, names)) {
        require(connection.protocol == QStringLiteral("tcp") || connection.protocol == QStringLiteral("udp"),
                "only TCP and UDP rows");
        require(connection.remoteAddress != QStringLiteral("*"), "a wildcard remote reads as none");
        require(connection.state.isEmpty() || connection.protocol == QStringLiteral("tcp"),
                "UDP rows have no state");
        require(!connection.processName || connection.processId, "a process name needs its id");
        require(!connection.remoteAddress.startsWith(u'[') || !connection.remoteAddress.contains(u']'),
                "brackets are taken off");
        isPublicRoutableIp(connection.remoteAddress);
    }
    return 0;
}
