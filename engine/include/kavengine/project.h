#pragma once
#include <QString>
#include <QStringList>

namespace kav::engine {

// Where the application module and its data lie. The three paths are the project folder followed by
// a separator and a fixed item name; a relative project folder is resolved by the engine against
// the folder of the running executable, never against the working directory.
class EngineProject {
public:
    static constexpr const char *kAssetsFolderName = "kavandor_assets";
    static constexpr const char *kIcuDataFileName = "icudtl.dat";
    static constexpr const char *kModuleFileName = "app.so";

    explicit EngineProject(QString projectFolder = QStringLiteral("data"));

    const QString &projectFolder() const { return m_projectFolder; }
    QString assetsPath() const;  // <folder>/kavandor_assets
    QString icuDataPath() const; // <folder>/icudtl.dat
    QString modulePath() const;  // <folder>/app.so

    const QStringList &entrypointArguments() const { return m_arguments; }
    void setEntrypointArguments(QStringList arguments) { m_arguments = std::move(arguments); }

    // `path` made absolute: kept when already absolute, otherwise joined to `baseDirectory` (which
    // should itself be absolute; an empty one leaves a relative path relative).
    static QString resolve(const QString &path, const QString &baseDirectory);

private:
    QString m_projectFolder;
    QStringList m_arguments;
};

} // namespace kav::engine
