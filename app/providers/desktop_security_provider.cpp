#include "providers/desktop_security_provider.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/error_text.h"
#include "core/iso_date_time.h"
#include "core/private_files.h"
#include "models/api/json_reader.h"
#include "services/api/kavandor_api_client.h"
#include "services/desktop/tool_runner.h"
#include "services/desktop/windows_host.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>

namespace kav::app {

namespace {

const QString kIndexName = QStringLiteral(".metadata.json");

QString ensureFolder(const QString &path)
{
    if (!QFileInfo(path).isDir()) {
        if (!QDir().mkpath(path))
            throw std::runtime_error(QStringLiteral("cannot create the folder %1").arg(path).toStdString());
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    return path;
}

// Atomic, readable and writable by the user alone.
void writeOwnerOnly(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(file.errorString().toStdString());
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

// The quarantine folder's index: one entry per quarantined item, in the order of quarantine. Its
// content comes from disk and is trusted for nothing but texts.
//
// A change of the system is recorded before it is made: the entry is written first with "pending"
// naming the change ("disable", or "restore" on an entry that was done), the tool runs, and then
// the mark goes (or the entry, after a restore). An entry still marked when nothing is changing it
// (the program was killed in between) is settled against the system: kept as quarantined when the
// item is disabled there, dropped with its backup when it is active.
const QString kPendingKey = QStringLiteral("pending");
const QString kPendingDisable = QStringLiteral("disable");
const QString kPendingRestore = QStringLiteral("restore");

enum class IndexState { Missing, Valid, Damaged };
struct Index {
    IndexState state = IndexState::Missing;
    OrderedJson entries = OrderedJson::object();

    bool contains(const QString &id) const { return entries.find(id) != nullptr; }
    // The entry `id`; {} when there is none or it is not an object.
    QJsonObject member(const QString &id) const
    {
        const OrderedJson *entry = entries.find(id);
        return entry ? entry->toJsonValue().toObject() : QJsonObject();
    }
};

QString indexPath(const QString &folder)
{
    return folder + u'/' + kIndexName;
}

Index loadIndex(const QString &folder)
{
    Index index;
    QFile file(indexPath(folder));
    if (!file.exists())
        return index;
    index.state = IndexState::Damaged;
    if (!file.open(QIODevice::ReadOnly))
        return index;
    const QByteArray bytes = file.readAll();
    // QJsonDocument decides what is readable (as ever); the tokenizer keeps the order of the keys.
    if (!QJsonDocument::fromJson(bytes).isObject())
        return index;
    auto entries = OrderedJson::parse(bytes, JsonTokenizer::Mode::lenient);
    if (entries && entries->kind() == OrderedJson::Kind::Object) {
        index.state = IndexState::Valid;
        index.entries = std::move(*entries);
    }
    return index;
}

void saveIndex(const QString &folder, const OrderedJson &entries)
{
    writeOwnerOnly(indexPath(folder), entries.toJson(false));
}

// Adds the entry `id` at the end, or replaces it where it stands. A damaged index is kept aside for
// the user, never overwritten, and a new one started.
void recordEntry(const QString &folder, const QString &id, const OrderedJson &record)
{
    Index index = loadIndex(folder);
    if (index.state == IndexState::Damaged) {
        const QString aside = indexPath(folder) + QStringLiteral(".damaged-") +
                              QString::number(Clock::instance().now().toMSecsSinceEpoch());
        if (!QFile::rename(indexPath(folder), aside))
            throw std::runtime_error("the damaged index could not be kept aside");
        index.entries = OrderedJson::object();
    }
    index.entries.insert(id, record);
    saveIndex(folder, index.entries);
}

// Marks the entry `id` with the change under way, or settles it (`pending` empty), where a valid
// index holds it.
void setPending(const QString &folder, const QString &id, const QString &pending)
{
    Index index = loadIndex(folder);
    OrderedJson *entry = index.state == IndexState::Valid ? index.entries.find(id) : nullptr;
    if (!entry || entry->kind() != OrderedJson::Kind::Object)
        return;
    if (pending.isEmpty())
        entry->remove(kPendingKey);
    else
        entry->insert(kPendingKey, pending);
    saveIndex(folder, index.entries);
}

// `path` when it names an existing file lying directly in `folder` (links resolved); else "".
QString fileInsideFolder(const QString &path, const QString &folder);

// Removes the registry backup of a pending entry `id` (only a file lying in the folder itself) and
// then the entry, where a valid index holds it. Cut short in between, the entry stays pending and
// is settled again; it never leaves its backup behind as a file nothing records.
void dropEntry(const QString &folder, const QString &id)
{
    Index index = loadIndex(folder);
    if (index.state != IndexState::Valid || !index.contains(id))
        return;
    const QString backup =
        fileInsideFolder(index.member(id).value(QStringLiteral("registry_backup")).toString(), folder);
    if (!backup.isEmpty())
        QFile::remove(backup);
    index.entries.remove(id);
    saveIndex(folder, index.entries);
}

// An id that names a file of the folder itself: no separators, not "." or "..".
bool isPlainFileName(const QString &id)
{
    return !id.isEmpty() && !id.contains(u'/') && !id.contains(u'\\') && id != QStringLiteral(".") &&
           id != QStringLiteral("..");
}

// `path` when it names an existing file lying directly in `folder` (links resolved); else "".
QString fileInsideFolder(const QString &path, const QString &folder)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonical.isEmpty() || canonicalFolder.isEmpty() || !QFileInfo(canonical).isFile())
        return {};
    return QFileInfo(canonical).absolutePath() == canonicalFolder ? canonical : QString();
}

QString startTypeName(int code, bool delayed)
{
    switch (code) {
    case 0:
        return QStringLiteral("boot");
    case 1:
        return QStringLiteral("system");
    case 2:
        return delayed ? QStringLiteral("delayed-auto") : QStringLiteral("auto");
    case 3:
        return QStringLiteral("demand");
    default:
        return {};
    }
}

OrderedJson gapsJson(const QList<ScanStageGap> &gaps)
{
    OrderedJson list = OrderedJson::array();
    for (const ScanStageGap &gap : gaps) {
        OrderedJson entry = OrderedJson::object();
        entry.insert(QStringLiteral("stage"), memberName(gap.stage));
        entry.insert(QStringLiteral("reason"), gap.reason);
        list.append(entry);
    }
    return list;
}

const QSet<QString> kRestorableStartTypes = {QStringLiteral("boot"), QStringLiteral("system"),
                                             QStringLiteral("auto"), QStringLiteral("delayed-auto"),
                                             QStringLiteral("demand")};

// Marks an item as being changed for as long as the change runs; the entries of marked items are
// not settled by a listing meanwhile. The set outlives a provider that goes mid-change.
class ChangeMark {
public:
    ChangeMark(std::shared_ptr<QSet<QString>> changing, QString id)
        : m_changing(std::move(changing)), m_id(std::move(id))
    {
        m_changing->insert(m_id);
    }
    ~ChangeMark() { m_changing->remove(m_id); }
    ChangeMark(const ChangeMark &) = delete;
    ChangeMark &operator=(const ChangeMark &) = delete;

private:
    std::shared_ptr<QSet<QString>> m_changing;
    QString m_id;
};

const QString kAlreadyChanging =
    QStringLiteral("This item is being changed already; try again when it is done.");

// Whether the item an entry records is disabled on the system: the Run value gone, the task or the
// service disabled. Nullopt when that cannot be told (no tool, or an answer of another form).
QCoro::Task<std::optional<bool>> disabledOnSystem(QJsonObject member, QString id)
{
    try {
        const QString name = member.value(QStringLiteral("name")).toString();
        if (member.value(QStringLiteral("is_registry")).toBool(false)) {
            QString key = member.value(QStringLiteral("registry_key")).toString();
            if (key.isEmpty())
                key = member.value(QStringLiteral("original_path")).toString();
            if (key.isEmpty() || name.isEmpty())
                co_return std::nullopt;
            ToolRun query{QStringLiteral("reg"), {QStringLiteral("query"), key, QStringLiteral("/v"), name}};
            const ToolResult result = co_await runTool(std::move(query));
            // reg query ends with 1 when the value is not there.
            if (result.exitCode == 0 || result.exitCode == 1)
                co_return result.exitCode == 1;
            co_return std::nullopt;
        }
        if (member.value(QStringLiteral("is_task")).toBool(false)) {
            ToolRun query{QStringLiteral("schtasks"),
                          {QStringLiteral("/Query"), QStringLiteral("/TN"), id, QStringLiteral("/FO"),
                           QStringLiteral("LIST")}};
            const ToolResult result = co_await runTool(std::move(query));
            static const QRegularExpression status(QStringLiteral("^\\s*Status:\\s*(\\S+)"),
                                                   QRegularExpression::MultilineOption);
            const auto match = status.match(result.output);
            if (result.exitCode != 0 || !match.hasMatch())
                co_return std::nullopt;
            co_return match.captured(1).compare(QStringLiteral("Disabled"), Qt::CaseInsensitive) == 0;
        }
        if (member.value(QStringLiteral("is_service")).toBool(false)) {
            ToolRun query{QStringLiteral("sc"), {QStringLiteral("qc"), name.isEmpty() ? id : name}};
            const ToolResult result = co_await runTool(std::move(query));
            static const QRegularExpression startLine(QStringLiteral("START_TYPE\\s*:\\s*(\\d+)"));
            const auto match = startLine.match(result.output);
            if (result.exitCode != 0 || !match.hasMatch())
                co_return std::nullopt;
            co_return match.captured(1).toInt() == 4; // SERVICE_DISABLED
        }
    } catch (const ToolRunError &) {
    }
    co_return std::nullopt;
}

// Settles the pending entry `id` against the system (see the index above); an entry the system
// cannot tell about stays pending.
QCoro::Task<> settleEntry(QString folder, QString id)
{
    const Index index = loadIndex(folder);
    const QString pending = index.member(id).value(kPendingKey).toString();
    if (index.state != IndexState::Valid || pending.isEmpty())
        co_return;
    const std::optional<bool> disabled = co_await disabledOnSystem(index.member(id), id);
    if (!disabled)
        co_return;
    if (loadIndex(folder).member(id).value(kPendingKey).toString() != pending)
        co_return; // changed meanwhile
    if (*disabled) {
        setPending(folder, id, {});
        qDebug().noquote() << "[DesktopSecurity] interrupted" << pending << "settled: quarantined";
    } else {
        dropEntry(folder, id);
        qDebug().noquote() << "[DesktopSecurity] interrupted" << pending << "settled: active";
    }
}

} // namespace

std::optional<WindowsItemRisk> persistenceRiskFromWire(const QString &text)
{
    if (text == QStringLiteral("clean"))
        return WindowsItemRisk::safe;
    return itemRiskFromName(text);
}

int DesktopScanResult::riskScore() const
{
    if (totalItems == 0)
        return 100;
    return std::clamp(100 - 25 * criticalCount - 10 * highCount - 3 * mediumCount, 0, 100);
}

QString DesktopScanResult::riskGrade() const
{
    const int score = riskScore();
    if (score >= 90)
        return QStringLiteral("A");
    if (score >= 80)
        return QStringLiteral("B");
    if (score >= 70)
        return QStringLiteral("C");
    if (score >= 60)
        return QStringLiteral("D");
    return QStringLiteral("F");
}

std::optional<int> DesktopScanResult::score() const
{
    if (coverage == ScanCoverage::notRun || coverage == ScanCoverage::failed)
        return std::nullopt;
    return riskScore();
}

std::optional<QString> DesktopScanResult::grade() const
{
    if (!score())
        return std::nullopt;
    return riskGrade();
}

QString DesktopScanResult::notRunReason() const
{
    QStringList reasons;
    for (const ScanStageGap &gap : notChecked)
        for (const QString &reason : gap.reason.split(QStringLiteral("; "), Qt::SkipEmptyParts))
            if (!reasons.contains(reason))
                reasons.append(reason);
    return QStringLiteral("The persistence scan cannot run on this system: ") +
           reasons.join(QStringLiteral("; ")) + u'.';
}

QString DesktopScanResult::summaryText() const
{
    switch (coverage) {
    case ScanCoverage::complete:
        return QStringLiteral("Native scan complete: %1 items found").arg(totalItems);
    case ScanCoverage::partial: {
        QStringList stages;
        for (const ScanStageGap &gap : notChecked)
            stages.append(label(gap.stage));
        return QStringLiteral("Partial scan: %1 items found; not checked: %2")
            .arg(totalItems)
            .arg(stages.join(QStringLiteral(", ")));
    }
    case ScanCoverage::notRun:
        return notRunReason();
    case ScanCoverage::failed:
        break;
    }
    return QStringLiteral("Scan failed: ") + errors.join(QStringLiteral("; "));
}

PersistenceItem PersistenceItem::fromJson(const QJsonObject &json)
{
    auto present = [&json](const char *key) {
        const QJsonValue value = json.value(QLatin1String(key));
        return value.isUndefined() || value.isNull() ? std::optional<QJsonValue>() : std::optional(value);
    };
    auto wrongType = [](const char *key) {
        return std::runtime_error(std::string("persistence item: \"") + key + "\" has the wrong type");
    };
    auto text = [&](const char *key, QString &out) {
        if (const auto value = present(key)) {
            if (!value->isString())
                throw wrongType(key);
            out = value->toString();
        }
    };
    auto flag = [&](const char *key, bool &out) {
        if (const auto value = present(key)) {
            if (!value->isBool())
                throw wrongType(key);
            out = value->toBool();
        }
    };
    PersistenceItem item;
    text("id", item.id);
    text("name", item.name);
    text("type", item.type);
    text("path", item.path);
    flag("enabled", item.enabled);
    flag("run_at_load", item.runAtLoad);
    QString level;
    text("risk_level", level);
    item.risk = persistenceRiskFromWire(level);
    if (const auto reasons = present("risk_reasons")) {
        if (!reasons->isArray())
            throw wrongType("risk_reasons");
        for (const QJsonValue &reason : reasons->toArray())
            if (reason.isString())
                item.riskReasons.append(reason.toString());
    }
    flag("is_known_bad", item.isKnownBad);
    QString signing;
    if (present("code_signing")) {
        text("code_signing", signing);
        item.codeSigning = signing;
    }
    return item;
}

PersistenceItem PersistenceItem::fromScanned(const DesktopPersistenceItem &scanned)
{
    PersistenceItem item;
    item.id = scanned.id;
    item.name = scanned.name;
    item.type = scanned.typeDisplayName;
    item.path = scanned.path.value_or(QString());
    item.enabled = scanned.isEnabled;
    item.runAtLoad = scanned.isEnabled;
    item.risk = scanned.risk;
    item.riskReasons = scanned.indicators;
    item.isKnownBad = scanned.risk == WindowsItemRisk::critical;
    return item;
}

bool PersistenceItem::isSuspicious() const
{
    return isKnownBad || risk == WindowsItemRisk::critical || risk == WindowsItemRisk::high;
}

QString persistenceIcon(const QString &kind)
{
    static const std::pair<const char *, const char *> keywords[] = {
        {"launch agent", "play_circle"},
        {"launch daemon", "settings"},
        {"login item", "user"},
        {"kernel extension", "cpu"},
        {"browser extension", "widget"},
        {"cron", "clock_circle"},
        {"auth plugin", "shield"},
        {"spotlight", "eye"},
        {"scripting", "code"},
        {"startup", "play_circle"},
        {"periodic", "clock_circle"},
        {"emond", "danger_circle"},
        {"quick look", "eye"},
        {"screen saver", "smartphone"},
        {"folder action", "folder"},
        {"input method", "code_square"},
        {"colorsync", "settings"},
        {"registry", "key"},
        {"scheduled task", "clock_circle"},
        {"service", "settings"},
        {"wmi", "server"},
        {"com object", "code"},
        {"ifeo", "danger_circle"},
        {"winlogon", "user"},
        {"appinit", "danger_circle"},
        {"lsa", "shield"},
        {"print", "document"},
        {"boot", "cpu"},
        {"netsh", "link_round"},
        {"office", "document"},
        {"powershell", "code_square"},
        {"active setup", "settings"},
        {"systemd", "settings"},
        {"init", "play_circle"},
        {"shell rc", "code"},
        {"xdg", "folder"},
        {"autostart", "folder"},
        {"kernel module", "cpu"},
        {"ld_preload", "danger_circle"},
        {"ssh", "key"},
        {"at job", "clock_circle"},
        {"udev", "server"},
        {"rc local", "code"},
        {"profile", "user"},
        {"motd", "letter"},
        {"pam", "shield"},
        {"polkit", "shield"},
        {"sudoers", "key"},
        {"dbus", "link_round"},
        {"d-bus", "link_round"},
        {"desktop", "smartphone"},
        {"environment", "settings"},
        {"selinux", "shield"},
        {"tcp wrapper", "link_round"},
        {"hosts", "link_round"},
    };
    const QString lower = kind.toLower();
    for (const auto &[keyword, icon] : keywords)
        if (lower.contains(QLatin1String(keyword)))
            return QLatin1String(icon);
    return QStringLiteral("code");
}

bool QuarantinedItem::canAutoRestore() const
{
    if (restorePath.isEmpty())
        return false;
    if (!registryEntry)
        return true;
    return backupFile && !backupFile->isEmpty();
}

QString QuarantinedItem::pendingNote() const
{
    if (pendingChange.isEmpty())
        return {};
    if (pendingChange == kPendingRestore)
        return QStringLiteral("Restore interrupted: not yet confirmed; checked again on the next refresh");
    return QStringLiteral("Quarantine interrupted: not yet confirmed; checked again on the next refresh");
}

DesktopSecurityProvider::DesktopSecurityProvider(QObject *parent) : QObject(parent)
{
    m_scanRunner = [](DesktopScanConfig config,
                      WindowsPersistenceScannerService::ProgressCallback onProgress) {
        return WindowsPersistenceScannerService::instance().runFullScan(std::move(config),
                                                                        std::move(onProgress));
    };
}

QString DesktopSecurityProvider::homeFolder()
{
    const WindowsHost &host = WindowsHost::instance();
    if (auto home = host.variable(QStringLiteral("HOME")))
        return *home;
    return host.variableOr(QStringLiteral("USERPROFILE"), {});
}

QString DesktopSecurityProvider::cacheFilePath()
{
    return homeFolder() + QStringLiteral("/.kavandor/cache/persistence_scan_cache.json");
}

QString DesktopSecurityProvider::quarantineFolder()
{
    return homeFolder() + QStringLiteral("/.kavandor/quarantine");
}

QString DesktopSecurityProvider::exportFilePath(const QDateTime &localTime)
{
    QString stamp = toIsoString(localTime);
    stamp = stamp.left(stamp.indexOf(u'.')).replace(u':', u'-');
    return homeFolder() + QStringLiteral("/kavandor_scan_") + stamp + QStringLiteral(".json");
}

void DesktopSecurityProvider::writeReport(const QString &path, const OrderedJson &report)
{
    writeOwnerOnly(path, report.toJson(true));
}

QList<DesktopPersistenceItem>
DesktopSecurityProvider::convertWindowsItems(const QList<WindowsPersistenceItem> &items)
{
    QList<DesktopPersistenceItem> converted;
    converted.reserve(items.size());
    for (const WindowsPersistenceItem &item : items) {
        DesktopPersistenceItem out;
        out.id = item.id;
        out.name = item.name;
        out.path = item.path;
        out.command = item.command;
        out.type = memberName(item.type);
        out.typeDisplayName = label(item.type);
        out.risk = item.risk;
        out.signingStatus = label(item.signingStatus);
        out.isEnabled = item.isEnabled;
        out.indicators = item.indicators;
        converted.append(out);
    }
    return converted;
}

void DesktopSecurityProvider::fail(const QString &message)
{
    m_error = message;
    emit changed();
}

QCoro::Task<> DesktopSecurityProvider::init()
{
    QPointer<DesktopSecurityProvider> self(this);
    emit changed();
    co_await loadCachedResults();
    if (!self)
        co_return;
    // A quarantine or restore the last run did not finish is settled before anything lists it.
    co_await settlePendingEntries();
    if (self)
        emit changed();
}

QCoro::Task<DesktopScanResult> DesktopSecurityProvider::runFullScan()
{
    QPointer<DesktopSecurityProvider> self(this);
    m_isScanning = true;
    m_scanProgress = 0;
    m_error.reset();
    m_scanStatus = QStringLiteral("Initializing scan...");
    emit changed();

    const QDateTime start = Clock::instance().now();
    const auto startTick = Clock::instance().elapsed();
    QList<DesktopPersistenceItem> items;
    QStringList errors;
    ScanCoverage coverage = ScanCoverage::failed;
    QList<ScanStageGap> notChecked;
    try {
        const DesktopScanConfig config = DesktopScanConfig::load();
        auto onProgress = [self](const QString &message, double value) {
            if (!self)
                return;
            self->m_scanStatus = message;
            self->m_scanProgress = value;
            emit self->changed();
        };
        const WindowsScanResult result = co_await m_scanRunner(config, onProgress);
        items = convertWindowsItems(result.items);
        errors = result.errors;
        notChecked = result.notChecked;
        coverage = notChecked.isEmpty()             ? ScanCoverage::complete
                   : result.checkedStages.isEmpty() ? ScanCoverage::notRun
                                                    : ScanCoverage::partial;
    } catch (const std::exception &error) {
        errors.append(QStringLiteral("Scan error: ") + errorText(error));
    }
    const auto duration = Clock::instance().elapsed() - startTick;

    std::stable_sort(items.begin(), items.end(),
                     [](const auto &a, const auto &b) { return a.risk > b.risk; });

    DesktopScanResult result;
    result.scannedAt = start;
    result.scanDuration = std::chrono::duration_cast<std::chrono::microseconds>(duration);
    result.totalItems = static_cast<int>(items.size());
    for (const DesktopPersistenceItem &item : std::as_const(items)) {
        switch (item.risk) {
        case WindowsItemRisk::critical:
            ++result.criticalCount;
            break;
        case WindowsItemRisk::high:
            ++result.highCount;
            break;
        case WindowsItemRisk::medium:
            ++result.mediumCount;
            break;
        default:
            ++result.safeCount;
        }
    }
    result.items = items;
    result.errors = errors;
    result.coverage = coverage;
    result.notChecked = notChecked;
    if (!self)
        co_return result;

    // A scan that checked nothing found nothing either: the items of an earlier scan stay, and so
    // does its cache.
    const bool checkedAnything = result.score().has_value();
    if (checkedAnything)
        m_items = items;
    m_lastScanResult = result;
    m_isScanning = false;
    m_scanStatus = QStringLiteral("Scan complete");
    m_scanProgress = 1;
    emit changed();
    if (checkedAnything)
        co_await saveCachedResults();
    co_return result;
}

std::optional<QString> DesktopSecurityProvider::exportRefusal() const
{
    if (!m_lastScanResult)
        return kNothingToExport;
    switch (m_lastScanResult->coverage) {
    case ScanCoverage::notRun:
    case ScanCoverage::failed:
        return m_lastScanResult->summaryText();
    default:
        return std::nullopt;
    }
}

QList<ScanCoverageRow> DesktopSecurityProvider::scanCoverage() const
{
    using T = WindowsPersistenceType;
    struct Row {
        const char *icon;
        const char *label;
        QList<T> stages;
    };
    static const QList<Row> rows = {
        {"key", "Registry Run Keys", {T::registryRunKey}},
        {"clock_circle", "Scheduled Tasks", {T::scheduledTask}},
        {"settings", "Windows Services", {T::windowsService}},
        {"folder", "Startup Folders", {T::startupFolder}},
        {"server", "WMI Subscriptions", {T::wmiSubscription}},
        {"widget", "Browser Extensions", {T::browserExtension}},
        {"code", "COM Objects & DLL Hijacks", {T::comObject}},
        {"danger_circle", "IFEO & Winlogon", {T::imageFileExecution, T::winlogon}},
        {"cpu", "AppInit DLLs & LSA Packages", {T::appInitDll, T::lsaPackage}},
        {"link_round", "Netsh Helpers & Print Monitors", {T::netshHelper, T::printMonitor}},
    };
    // What could run here is looked up once (every look-up walks the search path).
    if (!m_lastScanResult && !m_cacheRestored && !m_unavailableHere)
        m_unavailableHere = WindowsPersistenceScannerService::stagesUnavailableHere();
    const QList<ScanStageGap> gaps = m_lastScanResult  ? m_lastScanResult->notChecked
                                     : m_cacheRestored ? m_cachedNotChecked
                                                       : *m_unavailableHere;
    QList<ScanCoverageRow> coverage;
    for (const Row &row : rows) {
        ScanCoverageRow out{QLatin1String(row.icon), QLatin1String(row.label)};
        for (const ScanStageGap &gap : gaps) {
            if (row.stages.contains(gap.stage) && out.checked) {
                out.checked = false;
                out.reason = gap.reason;
            }
        }
        coverage.append(out);
    }
    return coverage;
}

bool DesktopSecurityProvider::scanOnOpen(const DesktopScanConfig &config) const
{
    return config.autoStartup && !m_cacheRestored;
}

OrderedJson DesktopSecurityProvider::exportResults() const
{
    OrderedJson report = OrderedJson::object();
    if (exportRefusal())
        return report;
    const DesktopScanResult &result = *m_lastScanResult;
    report.insert(QStringLiteral("platform"), result.platform);
    report.insert(QStringLiteral("scanned_at"), toIsoString(result.scannedAt));
    report.insert(QStringLiteral("scan_duration_ms"),
                  static_cast<qint64>(
                      std::chrono::duration_cast<std::chrono::milliseconds>(result.scanDuration).count()));
    report.insert(QStringLiteral("risk_score"), result.riskScore());
    report.insert(QStringLiteral("risk_grade"), result.riskGrade());
    OrderedJson summary = OrderedJson::object();
    summary.insert(QStringLiteral("total"), result.totalItems);
    summary.insert(QStringLiteral("critical"), result.criticalCount);
    summary.insert(QStringLiteral("high"), result.highCount);
    summary.insert(QStringLiteral("medium"), result.mediumCount);
    summary.insert(QStringLiteral("safe"), result.safeCount);
    report.insert(QStringLiteral("summary"), summary);
    OrderedJson items = OrderedJson::array();
    for (const DesktopPersistenceItem &item : m_items) {
        OrderedJson entry = OrderedJson::object();
        entry.insert(QStringLiteral("id"), item.id);
        entry.insert(QStringLiteral("name"), item.name);
        entry.insert(QStringLiteral("path"), item.path ? OrderedJson(*item.path) : OrderedJson());
        entry.insert(QStringLiteral("command"), item.command ? OrderedJson(*item.command) : OrderedJson());
        entry.insert(QStringLiteral("type"), item.type);
        entry.insert(QStringLiteral("risk"), memberName(item.risk));
        entry.insert(QStringLiteral("signing_status"), item.signingStatus);
        OrderedJson indicators = OrderedJson::array();
        for (const QString &indicator : item.indicators)
            indicators.append(indicator);
        entry.insert(QStringLiteral("indicators"), indicators);
        items.append(entry);
    }
    report.insert(QStringLiteral("items"), items);
    OrderedJson errors = OrderedJson::array();
    for (const QString &error : result.errors)
        errors.append(error);
    report.insert(QStringLiteral("errors"), errors);
    if (result.coverage == ScanCoverage::partial) {
        // The score above is of what was checked; the report names what was not.
        report.insert(QStringLiteral("coverage"), QStringLiteral("partial"));
        report.insert(QStringLiteral("not_checked"), gapsJson(result.notChecked));
    }
    return report;
}

QCoro::Task<> DesktopSecurityProvider::saveCachedResults()
{
    try {
        const QString path = cacheFilePath();
        ensureFolder(QFileInfo(path).absolutePath());
        OrderedJson cache = OrderedJson::object();
        cache.insert(QStringLiteral("cached_at"), toIsoString(Clock::instance().now()));
        cache.insert(QStringLiteral("platform"), QStringLiteral("Windows"));
        OrderedJson items = OrderedJson::array();
        for (const DesktopPersistenceItem &item : std::as_const(m_items)) {
            OrderedJson entry = OrderedJson::object();
            entry.insert(QStringLiteral("id"), item.id);
            entry.insert(QStringLiteral("name"), item.name);
            entry.insert(QStringLiteral("path"), item.path ? OrderedJson(*item.path) : OrderedJson());
            entry.insert(QStringLiteral("command"),
                         item.command ? OrderedJson(*item.command) : OrderedJson());
            entry.insert(QStringLiteral("type"), item.type);
            entry.insert(QStringLiteral("type_display_name"), item.typeDisplayName);
            entry.insert(QStringLiteral("risk"), memberName(item.risk));
            entry.insert(QStringLiteral("signing_status"), item.signingStatus);
            OrderedJson indicators = OrderedJson::array();
            for (const QString &indicator : item.indicators)
                indicators.append(indicator);
            entry.insert(QStringLiteral("indicators"), indicators);
            items.append(entry);
        }
        cache.insert(QStringLiteral("items"), items);
        if (m_lastScanResult && !m_lastScanResult->notChecked.isEmpty())
            cache.insert(QStringLiteral("not_checked"), gapsJson(m_lastScanResult->notChecked));
        writeOwnerOnly(path, cache.toJson(false));
    } catch (const std::exception &error) {
        qDebug().noquote() << "[DesktopSecurity] scan cache not written:" << errorText(error);
    }
    co_return;
}

std::optional<CachedDesktopScan> readScanCache(const QByteArray &bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject cache = document.object();
    const auto cachedAt = parseIsoDateTime(cache.value(QStringLiteral("cached_at")).toString());
    if (!cachedAt)
        return std::nullopt;

    auto text = [](const QJsonObject &object, const char *key) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (!value.isString())
            throw std::runtime_error(std::string("cached item without text ") + key);
        return value.toString();
    };
    auto optionalText = [](const QJsonObject &object, const char *key) -> std::optional<QString> {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isNull() || value.isUndefined())
            return std::nullopt;
        if (!value.isString())
            throw std::runtime_error(std::string("cached item with a non-text ") + key);
        return value.toString();
    };
    CachedDesktopScan scan;
    scan.cachedAt = *cachedAt;
    const QJsonValue list = cache.value(QStringLiteral("items"));
    if (!list.isArray())
        return std::nullopt;
    for (const QJsonValue &value : list.toArray()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonObject object = value.toObject();
        DesktopPersistenceItem item;
        item.id = text(object, "id");
        item.name = text(object, "name");
        item.path = text(object, "path");
        item.command = optionalText(object, "command");
        item.type = text(object, "type");
        item.typeDisplayName = text(object, "type_display_name");
        item.risk =
            itemRiskFromName(object.value(QStringLiteral("risk")).toString()).value_or(WindowsItemRisk::low);
        item.signingStatus = optionalText(object, "signing_status").value_or(QStringLiteral("Unknown"));
        const QJsonValue indicators = object.value(QStringLiteral("indicators"));
        if (!indicators.isNull() && !indicators.isUndefined()) {
            if (!indicators.isArray())
                return std::nullopt;
            for (const QJsonValue &indicator : indicators.toArray()) {
                if (!indicator.isString())
                    return std::nullopt;
                item.indicators.append(indicator.toString());
            }
        }
        item.isEnabled = true;
        scan.items.append(item);
    }
    for (const QJsonValue &value : cache.value(QStringLiteral("not_checked")).toArray()) {
        const auto stage =
            persistenceTypeFromName(value.toObject().value(QStringLiteral("stage")).toString());
        if (stage)
            scan.notChecked.append({*stage, value.toObject().value(QStringLiteral("reason")).toString()});
    }
    return scan;
}

