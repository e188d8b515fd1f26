#include "services/desktop/windows_host.h"

#include <QFileInfo>
#include <QtGlobal>

namespace kav::app {

namespace {
WindowsHost *g_installed = nullptr;
} // namespace

WindowsHost::WindowsHost() = default;

std::optional<QString> WindowsHost::variable(const QString &name) const
{
    const auto it = m_overrides.constFind(name);
    if (it != m_overrides.constEnd())
        return *it;
    if (!qEnvironmentVariableIsSet(name.toLocal8Bit().constData()))
        return std::nullopt;
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

QString WindowsHost::variableOr(const QString &name, const QString &fallback) const
{
    return variable(name).value_or(fallback);
}

void WindowsHost::setVariable(const QString &name, std::optional<QString> value)
{
    m_overrides.insert(name, std::move(value));
}

bool WindowsHost::opensWindowsPaths() const
{
#ifdef Q_OS_WIN
    return true;
#else
    return QFileInfo(localPath(variableOr(QStringLiteral("SystemDrive"), QStringLiteral("C:")) + u'\\'))
        .isDir();
#endif
}

QString WindowsHost::localPath(const QString &windowsPath) const
{
#ifdef Q_OS_WIN
    return windowsPath;
#else
    QString path = windowsPath;
    path.replace(u'\\', u'/');
    if (m_driveRoot.isEmpty())
        return path;
    if (path.size() >= 2 && path.at(1) == u':' && path.at(0).isLetter()) {
        const QString rest = path.mid(2);
        return m_driveRoot + u'/' + path.at(0).toUpper() + (rest.startsWith(u'/') ? rest : u'/' + rest);
    }
    // A path without a drive (an unset variable left it relative) must not reach outside the root.
    return m_driveRoot + (path.startsWith(u'/') ? path : u'/' + path);
#endif
}

WindowsHost &WindowsHost::instance()
{
    static WindowsHost real;
    return g_installed ? *g_installed : real;
}

void WindowsHost::setInstance(WindowsHost *host)
{
    g_installed = host;
}

QString joinWindowsPath(const QString &folder, const QString &name)
{
    return folder + u'\\' + name;
}

QString windowsFileName(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(u'\\');
    return slash < 0 ? path : path.mid(slash + 1);
}

} // namespace kav::app
