#include "services/desktop/persistence_parsers.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cstring>

namespace kav::app::persistence {

namespace {

const QString kRegSz = QStringLiteral("REG_SZ");
const QString kRegExpandSz = QStringLiteral("REG_EXPAND_SZ");

bool isBlank(QChar c)
{
    return c.isSpace();
}

QStringView trimmed(QStringView text)
{
    return text.trimmed();
}

// The line without its trailing carriage returns (wmic ends lines with CR CR LF).
QStringView withoutCarriageReturns(QStringView line)
{
    while (line.endsWith(u'\r'))
        line.chop(1);
    return line;
}

QString afterLastBackslash(QStringView text)
{
    const qsizetype slash = text.lastIndexOf(u'\\');
    return (slash < 0 ? text : text.mid(slash + 1)).toString();
}

bool startsWithHive(QStringView line)
{
    return line.startsWith(u"HK");
}

WindowsPersistenceItem makeItem(QStringView prefix, QStringView idText, QString name, QString path,
                                WindowsPersistenceType type, WindowsItemRisk risk)
{
    WindowsPersistenceItem item;
    item.id = itemId(prefix, idText);
    item.name = std::move(name);
    item.path = std::move(path);
    item.type = type;
    item.risk = risk;
    return item;
}

// Every capture 1 of `pattern` over `output`, trimmed, empty ones left out.
QStringList allCaptures(const QRegularExpression &pattern, const QString &output)
{
    QStringList captures;
    auto it = pattern.globalMatch(output);
    while (it.hasNext()) {
        const QString value = it.next().captured(1).trimmed();
        if (!value.isEmpty())
            captures.append(value);
    }
    return captures;
}

std::optional<QString> firstCapture(const QRegularExpression &pattern, const QString &output)
{
    const auto match = pattern.match(output);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).trimmed();
}

// Shell is default when it names only explorer.exe, Userinit when it names only userinit.exe; the
// lists are comma-separated, and a second program after the comma is exactly what malware adds.
bool isDefaultWinlogonValue(const QString &name, const QString &data)
{
    const QString program = name == u"Shell"      ? QStringLiteral("explorer.exe")
                            : name == u"Userinit" ? QStringLiteral("userinit.exe")
                                                  : QString();
    if (program.isEmpty())
        return false;
    bool any = false;
    for (const QStringView part : QStringView(data).split(u',')) {
        const QString entry = part.trimmed().toString().toLower();
        if (entry.isEmpty())
            continue;
        if (entry != program && !entry.endsWith(u'\\' + program))
            return false;
        any = true;
    }
    return any;
}

// Whether the lower-cased text contains any suspicious pattern: one pass over the text, trying at each
// position only the patterns that start with the character found there.
bool containsSuspiciousPattern(QStringView lower)
{
    // Patterns by their first character; they are all ASCII.
    struct Index {
        std::array<QList<QStringView>, 128> byFirst;
        Index()
        {
            for (const QString &pattern : suspiciousPatterns())
                byFirst.at(pattern.front().unicode() & 0x7f).append(pattern);
        }
    };
    static const Index index;
    for (qsizetype i = 0; i < lower.size(); ++i) {
        const char16_t c = lower[i].unicode();
        if (c >= 128)
            continue;
        for (const QStringView pattern : index.byFirst[c]) {
            if (pattern.size() <= lower.size() - i &&
                std::memcmp(lower.data() + i, pattern.data(), size_t(pattern.size()) * sizeof(QChar)) == 0)
                return true;
        }
    }
    return false;
}

} // namespace

const QStringList &suspiciousPatterns()
{
    static const QStringList patterns{
        QStringLiteral("powershell -enc"),
        QStringLiteral("powershell -e "),
        QStringLiteral("powershell -nop"),
        QStringLiteral("cmd /c"),
        QStringLiteral("wscript"),
        QStringLiteral("cscript"),
        QStringLiteral("mshta"),
        QStringLiteral("regsvr32"),
        QStringLiteral("rundll32"),
        QStringLiteral("certutil"),
        QStringLiteral("bitsadmin"),
        QStringLiteral("msiexec /q"),
        QStringLiteral("base64"),
        QStringLiteral("hidden"),
        QStringLiteral("bypass"),
        QStringLiteral("downloadstring"),
        QStringLiteral("invoke-expression"),
        QStringLiteral("iex"),
        QStringLiteral("webclient"),
        QStringLiteral("downloadfile"),
        QStringLiteral("new-object"),
        QStringLiteral("system.net"),
        QStringLiteral("reflection.assembly"),
        QStringLiteral("frombase64string"),
        QStringLiteral("invoke-webrequest"),
        QStringLiteral("start-bitstransfer"),
        QStringLiteral("invoke-mimikatz"),
        QStringLiteral("invoke-shellcode"),
        QStringLiteral("invoke-bloodhound"),
        QStringLiteral("-windowstyle hidden"),
        QStringLiteral("-executionpolicy bypass"),
        QStringLiteral("-noprofile"),
    };
    return patterns;
}

