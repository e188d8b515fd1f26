#include "services/home/guard_probes.h"

#include "platform/permissions.h"

namespace kav::app {

namespace {

const QString NotAvailable = QStringLiteral("Not available on this device");

GuardProbe fixed(GuardStatus status)
{
    return [status]() -> QCoro::Task<GuardStatus> { co_return status; };
}

} // namespace

GuardProbe GuardProbes::spywareWatch(FlagLookup autoScanEnabled)
{
    return [autoScanEnabled]() -> QCoro::Task<GuardStatus> {
        const bool on = co_await autoScanEnabled();
        co_return on ? GuardStatus{QStringLiteral("spyware_watch"), QStringLiteral("Spyware watch"),
                                   GuardState::active, QStringLiteral("Daily checkup on")}
                     : GuardStatus{QStringLiteral("spyware_watch"), QStringLiteral("Spyware watch"),
                                   GuardState::actionNeeded, QStringLiteral("Turn on the daily checkup")};
    };
}

GuardProbe GuardProbes::firewall()
{
    return fixed({QStringLiteral("firewall"), QStringLiteral("Tracker firewall"), GuardState::unavailable,
                  NotAvailable});
}

GuardProbe GuardProbes::smsFilter()
{
    return fixed({QStringLiteral("sms_filter"), QStringLiteral("Scam text filter"), GuardState::unavailable,
                  NotAvailable});
}

GuardProbe GuardProbes::malwareScan()
{
    return fixed({QStringLiteral("malware_scan"), QStringLiteral("App malware scan"), GuardState::unavailable,
                  QStringLiteral("iPhone blocks scanning other apps")});
}

GuardProbe GuardProbes::secureCall()
{
    return fixed({QStringLiteral("secure_call"), QStringLiteral("Secure call"), GuardState::unavailable,
                  NotAvailable});
}

GuardProbe GuardProbes::alerts(FlagLookup notificationsGranted)
{
    return [notificationsGranted]() -> QCoro::Task<GuardStatus> {
        const bool granted = co_await notificationsGranted();
        co_return granted
            ? GuardStatus{QStringLiteral("alerts"), QStringLiteral("Instant alerts"), GuardState::active,
                          QStringLiteral("Armed")}
            : GuardStatus{QStringLiteral("alerts"), QStringLiteral("Instant alerts"),
                          GuardState::actionNeeded, QStringLiteral("Allow notifications to enable")};
    };
}

GuardProbe GuardProbes::breachMonitor(CountLookup exposedAccounts)
{
    return [exposedAccounts]() -> QCoro::Task<GuardStatus> {
        const std::optional<int> exposed = co_await exposedAccounts();
        GuardStatus status{
            QStringLiteral("breach"), QStringLiteral("Breach monitor"), GuardState::active, {}};
        if (!exposed) {
            status.state = GuardState::actionNeeded;
            status.detail = QStringLiteral("Add your email to start watching");
        } else if (*exposed == 0) {
            status.detail = QStringLiteral("No exposure found");
        } else {
            status.detail = QString::number(*exposed) + QStringLiteral(" account(s) exposed");
        }
        co_return status;
    };
}

GuardProbe GuardProbes::hiddenVpn(FindingLookup hiddenVpnFound)
{
    return [hiddenVpnFound]() -> QCoro::Task<GuardStatus> {
        const std::optional<bool> found = co_await hiddenVpnFound();
        GuardStatus status{
            QStringLiteral("hidden_vpn"), QStringLiteral("Hidden VPN watch"), GuardState::active, {}};
        if (!found) {
            status.state = GuardState::actionNeeded;
            status.detail = QStringLiteral("Run a check to verify your traffic");
        } else {
            status.detail = *found ? QStringLiteral("Unknown VPN detected — review it")
                                   : QStringLiteral("Traffic looks clean");
        }
        co_return status;
    };
}

QList<GuardProbe> GuardProbes::homeGuards(FlagLookup autoScanEnabled, CountLookup exposedAccounts)
{
    auto notificationsGranted = []() -> QCoro::Task<bool> {
        const PermissionStatus status = co_await Permissions::status(Permission::notification);
        co_return status == PermissionStatus::granted;
    };
    auto nothingWatched = []() -> QCoro::Task<std::optional<int>> { co_return std::nullopt; };
    auto neverChecked = []() -> QCoro::Task<std::optional<bool>> { co_return std::nullopt; };

    return {spywareWatch(std::move(autoScanEnabled)),
            firewall(),
            smsFilter(),
            malwareScan(),
            alerts(notificationsGranted),
            breachMonitor(exposedAccounts ? std::move(exposedAccounts) : CountLookup(nothingWatched)),
            hiddenVpn(neverChecked),
            secureCall()};
}

} // namespace kav::app
