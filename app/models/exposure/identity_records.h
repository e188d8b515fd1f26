#pragma once
// The records of identity protection and their stored JSON: the kinds of identifier, the states of an
// asset, alert kinds and severities, the credit bureaus and recovery cases, and the rules that make an
// asset's normalised, masked and scanned forms. The dark-web monitor has records of the same names in
// models/exposure/darkweb_models.h; the two live in separate namespaces.
//
// Stored objects carry every key, absent values as null, times as local ISO-8601 text and enumerated
// values by member name. Readers throw JsonFormatError / JsonTypeError for a missing required key or
// a value of the wrong kind; unknown member names take each field's fallback.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace kav::app::identity {

enum class AssetType {
    ssn,
    creditCard,
    bankAccount,
    email,
    phone,
    driversLicense,
    passport,
    address,
    dateOfBirth,
    mothersMaidenName,
    medicalId,
    other
};
enum class MonitoringStatus { active, paused, inactive, alertTriggered, unavailable };
enum class AlertSeverity { critical, high, medium, low, info };
enum class IdentityAlertType {
    ssnExposure,
    creditInquiry,
    newAccount,
    addressChange,
    bankAccountExposure,
    publicRecords,
    darkWebExposure,
    dataBrokerExposure,
    paydayLoan,
    sexOffenderRegistry,
    courtRecords,
    utilityAccount
};
enum class CreditBureau { equifax, experian, transunion };
enum class RecoveryCaseStatus { open, inProgress, pendingDocuments, underReview, resolved, closed };

const QList<AssetType> &allAssetTypes();
QString assetTypeName(AssetType type);
QString assetTypeLabel(AssetType type);
// The kinds whose values are kept only as a keyed hash (national id, card, bank account, passport,
// date of birth).
bool isSensitive(AssetType type);

QString statusName(MonitoringStatus status);
QString statusLabel(MonitoringStatus status);
QString statusDescription(MonitoringStatus status);

QString severityName(AlertSeverity severity);
QString severityLabel(AlertSeverity severity);
int severityWeight(AlertSeverity severity);

QString alertTypeName(IdentityAlertType type);
QString alertTypeLabel(IdentityAlertType type);
QString alertTypeDescription(IdentityAlertType type);
AlertSeverity alertTypeDefaultSeverity(IdentityAlertType type);

const QList<CreditBureau> &allBureaus();
QString bureauName(CreditBureau bureau);
QString bureauLabel(CreditBureau bureau);
// The bureau's colour (opaque ARGB) and the https address of its official credit-freeze page.
quint32 bureauColour(CreditBureau bureau);
QString bureauFreezePage(CreditBureau bureau);

QString recoveryStatusName(RecoveryCaseStatus status);
QString recoveryStatusLabel(RecoveryCaseStatus status);

// The normalised value: trimmed, and for e-mail also lower-cased.
QString normalise(AssetType type, const QString &value);
// The display form of a normalised value.
QString maskValue(AssetType type, const QString &normalised);

struct MonitoredAsset {
    QString id;
    AssetType type = AssetType::other;
    QString maskedValue;
    QString hashedValue;
    std::optional<QString> scanValue; // the normalised address, for e-mail assets only
    QDateTime addedDate;
    std::optional<QDateTime> lastChecked;
    MonitoringStatus status = MonitoringStatus::inactive;
    int alertCount = 0;

    QJsonObject toJson() const;
    static MonitoredAsset fromJson(const QJsonObject &json);
    bool operator==(const MonitoredAsset &) const = default;
};

struct IdentityAlert {
    QString id;
    IdentityAlertType type = IdentityAlertType::darkWebExposure;
    AlertSeverity severity = AlertSeverity::medium;
    QString title;
    QString description;
    QDateTime detectedDate;
    std::optional<QString> source;
    QJsonObject details; // always holds "asset_id" for alerts made by a scan
    bool isAcknowledged = false;
    bool isResolved = false;
    QStringList recommendedActions;

    QString assetId() const;
    QJsonObject toJson() const;
    static IdentityAlert fromJson(const QJsonObject &json);
    bool operator==(const IdentityAlert &) const = default;
};

struct CreditFreezeStatus {
    CreditBureau bureau = CreditBureau::equifax;
    bool isFrozen = false;
    std::optional<QDateTime> reportedAt;
    bool selfReported = true;

    QJsonObject toJson() const;
    static CreditFreezeStatus fromJson(const QJsonObject &json);
    bool operator==(const CreditFreezeStatus &) const = default;
};

struct RecoveryStep {
    QString id;
    QString description;
    bool isCompleted = false;
    std::optional<QDateTime> completedDate;
    std::optional<QString> notes;

    QJsonObject toJson() const;
    static RecoveryStep fromJson(const QJsonObject &json);
    bool operator==(const RecoveryStep &) const = default;
};

struct RecoveryCase {
    QString id;
    QString title;
    RecoveryCaseStatus status = RecoveryCaseStatus::open;
    QDateTime openedDate;
    std::optional<QDateTime> resolvedDate;
    std::optional<QString> assignedAgent;
    QList<RecoveryStep> steps;
    QStringList documentsRequired;
    double estimatedLoss = 0;
    double recoveredAmount = 0;

    QJsonObject toJson() const;
    static RecoveryCase fromJson(const QJsonObject &json);
    bool operator==(const RecoveryCase &) const = default;
};

struct IdentityProtectionSummary {
    int score = 0;
    QStringList recommendations;
    bool operator==(const IdentityProtectionSummary &) const = default;
};

// The letter grade of a score: "A" from 90, "B" from 80, "C" from 70, "D" from 60, else "F".
QString gradeForScore(int score);
// The band text of a score: "Excellent protection" ... "At risk".
QString scoreBand(int score);

// The four stored entries.
struct IdentityState {
    QList<MonitoredAsset> assets;
    QList<IdentityAlert> alerts;
    QMap<CreditBureau, CreditFreezeStatus> freezeStatus;
    QList<RecoveryCase> recoveryCases;
    bool operator==(const IdentityState &) const = default;
};

// The stored entries' keys, in the order they are read and written.
inline constexpr const char *kAssetsKey = "identity.assets";
inline constexpr const char *kAlertsKey = "identity.alerts";
inline constexpr const char *kFreezeKey = "identity.freeze_status";
inline constexpr const char *kRecoveryKey = "identity.recovery_cases";
const QStringList &storedKeys();

// The result of reading the stored texts (key → text; a missing key or empty text leaves its part as
// in `into`). Reading stops at the first failure, which is named with its key; the keys from that one
// on are listed in `unread`.
struct IdentityStateRead {
    std::optional<QString> failure;
    QStringList unread;
};
IdentityStateRead readIdentityState(const QMap<QString, QByteArray> &texts, IdentityState &into);
// The stored text of each key.
QMap<QString, QByteArray> writeIdentityState(const IdentityState &state);

} // namespace kav::app::identity
