#include "run_host.h"

#include "engine_view_window.h"
#include "host_utilities.h"

#include <kavengine/project.h>

#include <QStringList>

#include <cstdio>
#include <exception>
#include <memory>

namespace kav::host {

namespace {

int Run(NativeWindowSystem &system, const HostOptions &options)
{
    if (!system.attachParentConsole() && system.isDebuggerPresent())
        OpenDebugConsole(system);

    system.comInitialize();

    kav::engine::EngineProject project(QString::fromLatin1(kProjectFolder));

    QStringList arguments;
    for (const std::string &argument : CollectArguments(system))
        arguments << QString::fromUtf8(argument.data(), qsizetype(argument.size()));
    project.setEntrypointArguments(std::move(arguments));

    auto window = std::make_unique<EngineViewWindow>(system, project, options.engineBaseDirectory);
    if (!window->Open(QString::fromUtf16(kMainWindowTitle), kMainWindowOrigin, kMainWindowSize,
                      kMainWindowMinimumSize))
        return 1;
    window->SetQuitWhenClosed(true);

    system.runMessageLoop();

    system.comUninitialize();
    window.reset();
    return 0;
}

} // namespace

int RunHost(NativeWindowSystem &system, const HostOptions &options) noexcept
{
    try {
        return Run(system, options);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "kavandor: start-up failed: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "kavandor: start-up failed\n");
    }
    return 1;
}

} // namespace kav::host
