#include "presentation/theme/font_loader.h"

#include "presentation/theme/brand.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QLoggingCategory>

#if KAV_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace kav::app {
namespace {

Q_LOGGING_CATEGORY(lcTheme, "Kavandor.Theme")

QHash<QString, QString> &resolved()
{
    static QHash<QString, QString> cache;
    return cache;
}

#if KAV_HAVE_FONTCONFIG
// Adds the folder to fontconfig's application fonts. Fontconfig keeps a cache of the folder's faces in
// the user's font cache (renewed when the folder changes), so a start reads that cache instead of
// opening and measuring every face, which is what registering the files one by one with Qt costs.
// Qt lists these fonts with the installed ones when it builds its font list, on first use. Returns
// false, having registered nothing with Qt, when that list was built already and does not have them:
// the caller then registers the files with Qt itself.
bool addFolderToFontconfig(const QDir &dir, const QStringList &files, FontLoader::Report &report)
{
    const QByteArray folder = QFile::encodeName(dir.absolutePath());
    if (!FcConfigAppFontAddDir(nullptr, reinterpret_cast<const FcChar8 *>(folder.constData())))
        return false;
    QStringList loaded;
    QStringList families;
    if (FcFontSet *set = FcConfigGetFonts(nullptr, FcSetApplication)) {
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8 *file = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
                continue;
            const QFileInfo info(QFile::decodeName(reinterpret_cast<const char *>(file)));
            if (info.absolutePath() != dir.absolutePath() || !files.contains(info.fileName()))
                continue;
            if (!loaded.contains(info.fileName()))
                loaded << info.fileName();
            FcChar8 *family = nullptr;
            // The first family name is the one Qt lists the face under.
            if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch) {
                const QString name = QString::fromUtf8(reinterpret_cast<const char *>(family));
                if (!families.contains(name))
                    families << name;
            }
        }
    }
    const QStringList known = QFontDatabase::families();
    for (const QString &family : std::as_const(families)) {
        if (!known.contains(family))
            return false;
    }
    for (const QString &name : files) {
        if (loaded.contains(name)) {
            report.loadedFiles << dir.filePath(name);
        } else {
            report.failedFiles << dir.filePath(name);
            qCWarning(lcTheme) << "font file could not be loaded:" << dir.filePath(name);
        }
    }
    report.families = families;
    return true;
}
#endif

} // namespace

FontLoader::Report FontLoader::loadFrom(const QString &fontsDir)
{
    Report report;
    const QDir dir(fontsDir);
    const QStringList files = dir.exists() ? dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")},
                                                           QDir::Files, QDir::Name)
                                           : QStringList();
#if KAV_HAVE_FONTCONFIG
    const bool registered = !files.isEmpty() && addFolderToFontconfig(dir, files, report);
#else
    const bool registered = false;
#endif
    const QStringList toRegister = registered ? QStringList() : files;
    for (const QString &name : toRegister) {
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
