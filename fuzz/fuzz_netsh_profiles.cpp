// Fuzzes the host firewall's reader of `netsh advfirewall show allprofiles` output.
#include "persistence_fuzz_support.h"
#include "services/desktop/host_firewall.h"

using namespace kav::app;
using namespace kav::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = toolText(data, size);
    const HostFirewallStatus status = host_firewall::statusFromNetsh(0, text, {});
    require(status.source == QStringLiteral("netsh advfirewall show allprofiles"), "the source is fixed");
    if (status.state == HostFirewallState::unknown) {
        require(status.detail == host_firewall::kNotParsed, "unreadable output names the reason");
    } else {
        require(status.state == HostFirewallState::enabled || status.state == HostFirewallState::disabled,
                "a read never reports the tool missing");
        // Every listed profile is "<name>: ON" or "<name>: OFF"; enabled exactly when one is ON.
        bool anyOn = false;
        for (const QString &part : status.detail.split(QStringLiteral(", "))) {
            require(part.endsWith(QStringLiteral(": ON")) || part.endsWith(QStringLiteral(": OFF")),
                    "a profile state");
            anyOn = anyOn || part.endsWith(QStringLiteral(": ON"));
        }
        require(anyOn == (status.state == HostFirewallState::enabled), "the state follows the profiles");
    }
    return 0;
}
