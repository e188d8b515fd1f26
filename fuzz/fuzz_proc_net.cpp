// Fuzzes the reader of the Linux socket tables (/proc/net/tcp, tcp6, udp, udp6). The first byte picks
// the table; every line is then read on its own, so each record is checked against the columns it
// came from: its addresses re-encode to the same hex, its ports fit 16 bits, its state is one of the
// names the Windows reader yields.
#include "fuzz_support.h"
#include "persistence_fuzz_support.h"
#include "services/desktop/proc_net.h"

#include <QSet>

using namespace kav::app;
using namespace kav::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    ensureApplication();
    static const ProcNetTable tables[] = {ProcNetTable::Tcp, ProcNetTable::Tcp6, ProcNetTable::Udp,
                                          ProcNetTable::Udp6};
    const ProcNetTable table = tables[data[0] % 4];
    const bool tcp = table == ProcNetTable::Tcp || table == ProcNetTable::Tcp6;
    static const QSet<QString> states{"ESTABLISHED", "SYN_SENT",  "SYN_RECEIVED", "FIN_WAIT_1",
                                      "FIN_WAIT_2",  "TIME_WAIT", "CLOSED",       "CLOSE_WAIT",
                                      "LAST_ACK",    "LISTENING", "CLOSING"};
    const QByteArray text(reinterpret_cast<const char *>(data + 1),
                          static_cast<qsizetype>(qMin<size_t>(size - 1, 1 << 20)));

    ProcNetRows whole;
    parseProcNetTable(text, table, whole);
    require(whole.inodes.size() == whole.connections.size(), "one inode per record");

    qsizetype records = 0;
    for (const QByteArray &line : text.split('\n')) {
        ProcNetRows rows;
        parseProcNetTable(line, table, rows);
        require(rows.connections.size() + rows.skippedLines <= 1, "one line, at most one record");
        if (rows.connections.isEmpty())
            continue;
        ++records;
        const HostNetworkConnection &connection = rows.connections.at(0);
        const QList<QByteArray> columns = line.simplified().split(' ');
        require(columns.size() >= 10, "a record comes from a full row");
        require(procNetHexAddress(connection.localAddress, table) == columns.at(1).split(':').at(0).toUpper(),
                "the local address re-encodes to its column");
        require(procNetHexAddress(connection.remoteAddress, table) ==
                    columns.at(2).split(':').at(0).toUpper(),
                "the remote address re-encodes to its column");
        require(connection.localPort >= 0 && connection.localPort <= 65535 && connection.remotePort >= 0 &&
                    connection.remotePort <= 65535,
                "ports fit 16 bits");
        require(tcp ? connection.protocol == QStringLiteral("tcp") && states.contains(connection.state)
                    : connection.protocol == QStringLiteral("udp") && connection.state.isEmpty(),
                "a TCP record has a known state, a UDP record none");
        require(!connection.processId && !connection.processName, "the table names no process");
        require(rows.inodes.at(0) == columns.at(9).toULongLong(), "the inode is the tenth column");
        isPublicRoutableIp(connection.remoteAddress);
    }
    require(records == whole.connections.size(), "a whole table reads as its lines do");
    return 0;
}
