#include "services/desktop/host_firewall.h"

#include "services/desktop/tool_runner.h"

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QRegularExpression>

namespace kav::app {

namespace host_firewall {

namespace {

// Standard output immediately followed by standard error, trimmed.
QString combinedOutput(const ToolResult &result)
{
    return (result.output + result.errorOutput).trimmed();
}

bool hasControlCharacter(const QString &text)
{
    for (const QChar c : text)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            return true;
    return false;
}

bool validPortList(const QString &port)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{1,5}(-\\d{1,5})?(,\\d{1,5}(-\\d{1,5})?)*$"));
    if (!shape.match(port).hasMatch())
        return false;
    for (const QString &item : port.split(u',')) {
        const QStringList ends = item.split(u'-');
        const int low = ends.first().toInt();
        const int high = ends.last().toInt();
        if (low > 65535 || high > 65535 || low > high)
            return false;
    }
    return true;
}

bool validAddress(const QString &text)
{
    QHostAddress address;
    return address.setAddress(text) && address.scopeId().isEmpty();
}

// One element of netsh's remoteip list: a keyword, an address, a block with a prefix length or a
// range of two addresses.
bool validRemoteItem(const QString &item)
{
    static const QStringList keywords{QStringLiteral("any"),  QStringLiteral("localsubnet"),
                                      QStringLiteral("dns"),  QStringLiteral("dhcp"),
                                      QStringLiteral("wins"), QStringLiteral("defaultgateway")};
    if (keywords.contains(item.toLower()))
        return true;
    static const QRegularExpression characters(QStringLiteral("^[0-9A-Fa-f:./-]+$"));
    if (!characters.match(item).hasMatch())
        return false;
    if (item.contains(u'/')) {
        const auto [address, prefix] = QHostAddress::parseSubnet(item);
        return prefix >= 0 && !address.isNull();
    }
    const QStringList ends = item.split(u'-');
    if (ends.size() > 2)
        return false;
    for (const QString &end : ends)
        if (!validAddress(end))
            return false;
    return true;
}

bool validRemoteList(const QString &remote)
{
    const QStringList items = remote.split(u',');
    for (const QString &item : items)
        if (item.isEmpty() || !validRemoteItem(item))
            return false;
    return true;
}

bool validProgram(const QString &program)
{
    static const QRegularExpression shape(QStringLiteral("^[A-Za-z]:\\\\[^\"<>|*?]*$"));
    return program.size() <= 260 && !hasControlCharacter(program) && shape.match(program).hasMatch();
}

bool needsQuotes(const QString &argument)
{
    if (argument.isEmpty())
        return true;
    for (const QChar c : argument)
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'"')
            return true;
    return false;
}

} // namespace

