#pragma once
// The network connections of a Linux machine as its kernel lists them: the socket tables under
// /proc/net (tcp, tcp6, udp, udp6), with each socket's owning process found by matching the
// "socket:[inode]" links under /proc/<pid>/fd. Read into the same records as the Windows netstat
// reader, so the reputation checks and the Network tab work on either system.
#include "services/desktop/desktop_host_collector.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QList>
#include <QString>

namespace kav::app {

class LinuxHost;

enum class ProcNetTable { Tcp, Tcp6, Udp, Udp6 };

struct ProcNetRows {
    QList<HostNetworkConnection> connections;
    QList<quint64> inodes; // each connection's socket inode (0: none, as in TIME_WAIT), same order
    int skippedLines = 0;  // malformed rows; the heading is not one
};

// Appends the socket rows of one table's text to `rows`. A row that is not exactly what the kernel
// writes (hex addresses of the table's family, hex port and state, a known TCP state, a decimal
// inode) is skipped and counted. An IPv4-mapped IPv6 address reads as the IPv4 address it carries,
// an unconnected UDP socket's remote end as "" (port 0), as netstat's "*:*" does.
void parseProcNetTable(QByteArrayView text, ProcNetTable table, ProcNetRows &rows);

// `address` of a record from `table` as the table's hex column writes it (upper case, in this
// machine's word order); "" is the all-zero address. Empty when it is no address of that family.
QByteArray procNetHexAddress(const QString &address, ProcNetTable table);

// Socket inode to the process holding it, from the fd links of every process whose fd folder can be
// read under `procRoot` (for a socket shared by several processes, the lowest id).
QHash<quint64, qint64> procSocketOwners(const QString &procRoot);

inline const QString kProcNetSource =
    QStringLiteral("/proc/net (tcp, tcp6, udp, udp6) + /proc/<pid>/fd (local device)");
// Every socket of the four tables under the host's /proc, TCP before UDP, IPv4 before IPv6, with
// owners where their fd folders can be read (never guessed otherwise) and their names from comm.
HostCollection<HostNetworkConnection> collectLinuxNetworkConnections(const LinuxHost &host);

} // namespace kav::app
