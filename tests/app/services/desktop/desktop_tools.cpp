#include "desktop_tools.h"

#include "services/desktop/desktop_host_collector.h"
#include "services/desktop/tool_runner.h"
#include "services/desktop/windows_host.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTest>
#include <QtGlobal>

namespace kav::test {

QString desktopDataDir()
{
    return qEnvironmentVariable("KAV_TEST_SOURCE_DIR") + QStringLiteral("/tests/data/desktop");
}

QByteArray recordedToolOutput(const QString &fileName)
{
    QFile file(desktopDataDir() + QStringLiteral("/tools/") + fileName);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("Missing recorded output %s", qPrintable(file.fileName()));
    return file.readAll();
}

QString recordedToolText(const QString &fileName)
{
    return kav::app::decodeToolOutput(recordedToolOutput(fileName));
}

QList<RecordedRun> recordedRuns()
{
    const auto stream = [](const QString &fileName) {
        return fileName == u"-" ? QByteArray() : recordedToolOutput(fileName);
    };
    QList<RecordedRun> runs;
    const QString manifest = QString::fromUtf8(recordedToolOutput(QStringLiteral("manifest.tsv")));
    for (const QString &line : manifest.split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        bool exitCodeOk = true;
        RecordedRun run;
        if (fields.size() >= 3 && fields.size() <= 5) {
            run.tool = fields.at(0);
            run.answer.arguments = fields.at(1);
            run.answer.stdoutText = stream(fields.at(2));
            if (fields.size() > 3)
                run.answer.exitCode = fields.at(3).toInt(&exitCodeOk);
            if (fields.size() > 4)
                run.answer.stderrText = stream(fields.at(4));
        }
        if (run.tool.isEmpty() || !exitCodeOk)
            qFatal("Bad manifest line: %s", qPrintable(line));
        runs.append(run);
    }
    return runs;
}

void installRecordedTools(FakeTools &tools)
{
    QMap<QString, QList<FakeTools::Answer>> byTool;
    for (const RecordedRun &run : recordedRuns())
        byTool[run.tool].append(run.answer);
    for (auto it = byTool.cbegin(); it != byTool.cend(); ++it)
        tools.addAnswers(it.key(), it.value());
    tools.addScript(QStringLiteral("powershell"), recordedToolOutput(QStringLiteral("powershell.sh")));
}

void useFixtureDrive(kav::app::WindowsHost &host)
{
    host.setDriveRoot(desktopDataDir() + QStringLiteral("/drive"));
    host.setVariable(QStringLiteral("USERPROFILE"), QStringLiteral("C:\\Users\\alice"));
    host.setVariable(QStringLiteral("APPDATA"), QStringLiteral("C:\\Users\\alice\\AppData\\Roaming"));
    host.setVariable(QStringLiteral("LOCALAPPDATA"), QStringLiteral("C:\\Users\\alice\\AppData\\Local"));
    host.setVariable(QStringLiteral("ProgramData"), QStringLiteral("C:\\ProgramData"));
    host.setVariable(QStringLiteral("SystemRoot"), QStringLiteral("C:\\Windows"));
}

void writeFixtureFile(const QString &path, const QByteArray &bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    QCOMPARE(file.write(bytes), bytes.size());
}

QString connectionRow(const kav::app::HostNetworkConnection &c)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(c.protocol, c.localAddress)
        .arg(c.localPort)
        .arg(c.remoteAddress)
        .arg(c.remotePort)
        .arg(c.state, c.processId ? QString::number(*c.processId) : QStringLiteral("-"),
             c.processName.value_or(QStringLiteral("-")));
}

} // namespace kav::test
