#include "services/desktop/desktop_host_collector.h"

#include "services/desktop/linux_host.h"
#include "services/desktop/proc_net.h"
#include "services/desktop/tool_runner.h"
#include "services/desktop/windows_host.h"
#include "utils/number_format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <exception>
#include <functional>

namespace kav::app {

namespace {

QStringList textEntries(const QJsonValue &value)
{
    QStringList texts;
    if (!value.isArray())
        return texts;
    for (const QJsonValue &entry : value.toArray())
        if (entry.isString())
            texts.append(entry.toString());
    return texts;
}

QString textOr(const QJsonObject &object, const QString &key, const QString &fallback)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : fallback;
}

QSet<QString> lowerSet(const QStringList &texts)
{
    QSet<QString> set;
    for (const QString &text : texts)
        set.insert(text.toLower());
    return set;
}

// The sub-folders of `folder` in listing order; nullopt with `error` set when it cannot be listed.
std::optional<QStringList> subFolders(const QString &folder, QString *error)
{
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isReadable() || !info.isExecutable()) {
        *error = QStringLiteral("permission denied");
        return std::nullopt;
    }
    return QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

std::optional<QByteArray> readWhole(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    return file.readAll();
}

// A JSON object from `bytes`; nullopt with the parser's message (or the shape) in `error`.
std::optional<QJsonObject> jsonObject(const QByteArray &bytes, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        *error = parseError.errorString();
        return std::nullopt;
    }
    if (!document.isObject()) {
        *error = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    return document.object();
}

// How a collector writes the paths it reports (the way the user's own system writes them) and turns
// them into paths it can open here.
struct HostPaths {
    std::function<QString(const QString &)> local;
    QChar separator;
    QString join(const QString &folder, const QString &name) const { return folder + separator + name; }
};

HostPaths windowsPaths(const WindowsHost &host)
{
    return {[&host](const QString &path) { return host.localPath(path); }, u'\\'};
}

HostPaths nativePaths()
{
    return {[](const QString &path) { return path; }, u'/'};
}

} // namespace

ExtensionRisk assessExtensionRisk(const QStringList &permissions, const QStringList &hostPermissions)
{
    const QSet<QString> p = lowerSet(permissions);
    const QSet<QString> h = lowerSet(hostPermissions);
    const bool allSites = p.contains(QStringLiteral("<all_urls>")) ||
                          h.contains(QStringLiteral("<all_urls>")) || h.contains(QStringLiteral("*://*/*")) ||
                          h.contains(QStringLiteral("http://*/*")) ||
                          h.contains(QStringLiteral("https://*/*"));
    auto has = [&p](std::initializer_list<const char *> names) {
        for (const char *name : names)
            if (p.contains(QLatin1String(name)))
                return true;
        return false;
    };

    ExtensionRisk risk;
    const std::pair<bool, const char *> reasons[] = {
        {allSites, "Can read and change data on all websites"},
        {has({"nativemessaging"}), "Can communicate with native applications outside the browser"},
        {has({"debugger"}), "Can attach the debugger to browser tabs"},
        {has({"webrequest", "webrequestblocking"}), "Can intercept network requests"},
        {has({"cookies"}), "Can read browser cookies"},
        {has({"history"}), "Can read browsing history"},
        {has({"clipboardread"}), "Can read the clipboard"},
        {has({"proxy"}), "Can change proxy settings"},
        {has({"management"}), "Can manage other extensions"},
        {has({"downloads"}), "Can manage downloads"},
        {has({"tabs", "scripting"}), "Can access browser tabs"},
    };
    for (const auto &[holds, reason] : reasons)
        if (holds)
            risk.reasons.append(QLatin1String(reason));

    if (allSites && has({"nativemessaging", "debugger"}))
        risk.level = SeverityLevel::critical;
    else if (allSites && has({"webrequest", "cookies", "history", "proxy"}))
        risk.level = SeverityLevel::high;
    else if (allSites || has({"cookies", "history", "webrequest", "proxy", "clipboardread"}))
        risk.level = SeverityLevel::medium;
    else {
        risk.level = SeverityLevel::low;
        if (risk.reasons.isEmpty())
            risk.reasons.append(QStringLiteral("No high-impact permissions requested"));
    }
    return risk;
}

