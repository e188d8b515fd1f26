#include "presentation/theme/font_loader.h"

#include "presentation/theme/brand.h"

#include <QDir>
#include <QFontDatabase>
#include <QHash>
#include <QLoggingCategory>

namespace kav::app {
namespace {

Q_LOGGING_CATEGORY(lcTheme, "Kavandor.Theme")

QHash<QString, QString> &resolved()
{
    static QHash<QString, QString> cache;
    return cache;
}

} // namespace

FontLoader::Report FontLoader::loadFrom(const QString &fontsDir)
{
    Report report;
    const QDir dir(fontsDir);
    const QStringList files = dir.exists() ? dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")},
                                                           QDir::Files, QDir::Name)
                                           : QStringList();
    for (const QString &name : files) {
        const QString path = dir.filePath(name);
        const int id = QFontDatabase::addApplicationFont(path);
        if (id < 0) {
            report.failedFiles << path;
            qCWarning(lcTheme) << "font file could not be loaded:" << path;
            continue;
        }
        report.loadedFiles << path;
        for (const QString &family : QFontDatabase::applicationFontFamilies(id))
            if (!report.families.contains(family))
                report.families << family;
    }
    resolved().clear();
    for (const QString &family : brandFamilies())
        if (!isAvailable(family))
            report.missingFamilies << family;
    qCInfo(lcTheme).noquote() << QStringLiteral("fonts: %1 file(s) from %2, families: %3")
                                     .arg(report.loadedFiles.size())
                                     .arg(fontsDir, report.families.join(QStringLiteral(", ")));
    return report;
}

QStringList FontLoader::brandFamilies()
{
    return {Brand::fontDisplay(), Brand::fontSans(), Brand::fontMono()};
}

bool FontLoader::isAvailable(const QString &family)
{
    return QFontDatabase::families().contains(family);
}

QString FontLoader::resolve(const QString &family)
{
    auto &cache = resolved();
    if (const auto it = cache.constFind(family); it != cache.constEnd())
        return *it;
    QString result = family;
    if (!isAvailable(family)) {
        const auto kind = family == Brand::fontMono() ? QFontDatabase::FixedFont : QFontDatabase::GeneralFont;
        result = QFontDatabase::systemFont(kind).family();
        qCInfo(lcTheme).noquote()
            << QStringLiteral("font family \"%1\" not available, using \"%2\"").arg(family, result);
    }
    cache.insert(family, result);
    return result;
}

} // namespace kav::app
