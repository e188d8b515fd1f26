#include "models/exposure/identity_records.h"

#include "core/iso_date_time.h"
#include "models/api/json_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace kav::app::identity {

namespace {

template<typename E> struct Member {
    E value;
    const char *name;
    const char *label;
};

template<typename E, std::size_t N> const Member<E> &member(const Member<E> (&table)[N], E value)
{
    for (const Member<E> &entry : table)
        if (entry.value == value)
            return entry;
    return table[0];
}

template<typename E, std::size_t N> E fromName(const Member<E> (&table)[N], const QString &name, E fallback)
{
    for (const Member<E> &entry : table)
        if (name == QLatin1String(entry.name))
            return entry.value;
    return fallback;
}

constexpr Member<AssetType> kAssetTypes[] = {
    {AssetType::ssn, "ssn", "Social Security Number"},
    {AssetType::creditCard, "creditCard", "Credit Card"},
    {AssetType::bankAccount, "bankAccount", "Bank Account"},
    {AssetType::email, "email", "Email Address"},
    {AssetType::phone, "phone", "Phone Number"},
    {AssetType::driversLicense, "driversLicense", "Driver's License"},
    {AssetType::passport, "passport", "Passport"},
    {AssetType::address, "address", "Physical Address"},
    {AssetType::dateOfBirth, "dateOfBirth", "Date of Birth"},
    {AssetType::mothersMaidenName, "mothersMaidenName", "Mother's Maiden Name"},
    {AssetType::medicalId, "medicalId", "Medical ID"},
    {AssetType::other, "other", "Other"},
};

constexpr Member<MonitoringStatus> kStatuses[] = {
    {MonitoringStatus::active, "active", "Active"},
    {MonitoringStatus::paused, "paused", "Paused"},
    {MonitoringStatus::inactive, "inactive", "Inactive"},
    {MonitoringStatus::alertTriggered, "alertTriggered", "Alert"},
    {MonitoringStatus::unavailable, "unavailable", "Unavailable"},
};

constexpr Member<AlertSeverity> kSeverities[] = {
    {AlertSeverity::critical, "critical", "Critical"},
    {AlertSeverity::high, "high", "High"},
    {AlertSeverity::medium, "medium", "Medium"},
    {AlertSeverity::low, "low", "Low"},
    {AlertSeverity::info, "info", "Info"},
};

constexpr Member<IdentityAlertType> kAlertTypes[] = {
    {IdentityAlertType::ssnExposure, "ssnExposure", "SSN Exposure"},
    {IdentityAlertType::creditInquiry, "creditInquiry", "Credit Inquiry"},
    {IdentityAlertType::newAccount, "newAccount", "New Account"},
    {IdentityAlertType::addressChange, "addressChange", "Address Change"},
    {IdentityAlertType::bankAccountExposure, "bankAccountExposure", "Bank Exposure"},
    {IdentityAlertType::publicRecords, "publicRecords", "Public Records"},
    {IdentityAlertType::darkWebExposure, "darkWebExposure", "Dark Web"},
    {IdentityAlertType::dataBrokerExposure, "dataBrokerExposure", "Data Broker"},
    {IdentityAlertType::paydayLoan, "paydayLoan", "Payday Loan"},
    {IdentityAlertType::sexOffenderRegistry, "sexOffenderRegistry", "Registry Alert"},
    {IdentityAlertType::courtRecords, "courtRecords", "Court Records"},
    {IdentityAlertType::utilityAccount, "utilityAccount", "Utility Account"},
};

constexpr Member<CreditBureau> kBureaus[] = {
    {CreditBureau::equifax, "equifax", "Equifax"},
    {CreditBureau::experian, "experian", "Experian"},
    {CreditBureau::transunion, "transunion", "TransUnion"},
};

constexpr Member<RecoveryCaseStatus> kRecoveryStatuses[] = {
    {RecoveryCaseStatus::open, "open", "Open"},
    {RecoveryCaseStatus::inProgress, "inProgress", "In Progress"},
    {RecoveryCaseStatus::pendingDocuments, "pendingDocuments", "Pending Documents"},
    {RecoveryCaseStatus::underReview, "underReview", "Under Review"},
    {RecoveryCaseStatus::resolved, "resolved", "Resolved"},
    {RecoveryCaseStatus::closed, "closed", "Closed"},
};

QJsonValue optionalText(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QJsonValue optionalTime(const std::optional<QDateTime> &time)
{
    return time ? QJsonValue(toIsoString(*time)) : QJsonValue(QJsonValue::Null);
}

// A present time that must be readable.
std::optional<QDateTime> strictOptionalTime(const QJsonObject &json, const QString &key)
{
    const auto text = json::optString(json, key);
    if (!text)
        return std::nullopt;
    const auto parsed = parseIsoDateTime(*text);
    if (!parsed)
        throw JsonFormatError(QStringLiteral("Unreadable date-time under \"%1\"").arg(key));
    return parsed;
}

// Unreadable or non-text values read as none.
std::optional<QDateTime> lenientTime(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (!value.isString())
        return std::nullopt;
    return parseIsoDateTime(value.toString());
}

QString enumText(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    return value.isString() ? value.toString() : QString();
}

QString lastChars(const QString &value, int n)
{
    return value.right(n);
}

} // namespace

const QList<AssetType> &allAssetTypes()
{
    static const QList<AssetType> types = [] {
        QList<AssetType> list;
        for (const auto &entry : kAssetTypes)
            list.append(entry.value);
        return list;
    }();
    return types;
}

QString assetTypeName(AssetType type)
{
    return QString::fromLatin1(member(kAssetTypes, type).name);
}

QString assetTypeLabel(AssetType type)
{
    return QString::fromUtf8(member(kAssetTypes, type).label);
}

bool isSensitive(AssetType type)
{
    switch (type) {
    case AssetType::ssn:
    case AssetType::creditCard:
    case AssetType::bankAccount:
    case AssetType::passport:
    case AssetType::dateOfBirth:
        return true;
    default:
        return false;
    }
}

QString statusName(MonitoringStatus status)
{
    return QString::fromLatin1(member(kStatuses, status).name);
}

QString statusLabel(MonitoringStatus status)
{
    return QString::fromLatin1(member(kStatuses, status).label);
}

QString statusDescription(MonitoringStatus status)
{
    switch (status) {
    case MonitoringStatus::active:
        return QStringLiteral("Monitoring enabled");
    case MonitoringStatus::paused:
        return QStringLiteral("Monitoring temporarily paused");
    case MonitoringStatus::inactive:
        return QStringLiteral("Monitoring not configured");
    case MonitoringStatus::alertTriggered:
        return QStringLiteral("Action required");
    case MonitoringStatus::unavailable:
        return QStringLiteral("No live monitoring source exists for this asset type");
    }
    return {};
}

QString severityName(AlertSeverity severity)
{
    return QString::fromLatin1(member(kSeverities, severity).name);
}

QString severityLabel(AlertSeverity severity)
{
    return QString::fromLatin1(member(kSeverities, severity).label);
}

int severityWeight(AlertSeverity severity)
{
    switch (severity) {
    case AlertSeverity::critical:
        return 5;
    case AlertSeverity::high:
        return 4;
    case AlertSeverity::medium:
        return 3;
    case AlertSeverity::low:
        return 2;
    case AlertSeverity::info:
        return 1;
    }
    return 1;
}

QString alertTypeName(IdentityAlertType type)
{
    return QString::fromLatin1(member(kAlertTypes, type).name);
}

QString alertTypeLabel(IdentityAlertType type)
{
    return QString::fromLatin1(member(kAlertTypes, type).label);
}

QString alertTypeDescription(IdentityAlertType type)
{
    static const char *const descriptions[] = {"Your Social Security Number was found",
                                               "New credit inquiry detected",
                                               "New account opened in your name",
                                               "Address change detected",
                                               "Bank account information exposed",
                                               "New public record in your name",
                                               "Personal info found on dark web",
                                               "Personal info listed by a data broker",
                                               "Payday loan application detected",
                                               "Name appeared in registry",
                                               "New court record filed",
                                               "New utility account opened"};
    return QString::fromLatin1(descriptions[int(type)]);
}

AlertSeverity alertTypeDefaultSeverity(IdentityAlertType type)
{
    using T = IdentityAlertType;
    switch (type) {
    case T::ssnExposure:
    case T::newAccount:
    case T::bankAccountExposure:
    case T::sexOffenderRegistry:
        return AlertSeverity::critical;
    case T::creditInquiry:
    case T::addressChange:
    case T::darkWebExposure:
    case T::paydayLoan:
        return AlertSeverity::high;
    default:
        return AlertSeverity::medium;
    }
}

const QList<CreditBureau> &allBureaus()
{
    static const QList<CreditBureau> bureaus{CreditBureau::equifax, CreditBureau::experian,
                                             CreditBureau::transunion};
    return bureaus;
}

QString bureauName(CreditBureau bureau)
{
    return QString::fromLatin1(member(kBureaus, bureau).name);
}

QString bureauLabel(CreditBureau bureau)
{
    return QString::fromLatin1(member(kBureaus, bureau).label);
}

quint32 bureauColour(CreditBureau bureau)
{
    switch (bureau) {
    case CreditBureau::equifax:
        return 0xFFE31837;
    case CreditBureau::experian:
        return 0xFF0066CC;
    case CreditBureau::transunion:
        return 0xFF009FDA;
    }
    return 0xFFE31837;
}

QString bureauFreezePage(CreditBureau bureau)
{
    switch (bureau) {
    case CreditBureau::equifax:
        return QStringLiteral("https://www.equifax.com/personal/credit-report-services/credit-freeze/");
    case CreditBureau::experian:
        return QStringLiteral("https://www.experian.com/freeze/center.html");
    case CreditBureau::transunion:
        return QStringLiteral("https://www.transunion.com/credit-freeze");
    }
    return {};
}

QString recoveryStatusName(RecoveryCaseStatus status)
{
    return QString::fromLatin1(member(kRecoveryStatuses, status).name);
}

QString recoveryStatusLabel(RecoveryCaseStatus status)
{
    return QString::fromLatin1(member(kRecoveryStatuses, status).label);
}

QString normalise(AssetType type, const QString &value)
{
    const QString trimmed = value.trimmed();
    return type == AssetType::email ? trimmed.toLower() : trimmed;
}

QString maskValue(AssetType type, const QString &value)
{
    const qsizetype length = value.size();
    switch (type) {
    case AssetType::ssn:
        return length >= 4 ? QStringLiteral("***-**-") + lastChars(value, 4) : QStringLiteral("***-**-****");
    case AssetType::creditCard:
        return length >= 4 ? QStringLiteral("**** **** **** ") + lastChars(value, 4)
                           : QStringLiteral("**** **** **** ****");
    case AssetType::bankAccount:
        return length >= 4 ? QStringLiteral("****") + lastChars(value, 4) : QStringLiteral("********");
    case AssetType::email: {
        const QStringList parts = value.split(QLatin1Char('@'));
        if (parts.size() == 2 && parts.at(0).size() >= 3)
            return parts.at(0).left(2) + QStringLiteral("***@") + parts.at(1);
        return QStringLiteral("***@***");
    }
    case AssetType::phone:
        return length >= 4 ? QStringLiteral("(***) ***-") + lastChars(value, 4)
                           : QStringLiteral("(***) ***-****");
    case AssetType::driversLicense:
        return length >= 3 ? QStringLiteral("***") + lastChars(value, 3) : QStringLiteral("******");
    case AssetType::passport:
        return length >= 3 ? QStringLiteral("******") + lastChars(value, 3) : QStringLiteral("*********");
    case AssetType::address:
    case AssetType::dateOfBirth:
    case AssetType::mothersMaidenName:
    case AssetType::medicalId:
    case AssetType::other:
        break;
    }
    if (length < 5)
        return QStringLiteral("****");
    return value.left(2) + QString(length - 4, QLatin1Char('*')) + lastChars(value, 2);
}

// ---- records

QJsonObject MonitoredAsset::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("type"), assetTypeName(type));
    json.insert(QStringLiteral("masked_value"), maskedValue);
    json.insert(QStringLiteral("hashed_value"), hashedValue);
    json.insert(QStringLiteral("scan_value"), optionalText(scanValue));
    json.insert(QStringLiteral("added_date"), toIsoString(addedDate));
    json.insert(QStringLiteral("last_checked"), optionalTime(lastChecked));
    json.insert(QStringLiteral("status"), statusName(status));
    json.insert(QStringLiteral("alert_count"), alertCount);
    return json;
}