QCoro::Task<> DesktopSecurityProvider::loadCachedResults()
{
    m_cacheRestored = false;
    try {
        const QString path = cacheFilePath();
        ensureFolder(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.exists() || !file.open(QIODevice::ReadOnly))
            co_return;
        const std::optional<CachedDesktopScan> cached = readScanCache(file.readAll());
        if (!cached)
            co_return;
        const qint64 ageHours = cached->cachedAt.secsTo(Clock::instance().now()) / 3600;
        if (ageHours >= 1)
            co_return;
        m_items = cached->items;
        m_cachedNotChecked = cached->notChecked;
        m_cacheRestored = true;
        emit changed();
    } catch (const std::exception &error) {
        qDebug().noquote() << "[DesktopSecurity] scan cache not used:" << errorText(error);
    }
}

// --- Quarantine ---------------------------------------------------------------------------------

QCoro::Task<bool> DesktopSecurityProvider::disableItem(DesktopPersistenceItem item)
{
    // Only what a scan of this computer found is acted on: a listed entry of the backend names
    // nothing we looked at, so its name, key or task path is not handed to a tool.
    const auto scanned =
        std::find_if(m_items.cbegin(), m_items.cend(),
                     [&item](const DesktopPersistenceItem &own) { return own.id == item.id; });
    if (scanned == m_items.cend()) {
        fail(QStringLiteral(
            "Only items found by a scan of this computer can be quarantined. Run a scan first."));
        co_return false;
    }
    const DesktopPersistenceItem own = *scanned;
    QPointer<DesktopSecurityProvider> self(this);
    try {
        const bool done = co_await disableWindowsItem(own);
        co_return done;
    } catch (const std::exception &error) {
        if (self)
            fail(QStringLiteral("Failed to disable item: ") + errorText(error));
        co_return false;
    }
}