QString resolveChromiumMessage(const QString &versionFolder, const QString &text,
                               const std::optional<QString> &defaultLocale)
{
    static const QString prefix = QStringLiteral("__MSG_");
    if (!text.startsWith(prefix) || versionFolder.isEmpty())
        return text;
    QString key = text.mid(prefix.size());
    if (key.endsWith(QStringLiteral("__")))
        key.chop(2);

    QStringList locales;
    if (defaultLocale) {
        locales.append(*defaultLocale);
        const qsizetype underscore = defaultLocale->indexOf(u'_');
        if (underscore >= 0)
            locales.append(defaultLocale->left(underscore));
    }
    locales << QStringLiteral("en") << QStringLiteral("en_US") << QStringLiteral("en_GB");

    for (const QString &locale : locales) {
        // A locale name from the manifest must not lead out of the extension's folder.
        if (locale.isEmpty() || locale.contains(u'/') || locale.contains(u'\\') ||
            locale.contains(QStringLiteral("..")))
            continue;
        QString error;
        const auto bytes = readWhole(
            versionFolder + QStringLiteral("/_locales/") + locale + QStringLiteral("/messages.json"), &error);
        if (!bytes)
            continue;
        const auto messages = jsonObject(*bytes, &error);
        if (!messages)
            continue;
        QJsonValue entry = messages->value(key);
        if (entry.isUndefined())
            entry = messages->value(key.toLower());
        if (entry.isUndefined()) {
            for (auto it = messages->begin(); it != messages->end(); ++it)
                if (it.key().compare(key, Qt::CaseInsensitive) == 0) {
                    entry = it.value();
                    break;
                }
        }
        const QJsonValue message = entry.toObject().value(QStringLiteral("message"));
        if (message.isString())
            return message.toString();
    }
    return text;
}

std::optional<BrowserExtension> readChromiumManifest(const QByteArray &manifestBytes,
                                                     const QString &versionFolder, const QString &extensionId,
                                                     QString *error)
{
    const auto manifest = jsonObject(manifestBytes, error);
    if (!manifest)
        return std::nullopt;
    std::optional<QString> defaultLocale;
    if (manifest->value(QStringLiteral("default_locale")).isString())
        defaultLocale = manifest->value(QStringLiteral("default_locale")).toString();

    BrowserExtension extension;
    extension.extensionId = extensionId;
    extension.name = resolveChromiumMessage(
        versionFolder, textOr(*manifest, QStringLiteral("name"), extensionId), defaultLocale);
    extension.version = textOr(*manifest, QStringLiteral("version"), {});
    extension.description = resolveChromiumMessage(
        versionFolder, textOr(*manifest, QStringLiteral("description"), {}), defaultLocale);
    extension.permissions = textEntries(manifest->value(QStringLiteral("permissions")));
    const QJsonValue hostPermissions = manifest->value(QStringLiteral("host_permissions"));
    if (hostPermissions.isArray()) {
        extension.hostPermissions = textEntries(hostPermissions);
    } else {
        for (const QString &permission : std::as_const(extension.permissions))
            if (permission.contains(QStringLiteral("://")) || permission == QStringLiteral("<all_urls>"))
                extension.hostPermissions.append(permission);
    }
    const ExtensionRisk risk = assessExtensionRisk(extension.permissions, extension.hostPermissions);
    extension.riskLevel = risk.level;
    extension.riskReasons = risk.reasons;
    return extension;
}