HostFirewallStatus statusFromNetsh(int exitCode, const QString &output, const QString &errorOutput)
{
    HostFirewallStatus status;
    if (exitCode != 0) {
        status.state = HostFirewallState::unknown;
        status.detail =
            QStringLiteral("netsh exited %1: %2").arg(exitCode).arg((output + errorOutput).trimmed());
        return status;
    }
    static const QRegularExpression header(QStringLiteral("^(\\S+.*) Profile Settings:"));
    static const QRegularExpression state(QStringLiteral("^State\\s+(ON|OFF)$"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    QList<QPair<QString, bool>> profiles; // in the order of their first State line
    QString current;
    for (const QString &raw : output.split(lineEnd)) {
        const QString line = raw.trimmed();
        if (const auto match = header.match(line); match.hasMatch()) {
            current = match.captured(1);
            continue;
        }
        const auto match = state.match(line);
        if (!match.hasMatch() || current.isEmpty())
            continue;
        const bool on = match.captured(1).toUpper() == QStringLiteral("ON");
        auto found = std::find_if(profiles.begin(), profiles.end(),
                                  [&](const auto &profile) { return profile.first == current; });
        if (found != profiles.end())
            found->second = on;
        else
            profiles.append({current, on});
    }
    if (profiles.isEmpty()) {
        status.state = HostFirewallState::unknown;
        status.detail = kNotParsed;
        return status;
    }
    QStringList parts;
    bool anyOn = false;
    for (const auto &[name, on] : profiles) {
        parts.append(name + QStringLiteral(": ") + (on ? QStringLiteral("ON") : QStringLiteral("OFF")));
        anyOn = anyOn || on;
    }
    status.state = anyOn ? HostFirewallState::enabled : HostFirewallState::disabled;
    status.detail = parts.join(QStringLiteral(", "));
    return status;
}

QStringList firewallStateArguments(bool enabled)
{
    return {QStringLiteral("advfirewall"), QStringLiteral("set"), QStringLiteral("allprofiles"),
            QStringLiteral("state"), enabled ? QStringLiteral("on") : QStringLiteral("off")};
}

QStringList blockAllIncomingArguments(bool enabled)
{
    return {QStringLiteral("advfirewall"), QStringLiteral("set"), QStringLiteral("allprofiles"),
            QStringLiteral("firewallpolicy"),
            enabled ? QStringLiteral("blockinboundalways,allowoutbound")
                    : QStringLiteral("blockinbound,allowoutbound")};
}

QStringList localRuleArguments(const LocalFirewallRule &rule)
{
    const bool block = rule.action.toLower() == QStringLiteral("block");
    const bool outbound = rule.direction.toLower() == QStringLiteral("outbound");
    QStringList arguments{QStringLiteral("advfirewall"),
                          QStringLiteral("firewall"),
                          QStringLiteral("add"),
                          QStringLiteral("rule"),
                          QStringLiteral("name=") + rule.name,
                          outbound ? QStringLiteral("dir=out") : QStringLiteral("dir=in"),
                          block ? QStringLiteral("action=block") : QStringLiteral("action=allow")};
    if (rule.protocol.toLower() != QStringLiteral("any"))
        arguments.append(QStringLiteral("protocol=") + rule.protocol.toUpper());
    if (rule.port && !rule.port->isEmpty())
        arguments.append((outbound ? QStringLiteral("remoteport=") : QStringLiteral("localport=")) +
                         *rule.port);
    if (rule.remoteIp && !rule.remoteIp->isEmpty())
        arguments.append(QStringLiteral("remoteip=") + *rule.remoteIp);
    if (rule.program && !rule.program->isEmpty())
        arguments.append(QStringLiteral("program=") + *rule.program);
    return arguments;
}

std::optional<QString> validateRule(const LocalFirewallRule &rule)
{
    if (rule.name.trimmed().isEmpty() || rule.name.size() > 255 || rule.name.contains(u'"') ||
        hasControlCharacter(rule.name))
        return QStringLiteral("Invalid rule name: use up to 255 characters, without double quotes.");
    static const QRegularExpression protocol(QStringLiteral("^[A-Za-z0-9]{1,16}$"));
    if (!protocol.match(rule.protocol).hasMatch())
        return QStringLiteral("Invalid protocol: choose TCP, UDP or Any.");
    if (rule.port && !rule.port->isEmpty() && !validPortList(*rule.port))
        return QStringLiteral(
            "Invalid port: use a number from 0 to 65535, a range such as 80-90 or a list such as 80,443.");
    if (rule.remoteIp && !rule.remoteIp->isEmpty() && !validRemoteList(*rule.remoteIp))
        return QStringLiteral("Invalid remote address: use IP addresses, address blocks such as "
                              "10.0.0.0/8 or ranges, separated by commas.");
    if (rule.program && !rule.program->isEmpty() && !validProgram(*rule.program))
        return QStringLiteral("Invalid program: use the full path of the program, such as "
                              "C:\\Program Files\\App\\app.exe.");
    return std::nullopt;
}

QString windowsCommandLine(const QStringList &arguments)
{
    QStringList parts;
    for (const QString &argument : arguments) {
        if (!needsQuotes(argument)) {
            parts.append(argument);
            continue;
        }
        QString quoted = QStringLiteral("\"");
        int backslashes = 0;
        for (const QChar c : argument) {
            if (c == u'\\') {
                ++backslashes;
                continue;
            }
            if (c == u'"') {
                quoted += QString(backslashes * 2 + 1, u'\\') + c;
            } else {
                quoted += QString(backslashes, u'\\') + c;
            }
            backslashes = 0;
        }
        quoted += QString(backslashes * 2, u'\\') + u'"';
        parts.append(quoted);
    }
    return parts.join(u' ');
}

QString elevatedNetshScript()
{
    return QStringLiteral("try { $p = Start-Process -FilePath netsh -ArgumentList $env:") +
           kArgumentsVariable +
           QStringLiteral(" -Verb RunAs -Wait -WindowStyle Hidden -PassThru; exit $p.ExitCode } catch { "
                          "Write-Error $_.Exception.Message; exit 1 }");
}

} // namespace host_firewall

using namespace host_firewall;

namespace {

FirewallActionResult startFailure(const ToolRunError &error)
{
    FirewallActionResult result;
    result.message = QStringLiteral("netsh could not be executed: ") + QString::fromUtf8(error.what());
    return result;
}

} // namespace

QCoro::Task<HostFirewallStatus> HostFirewallControl::readStatus()
{
    ToolRun run;
    run.program = QStringLiteral("netsh");
    run.arguments =
        QStringList{QStringLiteral("advfirewall"), QStringLiteral("show"), QStringLiteral("allprofiles")};
    try {
        const ToolResult result = co_await runTool(run);
        co_return statusFromNetsh(result.exitCode, result.output, result.errorOutput);
    } catch (const ToolRunError &error) {
        HostFirewallStatus status;
        status.state = HostFirewallState::unavailable;
        status.detail = QStringLiteral("netsh could not be executed: ") + QString::fromUtf8(error.what());
        co_return status;
    }
}

QCoro::Task<FirewallActionResult> HostFirewallControl::runNetshElevated(QStringList arguments)
{
    try {
        ToolRun plain;
        plain.program = QStringLiteral("netsh");
        plain.arguments = arguments;
        const ToolResult first = co_await runTool(plain);
        const QString firstOutput = combinedOutput(first);
        FirewallActionResult result;
        if (first.exitCode == 0) {
            result.success = true;
            result.message = firstOutput.isEmpty() ? QStringLiteral("Command completed") : firstOutput;
            co_return result;
        }

        // netsh refuses firewall changes without administrator rights: ask for them once.
        ToolRun elevated;
        elevated.program = QStringLiteral("powershell");
        elevated.arguments =
            QStringList{QStringLiteral("-NoProfile"), QStringLiteral("-Command"), elevatedNetshScript()};
        elevated.extraEnvironment.insert(kArgumentsVariable, windowsCommandLine(arguments));
        // The prompt waits for the user.
        elevated.timeout = std::chrono::minutes(10);
        const ToolResult retry = co_await runTool(elevated);
        if (retry.exitCode == 0) {
            result.success = true;
            result.message = QStringLiteral("Command completed with administrator elevation");
            co_return result;
        }
        const QString error = retry.errorOutput.trimmed();
        const QString lower = error.toLower();
        if (lower.contains(QStringLiteral("canceled by the user")) ||
            lower.contains(QStringLiteral("cancelled by the user"))) {
            result.cancelled = true;
            result.message = kDeclinedMessage;
            co_return result;
        }
        result.elevationFailed = true;
        result.message =
            QStringLiteral("netsh failed without elevation (") + firstOutput +
            QStringLiteral(") and the elevated retry also failed: ") +
            (error.isEmpty() ? QStringLiteral("the elevated netsh exited %1").arg(retry.exitCode) : error);
        co_return result;
    } catch (const ToolRunError &error) {
        co_return startFailure(error);
    }
}

QCoro::Task<FirewallActionResult> HostFirewallControl::setEnabled(bool enabled)
{
    return runNetshElevated(firewallStateArguments(enabled));
}

QCoro::Task<FirewallActionResult> HostFirewallControl::setBlockAllIncoming(bool enabled)
{
    return runNetshElevated(blockAllIncomingArguments(enabled));
}

FirewallActionResult HostFirewallControl::stealthMode()
{
    FirewallActionResult result;
    result.unsupported = true;
    result.message = kStealthMessage;
    return result;
}

QCoro::Task<FirewallActionResult> HostFirewallControl::addLocalRule(LocalFirewallRule rule)
{
    if (rule.port && !rule.port->isEmpty() && rule.protocol.toLower() == QStringLiteral("any")) {
        FirewallActionResult result;
        result.unsupported = true;
        result.message = kPortNeedsProtocol;
        co_return result;
    }
    if (const auto problem = validateRule(rule)) {
        FirewallActionResult result;
        result.message = *problem;
        co_return result;
    }
    co_return co_await runNetshElevated(localRuleArguments(rule));
}

QCoro::Task<FirewallActionResult> HostFirewallControl::openSystemSettings()
{
    const QString what = QStringLiteral("Windows Defender Firewall control panel");
    ToolRun run;
    run.program = QStringLiteral("control");
    run.arguments = QStringList{QStringLiteral("firewall.cpl")};
    FirewallActionResult result;
    try {
        const ToolResult done = co_await runTool(run);
        if (done.exitCode == 0) {
            result.success = true;
            result.message = QStringLiteral("Opened ") + what;
        } else {
            result.message = QStringLiteral("Could not open %1 (exit %2): %3")
                                 .arg(what)
                                 .arg(done.exitCode)
                                 .arg(done.errorOutput.trimmed());
        }
    } catch (const ToolRunError &error) {
        result.message =
            QStringLiteral("Could not open firewall settings: ") + QString::fromUtf8(error.what());
    }
    co_return result;
}

} // namespace kav::app