QCoro::Task<bool> DesktopSecurityProvider::disableWindowsItem(DesktopPersistenceItem item)
{
    QPointer<DesktopSecurityProvider> self(this);
    enum class Kind { Registry, Task, Service } kind;
    if (item.type.contains(QStringLiteral("registry")))
        kind = Kind::Registry;
    else if (item.type.contains(QStringLiteral("scheduledTask")))
        kind = Kind::Task;
    else if (item.type.contains(QStringLiteral("service"), Qt::CaseInsensitive))
        kind = Kind::Service;
    else {
        fail(QStringLiteral("Quarantine is not supported for item type \"%1\"").arg(item.typeDisplayName));
        co_return false;
    }

    const QString folder = ensureFolder(quarantineFolder());
    const QString path = item.path.value_or(QString());
    // The key is part of a registry id: a user value and a machine value of one name stay apart. A
    // task is addressed by its whole path; the last component alone may name another task.
    const QString taskPath = path.isEmpty() ? item.name : path;
    const QString id = kind == Kind::Registry ? path + u'\\' + item.name
                       : kind == Kind::Task   ? taskPath
                                              : item.name;
    if (m_changing->contains(id)) {
        fail(kAlreadyChanging);
        co_return false;
    }
    const ChangeMark mark(m_changing, id);

    OrderedJson record = OrderedJson::object();
    record.insert(QStringLiteral("original_path"), path);
    record.insert(QStringLiteral("name"), item.name);
    record.insert(QStringLiteral("type"), item.type);
    record.insert(QStringLiteral("type_display_name"), item.typeDisplayName);
    record.insert(QStringLiteral("quarantined_at"), toIsoString(Clock::instance().now()));
    record.insert(QStringLiteral("is_service"), kind == Kind::Service);
    record.insert(QStringLiteral("is_registry"), kind == Kind::Registry);
    record.insert(QStringLiteral("is_task"), kind == Kind::Task);
    record.insert(QStringLiteral("platform"), QStringLiteral("Windows"));
    record.insert(QStringLiteral("command"), item.command ? OrderedJson(*item.command) : OrderedJson());
    record.insert(QStringLiteral("risk"), memberName(item.risk));

    QString backup;
    if (kind == Kind::Registry) {
        static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_.-]"));
        QString safeName = item.name;
        safeName.replace(unsafe, QStringLiteral("_"));
        backup = folder + QStringLiteral("/registry_") + safeName + u'_' +
                 QString::number(Clock::instance().now().toMSecsSinceEpoch()) + QStringLiteral(".reg");
        record.insert(QStringLiteral("registry_backup"), backup);
        record.insert(QStringLiteral("registry_key"), path);
    } else if (kind == Kind::Service) {
        // Remember how the service started so a restore puts that back.
        QString startType;
        try {
            ToolRun query{QStringLiteral("sc"), {QStringLiteral("qc"), item.name}};
            const ToolResult queried = co_await runTool(std::move(query));
            static const QRegularExpression startLine(
                QStringLiteral("START_TYPE\\s*:\\s*(\\d+)([^\\r\\n]*)"));
            const auto match = startLine.match(queried.output);
            if (queried.exitCode == 0 && match.hasMatch())
                startType =
                    startTypeName(match.captured(1).toInt(),
                                  match.captured(2).contains(QStringLiteral("DELAYED"), Qt::CaseInsensitive));
        } catch (const ToolRunError &) {
        }
        if (!self)
            co_return false;
        if (!startType.isEmpty())
            record.insert(QStringLiteral("service_start_type"), startType);
    }

    // The intent goes to the index before anything changes; an index that cannot be written stops
    // the quarantine here.
    record.insert(kPendingKey, kPendingDisable);
    recordEntry(folder, id, record);

    std::optional<QString> refusal; // the tool's own failure
    std::exception_ptr broken;      // the tool could not be run to its end
    bool notStarted = false;        // nor started at all: nothing changed
    try {
        if (kind == Kind::Registry) {
            ToolRun exportRun{
                QStringLiteral("reg"),
                {QStringLiteral("export"), path, QDir::toNativeSeparators(backup), QStringLiteral("/y")}};
            const ToolResult exported = co_await runTool(std::move(exportRun));
            if (!self)
                co_return false;
            if (exported.exitCode != 0) {
                refusal =
                    QStringLiteral("Registry backup failed for %1 (exit %2): %3. Value was NOT deleted.")
                        .arg(path)
                        .arg(exported.exitCode)
                        .arg(exported.errorOutput.trimmed());
            } else {
                ToolRun deleteRun{
                    QStringLiteral("reg"),
                    {QStringLiteral("delete"), path, QStringLiteral("/v"), item.name, QStringLiteral("/f")}};
                const ToolResult deleted = co_await runTool(std::move(deleteRun));
                if (!self)
                    co_return false;
                if (deleted.exitCode != 0)
                    refusal = QStringLiteral("reg delete failed for %1\\%2 (exit %3): %4")
                                  .arg(path, item.name)
                                  .arg(deleted.exitCode)
                                  .arg(deleted.errorOutput.trimmed());
            }
        } else if (kind == Kind::Task) {
            ToolRun run{
                QStringLiteral("schtasks"),
                {QStringLiteral("/Change"), QStringLiteral("/TN"), taskPath, QStringLiteral("/Disable")}};
            const ToolResult result = co_await runTool(std::move(run));
            if (!self)
                co_return false;
            if (result.exitCode != 0)
                refusal = QStringLiteral("schtasks /Disable failed for \"%1\" (exit %2): %3")
                              .arg(item.name)
                              .arg(result.exitCode)
                              .arg(result.errorOutput.trimmed());
        } else {
            ToolRun run{
                QStringLiteral("sc"),
                {QStringLiteral("config"), item.name, QStringLiteral("start="), QStringLiteral("disabled")}};
            const ToolResult result = co_await runTool(std::move(run));
            if (!self)
                co_return false;
            if (result.exitCode != 0)
                refusal =
                    QStringLiteral("sc config failed for \"%1\" (exit %2): %3 %4. Disabling services usually "
                                   "requires running Kavandor as Administrator.")
                        .arg(item.name)
                        .arg(result.exitCode)
                        .arg(result.output.trimmed(), result.errorOutput.trimmed());
        }
    } catch (const ToolNotFoundError &) {
        broken = std::current_exception();
        notStarted = true;
    } catch (const std::exception &) {
        broken = std::current_exception();
    }
    if (broken && notStarted) {
        dropEntry(folder, id);
        std::rethrow_exception(broken);
    }
    if (broken) {
        // Whether the change was made is for the system to say.
        co_await settleEntry(folder, id);
        std::rethrow_exception(broken);
    }
    if (refusal) {
        // Nothing changed: neither the entry nor its backup stays.
        try {
            dropEntry(folder, id);
        } catch (const std::exception &error) {
            qDebug().noquote() << "[DesktopSecurity] refused quarantine entry not removed:"
                               << errorText(error);
        }
        fail(*refusal);
        co_return false;
    }
    try {
        setPending(folder, id, {});
    } catch (const std::exception &error) {
        // The entry stays pending and is settled by the next listing.
        qDebug().noquote() << "[DesktopSecurity] quarantine entry not settled:" << errorText(error);
    }

    m_items.removeIf([&item](const DesktopPersistenceItem &own) { return own.id == item.id; });
    emit changed();
    co_return true;
}

