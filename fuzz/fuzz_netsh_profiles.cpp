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
        // The detail lists "<name>: ON" or "<name>: OFF" per profile; a profile's name is the tool's own
        // header text and may itself hold ", " or ": ", so only what cannot be ambiguous is checked.
        require(status.detail.endsWith(QStringLiteral(": ON")) ||
                    status.detail.endsWith(QStringLiteral(": OFF")),
                "a profile state");
        if (status.state == HostFirewallState::enabled)
            require(status.detail.contains(QStringLiteral(": ON")), "enabled only with a profile on");
        else
            require(status.detail.contains(QStringLiteral(": OFF")), "disabled only with a profile off");
    }
    return 0;
}
