// Fuzzes the reader of KDE's proxy settings: the settings written back read the same, and a manual
// proxy comes out as one word.
#include "fuzz_support.h"
#include "network_info/linux_net_text.h"

using namespace kav::plugins::linux_net;
using kav::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kav::fuzz::ensureApplication();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const KdeProxySettings settings = parseKioslaverc(text);
    check(parseKioslaverc(kioslavercText(settings)) == settings, "the settings written back read the same");
    const std::optional<QString> proxy = kdeProxy(settings);
    check(!proxy || (settings.proxyType >= 1 && settings.proxyType <= 3), "a proxy only for types 1 to 3");
    check(!proxy || settings.proxyType != 1 || (!proxy->isEmpty() && !proxy->contains(u' ')),
          "a manual proxy is one word");
    return 0;
}
