#pragma once
// Wire models of the threat-intelligence catalogue: indicators and the indicator check, campaigns,
// threat actors and the MITRE ATT&CK records.
#include "models/api/indicator_type.h"
#include "models/api/severity_level.h"
#include "models/api/threat_platform.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace kav::app {

enum class ActorType { nationState, criminalGroup, hacktivist, insider, unknown };
// Exact, case-sensitive match of "nation_state", "criminal_group", "hacktivist", "insider",
// "unknown"; `unknown` otherwise.
ActorType actorTypeFromString(QStringView text);
QString wireString(ActorType type);

enum class ActorMotivation { financial, espionage, sabotage, hacktivism, unknown };
ActorMotivation actorMotivationFromString(QStringView text);
QString wireString(ActorMotivation motivation);

// One indicator of compromise of the catalogue.
struct ThreatIndicator {
    QString id;
    QString value;
    IndicatorType type = IndicatorType::unknown;
    SeverityLevel severity = SeverityLevel::unknown;
    double confidence = 0.0; // as sent, not clamped
    QStringList tags;
    QList<ThreatPlatform> platforms;
    std::optional<QString> description;
    std::optional<QString> sourceId;
    std::optional<QString> sourceName;
    std::optional<QString> campaignId;
    std::optional<QString> campaignName;
    std::optional<QDateTime> firstSeen;
    std::optional<QDateTime> lastSeen;
    QDateTime createdAt; // the time of reading when missing or unparsable
    QDateTime updatedAt;
    std::optional<QJsonObject> metadata; // decoded by parseJsonBlob
    std::optional<QStringList> mitreTechniques;

    static ThreatIndicator fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

// One value sent for checking.
struct IndicatorCheckRequest {
    QString value;

    QJsonObject toJson() const;
};

// The verdict for one checked value.
struct IndicatorCheckResult {
    QString value;
    bool isThreat = false;
    std::optional<IndicatorType> type;
    std::optional<SeverityLevel> severity;
    std::optional<double> confidence;
    std::optional<QStringList> tags;
    std::optional<QString> campaignName;
    std::optional<QString> description;
    std::optional<QStringList> mitreTechniques;

    static IndicatorCheckResult fromJson(const QJsonObject &json);
};

struct Campaign {
    QString id;
    QString name;
    std::optional<QString> description;
    std::optional<QString> objective;
    QStringList aliases;
    std::optional<QDateTime> firstSeen;
    std::optional<QDateTime> lastSeen;
    bool isActive = false;
    QStringList targetedPlatforms;
    QStringList targetedCountries;
    QStringList targetedIndustries;
    QStringList mitreTechniques;
    QStringList associatedActors;
    qint64 indicatorCount = 0;
    SeverityLevel severity = SeverityLevel::unknown;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QJsonObject> metadata;

    static Campaign fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

struct ThreatActor {
    QString id;
    QString name;
    std::optional<QString> description;
    ActorType type = ActorType::unknown;
    QStringList aliases;
    QList<ActorMotivation> motivations;
    std::optional<QString> country;
    std::optional<QDateTime> firstSeen;
    std::optional<QDateTime> lastSeen;
    bool isActive = false;
    QStringList targetedPlatforms;
    QStringList targetedCountries;
    QStringList targetedIndustries;
    QStringList mitreTechniques;
    QStringList associatedCampaigns;
    QStringList tools;
    qint64 indicatorCount = 0;
    SeverityLevel sophisticationLevel = SeverityLevel::unknown;
    std::optional<QStringList> references;
    QDateTime createdAt;
    QDateTime updatedAt;

    static ThreatActor fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
};

// One ATT&CK tactic as the backend sends it.
struct MitreTactic {
    QString id;
    QString name;
    std::optional<QString> description;
    std::optional<QString> shortName;

    static MitreTactic fromJson(const QJsonObject &json);
};

// One ATT&CK technique as the backend sends it.
struct MitreTechnique {
    QString id;
    QString name;
    std::optional<QString> description;
    QString tacticId;
    QStringList platforms;
    std::optional<QStringList> mitigations;
    std::optional<QString> url;

    static MitreTechnique fromJson(const QJsonObject &json);
};

} // namespace kav::app
