#pragma once
// The organisation's conditional-access policies as the backend keeps them: whom a policy covers,
// the device and network conditions it asks for and the grant controls it demands. The device only
// shows them; nothing here evaluates a policy.
//
// Strict fields (text, flag, number, object) take their JSON kind or nothing; any other kind throws
// JsonTypeError, which fails the whole load. Text lists take the text form of each element of a list
// and ignore any other value; times take an ISO-8601 string and ignore anything else.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kav::app {

struct PolicyConditions {
    std::optional<QString> minTrustLevel;
    std::optional<int> minPostureScore;
    bool requireCompliance = false;
    bool requireManaged = false;
    bool requireVpn = false;
    bool requireSecureNetwork = false;
    bool blockOnActiveThreats = false;
    std::optional<QString> maxRiskLevel;
    QStringList allowedPlatforms;
    QStringList blockedPlatforms;
    QStringList allowedCountries;
    QStringList blockedCountries;
    QStringList allowedNetworks;
    QStringList blockedNetworks;

    static PolicyConditions fromJson(const QJsonObject &json);
    // The wire form that reads back to the same record (absent fields left out).
    QJsonObject toJson() const;
    // One plain sentence per condition that is set, in a fixed order.
    QStringList summary() const;
    bool operator==(const PolicyConditions &) const = default;
};

struct PolicyGrantControls {
    std::optional<QString> op; // "operator"
    bool requireMfa = false;
    bool requireApprovedApp = false;
    bool requirePasswordChange = false;
    std::optional<QString> termsOfUse;
    QStringList customControls;

    static PolicyGrantControls fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    QStringList summary() const;
    bool operator==(const PolicyGrantControls &) const = default;
};

struct ConditionalAccessPolicy {
    std::optional<QString> id;
    QString name;
    QString description;
    bool enabled = false;
    std::optional<int> priority;
    PolicyConditions conditions;
    PolicyGrantControls grantControls;
    QStringList includeUsers;
    QStringList excludeUsers;
    QStringList includeGroups;
    QStringList excludeGroups;
    QStringList includeApps;
    QStringList excludeApps;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;

    static ConditionalAccessPolicy fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    // No include list names anyone: the policy covers everybody (exclusions play no part).
    bool appliesToAll() const;
    // The number of condition and grant lines.
    int requirementCount() const;
    bool operator==(const ConditionalAccessPolicy &) const = default;
};

namespace conditional_access {

// The sort key of a policy: its priority, 2^30 without one.
constexpr qint64 kNoPriority = qint64(1) << 30;
// By priority, smallest first; equal keys keep the backend's order.
void sortByPriority(QList<ConditionalAccessPolicy> &policies);

} // namespace conditional_access
} // namespace kav::app
