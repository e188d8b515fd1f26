#pragma once
// Runs one of the system's command-line tools as a child process: the executable is looked up on the
// search path and started directly with an argument list (never through a shell), so each argument
// reaches the tool as exactly one argument whatever characters it holds. The caller awaits the end and
// reads the exit code and the standard and error output as text.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <stdexcept>

namespace kav::app {

// The tool could not be run to its end: not found, failed to start, crashed or timed out.
class ToolRunError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The tool is not on the search path: this system has no such tool.
class ToolNotFoundError : public ToolRunError {
public:
    using ToolRunError::ToolRunError;
};

struct ToolRun {
    QString program; // executable name, resolved on PATH
    QStringList arguments;
    // Variables added to the inherited environment (how a path reaches a script as data, not text).
    QHash<QString, QString> extraEnvironment;
    // A tool that hangs must not hold a scan forever; it is killed after this long.
    std::chrono::milliseconds timeout = std::chrono::seconds(120);
};

struct ToolResult {
    int exitCode = 0;
    QString output;      // standard output, line ends as the tool wrote them
    QString errorOutput; // standard error, decoded the same way
};

// The executable `program` names on the search path; "" when this system has none.
QString findTool(const QString &program);
// Whether runTool would find `program` on the search path (nothing is started).
bool toolOnPath(const QString &program);

// Throws ToolNotFoundError when the tool is not on the search path, ToolRunError when the tool cannot be run
// to its end; a non-zero exit is a normal result.
QCoro::Task<ToolResult> runTool(ToolRun run);

// Standard output as text: UTF-16LE when it starts with that byte-order mark (wmic writes so), UTF-8
// without its mark when it has one, else the system's code page.
QString decodeToolOutput(const QByteArray &bytes);

} // namespace kav::app