std::optional<QList<BrowserExtension>> readFirefoxExtensions(const QByteArray &extensionsJson,
                                                             const QString &profilePath, QString *error)
{
    const auto document = jsonObject(extensionsJson, error);
    if (!document)
        return std::nullopt;
    QList<BrowserExtension> extensions;
    for (const QJsonValue &entry : document->value(QStringLiteral("addons")).toArray()) {
        const QJsonObject addon = entry.toObject();
        if (addon.value(QStringLiteral("type")) != QJsonValue(QStringLiteral("extension")))
            continue;
        const QJsonObject locale = addon.value(QStringLiteral("defaultLocale")).toObject();
        const QJsonObject userPermissions = addon.value(QStringLiteral("userPermissions")).toObject();
        const QString id = textOr(addon, QStringLiteral("id"), {});

        BrowserExtension extension;
        extension.browser = QStringLiteral("Firefox");
        extension.extensionId = id;
        extension.name =
            textOr(locale, QStringLiteral("name"), id.isEmpty() ? QStringLiteral("Unknown") : id);
        extension.version = textOr(addon, QStringLiteral("version"), {});
        extension.description = textOr(locale, QStringLiteral("description"), {});
        extension.author = textOr(locale, QStringLiteral("creator"), {});
        extension.permissions = textEntries(userPermissions.value(QStringLiteral("permissions")));
        extension.hostPermissions = textEntries(userPermissions.value(QStringLiteral("origins")));
        const ExtensionRisk risk = assessExtensionRisk(extension.permissions, extension.hostPermissions);
        extension.riskLevel = risk.level;
        extension.riskReasons = risk.reasons;
        extension.installPath = textOr(addon, QStringLiteral("path"), {});
        extension.profilePath = profilePath;
        const QJsonValue active = addon.value(QStringLiteral("active"));
        extension.enabled = active.isBool() ? active.toBool()
                                            : addon.value(QStringLiteral("userDisabled")) != QJsonValue(true);
        extension.location = textOr(addon, QStringLiteral("location"), {});
        extensions.append(extension);
    }
    return extensions;
}

namespace {

HostCollection<BrowserExtension>
chromiumExtensionsIn(const QList<std::pair<QString, QString>> &userDataFolders, const HostPaths &host)
{
    HostCollection<BrowserExtension> collection;
    QStringList found;
    for (const auto &[browser, userData] : userDataFolders) {
        const QString localUserData = host.local(userData);
        if (!QFileInfo(localUserData).isDir())
            continue;
        found.append(browser);
        QString error;
        const auto profiles = subFolders(localUserData, &error);
        if (!profiles) {
            collection.errors.append(browser + QStringLiteral(": cannot list profiles: ") + error);
            continue;
        }
        for (const QString &profile : *profiles) {
            if (profile != QStringLiteral("Default") && !profile.startsWith(QStringLiteral("Profile ")))
                continue;
            const QString profilePath = host.join(userData, profile);
            const QString extensionsFolder = profilePath + QStringLiteral("/Extensions");
            const QString localExtensions = host.local(extensionsFolder);
            if (!QFileInfo(localExtensions).isDir())
                continue;
            const auto extensionIds = subFolders(localExtensions, &error);
            if (!extensionIds) {
                collection.errors.append(browser + QStringLiteral(": cannot list extensions in ") +
                                         profilePath + QStringLiteral(": ") + error);
                continue;
            }
            for (const QString &extensionId : *extensionIds) {
                if (extensionId == QStringLiteral("Temp"))
                    continue;
                const QString extensionFolder = extensionsFolder + u'/' + extensionId;
                const auto versions = subFolders(host.local(extensionFolder), &error);
                if (!versions) {
                    collection.errors.append(browser + QStringLiteral(": cannot list extensions in ") +
                                             profilePath + QStringLiteral(": ") + error);
                    break;
                }
                // The last path in plain character order wins ("9.0_0" over "10.0_0").
                QString chosen;
                for (const QString &version : *versions) {
                    const QString versionFolder = extensionFolder + u'/' + version;
                    if (QFileInfo(host.local(versionFolder + QStringLiteral("/manifest.json"))).isFile() &&
                        (chosen.isEmpty() || versionFolder > chosen))
                        chosen = versionFolder;
                }
                if (chosen.isEmpty())
                    continue;
                const QString localVersion = host.local(chosen);
                const auto bytes = readWhole(localVersion + QStringLiteral("/manifest.json"), &error);
                if (!bytes) {
                    collection.errors.append(browser + u'/' + extensionId +
                                             QStringLiteral(": cannot read manifest: ") + error);
                    continue;
                }
                auto extension = readChromiumManifest(*bytes, localVersion, extensionId, &error);
                if (!extension) {
                    collection.errors.append(browser + u'/' + extensionId +
                                             QStringLiteral(": unparseable manifest: ") + error);
                    continue;
                }
                extension->browser = browser;
                extension->installPath = chosen;
                extension->profilePath = profilePath;
                collection.items.append(*extension);
            }
        }
    }
    collection.source = found.isEmpty()
                            ? QStringLiteral("no Chromium-family browser profiles found on this device")
                            : QStringLiteral("manifest scan of ") + found.join(QStringLiteral(", ")) +
                                  QStringLiteral(" profiles (local device)");
    return collection;
}

// The add-ons of each profile folder (paths as `host` writes them) that holds an extensions.json.
HostCollection<BrowserExtension> firefoxExtensionsIn(const QStringList &profilePaths, const HostPaths &host)
{
    HostCollection<BrowserExtension> collection;
    QString error;
    int profileCount = 0;
    for (const QString &profilePath : profilePaths) {
        const QString file = host.local(profilePath + QStringLiteral("/extensions.json"));
        if (!QFileInfo(file).isFile())
            continue;
        ++profileCount;
        const auto bytes = readWhole(file, &error);
        if (!bytes) {
            collection.errors.append(QStringLiteral("Firefox ") + profilePath +
                                     QStringLiteral(": cannot read extensions.json: ") + error);
            continue;
        }
        const auto extensions = readFirefoxExtensions(*bytes, profilePath, &error);
        if (!extensions) {
            collection.errors.append(QStringLiteral("Firefox ") + profilePath +
                                     QStringLiteral(": unparseable extensions.json: ") + error);
            continue;
        }
        collection.items.append(*extensions);
    }
    collection.source =
        profileCount >= 1
            ? QStringLiteral("extensions.json scan of %1 Firefox profile(s) (local device)").arg(profileCount)
            : QStringLiteral("Firefox installed but no profiles with extensions.json found");
    return collection;
}

const QString kFirefoxMissing = QStringLiteral("Firefox not installed (no profiles directory)");

// Both families' findings as one collection, `leadingErrors` first.
HostCollection<BrowserExtension> mergeBrowsers(const HostCollection<BrowserExtension> &chromium,
                                               const HostCollection<BrowserExtension> &firefox,
                                               const QStringList &leadingErrors)
{
    HostCollection<BrowserExtension> merged;
    merged.items = chromium.items + firefox.items;
    merged.errors = leadingErrors + chromium.errors + firefox.errors;
    merged.source = chromium.source + QStringLiteral("; ") + firefox.source;
    return merged;
}

} // namespace