const QSet<QString> &knownSystemProcesses()
{
    static const QSet<QString> names = [] {
        const QStringList list{
            QStringLiteral("explorer.exe"),      QStringLiteral("svchost.exe"),
            QStringLiteral("csrss.exe"),         QStringLiteral("smss.exe"),
            QStringLiteral("lsass.exe"),         QStringLiteral("services.exe"),
            QStringLiteral("winlogon.exe"),      QStringLiteral("dwm.exe"),
            QStringLiteral("taskhostw.exe"),     QStringLiteral("sihost.exe"),
            QStringLiteral("RuntimeBroker.exe"), QStringLiteral("ShellExperienceHost.exe"),
            QStringLiteral("SearchHost.exe"),    QStringLiteral("ctfmon.exe"),
            QStringLiteral("conhost.exe"),       QStringLiteral("dllhost.exe"),
            QStringLiteral("msiexec.exe"),       QStringLiteral("spoolsv.exe"),
        };
        QSet<QString> set;
        for (const QString &name : list)
            set.insert(name.toLower());
        return set;
    }();
    return names;
}

const QStringList &knownPublishers()
{
    static const QStringList publishers{
        QStringLiteral("microsoft corporation"),
        QStringLiteral("microsoft windows"),
        QStringLiteral("google llc"),
        QStringLiteral("google inc"),
        QStringLiteral("mozilla corporation"),
        QStringLiteral("adobe inc"),
        QStringLiteral("adobe systems"),
        QStringLiteral("apple inc"),
        QStringLiteral("intel corporation"),
        QStringLiteral("nvidia corporation"),
        QStringLiteral("amd"),
        QStringLiteral("advanced micro devices"),
        QStringLiteral("realtek semiconductor"),
        QStringLiteral("logitech"),
        QStringLiteral("dell"),
        QStringLiteral("hp inc"),
        QStringLiteral("lenovo"),
        QStringLiteral("cisco systems"),
        QStringLiteral("vmware"),
        QStringLiteral("oracle"),
        QStringLiteral("ibm"),
        QStringLiteral("salesforce"),
        QStringLiteral("zoom"),
        QStringLiteral("dropbox"),
        QStringLiteral("slack technologies"),
        QStringLiteral("atlassian"),
        QStringLiteral("jetbrains"),
    };
    return publishers;
}

QSet<QString> validDigests(const QStringList &candidates)
{
    static const QRegularExpression hex64(QStringLiteral("^[0-9a-f]{64}$"));
    QSet<QString> digests;
    for (const QString &candidate : candidates) {
        const QString lower = candidate.toLower();
        if (hex64.match(lower).hasMatch())
            digests.insert(lower);
        else
            qWarning("WindowsPersistenceScannerService: ignoring malformed malware digest (%lld characters)",
                     static_cast<long long>(candidate.size()));
    }
    return digests;
}

const QSet<QString> &knownMalwareHashes()
{
    // Placeholder digests until the backend supplies real ones.
    static const QSet<QString> digests = validDigests({
        QStringLiteral("3c6e0b8a9c15224a8228b9a98ca1531d8a18f8c5f73d1e1c8a8e9a8b1c2d3e4f5"),
        QStringLiteral("a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d6e7f8a9b0c1d2e3f4a5b6c7d8e9f0a1b2"),
        QStringLiteral("d4e5f6a7b8c9d0e1f2a3b4c5d6e7f8a9b0c1d2e3f4a5b6c7d8e9f0a1b2c3d4e5"),
        QStringLiteral("e5f6a7b8c9d0e1f2a3b4c5d6e7f8a9b0c1d2e3f4a5b6c7d8e9f0a1b2c3d4e5f6"),
        QStringLiteral("f6a7b8c9d0e1f2a3b4c5d6e7f8a9b0c1d2e3f4a5b6c7d8e9f0a1b2c3d4e5f6a7"),
        QStringLiteral("a7b8c9d0e1f2a3b4c5d6e7f8a9b0c1d2e3f4a5b6c7d8e9f0a1b2c3d4e5f6a7b8"),
        QStringLiteral("b8c9d0e1f2a3b4c5d6e7f8a9b0c1d2e3f4a5b6c7d8e9f0a1b2c3d4e5f6a7b8c9"),
        QStringLiteral("c9d0e1f2a3b4c5d6e7f8a9b0c1d2e3f4a5b6c7d8e9f0a1b2c3d4e5f6a7b8c9d0"),
    });
    return digests;
}

