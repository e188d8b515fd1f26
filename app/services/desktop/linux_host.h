#pragma once
// The one place the host collectors learn which system they read and, on Linux, where its state lies:
// the process file system (normally "/proc") and the user's home and configuration folders. Tests
// install their own instance pointing at fixture folders, and force either system's collectors.
#include <QString>

#include <optional>

namespace kav::app {

// Which system's sources the host collectors read: Windows (its tools and profile variables) or
// Linux (/proc and the Linux browser profiles).
enum class HostSystem { Windows, Linux };

// The system the program runs on (Linux on Linux, Windows elsewhere), unless a test forced one.
HostSystem hostSystem();
// Forces the collectors' system; nullopt restores the one the program runs on.
void setHostSystem(std::optional<HostSystem> system);

class LinuxHost {
public:
    // The process file system's root ("/proc" unless set).
    QString procRoot() const { return m_procRoot.isEmpty() ? QStringLiteral("/proc") : m_procRoot; }
    void setProcRoot(const QString &root) { m_procRoot = root; }

    // The user's home folder (the system's unless set).
    QString homeFolder() const;
    void setHomeFolder(const QString &home) { m_home = home; }

    // Where the user's applications keep their settings: XDG_CONFIG_HOME when it is an absolute path,
    // else "<home>/.config". A home set on this instance always uses its own ".config".
    QString configFolder() const;

    // The process-wide instance (the real system), or the one a test installed.
    static LinuxHost &instance();
    // Installs `host` (not owned); nullptr restores the default.
    static void setInstance(LinuxHost *host);

private:
    QString m_procRoot;
    QString m_home;
};

} // namespace kav::app
