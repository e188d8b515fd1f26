#include "kavengine/project.h"

#include <QDir>

namespace kav::engine {

namespace {
QString join(const QString &folder, const char *item)
{
    return folder + QLatin1Char('/') + QLatin1String(item);
}
} // namespace

EngineProject::EngineProject(QString projectFolder) : m_projectFolder(std::move(projectFolder)) {}

QString EngineProject::assetsPath() const
{
    return join(m_projectFolder, kAssetsFolderName);
}

QString EngineProject::icuDataPath() const
{
    return join(m_projectFolder, kIcuDataFileName);
}

QString EngineProject::modulePath() const
{
    return join(m_projectFolder, kModuleFileName);
}

QString EngineProject::resolve(const QString &path, const QString &baseDirectory)
{
    if (QDir::isAbsolutePath(path) || baseDirectory.isEmpty())
        return QDir::cleanPath(path);
    return QDir::cleanPath(baseDirectory + QLatin1Char('/') + path);
}

} // namespace kav::engine