QCoro::Task<> DesktopSecurityProvider::settlePendingEntries()
{
    try {
        // Nothing to settle before the first quarantine made the folder.
        const QString folder = quarantineFolder();
        if (!QFileInfo(folder).isDir())
            co_return;
        removeStaleSaveFiles(indexPath(folder));
        const Index index = loadIndex(folder);
        QStringList pending;
        for (const auto &[id, entry] : index.entries.members())
            if (entry.find(kPendingKey))
                pending.append(id);
        const std::shared_ptr<QSet<QString>> changing = m_changing; // this may go meanwhile
        for (const QString &id : std::as_const(pending)) {
            if (changing->contains(id))
                continue;
            const ChangeMark mark(changing, id);
            co_await settleEntry(folder, id);
        }
    } catch (const std::exception &error) {
        qDebug().noquote() << "[DesktopSecurity] pending quarantine entries not settled:" << errorText(error);
    }
}

QCoro::Task<QList<QuarantinedItem>> DesktopSecurityProvider::getQuarantinedItems()
{
    co_await settlePendingEntries();
    QList<QuarantinedItem> items;
    try {
        const QString folder = ensureFolder(quarantineFolder());
        const Index index = loadIndex(folder);
        const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
        // Backups by name, whether their file is there yet or not: a change under way records its
        // backup before the tool writes it, and the file must not list as a stray (which could be
        // deleted) if it appears while the folder is read.
        QSet<QString> backups;
        for (const auto &[id, entry] : index.entries.members()) {
            const QFileInfo backup(index.member(id).value(QStringLiteral("registry_backup")).toString());
            if (!backup.filePath().isEmpty() && !canonicalFolder.isEmpty() &&
                QFileInfo(backup.absolutePath()).canonicalFilePath() == canonicalFolder)
                backups.insert(canonicalFolder + u'/' + backup.fileName());
        }
        for (const auto &[id, entry] : index.entries.members()) {
            // A member that is not an object lists with every default, like a null one, so it can
            // still be deleted; it does not hide the members after it.
            const QJsonObject member = index.member(id);
            QuarantinedItem item;
            item.id = id;
            item.restorePath = member.value(QStringLiteral("original_path")).toString();
            item.name = member.value(QStringLiteral("name")).toString(id);
            item.typeLabel =
                member.value(QStringLiteral("type_display_name")).toString(QStringLiteral("Unknown"));
            item.quarantineTime = parseIsoDateTime(member.value(QStringLiteral("quarantined_at")).toString());
            item.serviceEntry = member.value(QStringLiteral("is_service")).toBool(false);
            item.registryEntry = member.value(QStringLiteral("is_registry")).toBool(false);
            if (member.value(QStringLiteral("registry_backup")).isString())
                item.backupFile = member.value(QStringLiteral("registry_backup")).toString();
            item.pendingChange = member.value(kPendingKey).toString();
            items.append(item);
        }
        const auto files =
            QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDir::Name);
        for (const QFileInfo &file : files) {
            if (file.fileName() == kIndexName || backups.contains(canonicalFolder + u'/' + file.fileName()) ||
                index.contains(file.fileName()))
                continue;
            QuarantinedItem stray;
            stray.id = file.fileName();
            stray.name = file.fileName();
            items.append(stray);
        }
    } catch (const std::exception &error) {
        qDebug().noquote() << "[DesktopSecurity] quarantine listing ended early:" << errorText(error);
    }
    co_return items;
}