MonitoredAsset MonitoredAsset::fromJson(const QJsonObject &json)
{
    MonitoredAsset asset;
    asset.id = json::requiredString(json, QStringLiteral("id"));
    asset.type = fromName(kAssetTypes, enumText(json, QStringLiteral("type")), AssetType::other);
    asset.maskedValue = json::requiredString(json, QStringLiteral("masked_value"));
    asset.hashedValue = json::requiredString(json, QStringLiteral("hashed_value"));
    asset.scanValue = json::optString(json, QStringLiteral("scan_value"));
    asset.addedDate = json::requiredDateTime(json, QStringLiteral("added_date"));
    asset.lastChecked = strictOptionalTime(json, QStringLiteral("last_checked"));
    asset.status = fromName(kStatuses, enumText(json, QStringLiteral("status")), MonitoringStatus::inactive);
    asset.alertCount = json::truncatedInt(json, QStringLiteral("alert_count"), 0);
    return asset;
}

QString IdentityAlert::assetId() const
{
    const QJsonValue id = details.value(QStringLiteral("asset_id"));
    return id.isString() ? id.toString() : QString();
}

QJsonObject IdentityAlert::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("type"), alertTypeName(type));
    json.insert(QStringLiteral("severity"), severityName(severity));
    json.insert(QStringLiteral("title"), title);
    json.insert(QStringLiteral("description"), description);
    json.insert(QStringLiteral("detected_date"), toIsoString(detectedDate));
    json.insert(QStringLiteral("source"), optionalText(source));
    json.insert(QStringLiteral("details"), details);
    json.insert(QStringLiteral("is_acknowledged"), isAcknowledged);
    json.insert(QStringLiteral("is_resolved"), isResolved);
    json.insert(QStringLiteral("recommended_actions"), QJsonArray::fromStringList(recommendedActions));
    return json;
}

