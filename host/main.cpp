// The program's entry point: the Qt window layer under the platform-independent start-up.
#include "host_version.h"
#include "qt_window_system.h"
#include "run_host.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // The arguments as the system gave them, before Qt takes out the options it understands.
    std::vector<QByteArray> commandLine;
    for (int i = 0; i < argc; ++i)
        commandLine.emplace_back(argv[i]);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kav::host::kProductName));
    QApplication::setApplicationVersion(QString::fromLatin1(kav::host::kProductVersion));

    kav::host::QtWindowSystem windowSystem(std::move(commandLine));
    return kav::host::RunHost(windowSystem);
}
