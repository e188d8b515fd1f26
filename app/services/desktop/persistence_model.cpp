#include "services/desktop/persistence_model.h"

#include <array>

namespace kav::app {

namespace {

struct Member {
    const char *name;
    const char *label;
    const char *description;
};

constexpr std::array<Member, 18> kTypes{{
    {"registryRunKey", "Registry Run Key", "HKLM/HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"},
    {"registryRunOnce", "Registry RunOnce", "One-time execution at startup"},
    {"scheduledTask", "Scheduled Task", "Task Scheduler entries"},
    {"windowsService", "Windows Service", "System services"},
    {"startupFolder", "Startup Folder", "Shell:startup locations"},
    {"wmiSubscription", "WMI Subscription", "WMI event consumers"},
    {"browserExtension", "Browser Extension", "Chrome, Firefox, Edge extensions"},
    {"comObject", "COM Object", "Component Object Model hijacking"},
    {"appInitDll", "AppInit DLL", "AppInit_DLLs injection"},
    {"imageFileExecution", "IFEO", "Image File Execution Options debugger"},
    {"winlogon", "Winlogon", "Winlogon helper DLLs"},
    {"lsaPackage", "LSA Package", "Security package loading"},
    {"printMonitor", "Print Monitor", "Print spooler persistence"},
    {"bootExecute", "Boot Execute", "Session Manager boot execution"},
    {"netshHelper", "Netsh Helper", "Network shell helper DLLs"},
    {"officeAddin", "Office Add-in", "Microsoft Office add-ins"},
    {"powerShellProfile", "PowerShell Profile", "$PROFILE locations"},
    {"activeSetup", "Active Setup", "HKLM/HKCU\\SOFTWARE\\Microsoft\\Active Setup"},
}};

constexpr std::array<Member, 5> kRisks{{
    {"safe", "Safe", "Known legitimate software"},
    {"low", "Low", "Uncommon but likely safe"},
    {"medium", "Medium", "Potentially unwanted"},
    {"high", "High", "Suspicious characteristics"},
    {"critical", "Critical", "Known malware indicators"},
}};

constexpr std::array<Member, 5> kStatuses{{
    {"microsoftSigned", "Microsoft Signed", "Signed by Microsoft"},
    {"trustedPublisher", "Trusted Publisher", "Signed by trusted publisher"},
    {"unsigned", "Unsigned", "No digital signature"},
    {"invalidSignature", "Invalid", "Signature is invalid or tampered"},
    {"unknown", "Unknown", "Could not determine signing status"},
}};

template<typename Enum, std::size_t N> const Member &member(const std::array<Member, N> &table, Enum value)
{
    return table.at(static_cast<std::size_t>(value));
}

template<typename Enum, std::size_t N>
std::optional<Enum> fromName(const std::array<Member, N> &table, const QString &name)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (name == QLatin1String(table[i].name))
            return static_cast<Enum>(i);
    }
    return std::nullopt;
}

OrderedJson optionalText(const std::optional<QString> &text)
{
    return text ? OrderedJson(*text) : OrderedJson();
}

OrderedJson optionalDate(const std::optional<QDateTime> &date)
{
    return date && date->isValid() ? OrderedJson(persistenceDateText(*date)) : OrderedJson();
}

} // namespace

