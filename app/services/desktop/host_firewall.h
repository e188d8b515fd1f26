#pragma once
// Reading and changing the Windows Defender Firewall of this computer through `netsh`, `powershell`
// and `control` run as child processes. A change is first tried without administrator rights; when
// netsh refuses it, it is run once more elevated through PowerShell's Start-Process -Verb RunAs, which
// makes Windows show its User Account Control prompt. Values the user typed never become part of a
// script or command text: they are checked first, and the elevated run receives the argument list
// through an environment variable, quoted by the Windows command-line rules.
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace kav::app {

enum class HostFirewallState { enabled, disabled, unknown, unavailable };

struct HostFirewallStatus {
    HostFirewallState state = HostFirewallState::unknown;
    QString detail;
    QString source = QStringLiteral("netsh advfirewall show allprofiles");

    bool operator==(const HostFirewallStatus &) const = default;
};

// The outcome of one change; at most one flag is set.
struct FirewallActionResult {
    bool success = false;
    bool cancelled = false;       // the user declined the User Account Control prompt
    bool elevationFailed = false; // the plain run and the elevated retry both failed
    bool unsupported = false;     // Windows has no such setting or refuses the rule in that form
    QString message;

    bool operator==(const FirewallActionResult &) const = default;
};

// A rule for this computer's firewall as the add-rule dialog gives it.
struct LocalFirewallRule {
    QString action;    // "block" blocks, anything else allows
    QString direction; // "outbound" is outbound, anything else inbound
    QString name;
    QString protocol = QStringLiteral("any"); // "tcp", "udp" or "any"
    std::optional<QString> port;              // a port, a range "80-90" or a list "80,443"
    std::optional<QString> remoteIp;          // addresses, blocks, ranges or netsh keywords
    std::optional<QString> program;           // an absolute Windows path
};

namespace host_firewall {

inline const QString kDeclinedMessage =
    QStringLiteral("You declined the User Account Control prompt \u2014 no changes were made.");
inline const QString kStealthMessage = QStringLiteral(
    "Windows Defender Firewall does not respond to unsolicited probes while enabled; there is no "
    "separate stealth toggle.");
inline const QString kPortNeedsProtocol =
    QStringLiteral("Windows requires a protocol (TCP or UDP) for port-based rules.");
inline const QString kNotParsed =
    QStringLiteral("Could not parse profile states from netsh output (localized Windows?)");
// The variable through which the elevated run receives netsh's command line.
inline const QString kArgumentsVariable = QStringLiteral("KAV_NETSH_ARGUMENTS");

// The status of a completed `netsh advfirewall show allprofiles` run.
HostFirewallStatus statusFromNetsh(int exitCode, const QString &output, const QString &errorOutput);

// netsh's arguments for the changes.
QStringList firewallStateArguments(bool enabled);
QStringList blockAllIncomingArguments(bool enabled);
// The arguments of `netsh advfirewall firewall add rule` for a rule that passed validateRule.
QStringList localRuleArguments(const LocalFirewallRule &rule);
// Why the rule cannot be passed to netsh (a sentence for the user), or nullopt when it can.
std::optional<QString> validateRule(const LocalFirewallRule &rule);

// One command line from `arguments` by the Windows rules (CommandLineToArgvW reads each back as one
// argument): an argument with a blank or a double quote, or an empty one, is quoted, and backslashes
// before a quote are doubled.
QString windowsCommandLine(const QStringList &arguments);
// The PowerShell script of the elevated retry; it reads netsh's command line from kArgumentsVariable.
QString elevatedNetshScript();

} // namespace host_firewall

// Each call starts the tools anew; nothing is kept between calls.
class HostFirewallControl {
public:
    static QCoro::Task<HostFirewallStatus> readStatus();
    // Runs netsh with `arguments`, retrying elevated when the plain run fails.
    static QCoro::Task<FirewallActionResult> runNetshElevated(QStringList arguments);
    static QCoro::Task<FirewallActionResult> setEnabled(bool enabled);
    static QCoro::Task<FirewallActionResult> setBlockAllIncoming(bool enabled);
    static FirewallActionResult stealthMode(); // nothing to run: Windows has no such toggle
    static QCoro::Task<FirewallActionResult> addLocalRule(LocalFirewallRule rule);
    static QCoro::Task<FirewallActionResult> openSystemSettings();
};

} // namespace kav::app