IdentityAlert IdentityAlert::fromJson(const QJsonObject &json)
{
    IdentityAlert alert;
    alert.id = json::requiredString(json, QStringLiteral("id"));
    alert.type =
        fromName(kAlertTypes, enumText(json, QStringLiteral("type")), IdentityAlertType::darkWebExposure);
    alert.severity = fromName(kSeverities, enumText(json, QStringLiteral("severity")), AlertSeverity::medium);
    alert.title = json::requiredString(json, QStringLiteral("title"));
    alert.description = json::requiredString(json, QStringLiteral("description"));
    alert.detectedDate = json::requiredDateTime(json, QStringLiteral("detected_date"));
    alert.source = json::optString(json, QStringLiteral("source"));
    alert.details = json::object(json, QStringLiteral("details"));
    alert.isAcknowledged = json::boolean(json, QStringLiteral("is_acknowledged"), false);
    alert.isResolved = json::boolean(json, QStringLiteral("is_resolved"), false);
    alert.recommendedActions = json::stringList(json, QStringLiteral("recommended_actions"));
    return alert;
}

QJsonObject CreditFreezeStatus::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("bureau"), bureauName(bureau));
    json.insert(QStringLiteral("is_frozen"), isFrozen);
    json.insert(QStringLiteral("reported_at"), optionalTime(reportedAt));
    json.insert(QStringLiteral("self_reported"), selfReported);
    return json;
}

