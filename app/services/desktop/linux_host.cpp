#include "services/desktop/linux_host.h"

#include <QDir>
#include <QtGlobal>

namespace kav::app {

namespace {
LinuxHost *g_installed = nullptr;
std::optional<HostSystem> g_forcedSystem;
} // namespace

HostSystem hostSystem()
{
    if (g_forcedSystem)
        return *g_forcedSystem;
#ifdef Q_OS_LINUX
    return HostSystem::Linux;
#else
    return HostSystem::Windows;
#endif
}

void setHostSystem(std::optional<HostSystem> system)
{
    g_forcedSystem = system;
}

QString LinuxHost::homeFolder() const
{
    return m_home.isEmpty() ? QDir::homePath() : m_home;
}

QString LinuxHost::configFolder() const
{
    if (m_home.isEmpty()) {
        const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
        // The base directory rules ignore a relative value.
        if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
            return xdg;
    }
    return homeFolder() + QStringLiteral("/.config");
}

LinuxHost &LinuxHost::instance()
{
    static LinuxHost real;
    return g_installed ? *g_installed : real;
}

void LinuxHost::setInstance(LinuxHost *host)
{
    g_installed = host;
}

} // namespace kav::app