std::optional<RegValueView> splitRegValueView(QStringView line)
{
    const QStringView text = trimmed(line);
    // Boundaries of the parts: a part ends where a run of two or more blanks starts.
    QStringView parts[3];
    qsizetype partCount = 0;
    qsizetype partStart = 0;
    qsizetype restStart = -1;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        if (isBlank(text[i]) && i + 1 < n && isBlank(text[i + 1])) {
            qsizetype runEnd = i + 2;
            while (runEnd < n && isBlank(text[runEnd]))
                ++runEnd;
            parts[partCount++] = text.mid(partStart, i - partStart);
            partStart = runEnd;
            i = runEnd;
            if (partCount == 2) {
                restStart = partStart;
                break;
            }
            continue;
        }
        ++i;
    }
    if (partCount < 2 || restStart >= n)
        return std::nullopt;

    return RegValueView{parts[0].trimmed(), parts[1], text.mid(restStart)};
}

std::optional<RegValue> splitRegValueLine(QStringView line)
{
    const auto view = splitRegValueView(line);
    if (!view)
        return std::nullopt;
    RegValue value;
    value.name = view->name.toString();
    value.type = view->type.toString();
    // The rest: its runs of two or more blanks each become one space.
    const QStringView rest = view->rest;
    bool hasRuns = false;
    for (qsizetype k = 0; k + 1 < rest.size() && !hasRuns; ++k)
        hasRuns = isBlank(rest[k]) && isBlank(rest[k + 1]);
    if (!hasRuns) {
        value.data = rest.toString();
        return value;
    }
    QString data;
    data.reserve(rest.size());
    for (qsizetype k = 0; k < rest.size(); ++k) {
        if (isBlank(rest[k]) && k + 1 < rest.size() && isBlank(rest[k + 1])) {
            while (k + 1 < rest.size() && isBlank(rest[k + 1]))
                ++k;
            data += u' ';
            continue;
        }
        data += rest[k];
    }
    value.data = data.trimmed();
    return value;
}

