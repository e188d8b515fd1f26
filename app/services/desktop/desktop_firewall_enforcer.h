#pragma once
// The "Kavandor Threat Block" rule set: Windows Defender Firewall rules that drop all traffic to and
// from the critical malicious addresses of the threat feed. Every change is one batch file, written
// into a private folder made for that run and run once with administrator rights (one User Account
// Control prompt per change), then deleted. The user's wish is kept in the preference store; the rule
// set itself lives in Windows and is checked with netsh.
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace kav::app {

enum class FirewallEnforcementState { enforcing, notEnforcing, needsElevation, unavailable };

struct FirewallEnforcementStatus {
    FirewallEnforcementState state = FirewallEnforcementState::notEnforcing;
    QString detail;
    int ipCount = 0;
    QString source;
    bool intentEnabled = false;
    bool failed = false; // a hard failure, shown in the error colour

    bool operator==(const FirewallEnforcementStatus &) const = default;
};

namespace firewall_block {

inline const QString kRuleName = QStringLiteral("Kavandor Threat Block");
inline const QString kEnabledKey = QStringLiteral("desktop_fw_enforce_enabled");
inline const QString kIpCountKey = QStringLiteral("desktop_fw_enforce_ipcount");
// The variable through which the elevated run receives the batch file's path.
inline const QString kBatchVariable = QStringLiteral("KAV_FW_BATCH");
// Windows' code for an operation the user cancelled; the elevation script exits with it.
constexpr int kCancelledExitCode = 1223;
constexpr int kGroupSize = 100;
constexpr int kMaxAddresses = 2000;

enum class AddressFamily { ipv4, ipv6, invalid };

// An address or an address block worth blocking. Refused: anything that is not a plain IPv4 dotted
// or IPv6 literal with an optional decimal prefix length in range, loopback, link-local, multicast,
// the unspecified address, and a block of prefix length 0 (the whole address space).
AddressFamily classify(const QString &entry);

struct Partition {
    int skipped = 0;
    QStringList ipv4;
    QStringList ipv6;
};
// Trimmed, classified and de-duplicated entries, in order, up to kMaxAddresses accepted ones.
Partition partition(const QStringList &entries);

// The batch files (CR LF line ends). An apply stops at the first add line that fails, removes what it
// added and exits 1, so a rule set is either complete or absent.
QString applyBatch(const QStringList &addresses);
QString removalBatch();
// The elevation script; it reads the batch path from kBatchVariable.
QString elevatedBatchScript();

// Whether an elevation run that ended with `exitCode` and `errorText` was refused at the prompt.
bool declined(int exitCode, const QString &errorText);

// "Blocking 3 malicious IP(s) (2 non-routable entries skipped). Windows Defender Firewall blocks …".
QString appliedReason(int count, int skipped);

} // namespace firewall_block

class DesktopFirewallEnforcer {
public:
    // The rule set needs netsh (the rules) and powershell (the elevation prompt). Where either is not
    // on the search path (any system but Windows) this is the unavailable status saying which, and
    // nothing should be fetched or run for it; nullopt where both are there.
    static std::optional<FirewallEnforcementStatus> unavailableHere();

    QCoro::Task<FirewallEnforcementStatus> apply(QStringList addresses);
    QCoro::Task<FirewallEnforcementStatus> remove();
    // Unavailable (unavailableHere) without running anything where the tools are missing.
    QCoro::Task<FirewallEnforcementStatus> queryStatus();
};

} // namespace kav::app