QString memberName(WindowsPersistenceType type)
{
    return QLatin1String(member(kTypes, type).name);
}
QString memberName(WindowsItemRisk risk)
{
    return QLatin1String(member(kRisks, risk).name);
}
QString memberName(WindowsSigningStatus status)
{
    return QLatin1String(member(kStatuses, status).name);
}
QString label(WindowsPersistenceType type)
{
    return QLatin1String(member(kTypes, type).label);
}
QString description(WindowsPersistenceType type)
{
    return QLatin1String(member(kTypes, type).description);
}
QString label(WindowsItemRisk risk)
{
    return QLatin1String(member(kRisks, risk).label);
}
QString description(WindowsItemRisk risk)
{
    return QLatin1String(member(kRisks, risk).description);
}
QString label(WindowsSigningStatus status)
{
    return QLatin1String(member(kStatuses, status).label);
}
QString description(WindowsSigningStatus status)
{
    return QLatin1String(member(kStatuses, status).description);
}
QString textForm(WindowsPersistenceType type)
{
    return QStringLiteral("WindowsPersistenceType.") + memberName(type);
}
QString textForm(WindowsItemRisk risk)
{
    return QStringLiteral("WindowsItemRisk.") + memberName(risk);
}
QString textForm(WindowsSigningStatus status)
{
    return QStringLiteral("WindowsSigningStatus.") + memberName(status);
}
std::optional<WindowsPersistenceType> persistenceTypeFromName(const QString &name)
{
    return fromName<WindowsPersistenceType>(kTypes, name);
}
std::optional<WindowsItemRisk> itemRiskFromName(const QString &name)
{
    return fromName<WindowsItemRisk>(kRisks, name);
}
std::optional<WindowsSigningStatus> signingStatusFromName(const QString &name)
{
    return fromName<WindowsSigningStatus>(kStatuses, name);
}

QString persistenceDateText(const QDateTime &dateTime)
{
    return dateTime.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

OrderedJson WindowsPersistenceItem::toJson() const
{
    OrderedJson indicatorList = OrderedJson::array();
    for (const QString &indicator : indicators)
        indicatorList.append(indicator);
    OrderedJson metadataJson;
    if (metadata) {
        metadataJson = OrderedJson::object();
        for (const auto &[key, value] : *metadata)
            metadataJson.insert(key, value);
    }
    OrderedJson json = OrderedJson::object();
    json.insert(QStringLiteral("id"), id)
        .insert(QStringLiteral("name"), name)
        .insert(QStringLiteral("path"), path)
        .insert(QStringLiteral("command"), optionalText(command))
        .insert(QStringLiteral("type"), memberName(type))
        .insert(QStringLiteral("risk"), memberName(risk))
        .insert(QStringLiteral("signing_status"), memberName(signingStatus))
        .insert(QStringLiteral("publisher"), optionalText(publisher))
        .insert(QStringLiteral("description"), optionalText(description))
        .insert(QStringLiteral("hash"), optionalText(hash))
        .insert(QStringLiteral("created_at"), optionalDate(createdAt))
        .insert(QStringLiteral("modified_at"), optionalDate(modifiedAt))
        .insert(QStringLiteral("is_enabled"), isEnabled)
        .insert(QStringLiteral("is_hidden"), isHidden)
        .insert(QStringLiteral("indicators"), std::move(indicatorList))
        .insert(QStringLiteral("metadata"), std::move(metadataJson));
    return json;
}

OrderedJson WindowsScanResult::toJson() const
{
    OrderedJson itemList = OrderedJson::array();
    for (const WindowsPersistenceItem &item : items)
        itemList.append(item.toJson());
    OrderedJson errorList = OrderedJson::array();
    for (const QString &error : errors)
        errorList.append(error);
    OrderedJson json = OrderedJson::object();
    json.insert(QStringLiteral("scanned_at"), persistenceDateText(scannedAt))
        .insert(
            QStringLiteral("scan_duration_ms"),
            static_cast<qint64>(std::chrono::duration_cast<std::chrono::milliseconds>(scanDuration).count()))
        .insert(QStringLiteral("total_items"), totalItems)
        .insert(QStringLiteral("critical_items"), criticalItems)
        .insert(QStringLiteral("high_risk_items"), highRiskItems)
        .insert(QStringLiteral("medium_risk_items"), mediumRiskItems)
        .insert(QStringLiteral("items"), std::move(itemList))
        .insert(QStringLiteral("errors"), std::move(errorList));
    return json;
}

} // namespace kav::app
