#pragma once
// Wire models of the dashboard and statistics endpoints. Every key is optional; a key present with
// a value of the wrong JSON type fails the whole read with JsonTypeError, also for the keys that are
// only checked and not kept.
#include "models/api/indicator_type.h"
#include "models/api/severity_level.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace kav::app {

// Counts by name ("by_type", "indicators_by_severity", …).
using CountMap = QMap<QString, qint64>;

// One protected feature of the protection section.
struct FeatureStatus {
    bool enabled = false;
    bool healthy = true; // only the status text "error" makes it false

    static FeatureStatus unknown() { return {}; }
    static FeatureStatus fromJson(const QJsonObject &json);

    bool operator==(const FeatureStatus &) const = default;
};

// The summary's "protection" section.
struct ProtectionOverview {
    bool available = false; // true when read from an answer
    double score = 0.0;
    FeatureStatus sms;
    FeatureStatus web;
    FeatureStatus app;
    FeatureStatus network;
    FeatureStatus vpn;
    QDateTime lastScan; // the time of reading when missing

    // The form used when the answer has no protection section: not available, score 0, every
    // feature unknown, lastScan now.
    static ProtectionOverview unavailable();
    static ProtectionOverview fromJson(const QJsonObject &json);

    bool operator==(const ProtectionOverview &) const = default;
};

// Built from the summary's "threats" and "activity" sections.
struct ThreatOverview {
    qint64 highSeverity = 0;
    qint64 campaignsTargetingDevice = 0;
    qint64 threatsDetectedToday = 0;
    qint64 threatsDetectedWeek = 0;

    // Either section may be absent.
    static ThreatOverview fromJson(const std::optional<QJsonObject> &threats,
                                   const std::optional<QJsonObject> &activity);

    bool operator==(const ThreatOverview &) const = default;
};

// The summary's "device_health" section.
struct DeviceHealthStatus {
    double score = 0.0;
    QString grade = QStringLiteral("U");
    bool isRooted = false;
    bool hasScreenLock = false;
    bool isEncrypted = false;
    bool hasLatestSecurityPatch = false;
    bool developerOptionsEnabled = false;
    QStringList issues;

    bool hasIssues() const { return !issues.isEmpty(); }
    static DeviceHealthStatus fromJson(const QJsonObject &json);

    bool operator==(const DeviceHealthStatus &) const = default;
};

// One entry of the summary's "recent_alerts".
struct RecentAlert {
    QString id;
    QString category = QStringLiteral("unknown");
    QString title;
    QString description;
    SeverityLevel severity = SeverityLevel::info;
    QDateTime createdAt; // the time of reading when missing or unparsable
    bool isRead = false;

    static RecentAlert fromJson(const QJsonObject &json);

    bool operator==(const RecentAlert &) const = default;
};

// Answer of GET /api/v1/stats/dashboard.
struct DashboardSummary {
    ProtectionOverview protection;
    ThreatOverview threats;
    QList<RecentAlert> recentAlerts;
    std::optional<DeviceHealthStatus> deviceHealth;

    static DashboardSummary fromJson(const QJsonObject &json);

    bool operator==(const DashboardSummary &) const = default;
};

// Answer of GET /api/v1/stats/protection.
struct ProtectionStatus {
    bool isActive = false;
    double score = 0.0;

    static ProtectionStatus fromJson(const QJsonObject &json);

    bool operator==(const ProtectionStatus &) const = default;
};

// Answer of GET /api/v1/stats.
struct ThreatStats {
    qint64 totalIndicators = 0;
    qint64 activeIndicators = 0;
    CountMap indicatorsByType;
    CountMap indicatorsBySeverity;
    qint64 todayNewIocs = 0;
    qint64 weeklyNewIocs = 0;

    // The count under the wire string of `type` / `level`; 0 when absent.
    qint64 getCountByType(IndicatorType type) const;
    qint64 getCountBySeverity(SeverityLevel level) const;

    static ThreatStats fromJson(const QJsonObject &json);

    bool operator==(const ThreatStats &) const = default;
};

} // namespace kav::app
