// The program's entry point: the Qt window layer under the platform-independent start-up.
#include "host_version.h"
#include "qt_window_system.h"
#include "run_host.h"

#include <deep_links/deep_links_plugin.h>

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

    // A start that only carries a link for the instance already running hands it over and ends.
    if (KavDeepLinksHandOff(argc, argv) == 1)
        return 0;

    kav::host::QtWindowSystem windowSystem(std::move(commandLine));
    return kav::host::RunHost(windowSystem);
}
