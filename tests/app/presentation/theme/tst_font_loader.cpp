// The bundled fonts: a folder registered before anything in the process asked for a font brings in
// every file and the brand families, at their own weights; a damaged file is reported and the
// others still load. (Registering after Qt's font list was built is covered in tst_app_theme.)
#include "presentation/theme/font_loader.h"
#include "presentation/widgets/brand_text.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QTest>

using namespace kav::app;

namespace {

QString brandFontsDir()
{
    return qEnvironmentVariable("KAV_TEST_SOURCE_DIR") + QStringLiteral("/.cache/fonts");
}

} // namespace

class TestFontLoader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (!QFileInfo::exists(brandFontsDir() + QStringLiteral("/Archivo_800ExtraBold.ttf")))
            QSKIP("brand fonts not fetched (scripts/setup.d/20-fonts.sh)");
    }

    void folderBringsInEveryFileAndFamily()
    {
        const QDir dir(brandFontsDir());
        const QStringList files = dir.entryList({QStringLiteral("*.ttf")}, QDir::Files, QDir::Name);
        const FontLoader::Report report = FontLoader::loadFrom(dir.path());
        QCOMPARE(report.loadedFiles.size(), files.size());
        QVERIFY(report.failedFiles.isEmpty());
        QVERIFY(report.missingFamilies.isEmpty());
        for (const QString &family : FontLoader::brandFamilies()) {
            QVERIFY2(report.families.contains(family), qPrintable(family));
            QCOMPARE(FontLoader::resolve(family), family);
        }
        const QFontInfo display(BrandText::display(Qt::white, 32).font());
        QCOMPARE(display.family(), QStringLiteral("Archivo"));
        QCOMPARE(display.weight(), 800); // the ExtraBold file, not a synthesised bold
        const QFontInfo mono(BrandText::mono(13, Qt::white, 600).font());
        QCOMPARE(mono.family(), QStringLiteral("IBM Plex Mono"));
        QCOMPARE(mono.weight(), 600);
    }

    void damagedFileIsReportedAndTheOthersLoad()
    {
        // A fixed folder in the build tree: font caches are kept per folder, so a new temporary folder
        // at every run would leave one more cache file behind each time.
        const QString path = qEnvironmentVariable("KAV_BIN_DIR") + QStringLiteral("/../font-loader-test");
        QDir(path).removeRecursively();
        QVERIFY(QDir().mkpath(path));
        QVERIFY(QFile::copy(brandFontsDir() + QStringLiteral("/IBMPlexSans_400Regular.ttf"),
                            path + QStringLiteral("/good.ttf")));
        QFile damaged(path + QStringLiteral("/damaged.ttf"));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(4096, 'x'));
        damaged.close();

        const FontLoader::Report report = FontLoader::loadFrom(path);
        QCOMPARE(report.failedFiles, QStringList{QDir(path).filePath(QStringLiteral("damaged.ttf"))});
        QCOMPARE(report.loadedFiles, QStringList{QDir(path).filePath(QStringLiteral("good.ttf"))});
        QVERIFY(report.families.contains(QStringLiteral("IBM Plex Sans")));
    }
};

QTEST_MAIN(TestFontLoader)
#include "tst_font_loader.moc"
