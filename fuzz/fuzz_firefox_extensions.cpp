// Fuzzes the browser extension collector's readers of Firefox's files: extensions.json, and the
// profiles.ini that lists the profile folders on Linux (whose entries must read back the same when
// written out again).
#include "persistence_fuzz_support.h"
#include "services/desktop/desktop_host_collector.h"

#include <QSet>

using namespace kav::app;
using namespace kav::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data),
                           static_cast<qsizetype>(qMin<size_t>(size, 1 << 20)));
    const QList<FirefoxProfileEntry> profiles = parseFirefoxProfilesIni(bytes);
    QByteArray rewritten;
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        const FirefoxProfileEntry &profile = profiles.at(i);
        require(!profile.path.isEmpty() && profile.path == profile.path.trimmed(),
                "a trimmed, non-empty path");
        for (qsizetype j = 0; j < i; ++j)
            require(profiles.at(j).path != profile.path, "each folder listed once");
        rewritten += "[Profile" + QByteArray::number(i) + "]\nIsRelative=" + (profile.relative ? "1" : "0") +
                     "\nPath=" + profile.path.toUtf8() + '\n';
    }
    require(parseFirefoxProfilesIni(rewritten) == profiles, "the listed profiles read back the same");

    QString error;
    const auto extensions = readFirefoxExtensions(bytes, QStringLiteral("C:\\profile"), &error);
    if (!extensions) {
        require(!error.isEmpty(), "a refused file says why");
        return 0;
    }
    static const QSet<QString> levels{"low", "medium", "high", "critical"};
    for (const BrowserExtension &extension : *extensions) {
        require(extension.browser == QStringLiteral("Firefox"), "every add-on is Firefox's");
        require(extension.profilePath == QStringLiteral("C:\\profile"), "every add-on names its profile");
        require(extension.enabled.has_value(), "every add-on is enabled or not");
        require(levels.contains(wireString(extension.riskLevel)) && !extension.riskReasons.isEmpty(),
                "rated with a reason");
    }
    return 0;
}
