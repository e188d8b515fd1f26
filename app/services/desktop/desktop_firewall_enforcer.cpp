#include "services/desktop/desktop_firewall_enforcer.h"

#include "core/clock.h"
#include "core/preference_store.h"
#include "core/private_files.h"
#include "services/desktop/tool_runner.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryDir>

#include <exception>
#include <optional>
#include <stdexcept>

namespace kav::app {

namespace firewall_block {

namespace {

const QString kSource = QStringLiteral("netsh advfirewall rule \"Kavandor Threat Block\"");
const QString kQuerySource = QStringLiteral("netsh advfirewall show rule \"Kavandor Threat Block\"");

QString deleteLine()
{
    return QStringLiteral("netsh advfirewall firewall delete rule name=\"%1\" >nul 2>&1").arg(kRuleName);
}

} // namespace

AddressFamily classify(const QString &entry)
{
    const QString text = entry.trimmed();
    if (text.isEmpty())
        return AddressFamily::invalid;
    // The entry goes into a batch file run as administrator: nothing but address characters, so no
    // line break or blank inside it can start a command line of its own. (A "$" anchor would also
    // match before a final line break, so the patterns below are anchored to the whole text.)
    static const QRegularExpression addressCharacters(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f:./]+")));
    if (!addressCharacters.match(text).hasMatch())
        return AddressFamily::invalid;
    QString addressText = text;
    std::optional<int> prefix;
    if (const qsizetype slash = text.indexOf(u'/'); slash >= 0) {
        static const QRegularExpression digits(
            QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,3}")));
        const QString prefixText = text.mid(slash + 1);
        if (!digits.match(prefixText).hasMatch())
            return AddressFamily::invalid;
        prefix = prefixText.toInt();
        addressText = text.left(slash);
    }
    static const QRegularExpression dotted(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,3}(\\.[0-9]{1,3}){3}")));
    static const QRegularExpression ipv6Characters(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9A-Fa-f:.]+")));
    const bool looksV4 = dotted.match(addressText).hasMatch();
    const bool looksV6 = addressText.contains(u':') && ipv6Characters.match(addressText).hasMatch();
    QHostAddress address;
    if ((!looksV4 && !looksV6) || !address.setAddress(addressText))
        return AddressFamily::invalid;
    if (address.isLoopback() || address.isLinkLocal() || address.isMulticast() ||
        address.isEqual(QHostAddress::AnyIPv6, QHostAddress::StrictConversion) || addressText == u"0.0.0.0")
        return AddressFamily::invalid;
    // A block of length 0 is the whole address space: never a malicious address.
    if (prefix && *prefix == 0)
        return AddressFamily::invalid;
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        return !prefix || *prefix <= 32 ? AddressFamily::ipv4 : AddressFamily::invalid;
    return !prefix || *prefix <= 128 ? AddressFamily::ipv6 : AddressFamily::invalid;
}

Partition partition(const QStringList &entries)
{
    Partition result;
    QSet<QString> seen;
    for (const QString &entry : entries) {
        const QString text = entry.trimmed();
        const AddressFamily family = classify(text);
        if (family == AddressFamily::invalid) {
            ++result.skipped;
        } else if (!seen.contains(text)) {
            seen.insert(text);
            (family == AddressFamily::ipv4 ? result.ipv4 : result.ipv6).append(text);
        }
        if (result.ipv4.size() + result.ipv6.size() >= kMaxAddresses)
            break;
    }
    return result;
}

QString applyBatch(const QStringList &addresses)
{
    QStringList lines{QStringLiteral("@echo off"), deleteLine()};
    // A failed add removes the partial set and makes the run fail.
    const QString onFailure = QStringLiteral(" || (%1 & exit /b 1)").arg(deleteLine());
    for (qsizetype start = 0; start < addresses.size(); start += kGroupSize) {
        const QString group = addresses.mid(start, kGroupSize).join(u',');
        for (const QString &direction : {QStringLiteral("out"), QStringLiteral("in")})
            lines.append(QStringLiteral("netsh advfirewall firewall add rule name=\"%1\" dir=%2 action=block "
                                        "remoteip=%3")
                             .arg(kRuleName, direction, group) +
                         onFailure);
    }
    lines.append(QStringLiteral("exit /b 0"));
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

QString removalBatch()
{
    return QStringList{QStringLiteral("@echo off"), deleteLine(), QStringLiteral("exit /b 0")}.join(
               QStringLiteral("\r\n")) +
           QStringLiteral("\r\n");
}

QString elevatedBatchScript()
{
    // cmd.exe /c ""<path>"" runs the file whatever characters its path holds: cmd strips the outer
    // pair of quotes and keeps the inner one.
    return QStringLiteral("try { $p = Start-Process -FilePath cmd.exe -ArgumentList ('/c \"\"' + $env:") +
           kBatchVariable +
           QStringLiteral(" + '\"\"') -Verb RunAs -Wait -WindowStyle Hidden -PassThru; exit $p.ExitCode } "
                          "catch { Write-Error $_.Exception.Message; exit 1223 }");
}

bool declined(int exitCode, const QString &errorText)
{
    const QString lower = errorText.toLower();
    return exitCode == kCancelledExitCode || lower.contains(QStringLiteral("canceled by the user")) ||
           lower.contains(QStringLiteral("cancelled by the user"));
}

QString appliedReason(int count, int skipped)
{
    QString text = QStringLiteral("Blocking %1 malicious IP(s)").arg(count);
    if (skipped >= 1)
        text += QStringLiteral(" (%1 non-routable entr%2 skipped)")
                    .arg(skipped)
                    .arg(skipped == 1 ? QStringLiteral("y") : QStringLiteral("ies"));
    return text +
           QStringLiteral(". Windows Defender Firewall blocks inbound and outbound traffic to these IPs.");
}

} // namespace firewall_block

using namespace firewall_block;

namespace {

struct ElevationOutcome {
    bool ok = false;
    bool cancelled = false;
    bool noElevationTool = false;
    QString detail;
};

// Could not write the batch file.
class StagingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct StoredIntent {
    bool enabled = false;
    int count = 0;
};

StoredIntent readIntent()
{
    StoredIntent intent;
    try {
        const PreferenceStore &store = PreferenceStore::instance();
        intent.enabled = store.boolOr(kEnabledKey, false);
        intent.count = int(store.intOr(kIpCountKey, 0));
    } catch (const std::exception &error) {
        qDebug().noquote() << "DesktopFirewallEnforcer: preferences unavailable: " +
                                  QString::fromUtf8(error.what());
        return {};
    }
    return intent;
}

void writeIntent(bool enabled, int count)
{
    PreferenceStore &store = PreferenceStore::instance();
    auto batch = store.batch();
    store.setBool(kEnabledKey, enabled);
    store.setInt(kIpCountKey, count);
    if (!batch.commit())
        qDebug().noquote() << "DesktopFirewallEnforcer: failed to persist intent: the preference file could "
                              "not be written";
}

// The batch in a folder made for this run alone (owner-only, random name); removed with `folder`.
QString stageBatch(const QTemporaryDir &folder, const QString &prefix, const QString &content)
{
    if (!folder.isValid())
        throw StagingError(folder.errorString().toStdString());
    const QString path = folder.filePath(
        prefix + QString::number(Clock::instance().now().toMSecsSinceEpoch()) + QStringLiteral(".cmd"));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !makeOwnerOnly(file))
        throw StagingError(file.errorString().toStdString());
    const QByteArray bytes = content.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw StagingError(file.errorString().toStdString());
    return QDir::toNativeSeparators(path);
}

QCoro::Task<ElevationOutcome> runElevated(QString batchPath)
{
    ToolRun run;
    run.program = QStringLiteral("powershell");
    run.arguments =
        QStringList{QStringLiteral("-NoProfile"), QStringLiteral("-Command"), elevatedBatchScript()};
    run.extraEnvironment.insert(kBatchVariable, batchPath);
    run.timeout = std::chrono::minutes(10); // the prompt waits for the user
    ElevationOutcome outcome;
    ToolResult result;
    try {
        result = co_await runTool(run);
    } catch (const ToolRunError &error) {
        outcome.noElevationTool = true;
        outcome.detail =
            QStringLiteral("powershell could not be executed: ") + QString::fromUtf8(error.what());
        co_return outcome;
    }
    const QString error = result.errorOutput.trimmed();
    if (result.exitCode == 0) {
        outcome.ok = true;
        co_return outcome;
    }
    outcome.cancelled = declined(result.exitCode, error);
    outcome.detail = error.isEmpty() && !outcome.cancelled
                         ? QStringLiteral("the elevated batch exited %1").arg(result.exitCode)
                         : error;
    co_return outcome;
}

QCoro::Task<bool> rulePresent()
{
    ToolRun run;
    run.program = QStringLiteral("netsh");
    run.arguments =
        QStringList{QStringLiteral("advfirewall"), QStringLiteral("firewall"), QStringLiteral("show"),
                    QStringLiteral("rule"), QStringLiteral("name=") + kRuleName};
    try {
        const ToolResult result = co_await runTool(run);
        co_return result.exitCode == 0 && !result.output.contains(QStringLiteral("No rules match"));
    } catch (const ToolRunError &) {
        co_return false;
    }
}

FirewallEnforcementStatus status(FirewallEnforcementState state, QString detail, int count, QString source,
                                 bool intent, bool failed)
{
    return FirewallEnforcementStatus{state, std::move(detail), count, std::move(source), intent, failed};
}

FirewallEnforcementStatus elevationFailure(const ElevationOutcome &outcome, const StoredIntent &stored)
{
    if (outcome.cancelled)
        return status(
            FirewallEnforcementState::needsElevation,
            QStringLiteral("Administrator authorization was cancelled \u2014 no firewall changes were made."),
            stored.count, kSource, stored.enabled, false);
    if (outcome.noElevationTool)
        return status(
            FirewallEnforcementState::needsElevation,
            QStringLiteral("Administrator privileges are required but no elevation tool is available. ") +
                outcome.detail,
            stored.count, kSource, stored.enabled, false);
    return status(FirewallEnforcementState::notEnforcing,
                  QStringLiteral("The firewall command failed and enforcement was NOT applied: ") +
                      (outcome.detail.isEmpty() ? QStringLiteral("unknown error") : outcome.detail),
                  stored.count, kSource, stored.enabled, true);
}

FirewallEnforcementStatus stagingFailure(const StagingError &error, const StoredIntent &stored)
{
    return status(FirewallEnforcementState::notEnforcing,
                  QStringLiteral("Could not stage netsh batch: ") + QString::fromUtf8(error.what()), 0,
                  kSource, stored.enabled, true);
}

} // namespace

std::optional<FirewallEnforcementStatus> DesktopFirewallEnforcer::unavailableHere()
{
    QStringList missing;
    for (const QString &tool : {QStringLiteral("netsh"), QStringLiteral("powershell")})
        if (!toolOnPath(tool))
            missing.append(tool);
    if (missing.isEmpty())
        return std::nullopt;
    const QString reason =
        QStringLiteral("Blocking malicious IPs needs Windows Defender Firewall and its administrator "
                       "prompt: %1 %2 not found on this system.")
            .arg(missing.join(QStringLiteral(" and ")),
                 missing.size() == 1 ? QStringLiteral("was") : QStringLiteral("were"));
    const StoredIntent stored = readIntent();
    return status(FirewallEnforcementState::unavailable, reason, stored.count, kQuerySource, stored.enabled,
                  false);
}

QCoro::Task<FirewallEnforcementStatus> DesktopFirewallEnforcer::apply(QStringList addresses)
{
    const Partition split = partition(addresses);
    const StoredIntent stored = readIntent();
    if (split.ipv4.isEmpty() && split.ipv6.isEmpty()) {
        const QString detail =
            addresses.isEmpty()
                ? QStringLiteral("Threat intelligence returned no malicious IPs to enforce.")
                : QStringLiteral("None of the %1 threat-intel entries were routable IP addresses that can be "
                                 "safely blocked.")
                      .arg(addresses.size());
        co_return status(FirewallEnforcementState::notEnforcing, detail, 0,
                         QStringLiteral("threat-intel block list"), stored.enabled, false);
    }
    const QStringList all = split.ipv4 + split.ipv6;
    ElevationOutcome outcome;
    {
        const QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("kavandor-fw-XXXXXX")));
        try {
            const QString path = stageBatch(folder, QStringLiteral("kavandor_fw_"), applyBatch(all));
            outcome = co_await runElevated(path);
        } catch (const StagingError &error) {
            co_return stagingFailure(error, stored);
        }
    } // the folder and the batch go here, on every path
    if (!outcome.ok)
        co_return elevationFailure(outcome, stored);
    if (!co_await rulePresent())
        co_return status(
            FirewallEnforcementState::notEnforcing,
            QStringLiteral("The elevated netsh batch ran but no \"%1\" rule is present afterwards; "
                           "enforcement was NOT applied.")
                .arg(kRuleName),
            0, kSource, stored.enabled, true);
    writeIntent(true, int(all.size()));
    co_return status(FirewallEnforcementState::enforcing, appliedReason(int(all.size()), split.skipped),
                     int(all.size()), kSource, true, false);
}

