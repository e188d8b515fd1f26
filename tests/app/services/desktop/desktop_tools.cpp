#include "desktop_tools.h"

#include "services/desktop/tool_runner.h"
#include "services/desktop/windows_host.h"

#include <QFile>
#include <QMap>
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

void installRecordedTools(FakeTools &tools)
{
    QMap<QString, QList<QPair<QString, QByteArray>>> byTool;
    const QString manifest = QString::fromUtf8(recordedToolOutput(QStringLiteral("manifest.tsv")));
    for (const QString &line : manifest.split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        if (fields.size() != 3)
            qFatal("Bad manifest line: %s", qPrintable(line));
        byTool[fields.at(0)].append({fields.at(1), recordedToolOutput(fields.at(2))});
    }
    for (auto it = byTool.cbegin(); it != byTool.cend(); ++it)
        tools.addByArguments(it.key(), it.value());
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

} // namespace kav::test
