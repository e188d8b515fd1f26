#pragma once
// The persistence scanner's records: one autostart entry, one scan's result, and the three scales
// (kind of mechanism, risk, signing state). JSON forms keep a fixed key order.
#include "services/desktop/ordered_json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>
#include <utility>

namespace kav::app {

enum class WindowsPersistenceType {
    registryRunKey,
    registryRunOnce,
    scheduledTask,
    windowsService,
    startupFolder,
    wmiSubscription,
    browserExtension,
    comObject,
    appInitDll,
    imageFileExecution,
    winlogon,
    lsaPackage,
    printMonitor,
    bootExecute,
    netshHelper,
    officeAddin,
    powerShellProfile,
    activeSetup,
};

// Lowest first; the order matters (the hash stage skips the two lowest).
enum class WindowsItemRisk { safe, low, medium, high, critical };

enum class WindowsSigningStatus { microsoftSigned, trustedPublisher, unsigned_, invalidSignature, unknown };

// Member names as JSON carries them ("registryRunKey", "unsigned", ...).
QString memberName(WindowsPersistenceType type);
QString memberName(WindowsItemRisk risk);
QString memberName(WindowsSigningStatus status);
// Texts shown to the user and kept with each member.
QString label(WindowsPersistenceType type);
QString description(WindowsPersistenceType type);
QString label(WindowsItemRisk risk);
QString description(WindowsItemRisk risk);
QString label(WindowsSigningStatus status);
QString description(WindowsSigningStatus status);
// "WindowsItemRisk.high" and the like.
QString textForm(WindowsPersistenceType type);
QString textForm(WindowsItemRisk risk);
QString textForm(WindowsSigningStatus status);
// The member named `name`; nullopt for any other text.
std::optional<WindowsPersistenceType> persistenceTypeFromName(const QString &name);
std::optional<WindowsItemRisk> itemRiskFromName(const QString &name);
std::optional<WindowsSigningStatus> signingStatusFromName(const QString &name);

struct WindowsPersistenceItem {
    QString id;
    QString name;
    QString path;
    std::optional<QString> command;
    WindowsPersistenceType type = WindowsPersistenceType::registryRunKey;
    WindowsItemRisk risk = WindowsItemRisk::medium;
    WindowsSigningStatus signingStatus = WindowsSigningStatus::unknown;
    std::optional<QString> publisher;
    std::optional<QString> description;
    std::optional<QString> hash;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> modifiedAt;
    bool isEnabled = true;
    bool isHidden = false;
    QStringList indicators;
    // Extra values of the collector in the order it set them; absent when it sets none.
    std::optional<QList<std::pair<QString, QString>>> metadata;

    OrderedJson toJson() const;
    bool operator==(const WindowsPersistenceItem &) const = default;
};

// A stage of a scan that did not run here, and why ("reg is not on the search path").
struct ScanStageGap {
    WindowsPersistenceType stage = WindowsPersistenceType::registryRunKey;
    QString reason;

    bool operator==(const ScanStageGap &) const = default;
};

struct WindowsScanResult {
    QDateTime scannedAt;
    std::chrono::microseconds scanDuration{0};
    int totalItems = 0;
    int criticalItems = 0;
    int highRiskItems = 0;
    int mediumRiskItems = 0;
    QList<WindowsPersistenceItem> items;
    QStringList errors;
    // The stages that ran and those that could not; a runner that reports neither ran them all.
    QList<WindowsPersistenceType> checkedStages;
    QList<ScanStageGap> notChecked;

    OrderedJson toJson() const;
};

// "yyyy-MM-ddTHH:mm:ss.zzz" in local time, without a zone.
QString persistenceDateText(const QDateTime &dateTime);

} // namespace kav::app
