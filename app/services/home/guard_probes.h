#pragma once
// The probes of the home panel's guards, and the list the home shell shows.
#include "services/home/guard_status_controller.h"

#include <optional>

namespace kav::app {

class GuardProbes {
public:
    GuardProbes() = delete;

    // The one question a probe depends on, answered asynchronously by its caller. A lookup that
    // throws makes the probe fail (the controller then shows the "couldn't verify" answer).
    using FlagLookup = std::function<QCoro::Task<bool>()>;
    using CountLookup = std::function<QCoro::Task<std::optional<int>>()>;    // none: nothing watched
    using FindingLookup = std::function<QCoro::Task<std::optional<bool>>()>; // none: never checked

    // "spyware_watch": is the daily automatic checkup on.
    static GuardProbe spywareWatch(FlagLookup autoScanEnabled);
    // "firewall", "sms_filter", "malware_scan", "secure_call": not available on this device.
    static GuardProbe firewall();
    static GuardProbe smsFilter();
    static GuardProbe malwareScan();
    static GuardProbe secureCall();
    // "alerts": is the notification permission granted.
    static GuardProbe alerts(FlagLookup notificationsGranted);
    // "breach": number of exposed accounts, none when no address is being watched.
    static GuardProbe breachMonitor(CountLookup exposedAccounts);
    // "hidden_vpn": was a hidden VPN found, none when no check has been run.
    static GuardProbe hiddenVpn(FindingLookup hiddenVpnFound);

    // The home shell's eight guards in display order. The spyware watch asks `autoScanEnabled` and the
    // breach monitor `exposedAccounts` (none: no breach watch in this build) each time they run; the
    // alerts guard asks the permission plug-in; no hidden-VPN result is connected to the home screen,
    // so that guard always asks for action.
    static QList<GuardProbe> homeGuards(FlagLookup autoScanEnabled, CountLookup exposedAccounts = {});
};

} // namespace kav::app
