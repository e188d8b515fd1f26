#pragma once
// The one place the desktop scanner reads the Windows environment variables and turns a Windows path
// into one the file system here can open. On Windows the paths are used as they are; elsewhere (the
// development and test machines) a drive letter maps to a folder under a configurable root, so a
// fixture folder can stand in for "C:\". Tests install their own instance with variables of their own.
#include <QHash>
#include <QString>

#include <optional>

namespace kav::app {

class WindowsHost {
public:
    WindowsHost();

    // The variable's value; nullopt when it is unset. Overrides set on this instance come first.
    std::optional<QString> variable(const QString &name) const;
    // The value, or `fallback` when unset.
    QString variableOr(const QString &name, const QString &fallback) const;

    // Replaces the process environment's value of `name` for readers of this instance; nullopt makes
    // the variable read as unset.
    void setVariable(const QString &name, std::optional<QString> value);

    // The folder that stands in for the drives when not on Windows: "X:\a\b" opens as
    // <root>/X/a/b. Empty (the default) leaves drive paths as they are, with slashes.
    void setDriveRoot(const QString &root) { m_driveRoot = root; }
    const QString &driveRoot() const { return m_driveRoot; }

    // Whether Windows paths open here at all: always on Windows; elsewhere when the system drive
    // (SystemDrive, else C:) has its folder, under the drive root or, without one, in the current
    // folder as a development session lays it out.
    bool opensWindowsPaths() const;

    // `windowsPath` (backslashes, drive letter) as a path this machine's file system can open.
    QString localPath(const QString &windowsPath) const;

    // The process-wide instance (the real environment), or the one a test installed.
    static WindowsHost &instance();
    // Installs `host` (not owned); nullptr restores the default.
    static void setInstance(WindowsHost *host);

private:
    QHash<QString, std::optional<QString>> m_overrides;
    QString m_driveRoot;
};

// `folder` + "\" + `name`, the way the scanner builds Windows paths.
QString joinWindowsPath(const QString &folder, const QString &name);
// The part of `path` after its last backslash (the whole text when it has none).
QString windowsFileName(const QString &path);

} // namespace kav::app