HostCollection<BrowserExtension>
collectChromiumExtensions(const QList<std::pair<QString, QString>> &userDataFolders, const WindowsHost &host)
{
    return chromiumExtensionsIn(userDataFolders, windowsPaths(host));
}

HostCollection<BrowserExtension> collectFirefoxExtensions(const QString &profilesFolder,
                                                          const WindowsHost &host)
{
    if (!QFileInfo(host.localPath(profilesFolder)).isDir()) {
        HostCollection<BrowserExtension> collection;
        collection.source = kFirefoxMissing;
        return collection;
    }
    QString error;
    const auto profiles = subFolders(host.localPath(profilesFolder), &error);
    QStringList profilePaths;
    for (const QString &profile : profiles.value_or(QStringList()))
        profilePaths.append(joinWindowsPath(profilesFolder, profile));
    HostCollection<BrowserExtension> collection = firefoxExtensionsIn(profilePaths, windowsPaths(host));
    if (!profiles)
        collection.errors.prepend(QStringLiteral("Firefox: cannot list profiles: ") + error);
    return collection;
}

HostCollection<BrowserExtension> collectBrowserExtensions(const WindowsHost &host)
{
    const QString localAppData = host.variableOr(QStringLiteral("LOCALAPPDATA"), {});
    const QString appData = host.variableOr(QStringLiteral("APPDATA"), {});

    QList<std::pair<QString, QString>> folders;
    if (!localAppData.isEmpty()) {
        folders = {{QStringLiteral("Chrome"), localAppData + QStringLiteral("\\Google\\Chrome\\User Data")},
                   {QStringLiteral("Edge"), localAppData + QStringLiteral("\\Microsoft\\Edge\\User Data")},
                   {QStringLiteral("Brave"),
                    localAppData + QStringLiteral("\\BraveSoftware\\Brave-Browser\\User Data")},
                   {QStringLiteral("Chromium"), localAppData + QStringLiteral("\\Chromium\\User Data")}};
    }
    const HostCollection<BrowserExtension> chromium = collectChromiumExtensions(folders, host);
    HostCollection<BrowserExtension> firefox;
    if (!appData.isEmpty()) {
        firefox = collectFirefoxExtensions(appData + QStringLiteral("\\Mozilla\\Firefox\\Profiles"), host);
    } else {
        firefox.errors.append(
            QStringLiteral("APPDATA environment variable not set; Firefox profiles unreachable"));
        firefox.source = QStringLiteral("Firefox scan skipped");
    }

    QStringList leadingErrors;
    if (localAppData.isEmpty())
        leadingErrors.append(QStringLiteral(
            "LOCALAPPDATA environment variable not set; Chromium-family profiles unreachable"));
    return mergeBrowsers(chromium, firefox, leadingErrors);
}

