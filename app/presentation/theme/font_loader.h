#pragma once
// Registers the bundled font files and maps the brand's family names onto what is available: a
// family that is not installed falls back to the system sans-serif (or fixed-width) family, with one
// log line per family.
#include <QString>
#include <QStringList>

namespace kav::app {

class FontLoader {
public:
    FontLoader() = delete;

    struct Report {
        QStringList loadedFiles;     // files registered
        QStringList failedFiles;     // files Qt refused
        QStringList families;        // families the files brought in
        QStringList missingFamilies; // brand families still unavailable (they fall back)
    };

    // Registers every .ttf/.otf file in `fontsDir` (not recursive). A missing folder is not an error.
    static Report loadFrom(const QString &fontsDir);

    // The brand's families: display, sans and mono.
    static QStringList brandFamilies();
    static bool isAvailable(const QString &family);
    // `family` when available, otherwise the system fixed-width family for the mono brand family and
    // the system sans-serif family for anything else.
    static QString resolve(const QString &family);
};

} // namespace kav::app
