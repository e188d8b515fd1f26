#pragma once
// What the host collectors find on this computer besides the persistence scan: the extensions of the
// installed browsers (read from their profile folders) and the live network endpoints (netstat and
// tasklist on Windows, /proc on Linux: proc_net.h). Collectors never throw for expected problems; they gather
// one error line per problem and go on.
#include "models/api/severity_level.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

namespace kav::app {

class LinuxHost;
class WindowsHost;

template<typename T> struct HostCollection {
    QList<T> items;
    QStringList errors;
    QString source;
};

struct BrowserExtension {
    QString browser; // "Chrome", "Edge", "Brave", "Chromium" or "Firefox"
    QString extensionId;
    QString name;
    QString version;
    QString description;
    QString author; // Firefox only
    QStringList permissions;
    QStringList hostPermissions;
    SeverityLevel riskLevel = SeverityLevel::low; // low, medium, high or critical
    QStringList riskReasons;
    QString installPath;
    QString profilePath;
    std::optional<bool> enabled; // Firefox only
    QString location;            // Firefox only
};

struct ExtensionRisk {
    SeverityLevel level = SeverityLevel::low;
    QStringList reasons;
    bool operator==(const ExtensionRisk &) const = default;
};

// The risk of an extension from the permissions it asks for.
ExtensionRisk assessExtensionRisk(const QStringList &permissions, const QStringList &hostPermissions);

// A manifest's "__MSG_key__" text resolved through the extension's _locales; other texts unchanged.
// `versionFolder` is a path this machine can open.
QString resolveChromiumMessage(const QString &versionFolder, const QString &text,
                               const std::optional<QString> &defaultLocale);

// One Chromium manifest (its bytes) read into a record; nullopt with `error` set when it is not a JSON
// object. Locale texts are resolved under `versionFolder` (empty: left as they are).
std::optional<BrowserExtension> readChromiumManifest(const QByteArray &manifest, const QString &versionFolder,
                                                     const QString &extensionId, QString *error);
// The "extension" add-ons of one Firefox extensions.json; nullopt with `error` set when the file is not
// a JSON object.
std::optional<QList<BrowserExtension>> readFirefoxExtensions(const QByteArray &extensionsJson,
                                                             const QString &profilePath, QString *error);

// `userDataFolders`: browser name to its "User Data" folder, in the order to scan (Windows paths,
// opened through `host`).
HostCollection<BrowserExtension>
collectChromiumExtensions(const QList<std::pair<QString, QString>> &userDataFolders, const WindowsHost &host);
HostCollection<BrowserExtension> collectFirefoxExtensions(const QString &profilesFolder,
                                                          const WindowsHost &host);
// Every browser of the user named by LOCALAPPDATA and APPDATA.
HostCollection<BrowserExtension> collectBrowserExtensions(const WindowsHost &host);

struct FirefoxProfileEntry {
    QString path;         // as profiles.ini writes it
    bool relative = true; // to the folder holding profiles.ini
    bool operator==(const FirefoxProfileEntry &) const = default;
};
// The profile folders a Firefox profiles.ini lists ([ProfileN] sections with a Path), each once, in
// its order.
QList<FirefoxProfileEntry> parseFirefoxProfilesIni(const QByteArray &ini);
// Every browser of the Linux user: the Chromium family under the configuration folder, Firefox's
// profiles.ini profiles under ~/.mozilla/firefox; same readers and records as on Windows.
HostCollection<BrowserExtension> collectLinuxBrowserExtensions(const LinuxHost &host);
// The collector of the system the program runs on (hostSystem()), over the installed host instance.
HostCollection<BrowserExtension> collectHostBrowserExtensions();

struct ExtensionSummary {
    QList<BrowserExtension> extensions;
    int total = 0;
    int highRisk = 0;
    QList<std::pair<QString, int>> byBrowser; // in order of first appearance
    QStringList errors;
    QString source;
    QDateTime collectedAt;
};
ExtensionSummary summarizeExtensions(const HostCollection<BrowserExtension> &collection,
                                     const QDateTime &now);
// The headline of a scan: "1 Extension Found", "0 Extensions Found", "2 Extensions Found".
QString extensionsFoundTitle(int total);

struct HostNetworkConnection {
    QString protocol; // "tcp" or "udp"
    QString localAddress;
    int localPort = 0;
    QString remoteAddress; // "" for "*"
    int remotePort = 0;
    QString state; // "" for UDP
    std::optional<qint64> processId;
    std::optional<QString> processName;
    bool isKnownBad = false;
    bool isCnc = false;
    QStringList threatTags;
    QString remoteCountry;
    bool reputationChecked = false;

    bool flagged() const { return isKnownBad || isCnc; }
    // Whether `query` (trimmed, any case) is part of the process name, an address, a port, the
    // protocol, the state, the country or a threat tag; a blank query matches every connection.
    bool matches(const QString &query) const;
};

// "192.168.1.5:443" -> ("192.168.1.5", 443); "[::1]:8080" -> ("::1", 8080); "*:*" -> ("*", 0).
std::pair<QString, int> splitAddressPort(const QString &column);
// A public, routable unicast address (not private, shared, loopback, link-local or multicast).
bool isPublicRoutableIp(const QString &address);
// Process id to image name from `tasklist /FO CSV /NH`.
QHash<qint64, QString> parseTasklistCsv(const QString &output);
// The connection rows of `netstat -ano`, in its order.
QList<HostNetworkConnection> parseNetstat(const QString &output, const QHash<qint64, QString> &processNames);

inline const QString kNetstatSource = QStringLiteral("netstat -ano + tasklist (local device)");
QCoro::Task<HostCollection<HostNetworkConnection>> collectWindowsNetworkConnections();
// The connections of the system the program runs on: /proc on Linux, netstat and tasklist on Windows.
QCoro::Task<HostCollection<HostNetworkConnection>> collectHostNetworkConnections();

} // namespace kav::app