QCoro::Task<bool> DesktopSecurityProvider::restoreItem(QString id)
{
    QPointer<DesktopSecurityProvider> self(this);
    try {
        const QString folder = ensureFolder(quarantineFolder());
        const Index index = loadIndex(folder);
        const QJsonObject member = index.member(id);
        const QString originalPath = member.value(QStringLiteral("original_path")).toString();
        if (originalPath.isEmpty()) {
            fail(QStringLiteral("Original path not found. Cannot restore without path."));
            co_return false;
        }
        const bool service = member.value(QStringLiteral("is_service")).toBool(false);
        const bool task = member.value(QStringLiteral("is_task")).toBool(false);
        const bool registry = member.value(QStringLiteral("is_registry")).toBool(false);
        if (service || task || registry) {
            if (m_changing->contains(id)) {
                fail(kAlreadyChanging);
                co_return false;
            }
            const ChangeMark mark(m_changing, id);
            ToolRun run;
            QString refusal;
            if (service) {
                const QString recorded = member.value(QStringLiteral("service_start_type")).toString();
                const QString startType =
                    kRestorableStartTypes.contains(recorded) ? recorded : QStringLiteral("auto");
                const QString name = member.value(QStringLiteral("name")).toString(id);
                run = {QStringLiteral("sc"),
                       {QStringLiteral("config"), name, QStringLiteral("start="), startType}};
                refusal = QStringLiteral("Failed to re-enable service (exit %1): %2");
            } else if (task) {
                run = {QStringLiteral("schtasks"),
                       {QStringLiteral("/Change"), QStringLiteral("/TN"), id, QStringLiteral("/Enable")}};
                refusal = QStringLiteral("Failed to re-enable task (exit %1): %2");
            } else {
                // Only a backup lying in the quarantine folder itself is imported.
                const QString backup =
                    fileInsideFolder(member.value(QStringLiteral("registry_backup")).toString(), folder);
                if (backup.isEmpty()) {
                    fail(QStringLiteral(
                        "No registry backup found for this item; it must be restored manually."));
                    co_return false;
                }
                run = {QStringLiteral("reg"), {QStringLiteral("import"), QDir::toNativeSeparators(backup)}};
                refusal = QStringLiteral("reg import failed (exit %1): %2");
            }
            // The intent first, as for a quarantine; the mark it replaces comes back on a refusal.
            const QString before = member.value(kPendingKey).toString();
            setPending(folder, id, kPendingRestore);
            ToolResult result;
            std::exception_ptr broken;
            bool notStarted = false;
            try {
                result = co_await runTool(std::move(run));
            } catch (const ToolNotFoundError &) {
                broken = std::current_exception();
                notStarted = true;
            } catch (const std::exception &) {
                broken = std::current_exception();
            }
            if (broken && notStarted) {
                setPending(folder, id, before);
                std::rethrow_exception(broken);
            }
            if (broken) {
                co_await settleEntry(folder, id);
                std::rethrow_exception(broken);
            }
            if (!self)
                co_return false;
            if (result.exitCode != 0) {
                setPending(folder, id, before);
                fail(refusal.arg(result.exitCode).arg(result.errorOutput.trimmed()));
                co_return false;
            }
            // The backup goes before the entry (see dropEntry).
            dropEntry(folder, id);
            co_return true;
        }
        // A file entry: moved back only from inside the folder and never over an existing file.
        const QString entryFile =
            isPlainFileName(id) ? fileInsideFolder(folder + u'/' + id, folder) : QString();
        if (entryFile.isEmpty() || QFileInfo::exists(originalPath))
            co_return false;
        if (!QFile::rename(entryFile, originalPath)) {
            if (!QFile::copy(entryFile, originalPath))
                throw std::runtime_error("the file could not be moved back");
            QFile::remove(entryFile);
        }
        Index current = loadIndex(folder);
        if (current.state == IndexState::Valid && current.entries.remove(id))
            saveIndex(folder, current.entries);
        co_return true;
    } catch (const std::exception &error) {
        if (self)
            fail(QStringLiteral("Failed to restore item: ") + errorText(error));
        co_return false;
    }
}