QList<FirefoxProfileEntry> parseFirefoxProfilesIni(const QByteArray &ini)
{
    QList<FirefoxProfileEntry> entries;
    bool inProfile = false;
    std::optional<QString> path;
    bool relative = true;
    auto finish = [&] {
        if (inProfile && path && !path->isEmpty() &&
            std::none_of(entries.cbegin(), entries.cend(),
                         [&](const FirefoxProfileEntry &entry) { return entry.path == *path; }))
            entries.append({*path, relative});
        path.reset();
        relative = true;
    };
    for (const QByteArray &rawLine : ini.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            finish();
            // [Profile0], [Profile1]...: the [General] and [Install...] sections name no new folder.
            inProfile = line.endsWith(u']') && line.startsWith(QStringLiteral("[Profile"));
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inProfile || equals <= 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QStringLiteral("Path"))
            path = value;
        else if (key == QStringLiteral("IsRelative"))
            relative = value != QStringLiteral("0");
    }
    finish();
    return entries;
}

HostCollection<BrowserExtension> collectLinuxBrowserExtensions(const LinuxHost &host)
{
    const QString config = host.configFolder();
    const QList<std::pair<QString, QString>> folders = {
        {QStringLiteral("Chrome"), config + QStringLiteral("/google-chrome")},
        {QStringLiteral("Edge"), config + QStringLiteral("/microsoft-edge")},
        {QStringLiteral("Brave"), config + QStringLiteral("/BraveSoftware/Brave-Browser")},
        {QStringLiteral("Chromium"), config + QStringLiteral("/chromium")}};
    const HostCollection<BrowserExtension> chromium = chromiumExtensionsIn(folders, nativePaths());

    HostCollection<BrowserExtension> firefox;
    QStringList leadingErrors;
    const QString firefoxFolder = host.homeFolder() + QStringLiteral("/.mozilla/firefox");
    if (!QFileInfo(firefoxFolder).isDir()) {
        firefox.source = kFirefoxMissing;
    } else {
        QString error;
        const auto ini = readWhole(firefoxFolder + QStringLiteral("/profiles.ini"), &error);
        QStringList profilePaths;
        if (!ini)
            leadingErrors.append(QStringLiteral("Firefox: cannot read profiles.ini: ") + error);
        for (const FirefoxProfileEntry &entry :
             ini ? parseFirefoxProfilesIni(*ini) : QList<FirefoxProfileEntry>())
            profilePaths.append(entry.relative ? firefoxFolder + u'/' + entry.path : entry.path);
        firefox = firefoxExtensionsIn(profilePaths, nativePaths());
    }
    return mergeBrowsers(chromium, firefox, leadingErrors);
}

HostCollection<BrowserExtension> collectHostBrowserExtensions()
{
    return hostSystem() == HostSystem::Linux ? collectLinuxBrowserExtensions(LinuxHost::instance())
                                             : collectBrowserExtensions(WindowsHost::instance());
}

