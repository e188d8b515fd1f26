// The program's entry point: the Qt window layer under the platform-independent start-up.
#include "host_version.h"
#include "qt_window_system.h"
#include "run_host.h"

#include <deep_links/deep_links_plugin.h>

#include <QApplication>

#include <cstdio>

#if KAV_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>

#include <thread>
#endif

int main(int argc, char *argv[])
{
    // The arguments as the system gave them, before Qt takes out the options it understands.
    std::vector<QByteArray> commandLine;
    for (int i = 0; i < argc; ++i)
        commandLine.emplace_back(argv[i]);

#if KAV_HAVE_FONTCONFIG
    // Fontconfig reads its configuration and the system's font caches (about 10 ms) the first time
    // anything asks for a font, which would be the module's first step. Begun here on a worker
    // thread, it is done by then: the connection to the display, the window, the module loading and
    // this overlap. Should the main thread ask for a font first, fontconfig's set-up races safely
    // (one of the two copies is dropped).
    std::jthread fontconfigSetUp([] { FcInit(); });
#endif
    QApplication application(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(kav::host::kProductName));
    QApplication::setApplicationVersion(QString::fromLatin1(kav::host::kProductVersion));

    // One instance per profile: a second start hands its link to the running instance, which
    // shows itself, and ends.
    switch (KavDeepLinksHandOff(argc, argv)) {
    case 1:
        return 0;
    case 2:
        std::fprintf(stderr, "kavandor: another instance is running but does not answer\n");
        return 1;
    default:
        break;
    }

    kav::host::QtWindowSystem windowSystem(std::move(commandLine));
    return kav::host::RunHost(windowSystem);
}
