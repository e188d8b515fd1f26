#include "services/desktop/tool_runner.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringDecoder>

#include <QCoro/QCoroProcess>

namespace kav::app {

QString decodeToolOutput(const QByteArray &bytes)
{
    if (bytes.startsWith("\xff\xfe")) {
        QStringDecoder decoder(QStringConverter::Utf16LE);
        return decoder.decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xef\xbb\xbf"))
        return QString::fromUtf8(bytes.mid(3));
#ifdef Q_OS_WIN
    return QString::fromLocal8Bit(bytes);
#else
    return QString::fromUtf8(bytes); // the local code page of every Unix system Qt 6 supports
#endif
}

QString findTool(const QString &program)
{
    // Resolved here rather than by the platform: on Windows a bare name would also be looked up in
    // the current folder first.
    return QStandardPaths::findExecutable(program);
}

bool toolOnPath(const QString &program)
{
    return !findTool(program).isEmpty();
}

QCoro::Task<ToolResult> runTool(ToolRun run)
{
    const QString executable = findTool(run.program);
    if (executable.isEmpty())
        throw ToolNotFoundError(
            QStringLiteral("%1: not found on the search path").arg(run.program).toStdString());

    QProcess process;
    process.setProgram(executable);
    process.setArguments(run.arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::SeparateChannels);
    if (!run.extraEnvironment.isEmpty()) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (auto it = run.extraEnvironment.cbegin(); it != run.extraEnvironment.cend(); ++it)
            environment.insert(it.key(), it.value());
        process.setProcessEnvironment(environment);
    }

    auto coProcess = qCoro(process);
    if (!co_await coProcess.start(QIODevice::ReadOnly, std::chrono::seconds(30)))
        throw ToolRunError(
            QStringLiteral("%1: cannot start: %2").arg(run.program, process.errorString()).toStdString());
    if (!co_await coProcess.waitForFinished(run.timeout)) {
        process.kill();
        co_await coProcess.waitForFinished(std::chrono::seconds(5));
        throw ToolRunError(QStringLiteral("%1: no answer within %2 s")
                               .arg(run.program)
                               .arg(std::chrono::duration_cast<std::chrono::seconds>(run.timeout).count())
                               .toStdString());
    }
    if (process.exitStatus() != QProcess::NormalExit)
        throw ToolRunError(QStringLiteral("%1: ended abnormally").arg(run.program).toStdString());

    ToolResult result;
    result.exitCode = process.exitCode();
    result.output = decodeToolOutput(process.readAllStandardOutput());
    result.errorOutput = decodeToolOutput(process.readAllStandardError());
    co_return result;
}

} // namespace kav::app