ExtensionSummary summarizeExtensions(const HostCollection<BrowserExtension> &collection, const QDateTime &now)
{
    ExtensionSummary summary;
    summary.extensions = collection.items;
    summary.total = static_cast<int>(collection.items.size());
    for (const BrowserExtension &extension : collection.items) {
        if (extension.riskLevel == SeverityLevel::high || extension.riskLevel == SeverityLevel::critical)
            ++summary.highRisk;
        const QString browser = extension.browser.isEmpty() ? QStringLiteral("Unknown") : extension.browser;
        auto it = std::find_if(summary.byBrowser.begin(), summary.byBrowser.end(),
                               [&browser](const auto &entry) { return entry.first == browser; });
        if (it == summary.byBrowser.end())
            summary.byBrowser.append({browser, 1});
        else
            ++it->second;
    }
    summary.errors = collection.errors;
    summary.source = collection.source;
    summary.collectedAt = now;
    return summary;
}

QString extensionsFoundTitle(int total)
{
    return countedNoun(total, QStringLiteral("Extension")) + QStringLiteral(" Found");
}

bool HostNetworkConnection::matches(const QString &query) const
{
    const QString needle = query.trimmed();
    if (needle.isEmpty())
        return true;
    QStringList fields{processName.value_or(QString()),
                       localAddress,
                       remoteAddress,
                       QString::number(localPort),
                       protocol,
                       state,
                       remoteCountry};
    if (remotePort >= 1)
        fields << QString::number(remotePort);
    fields << threatTags;
    return std::any_of(fields.cbegin(), fields.cend(), [&needle](const QString &field) {
        return field.contains(needle, Qt::CaseInsensitive);
    });
}

std::pair<QString, int> splitAddressPort(const QString &column)
{
    const QString text = column.trimmed();
    auto port = [](QStringView digits) {
        bool ok = false;
        const int value = digits.toInt(&ok);
        return ok ? value : 0;
    };
    const qsizetype close = text.indexOf(u']', 1);
    if (text.startsWith(u'[') && close > 0) {
        const QString address = text.mid(1, close - 1);
        if (close + 1 < text.size() && text.at(close + 1) == u':')
            return {address, port(QStringView(text).mid(close + 2))};
        return {address, 0};
    }
    const qsizetype colon = text.lastIndexOf(u':');
    if (colon <= 0)
        return {text, 0};
    return {text.left(colon), port(QStringView(text).mid(colon + 1))};
}

bool isPublicRoutableIp(const QString &address)
{
    if (address.isEmpty() || address == QStringLiteral("*"))
        return false;
    QHostAddress host;
    if (address.contains(u':')) {
        if (!host.setAddress(address) || host.protocol() != QAbstractSocket::IPv6Protocol)
            return false;
        const Q_IPV6ADDR bytes = host.toIPv6Address();
        bool unspecified = true;
        for (int i = 0; i < 16; ++i)
            unspecified = unspecified && bytes[i] == 0;
        if (unspecified || host.isEqual(QHostAddress::LocalHostIPv6))
            return false;
        if (bytes[0] == 0xfe && (bytes[1] & 0xc0) == 0x80) // fe80::/10
            return false;
        if (bytes[0] == 0xff) // ff00::/8
            return false;
        if ((bytes[0] & 0xfe) == 0xfc) // fc00::/7
            return false;
        return true;
    }
    // Four decimal octets only: the shortened forms some parsers accept ("10.1") are no address here.
    static const QRegularExpression ipv4(
        QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch match = ipv4.match(address);
    if (!match.hasMatch())
        return false;
    int octet[4];
    for (int i = 0; i < 4; ++i) {
        octet[i] = match.captured(i + 1).toInt();
        if (octet[i] > 255)
            return false;
    }
    if (octet[0] == 0 && octet[1] == 0 && octet[2] == 0 && octet[3] == 0)
        return false;
    if (octet[0] == 127 || octet[0] == 10)
        return false;
    if (octet[0] == 169 && octet[1] == 254)
        return false;
    if (octet[0] >= 224 && octet[0] <= 239)
        return false;
    if (octet[0] == 172 && octet[1] >= 16 && octet[1] <= 31)
        return false;
    if (octet[0] == 192 && octet[1] == 168)
        return false;
    if (octet[0] == 100 && octet[1] >= 64 && octet[1] <= 127)
        return false;
    return true;
}

QHash<qint64, QString> parseTasklistCsv(const QString &output)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    QHash<qint64, QString> names;
    for (const QString &line : output.split(lineBreak)) {
        QStringList fields;
        for (auto it = quoted.globalMatch(line); it.hasNext();)
            fields.append(it.next().captured(1));
        if (fields.size() < 2)
            continue;
        bool ok = false;
        const qint64 pid = fields.at(1).toLongLong(&ok);
        if (ok)
            names.insert(pid, fields.at(0));
    }
    return names;
}