CreditFreezeStatus CreditFreezeStatus::fromJson(const QJsonObject &json)
{
    CreditFreezeStatus status;
    status.bureau = fromName(kBureaus, enumText(json, QStringLiteral("bureau")), CreditBureau::equifax);
    status.isFrozen = json::boolean(json, QStringLiteral("is_frozen"), false);
    status.reportedAt = lenientTime(json, QStringLiteral("reported_at"));
    status.selfReported = json::boolean(json, QStringLiteral("self_reported"), true);
    return status;
}

QJsonObject RecoveryStep::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("description"), description);
    json.insert(QStringLiteral("is_completed"), isCompleted);
    json.insert(QStringLiteral("completed_date"), optionalTime(completedDate));
    json.insert(QStringLiteral("notes"), optionalText(notes));
    return json;
}

RecoveryStep RecoveryStep::fromJson(const QJsonObject &json)
{
    RecoveryStep step;
    step.id = json::requiredString(json, QStringLiteral("id"));
    step.description = json::string(json, QStringLiteral("description"));
    step.isCompleted = json::boolean(json, QStringLiteral("is_completed"), false);
    step.completedDate = lenientTime(json, QStringLiteral("completed_date"));
    step.notes = json::optString(json, QStringLiteral("notes"));
    return step;
}

QJsonObject RecoveryCase::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("title"), title);
    json.insert(QStringLiteral("status"), recoveryStatusName(status));
    json.insert(QStringLiteral("opened_date"), toIsoString(openedDate));
    json.insert(QStringLiteral("resolved_date"), optionalTime(resolvedDate));
    json.insert(QStringLiteral("assigned_agent"), optionalText(assignedAgent));
    QJsonArray stepArray;
    for (const RecoveryStep &step : steps)
        stepArray.append(step.toJson());
    json.insert(QStringLiteral("steps"), stepArray);
    json.insert(QStringLiteral("documents_required"), QJsonArray::fromStringList(documentsRequired));
    json.insert(QStringLiteral("estimated_loss"), estimatedLoss);
    json.insert(QStringLiteral("recovered_amount"), recoveredAmount);
    return json;
}