QCoro::Task<bool> DesktopSecurityProvider::deleteQuarantinedItem(QString id)
{
    try {
        if (m_changing->contains(id)) {
            fail(kAlreadyChanging);
            co_return false;
        }
        const QString folder = ensureFolder(quarantineFolder());
        Index index = loadIndex(folder);
        const bool recorded = index.contains(id);
        const QString entryFile =
            isPlainFileName(id) ? fileInsideFolder(folder + u'/' + id, folder) : QString();
        if (!entryFile.isEmpty() && QFileInfo(entryFile).fileName() != kIndexName) {
            if (!QFile::remove(entryFile))
                throw std::runtime_error("the file could not be deleted");
        } else if (!recorded) {
            fail(QStringLiteral("Quarantined item not found: ") + id);
            co_return false;
        }
        if (recorded) {
            const QString backup = fileInsideFolder(
                index.member(id).value(QStringLiteral("registry_backup")).toString(), folder);
            if (!backup.isEmpty())
                QFile::remove(backup);
            index.entries.remove(id);
            if (index.state == IndexState::Valid)
                saveIndex(folder, index.entries);
        }
        co_return true;
    } catch (const std::exception &error) {
        fail(QStringLiteral("Failed to delete item: ") + errorText(error));
        co_return false;
    }
}