QList<HostNetworkConnection> parseNetstat(const QString &output, const QHash<qint64, QString> &processNames)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QList<HostNetworkConnection> connections;
    for (const QString &line : output.split(lineBreak)) {
        const QStringList fields = line.trimmed().split(space, Qt::SkipEmptyParts);
        if (fields.size() < 4)
            continue;
        const QString protocol = fields.at(0).toLower();
        if (protocol != QStringLiteral("tcp") && protocol != QStringLiteral("udp"))
            continue;
        HostNetworkConnection connection;
        connection.protocol = protocol;
        std::tie(connection.localAddress, connection.localPort) = splitAddressPort(fields.at(1));
        std::tie(connection.remoteAddress, connection.remotePort) = splitAddressPort(fields.at(2));
        if (connection.remoteAddress == QStringLiteral("*"))
            connection.remoteAddress.clear();
        QString pidText;
        if (protocol == QStringLiteral("tcp") && fields.size() >= 5) {
            connection.state = fields.at(3);
            pidText = fields.at(4);
        } else {
            pidText = fields.at(3);
        }
        bool ok = false;
        const qint64 pid = pidText.toLongLong(&ok);
        if (ok) {
            connection.processId = pid;
            const QString name = processNames.value(pid);
            if (!name.isEmpty())
                connection.processName = name;
        }
        connections.append(connection);
    }
    return connections;
}

QCoro::Task<HostCollection<HostNetworkConnection>> collectWindowsNetworkConnections()
{
    HostCollection<HostNetworkConnection> collection;
    collection.source = kNetstatSource;
    ToolResult netstat;
    try {
        ToolRun run{QStringLiteral("netstat"), {QStringLiteral("-ano")}};
        netstat = co_await runTool(std::move(run));
    } catch (const std::exception &error) {
        collection.errors.append(QStringLiteral("netstat could not be executed: ") +
                                 QString::fromUtf8(error.what()));
        co_return collection;
    }
    if (netstat.exitCode != 0) {
        collection.errors.append(
            QStringLiteral("netstat exited %1: %2").arg(netstat.exitCode).arg(netstat.errorOutput.trimmed()));
        co_return collection;
    }

    QHash<qint64, QString> names;
    try {
        ToolRun run{QStringLiteral("tasklist"),
                    {QStringLiteral("/FO"), QStringLiteral("CSV"), QStringLiteral("/NH")}};
        const ToolResult tasklist = co_await runTool(std::move(run));
        if (tasklist.exitCode == 0)
            names = parseTasklistCsv(tasklist.output);
        else
            collection.errors.append(
                QStringLiteral("tasklist exited %1; process names unavailable").arg(tasklist.exitCode));
    } catch (const std::exception &error) {
        collection.errors.append(QStringLiteral("tasklist could not be executed (") +
                                 QString::fromUtf8(error.what()) +
                                 QStringLiteral("); process names unavailable"));
    }

    collection.items = parseNetstat(netstat.output, names);
    if (collection.items.isEmpty())
        collection.errors.append(QStringLiteral("netstat output contained no parseable connection rows"));
    co_return collection;
}

QCoro::Task<HostCollection<HostNetworkConnection>> collectHostNetworkConnections()
{
    if (hostSystem() == HostSystem::Linux)
        co_return collectLinuxNetworkConnections(LinuxHost::instance());
    co_return co_await collectWindowsNetworkConnections();
}

} // namespace kav::app