RecoveryCase RecoveryCase::fromJson(const QJsonObject &json)
{
    RecoveryCase item;
    item.id = json::requiredString(json, QStringLiteral("id"));
    item.title = json::string(json, QStringLiteral("title"));
    item.status =
        fromName(kRecoveryStatuses, enumText(json, QStringLiteral("status")), RecoveryCaseStatus::open);
    item.openedDate = json::requiredDateTime(json, QStringLiteral("opened_date"));
    item.resolvedDate = lenientTime(json, QStringLiteral("resolved_date"));
    item.assignedAgent = json::optString(json, QStringLiteral("assigned_agent"));
    item.steps = json::list<RecoveryStep>(json, QStringLiteral("steps"), &RecoveryStep::fromJson);
    item.documentsRequired = json::stringList(json, QStringLiteral("documents_required"));
    item.estimatedLoss = json::number(json, QStringLiteral("estimated_loss"), 0.0);
    item.recoveredAmount = json::number(json, QStringLiteral("recovered_amount"), 0.0);
    return item;
}

QString gradeForScore(int score)
{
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

QString scoreBand(int score)
{
    if (score >= 90)
        return QStringLiteral("Excellent protection");
    if (score >= 80)
        return QStringLiteral("Good protection");
    if (score >= 70)
        return QStringLiteral("Fair protection");
    if (score >= 60)
        return QStringLiteral("Needs improvement");
    return QStringLiteral("At risk");
}

// ---- stored state

const QStringList &storedKeys()
{
    static const QStringList keys{QString::fromLatin1(kAssetsKey), QString::fromLatin1(kAlertsKey),
                                  QString::fromLatin1(kFreezeKey), QString::fromLatin1(kRecoveryKey)};
    return keys;
}

namespace {

// The array stored under a key, or none when the text is empty or holds another JSON value.
std::optional<QJsonArray> storedArray(const QByteArray &text)
{
    if (text.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        throw JsonFormatError(QStringLiteral("undecodable JSON: ") + error.errorString());
    if (!document.isArray())
        return std::nullopt;
    return document.array();
}

template<typename T> QList<T> objectsOf(const QJsonArray &array)
{
    QList<T> items;
    for (const QJsonValue &element : array)
        if (element.isObject())
            items.append(T::fromJson(element.toObject()));
    return items;
}

} // namespace

IdentityStateRead readIdentityState(const QMap<QString, QByteArray> &texts, IdentityState &into)
{
    IdentityStateRead read;
    const QStringList &keys = storedKeys();
    for (qsizetype index = 0; index < keys.size(); ++index) {
        const QString &key = keys.at(index);
        try {
            const auto array = storedArray(texts.value(key));
            if (!array)
                continue;
            switch (index) {
            case 0:
                into.assets = objectsOf<MonitoredAsset>(*array);
                break;
            case 1:
                into.alerts = objectsOf<IdentityAlert>(*array);
                break;
            case 2: {
                QMap<CreditBureau, CreditFreezeStatus> freeze;
                for (const CreditFreezeStatus &status : objectsOf<CreditFreezeStatus>(*array))
                    freeze.insert(status.bureau, status);
                into.freezeStatus = freeze;
                break;
            }
            default:
                into.recoveryCases = objectsOf<RecoveryCase>(*array);
                break;
            }
        } catch (const std::exception &failure) {
            read.failure = key + QStringLiteral(": ") + QString::fromUtf8(failure.what());
            read.unread = keys.mid(index);
            return read;
        }
    }
    return read;
}

QMap<QString, QByteArray> writeIdentityState(const IdentityState &state)
{
    auto text = [](const QJsonArray &array) { return QJsonDocument(array).toJson(QJsonDocument::Compact); };
    QJsonArray assets, alerts, freeze, cases;
    for (const MonitoredAsset &asset : state.assets)
        assets.append(asset.toJson());
    for (const IdentityAlert &alert : state.alerts)
        alerts.append(alert.toJson());
    for (const CreditFreezeStatus &status : state.freezeStatus)
        freeze.append(status.toJson());
    for (const RecoveryCase &item : state.recoveryCases)
        cases.append(item.toJson());
    return {{QString::fromLatin1(kAssetsKey), text(assets)},
            {QString::fromLatin1(kAlertsKey), text(alerts)},
            {QString::fromLatin1(kFreezeKey), text(freeze)},
            {QString::fromLatin1(kRecoveryKey), text(cases)}};
}

} // namespace kav::app::identity