// --- Host collectors ----------------------------------------------------------------------------

QCoro::Task<PersistenceList> DesktopSecurityProvider::fetchPersistenceItems()
{
    PersistenceList result;
    try {
        const QJsonArray list = co_await KavandorApiClient::instance().getPersistenceItems();
        for (const QJsonValue &value : list)
            result.items.append(PersistenceItem::fromJson(value.toObject()));
    } catch (const std::exception &error) {
        result.items.clear();
        result.failure = errorText(error);
        qDebug().noquote() << "DesktopSecurityProvider: persistence list unavailable: " + *result.failure;
    }
    co_return result;
}

QCoro::Task<> DesktopSecurityProvider::loadHostBrowserExtensions()
{
    m_isLoadingHostExtensions = true;
    emit changed();
    const HostCollection<BrowserExtension> collection = collectHostBrowserExtensions();
    m_hostBrowserExtensions = summarizeExtensions(collection, Clock::instance().now());
    m_isLoadingHostExtensions = false;
    emit changed();
    co_return;
}

QCoro::Task<> DesktopSecurityProvider::loadHostNetworkConnections()
{
    QPointer<DesktopSecurityProvider> self(this);
    m_isLoadingHostNetwork = true;
    emit changed();
    const HostCollection<HostNetworkConnection> collection = co_await collectHostNetworkConnections();
    if (!self)
        co_return;
    m_hostNetworkConnections = collection.items;
    m_hostNetworkErrors = collection.errors;
    m_hostNetworkSource = collection.source;
    m_isLoadingHostNetwork = false;
    emit changed();
    if (!m_hostNetworkConnections.isEmpty())
        co_await enrichConnections();
}

