// Fuzzes the reader of /etc/resolv.conf: every server it gives is an address in its own text form,
// none twice, and a file written from them reads back to the same list.
#include "fuzz_support.h"
#include "network_info/linux_net_text.h"

#include <QHostAddress>
#include <QSet>

using namespace kav::plugins::linux_net;
using kav::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kav::fuzz::ensureApplication();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QStringList servers = parseResolvConf(text);
    QString written;
    for (const QString &server : servers) {
        check(QHostAddress(server).toString() == server, "a server is an address in its own text form");
        written += QStringLiteral("nameserver ") + server + u'\n';
    }
    check(QSet<QString>(servers.cbegin(), servers.cend()).size() == servers.size(), "no server twice");
    check(parseResolvConf(written) == servers, "the servers written out read back the same");
    return 0;
}
