#pragma once
// Wire models of the personal-exposure endpoints: the e-mail and password breach checks, the
// dark-web breach alerts and the tracker catalogue.
#include "models/api/severity_level.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kav::app {

// One known breach.
struct BreachInfo {
    QString name;
    QString title;
    QString domain;
    std::optional<QDateTime> breachDate; // none when unreadable or of year 1 or earlier
    std::optional<qint64> pwnCount;      // any JSON number, truncated toward zero
    QStringList dataClasses;
    std::optional<QString> description;
    bool isVerified = false;
    bool isSensitive = false;

    static BreachInfo fromJson(const QJsonObject &json);
    bool operator==(const BreachInfo &) const = default;
};

// The answer of the e-mail check.
struct BreachCheckResult {
    QString email;
    bool isBreached = false;
    qint64 breachCount = 0;
    QList<BreachInfo> breaches;

    // "is_breached" must be a JSON boolean (JsonFormatError
    // `Breach check response is missing "is_breached"`).
    static BreachCheckResult fromJson(const QJsonObject &json);
    bool operator==(const BreachCheckResult &) const = default;
};

// The answer of the password check (by hash prefix).
struct PasswordBreachResult {
    bool isBreached = false;
    qint64 breachCount = 0; // "breach_count", else "exposure_count"

    // "is_breached" must be a JSON boolean (JsonFormatError
    // `Password check response is missing "is_breached"`).
    static PasswordBreachResult fromJson(const QJsonObject &json);
    bool operator==(const PasswordBreachResult &) const = default;
};

// One dark-web alert for a monitored asset. Built field by field in this order by the screens that
// keep copies.
struct BreachAlert {
    QString id;
    QString assetId;
    QString breachId;
    QString assetType;
    QString assetValue;
    BreachInfo breach; // the "breach" object, else one named after "breach_name"
    QStringList dataExposed;
    SeverityLevel severity = SeverityLevel::unknown;
    QDateTime detectedAt; // "detected_at", else "alerted_at"; unparsable text gives the current time
    std::optional<QDateTime> ackedAt;
    bool isRead = false;

    // Either "detected_at" or "alerted_at" is required (JsonFormatError
    // `Breach alert is missing "detected_at"`).
    static BreachAlert fromJson(const QJsonObject &json);
    BreachAlert withIsRead(bool read) const;
    bool operator==(const BreachAlert &) const = default;
};

// One entry of the tracker catalogue.
struct TrackerInfo {
    QString name;
    std::optional<QString> company;
    QString category = QStringLiteral("unknown");
    QStringList dataTypes;

    static TrackerInfo fromJson(const QJsonObject &json);
    bool operator==(const TrackerInfo &) const = default;
};

} // namespace kav::app