QCoro::Task<> DesktopSecurityProvider::enrichConnections()
{
    QPointer<DesktopSecurityProvider> self(this);
    QStringList addresses;
    for (const HostNetworkConnection &connection : std::as_const(m_hostNetworkConnections)) {
        if (addresses.size() >= kMaxReputationLookups)
            break;
        if (isPublicRoutableIp(connection.remoteAddress) && !addresses.contains(connection.remoteAddress))
            addresses.append(connection.remoteAddress);
    }
    if (addresses.isEmpty())
        co_return;

    bool touched = false;
    for (const QString &address : std::as_const(addresses)) {
        try {
            const QJsonObject answer = co_await KavandorApiClient::instance().vtLookupIp(address);
            if (!self)
                co_return;
            const QJsonValue malicious = answer.value(QStringLiteral("malicious"));
            if (!malicious.isUndefined() && !malicious.isNull() && !malicious.isDouble())
                throw std::runtime_error("\"malicious\" is not a number");
            const std::optional<int> maliciousCount = json::toInteger(malicious.toDouble(0));
            if (!maliciousCount)
                throw std::runtime_error("\"malicious\" is not a count");
            const QJsonValue knownBad = answer.value(QStringLiteral("is_known_bad"));
            const bool verdict = knownBad.isBool() ? knownBad.toBool() : *maliciousCount > 0;
            QStringList tags;
            for (const QJsonValue &tag : answer.value(QStringLiteral("tags")).toArray())
                if (tag.isString())
                    tags.append(tag.toString());
            const QString country = answer.value(QStringLiteral("country")).toString();
            for (HostNetworkConnection &connection : m_hostNetworkConnections) {
                if (connection.remoteAddress != address)
                    continue;
                connection.isKnownBad = verdict;
                if (!tags.isEmpty())
                    connection.threatTags = tags;
                if (!country.isEmpty())
                    connection.remoteCountry = country;
                connection.reputationChecked = true;
                touched = true;
            }
        } catch (const std::exception &error) {
            if (!self)
                co_return;
            qDebug().noquote() << "[DesktopSecurity] reputation lookup failed for" << address;
            m_hostNetworkErrors.append(QStringLiteral("VirusTotal enrichment unavailable for %1: %2")
                                           .arg(address, errorText(error)));
            touched = true;
            break;
        }
    }
    if (touched)
        emit changed();
}

} // namespace kav::app