QCoro::Task<FirewallEnforcementStatus> DesktopFirewallEnforcer::remove()
{
    const StoredIntent stored = readIntent();
    ElevationOutcome outcome;
    {
        const QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("kavandor-fw-XXXXXX")));
        try {
            const QString path = stageBatch(folder, QStringLiteral("kavandor_fw_del_"), removalBatch());
            outcome = co_await runElevated(path);
        } catch (const StagingError &error) {
            co_return stagingFailure(error, stored);
        }
    }
    if (!outcome.ok)
        co_return elevationFailure(outcome, stored);
    writeIntent(false, 0);
    co_return status(FirewallEnforcementState::notEnforcing,
                     QStringLiteral("Kavandor firewall rules removed; malicious-IP blocking is off."), 0,
                     kSource, false, false);
}

QCoro::Task<FirewallEnforcementStatus> DesktopFirewallEnforcer::queryStatus()
{
    if (std::optional<FirewallEnforcementStatus> unavailable = unavailableHere())
        co_return *unavailable;
    const StoredIntent stored = readIntent();
    const bool present = co_await rulePresent();
    if (present)
        co_return status(
            FirewallEnforcementState::enforcing,
            QStringLiteral("Windows Defender Firewall rule \"%1\" is active (%2 IP(s) from the last apply).")
                .arg(kRuleName)
                .arg(stored.count),
            stored.count, kQuerySource, stored.enabled, false);
    if (!stored.enabled)
        co_return status(FirewallEnforcementState::notEnforcing,
                         QStringLiteral("No Kavandor firewall rule installed."), 0, kQuerySource, false,
                         false);
    co_return status(
        FirewallEnforcementState::needsElevation,
        QStringLiteral("Enforcement was enabled but the firewall rule is gone. Re-apply (administrator "
                       "required)."),
        stored.count, kQuerySource, true, false);
}

} // namespace kav::app
