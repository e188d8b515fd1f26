#pragma once
// The recorded Windows tool outputs under tests/data/desktop/tools and the fixture drive under
// tests/data/desktop/drive, for the desktop scanner's tests.
#include "support/fake_tools.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kav::app {
class WindowsHost;
struct HostNetworkConnection;
} // namespace kav::app

namespace kav::test {

// tests/data/desktop
QString desktopDataDir();
// The bytes of a recorded output file in tests/data/desktop/tools.
QByteArray recordedToolOutput(const QString &fileName);
// The recorded output decoded the way the scanner decodes a tool's output.
QString recordedToolText(const QString &fileName);
// One line of tools/manifest.tsv: a tool and its recorded answer to one argument list.
struct RecordedRun {
    QString tool;
    FakeTools::Answer answer;
};
QList<RecordedRun> recordedRuns();
// Puts the recorded tools (reg, schtasks, wmic, netstat, ...) and powershell first on PATH; arguments
// without a recording make a tool print nothing and exit with 1.
void installRecordedTools(FakeTools &tools);
// Points `host` at the fixture drive and a user "alice" on it.
void useFixtureDrive(kav::app::WindowsHost &host);
// Writes `bytes` to `path`, creating its folders (fails the running test when it cannot).
void writeFixtureFile(const QString &path, const QByteArray &bytes);
// A connection record as one comparable line: "proto|local|port|remote|port|state|pid|name" ("-" for
// no process id or name).
QString connectionRow(const kav::app::HostNetworkConnection &connection);

} // namespace kav::test