QStringList parseCsvLine(QStringView line)
{
    QStringList fields;
    QString current;
    bool quoted = false;
    for (const QChar c : line) {
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u',' && !quoted) {
            fields.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    fields.append(current);
    return fields;
}

std::optional<QString> extractPathFromCommand(QStringView command)
{
    // 1. A double-quoted text ending in ".exe".
    for (qsizetype open = command.indexOf(u'"'); open >= 0; open = command.indexOf(u'"', open + 1)) {
        const qsizetype close = command.indexOf(u'"', open + 1);
        if (close < 0)
            break;
        const QStringView inside = command.mid(open + 1, close - open - 1);
        if (inside.size() > 4 && inside.endsWith(u".exe"))
            return inside.toString();
    }
    // 2. A drive path without blanks, up to its last ".exe".
    for (qsizetype p = 0; p + 2 < command.size(); ++p) {
        const QChar letter = command[p];
        if (!((letter >= u'A' && letter <= u'Z') || (letter >= u'a' && letter <= u'z')) ||
            command[p + 1] != u':' || command[p + 2] != u'\\')
            continue;
        qsizetype end = p + 3;
        while (end < command.size() && !isBlank(command[end]))
            ++end;
        const QStringView run = command.mid(p, end - p);
        const qsizetype exe = run.lastIndexOf(u".exe");
        if (exe >= 4)
            return run.left(exe + 4).toString();
    }
    return std::nullopt;
}

QString itemId(QStringView prefix, QStringView text)
{
    // 64-bit FNV-1a over the UTF-16 code units: stable across runs, unlike qHash.
    quint64 hash = 14695981039346656037ULL;
    for (const QChar c : text) {
        hash ^= c.unicode() & 0xff;
        hash *= 1099511628211ULL;
        hash ^= c.unicode() >> 8;
        hash *= 1099511628211ULL;
    }
    return prefix.toString() + QString::number(hash);
}

WindowsItemRisk assessCommandRisk(QStringView command)
{
    const QString lower = command.toString().toLower();
    if (containsSuspiciousPattern(lower))
        return WindowsItemRisk::critical;
    if (lower.endsWith(u".vbs") || lower.endsWith(u".js") || lower.endsWith(u".ps1"))
        return WindowsItemRisk::high;
    if (lower.contains(u"\\temp\\") || lower.contains(u"\\appdata\\local\\temp"))
        return WindowsItemRisk::high;
    if (lower.contains(u"\\program files") || lower.contains(u"\\windows\\"))
        return WindowsItemRisk::safe;
    return WindowsItemRisk::medium;
}

WindowsItemRisk assessFileRisk(QStringView fileName)
{
    const QString lower = fileName.toString().toLower();
    if (lower.endsWith(u".lnk"))
        return WindowsItemRisk::low;
    if (lower.endsWith(u".exe"))
        return WindowsItemRisk::medium;
    if (lower.endsWith(u".bat") || lower.endsWith(u".cmd") || lower.endsWith(u".vbs") ||
        lower.endsWith(u".js"))
        return WindowsItemRisk::high;
    return WindowsItemRisk::low;
}

bool isKnownPublisher(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return false;
    const QString lower = text->toLower();
    const auto isWordChar = [](QChar c) { return c.isLetterOrNumber(); };
    for (const QString &publisher : knownPublishers()) {
        for (qsizetype at = lower.indexOf(publisher); at >= 0; at = lower.indexOf(publisher, at + 1)) {
            const qsizetype end = at + publisher.size();
            const bool startsWord = at == 0 || !isWordChar(lower.at(at - 1));
            const bool endsWord = end == lower.size() || !isWordChar(lower.at(end));
            if (startsWord && endsWord)
                return true;
        }
    }
    return false;
}

SignatureVerdict signatureVerdict(QStringView statusOutput)
{
    const QString status = statusOutput.trimmed().toString().toLower();
    if (status == u"valid")
        return SignatureVerdict::valid;
    if (status == u"notsigned")
        return SignatureVerdict::notSigned;
    // A file changed after signing reports HashMismatch: that is exactly a tampered signature.
    if (status == u"hasherror" || status == u"invalid" || status == u"hashmismatch")
        return SignatureVerdict::invalid;
    return SignatureVerdict::unknown;
}

WindowsSigningStatus signingStatusForValid(QStringView subjectOutput)
{
    return subjectOutput.toString().toLower().contains(u"microsoft") ? WindowsSigningStatus::microsoftSigned
                                                                     : WindowsSigningStatus::trustedPublisher;
}

QList<Finding> parseRunKey(const QString &key, QStringView output)
{
    const WindowsPersistenceType type = key.contains(u"RunOnce") ? WindowsPersistenceType::registryRunOnce
                                                                 : WindowsPersistenceType::registryRunKey;
    QList<Finding> findings;
    forEachLine(output, [&](QStringView line) {
        if (!line.contains(kRegSz) && !line.contains(kRegExpandSz))
            return;
        auto value = splitRegValueLine(line);
        if (!value)
            return;
        Finding finding;
        finding.item = makeItem(u"reg_", value->name, value->name, key, type, assessCommandRisk(value->data));
        finding.signingPath = extractPathFromCommand(value->data);
        finding.item.command = std::move(value->data);
        findings.append(std::move(finding));
    });
    return findings;
}

QList<Finding> parseScheduledTasks(QStringView output)
{
    QList<Finding> findings;
    std::optional<QString> header;
    forEachLine(output, [&](QStringView line) {
        const QStringView trimmedLine = trimmed(line);
        if (trimmedLine.isEmpty())
            return;
        // The tool repeats its header before each task folder; only the first one is expected, but
        // none of them is a task.
        if (!header) {
            header = trimmedLine.toString();
            return;
        }
        if (trimmedLine == *header)
            return;
        const QStringList fields = parseCsvLine(withoutCarriageReturns(line));
        if (fields.size() < 9)
            return;
        const QString &taskPath = fields.at(1);
        if (taskPath.startsWith(u"\\Microsoft\\"))
            return;
        const QString &command = fields.at(8);
        Finding finding;
        finding.item = makeItem(u"task_", taskPath, afterLastBackslash(taskPath), taskPath,
                                WindowsPersistenceType::scheduledTask, assessCommandRisk(command));
        finding.item.command = command;
        finding.item.isEnabled = fields.at(3).compare(u"ready", Qt::CaseInsensitive) == 0;
        finding.signingPath = extractPathFromCommand(command);
        findings.append(std::move(finding));
    });
    return findings;
}

QList<Finding> parseServices(QStringView output)
{
    QList<Finding> findings;
    qsizetype headerColumns = -1;
    forEachLine(output, [&](QStringView rawLine) {
        const QStringView line = withoutCarriageReturns(rawLine);
        if (trimmed(line).isEmpty())
            return;
        const QStringList split = line.toString().split(u',');
        if (headerColumns < 0) {
            headerColumns = split.size();
            return;
        }
        if (split.size() < 5)
            return;
        // The list is not quoted: a description holding commas splits into extra fields. The
        // columns after it are read from the right, so Name and PathName stay in place.
        QStringList fields = split;
        const qsizetype expected = qMax<qsizetype>(headerColumns, 6);
        if (fields.size() > expected) {
            const qsizetype extra = fields.size() - expected;
            QStringList description = fields.mid(1, extra + 1);
            fields.remove(1, extra + 1);
            fields.insert(1, description.join(u','));
        }
        const QString &description = fields.at(1);
        const QString &name = fields.at(2);
        const QString &pathName = fields.at(3);
        const QString &startMode = fields.at(4);
        const QString state = fields.size() > 5 ? fields.at(5) : QString();
        if (name.isEmpty() || pathName.isEmpty())
            return;
        const QString lowerPath = pathName.toLower();
        const bool systemService = lowerPath.contains(u"\\windows\\") || lowerPath.contains(u"\\system32\\");
        Finding finding;
        finding.item = makeItem(u"svc_", name, name, pathName, WindowsPersistenceType::windowsService,
                                systemService ? WindowsItemRisk::safe : assessCommandRisk(pathName));
        finding.item.command = pathName;
        finding.item.description = description;
        finding.item.isEnabled = startMode.compare(u"disabled", Qt::CaseInsensitive) != 0;
        finding.item.metadata = QList<std::pair<QString, QString>>{{QStringLiteral("start_mode"), startMode},
                                                                   {QStringLiteral("state"), state}};
        finding.signingPath = extractPathFromCommand(pathName);
        findings.append(std::move(finding));
    });
    return findings;
}

std::optional<Finding> parseWmiConsumers(const QString &output)
{
    if (!output.contains(u"CommandLineTemplate") && !output.contains(u"ScriptText"))
        return std::nullopt;
    Finding finding;
    finding.item = makeItem(u"wmi_", output, QStringLiteral("WMI Event Subscription"),
                            QStringLiteral("ROOT\\subscription"), WindowsPersistenceType::wmiSubscription,
                            WindowsItemRisk::high);
    finding.item.indicators = {QStringLiteral("WMI persistence detected - commonly used by malware")};
    return finding;
}

QList<Finding> parseComObjects(QStringView output)
{
    // Each line naming an InprocServer32 key is followed by the key's default value line; its data
    // is the DLL.
    QList<Finding> findings;
    bool afterServerKey = false;
    forEachLine(output, [&](QStringView rawLine) {
        const QStringView line = withoutCarriageReturns(rawLine);
        if (afterServerKey) {
            afterServerKey = false;
            const qsizetype type = line.lastIndexOf(kRegSz);
            if (type >= 0) {
                const QStringView afterType = line.mid(type + kRegSz.size());
                if (!afterType.isEmpty() && isBlank(afterType.front())) {
                    const QString path = afterType.trimmed().toString();
                    const QString lower = path.toLower();
                    if (!path.isEmpty() && !lower.contains(u"\\windows\\") &&
                        !lower.contains(u"\\program files")) {
                        Finding finding;
                        finding.item = makeItem(u"com_", path, afterLastBackslash(path), path,
                                                WindowsPersistenceType::comObject, WindowsItemRisk::high);
                        finding.item.indicators = {QStringLiteral("COM object in non-standard location")};
                        finding.signingPath = path;
                        findings.append(std::move(finding));
                    }
                    return;
                }
            }
        }
        if (line.contains(u"InprocServer32"))
            afterServerKey = true;
    });
    return findings;
}

QList<Finding> parseIfeo(QStringView output)
{
    // The target is the name of the key (the image) under which a Debugger value stands.
    QList<Finding> findings;
    QString target;
    forEachLine(output, [&](QStringView rawLine) {
        const QStringView line = withoutCarriageReturns(rawLine);
        if (startsWithHive(line)) {
            target = afterLastBackslash(line.trimmed());
            return;
        }
        if (target.isEmpty() || !line.contains(u"Debugger", Qt::CaseInsensitive) || !line.contains(kRegSz))
            return;
        const auto value = splitRegValueLine(line);
        if (!value || value->name.compare(u"Debugger", Qt::CaseInsensitive) != 0 || value->type != kRegSz)
            return;
        const QString &debugger = value->data;
        if (debugger.isEmpty() || knownSystemProcesses().contains(afterLastBackslash(debugger).toLower()))
            return;
        Finding finding;
        finding.item = makeItem(u"ifeo_", target, QStringLiteral("IFEO: ") + target, debugger,
                                WindowsPersistenceType::imageFileExecution, WindowsItemRisk::critical);
        finding.item.command = debugger;
        finding.item.indicators = {QStringLiteral("Image File Execution Options hijacking detected")};
        finding.item.metadata = QList<std::pair<QString, QString>>{{QStringLiteral("target"), target}};
        finding.signingPath = debugger;
        findings.append(std::move(finding));
    });
    return findings;
}

QList<Finding> parseWinlogon(const QString &key, QStringView output)
{
    static const QStringList inspected{QStringLiteral("Shell"), QStringLiteral("Userinit"),
                                       QStringLiteral("Taskman"), QStringLiteral("AppSetup")};
    QList<Finding> findings;
    forEachLine(output, [&](QStringView line) {
        if (!line.contains(kRegSz) && !line.contains(kRegExpandSz))
            return;
        const auto value = splitRegValueLine(line);
        if (!value)
            return;
        for (const QString &name : inspected) {
            // The whole value name: "ShellInfrastructure" is not the Shell value.
            if (value->name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const bool isDefault = isDefaultWinlogonValue(name, value->data);
            if (isDefault && !value->data.contains(u','))
                continue;
            Finding finding;
            finding.item = makeItem(u"winlogon_", name, QStringLiteral("Winlogon ") + name, key,
                                    WindowsPersistenceType::winlogon,
                                    isDefault ? WindowsItemRisk::safe : WindowsItemRisk::high);
            finding.item.command = value->data;
            if (!isDefault)
                finding.item.indicators = {QStringLiteral("Non-default Winlogon value")};
            finding.signingPath = extractPathFromCommand(value->data);
            findings.append(std::move(finding));
        }
    });
    return findings;
}

std::optional<Finding> parseAppInitDlls(const QString &output)
{
    static const QRegularExpression pattern(QStringLiteral("AppInit_DLLs[ \\t]+REG_SZ[ \\t]+([^\\r\\n]+)"));
    const auto value = firstCapture(pattern, output);
    if (!value || value->isEmpty())
        return std::nullopt;
    Finding finding;
    finding.item = makeItem(u"appinit_", *value, QStringLiteral("AppInit DLL"), *value,
                            WindowsPersistenceType::appInitDll, WindowsItemRisk::critical);
    finding.item.command = *value;
    finding.item.indicators = {QStringLiteral("AppInit_DLLs is a common malware persistence mechanism")};
    finding.signingPath = *value;
    return finding;
}

QList<Finding> parsePrintMonitors(const QString &output, const QString &systemRoot)
{
    static const QRegularExpression pattern(QStringLiteral("Driver[ \\t]+REG_SZ[ \\t]+([^\\r\\n]+\\.dll)"),
                                            QRegularExpression::CaseInsensitiveOption);
    QList<Finding> findings;
    for (const QString &dll : allCaptures(pattern, output)) {
        const QString lower = dll.toLower();
        const bool standard = lower.contains(u"localspl.dll") || lower.contains(u"win32spl.dll") ||
                              lower.contains(u"usbmon.dll");
        // The spooler loads a bare name from the system folder; a full path stays what it is.
        const bool bareName = !dll.contains(u'\\') && !dll.contains(u':');
        const QString path = bareName ? systemRoot + QStringLiteral("\\System32\\") + dll : dll;
        Finding finding;
        finding.item = makeItem(u"printmon_", dll, QStringLiteral("Print Monitor: ") + dll, path,
                                WindowsPersistenceType::printMonitor,
                                standard ? WindowsItemRisk::safe : WindowsItemRisk::high);
        if (!standard)
            finding.item.indicators = {QStringLiteral("Non-standard print monitor DLL")};
        findings.append(std::move(finding));
    }
    return findings;
}

QList<Finding> parseLsaPackages(const QString &key, const QString &output)
{
    static const QRegularExpression pattern(QStringLiteral("REG_MULTI_SZ[ \\t]+([^\\r\\n]+)"));
    static const QRegularExpression separators(QStringLiteral("(?:\\s|\\\\0)+"));
    static const QSet<QString> known{QStringLiteral("kerberos"), QStringLiteral("msv1_0"),
                                     QStringLiteral("schannel"), QStringLiteral("wdigest"),
                                     QStringLiteral("tspkg"),    QStringLiteral("pku2u"),
                                     QStringLiteral("livessp"),  QStringLiteral("cloudap")};
    QList<Finding> findings;
    const auto value = firstCapture(pattern, output);
    if (!value)
        return findings;
    for (const QString &part : value->split(separators, Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        // reg shows an empty multi-string as "".
        if (name.isEmpty() || name == u"\"\"")
            continue;
        const QString lower = name.toLower();
        if (known.contains(lower))
            continue;
        Finding finding;
        finding.item = makeItem(u"lsa_", lower, QStringLiteral("LSA Package: ") + name, key,
                                WindowsPersistenceType::lsaPackage, WindowsItemRisk::critical);
        finding.item.indicators = {
            QStringLiteral("Unknown LSA security package - possible credential theft")};
        findings.append(std::move(finding));
    }
    return findings;
}

QList<Finding> parseBootExecute(const QString &output)
{
    static const QRegularExpression pattern(QStringLiteral("REG_MULTI_SZ[ \\t]+([^\\r\\n]+)"));
    static const QRegularExpression separators(QStringLiteral("(?:[\\r\\n]|\\\\0)+"));
    QList<Finding> findings;
    const auto value = firstCapture(pattern, output);
    if (!value)
        return findings;
    for (const QString &part : value->split(separators, Qt::SkipEmptyParts)) {
        const QString entry = part.trimmed();
        if (entry.isEmpty())
            continue;
        const bool standard = entry.toLower() == u"autocheck autochk *";
        Finding finding;
        finding.item = makeItem(u"bootexec_", entry, QStringLiteral("Boot Execute"),
                                QStringLiteral("HKLM\\SYSTEM\\CurrentControlSet\\Control\\Session Manager"),
                                WindowsPersistenceType::bootExecute,
                                standard ? WindowsItemRisk::safe : WindowsItemRisk::critical);
        finding.item.command = entry;
        if (!standard)
            finding.item.indicators = {QStringLiteral("Non-default boot execute entry")};
        findings.append(std::move(finding));
    }
    return findings;
}

QList<Finding> parseNetshHelpers(const QString &output)
{
    static const QRegularExpression pattern(
        QStringLiteral("\\(Default\\)[ \\t]+REG_SZ[ \\t]+([^\\r\\n]+\\.dll)"),
        QRegularExpression::CaseInsensitiveOption);
    QList<Finding> findings;
    for (const QString &dll : allCaptures(pattern, output)) {
        const QString lower = dll.toLower();
        const bool standard =
            lower.contains(u"\\windows\\") && (lower.contains(u"netsh") || lower.contains(u"dhcpcmonitor") ||
                                               lower.contains(u"ifmon") || lower.contains(u"rasmontr"));
        Finding finding;
        finding.item = makeItem(u"netsh_", dll, QStringLiteral("Netsh Helper: ") + afterLastBackslash(dll),
                                dll, WindowsPersistenceType::netshHelper,
                                standard ? WindowsItemRisk::safe : WindowsItemRisk::high);
        if (!standard)
            finding.item.indicators = {QStringLiteral("Non-standard Netsh helper DLL")};
        finding.signingPath = dll;
        findings.append(std::move(finding));
    }
    return findings;
}

QList<Finding> parseOfficeAddins(QStringView output)
{
    QList<Finding> findings;
    std::optional<QString> subkey;
    forEachLine(output, [&](QStringView line) {
        if (startsWithHive(line)) {
            subkey = line.trimmed().toString();
            return;
        }
        if (!subkey || !line.contains(u"FriendlyName"))
            return;
        const auto value = splitRegValueLine(line);
        if (!value)
            return;
        const QString addinId = afterLastBackslash(*subkey);
        Finding finding;
        finding.item = makeItem(u"office_", addinId, value->data.isEmpty() ? addinId : value->data, *subkey,
                                WindowsPersistenceType::officeAddin, WindowsItemRisk::medium);
        finding.item.indicators = {
            QStringLiteral("Office add-in - can execute code when Office applications open")};
        finding.item.metadata = QList<std::pair<QString, QString>>{{QStringLiteral("addin_id"), addinId}};
        findings.append(std::move(finding));
    });
    return findings;
}

QList<Finding> parseActiveSetup(QStringView output)
{
    QList<Finding> findings;
    std::optional<QString> component;
    std::optional<QString> displayName;
    std::optional<QString> stubPath;
    // Every component is judged the same way, wherever it stands in the listing.
    const auto emitComponent = [&] {
        if (!component || !stubPath)
            return;
        const QString lower = stubPath->toLower();
        const bool standard =
            lower.contains(u"\\windows\\") &&
            (lower.contains(u"rundll32") || lower.contains(u"regsvr32") || lower.contains(u"msiexec"));
        const bool knownPublisher = displayName && !displayName->isEmpty() && isKnownPublisher(displayName);
        const bool safe = standard || knownPublisher;
        Finding finding;
        finding.item =
            makeItem(u"activesetup_", *component, displayName ? *displayName : afterLastBackslash(*component),
                     *component, WindowsPersistenceType::activeSetup,
                     safe ? WindowsItemRisk::safe : WindowsItemRisk::high);
        finding.item.command = *stubPath;
        if (!safe)
            finding.item.indicators = {
                QStringLiteral("Non-standard Active Setup component - runs on user login")};
        finding.signingPath = extractPathFromCommand(*stubPath);
        findings.append(std::move(finding));
    };
    forEachLine(output, [&](QStringView line) {
        if (startsWithHive(line)) {
            emitComponent();
            component = line.trimmed().toString();
            displayName.reset();
            stubPath.reset();
            return;
        }
        if (line.contains(u"StubPath") && line.contains(u"REG_")) {
            if (auto value = splitRegValueLine(line))
                stubPath = value->data;
            return;
        }
        if (line.contains(u"(Default)") && line.contains(kRegSz)) {
            if (auto value = splitRegValueLine(line))
                displayName = value->data;
        }
    });
    emitComponent();
    return findings;
}

ProfileAssessment assessProfileText(const QString &text)
{
    static const QStringList downloadWords{QStringLiteral("invoke-webrequest"),
                                           QStringLiteral("downloadstring"), QStringLiteral("webclient"),
                                           QStringLiteral("bitstransfer")};
    static const QStringList encodingWords{QStringLiteral("frombase64string"),
                                           QStringLiteral("-encodedcommand"), QStringLiteral("-enc ")};
    const QString lower = text.toLower();
    const auto containsAny = [&](const QStringList &words) {
        return std::any_of(words.cbegin(), words.cend(),
                           [&](const QString &word) { return lower.contains(word); });
    };
    const bool suspicious = containsSuspiciousPattern(lower);
    const bool download = containsAny(downloadWords);
    const bool encoded = containsAny(encodingWords);
    ProfileAssessment assessment;
    assessment.risk = suspicious || encoded ? WindowsItemRisk::critical
                      : download            ? WindowsItemRisk::high
                                            : WindowsItemRisk::medium;
    if (suspicious)
        assessment.indicators.append(QStringLiteral("Contains suspicious PowerShell patterns"));
    if (download)
        assessment.indicators.append(QStringLiteral("Contains network/download commands"));
    if (encoded)
        assessment.indicators.append(QStringLiteral("Contains encoded command execution"));
    assessment.indicators.append(QStringLiteral("Executes automatically when PowerShell starts"));
    return assessment;
}

} // namespace kav::app::persistence
