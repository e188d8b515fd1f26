#include "models/api/intelligence_models.h"

#include "models/api/json_blob.h"
#include "models/api/json_reader.h"
#include "models/api/wire_fields.h"

#include <QJsonArray>

namespace kav::app {

namespace {
const QString kUnknown = QStringLiteral("unknown");

std::optional<QJsonObject> metadataOf(const QJsonObject &json)
{
    return parseJsonBlob(json.value(QStringLiteral("metadata")));
}

QJsonValue blobToJson(const std::optional<QJsonObject> &blob)
{
    return blob ? QJsonValue(*blob) : QJsonValue(QJsonValue::Null);
}

QJsonArray toArray(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}
} // namespace

ActorType actorTypeFromString(QStringView text)
{
    if (text == u"nation_state")
        return ActorType::nationState;
    if (text == u"criminal_group")
        return ActorType::criminalGroup;
    if (text == u"hacktivist")
        return ActorType::hacktivist;
    if (text == u"insider")
        return ActorType::insider;
    return ActorType::unknown;
}

QString wireString(ActorType type)
{
    switch (type) {
    case ActorType::nationState:
        return QStringLiteral("nation_state");
    case ActorType::criminalGroup:
        return QStringLiteral("criminal_group");
    case ActorType::hacktivist:
        return QStringLiteral("hacktivist");
    case ActorType::insider:
        return QStringLiteral("insider");
    case ActorType::unknown:
        break;
    }
    return kUnknown;
}

ActorMotivation actorMotivationFromString(QStringView text)
{
    if (text == u"financial")
        return ActorMotivation::financial;
    if (text == u"espionage")
        return ActorMotivation::espionage;
    if (text == u"sabotage")
        return ActorMotivation::sabotage;
    if (text == u"hacktivism")
        return ActorMotivation::hacktivism;
    return ActorMotivation::unknown;
}

QString wireString(ActorMotivation motivation)
{
    switch (motivation) {
    case ActorMotivation::financial:
        return QStringLiteral("financial");
    case ActorMotivation::espionage:
        return QStringLiteral("espionage");
    case ActorMotivation::sabotage:
        return QStringLiteral("sabotage");
    case ActorMotivation::hacktivism:
        return QStringLiteral("hacktivism");
    case ActorMotivation::unknown:
        break;
    }
    return kUnknown;
}

// ---- ThreatIndicator

ThreatIndicator ThreatIndicator::fromJson(const QJsonObject &json)
{
    ThreatIndicator indicator;
    indicator.id = json::string(json, QStringLiteral("id"));
    indicator.value = json::string(json, QStringLiteral("value"));
    indicator.type = wire::enumeration(json, QStringLiteral("type"), &indicatorTypeFromString, kUnknown);
    indicator.severity =
        wire::enumeration(json, QStringLiteral("severity"), &severityLevelFromString, kUnknown);
    indicator.confidence = json::number(json, QStringLiteral("confidence"));
    indicator.tags = json::stringList(json, QStringLiteral("tags"));
    indicator.platforms = wire::enumerationList(json, QStringLiteral("platforms"), &threatPlatformFromString);
    indicator.description = json::optString(json, QStringLiteral("description"));
    indicator.sourceId = json::optString(json, QStringLiteral("source_id"));
    indicator.sourceName = json::optString(json, QStringLiteral("source_name"));
    indicator.campaignId = json::optString(json, QStringLiteral("campaign_id"));
    indicator.campaignName = json::optString(json, QStringLiteral("campaign_name"));
    indicator.firstSeen = wire::dateOrNone(json, QStringLiteral("first_seen"));
    indicator.lastSeen = wire::dateOrNone(json, QStringLiteral("last_seen"));
    indicator.createdAt = wire::dateOrNow(json, QStringLiteral("created_at"));
    indicator.updatedAt = wire::dateOrNow(json, QStringLiteral("updated_at"));
    indicator.metadata = metadataOf(json);
    indicator.mitreTechniques = wire::optStringList(json, QStringLiteral("mitre_techniques"));
    return indicator;
}

QJsonObject ThreatIndicator::toJson() const
{
    QJsonArray platformArray;
    for (ThreatPlatform platform : platforms)
        platformArray.append(wireString(platform));
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("value"), value},
        {QStringLiteral("type"), wireString(type)},
        {QStringLiteral("severity"), wireString(severity)},
        {QStringLiteral("confidence"), confidence},
        {QStringLiteral("tags"), toArray(tags)},
        {QStringLiteral("platforms"), platformArray},
        {QStringLiteral("description"), wire::stringToJson(description)},
        {QStringLiteral("source_id"), wire::stringToJson(sourceId)},
        {QStringLiteral("source_name"), wire::stringToJson(sourceName)},
        {QStringLiteral("campaign_id"), wire::stringToJson(campaignId)},
        {QStringLiteral("campaign_name"), wire::stringToJson(campaignName)},
        {QStringLiteral("first_seen"), wire::dateToJson(firstSeen)},
        {QStringLiteral("last_seen"), wire::dateToJson(lastSeen)},
        {QStringLiteral("created_at"), wire::dateToJson(createdAt)},
        {QStringLiteral("updated_at"), wire::dateToJson(updatedAt)},
        {QStringLiteral("metadata"), blobToJson(metadata)},
        {QStringLiteral("mitre_techniques"), wire::stringListToJson(mitreTechniques)},
    };
}

// ---- indicator check

QJsonObject IndicatorCheckRequest::toJson() const
{
    return QJsonObject{{QStringLiteral("value"), value}};
}

IndicatorCheckResult IndicatorCheckResult::fromJson(const QJsonObject &json)
{
    IndicatorCheckResult result;
    result.value = json::string(json, QStringLiteral("value"));
    result.isThreat = json::boolean(json, QStringLiteral("is_threat"));
    result.type = wire::optEnumeration(json, QStringLiteral("type"), &indicatorTypeFromString);
    result.severity = wire::optEnumeration(json, QStringLiteral("severity"), &severityLevelFromString);
    result.confidence = json::optNumber(json, QStringLiteral("confidence"));
    result.tags = wire::optStringList(json, QStringLiteral("tags"));
    result.campaignName = json::optString(json, QStringLiteral("campaign_name"));
    result.description = json::optString(json, QStringLiteral("description"));
    result.mitreTechniques = wire::optStringList(json, QStringLiteral("mitre_techniques"));
    return result;
}

// ---- Campaign

Campaign Campaign::fromJson(const QJsonObject &json)
{
    Campaign campaign;
    campaign.id = json::string(json, QStringLiteral("id"));
    campaign.name = json::string(json, QStringLiteral("name"));
    campaign.description = json::optString(json, QStringLiteral("description"));
    campaign.objective = json::optString(json, QStringLiteral("objective"));
    campaign.aliases = json::stringList(json, QStringLiteral("aliases"));
    campaign.firstSeen = wire::dateOrNone(json, QStringLiteral("first_seen"));
    campaign.lastSeen = wire::dateOrNone(json, QStringLiteral("last_seen"));
    campaign.isActive = json::boolean(json, QStringLiteral("is_active"));
    campaign.targetedPlatforms = json::stringList(json, QStringLiteral("targeted_platforms"));
    campaign.targetedCountries = json::stringList(json, QStringLiteral("targeted_countries"));
    campaign.targetedIndustries = json::stringList(json, QStringLiteral("targeted_industries"));
    campaign.mitreTechniques = json::stringList(json, QStringLiteral("mitre_techniques"));
    campaign.associatedActors = json::stringList(json, QStringLiteral("associated_actors"));
    campaign.indicatorCount = wire::truncatedInt(json, QStringLiteral("indicator_count"));
    campaign.severity =
        wire::enumeration(json, QStringLiteral("severity"), &severityLevelFromString, kUnknown);
    campaign.createdAt = wire::dateOrNow(json, QStringLiteral("created_at"));
    campaign.updatedAt = wire::dateOrNow(json, QStringLiteral("updated_at"));
    campaign.metadata = metadataOf(json);
    return campaign;
}

QJsonObject Campaign::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("description"), wire::stringToJson(description)},
        {QStringLiteral("objective"), wire::stringToJson(objective)},
        {QStringLiteral("aliases"), toArray(aliases)},
        {QStringLiteral("first_seen"), wire::dateToJson(firstSeen)},
        {QStringLiteral("last_seen"), wire::dateToJson(lastSeen)},
        {QStringLiteral("is_active"), isActive},
        {QStringLiteral("targeted_platforms"), toArray(targetedPlatforms)},
        {QStringLiteral("targeted_countries"), toArray(targetedCountries)},
        {QStringLiteral("targeted_industries"), toArray(targetedIndustries)},
        {QStringLiteral("mitre_techniques"), toArray(mitreTechniques)},
        {QStringLiteral("associated_actors"), toArray(associatedActors)},
        {QStringLiteral("indicator_count"), indicatorCount},
        {QStringLiteral("severity"), wireString(severity)},
        {QStringLiteral("created_at"), wire::dateToJson(createdAt)},
        {QStringLiteral("updated_at"), wire::dateToJson(updatedAt)},
        {QStringLiteral("metadata"), blobToJson(metadata)},
    };
}

// ---- ThreatActor

ThreatActor ThreatActor::fromJson(const QJsonObject &json)
{
    ThreatActor actor;
    actor.id = json::string(json, QStringLiteral("id"));
    actor.name = json::string(json, QStringLiteral("name"));
    actor.description = json::optString(json, QStringLiteral("description"));
    actor.type = wire::enumeration(json, QStringLiteral("type"), &actorTypeFromString, kUnknown);
    actor.aliases = json::stringList(json, QStringLiteral("aliases"));
    actor.motivations =
        wire::enumerationList(json, QStringLiteral("motivations"), &actorMotivationFromString);
    actor.country = json::optString(json, QStringLiteral("country"));
    actor.firstSeen = wire::dateOrNone(json, QStringLiteral("first_seen"));
    actor.lastSeen = wire::dateOrNone(json, QStringLiteral("last_seen"));
    actor.isActive = json::boolean(json, QStringLiteral("is_active"));
    actor.targetedPlatforms = json::stringList(json, QStringLiteral("targeted_platforms"));
    actor.targetedCountries = json::stringList(json, QStringLiteral("targeted_countries"));
    actor.targetedIndustries = json::stringList(json, QStringLiteral("targeted_industries"));
    actor.mitreTechniques = json::stringList(json, QStringLiteral("mitre_techniques"));
    actor.associatedCampaigns = json::stringList(json, QStringLiteral("associated_campaigns"));
    actor.tools = json::stringList(json, QStringLiteral("tools"));
    actor.indicatorCount = wire::truncatedInt(json, QStringLiteral("indicator_count"));
    actor.sophisticationLevel =
        wire::enumeration(json, QStringLiteral("sophistication_level"), &severityLevelFromString, kUnknown);
    actor.references = wire::optStringList(json, QStringLiteral("references"));
    actor.createdAt = wire::dateOrNow(json, QStringLiteral("created_at"));
    actor.updatedAt = wire::dateOrNow(json, QStringLiteral("updated_at"));
    return actor;
}

QJsonObject ThreatActor::toJson() const
{
    QJsonArray motivationArray;
    for (ActorMotivation motivation : motivations)
        motivationArray.append(wireString(motivation));
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("description"), wire::stringToJson(description)},
        {QStringLiteral("type"), wireString(type)},
        {QStringLiteral("aliases"), toArray(aliases)},
        {QStringLiteral("motivations"), motivationArray},
        {QStringLiteral("country"), wire::stringToJson(country)},
        {QStringLiteral("first_seen"), wire::dateToJson(firstSeen)},
        {QStringLiteral("last_seen"), wire::dateToJson(lastSeen)},
        {QStringLiteral("is_active"), isActive},
        {QStringLiteral("targeted_platforms"), toArray(targetedPlatforms)},
        {QStringLiteral("targeted_countries"), toArray(targetedCountries)},
        {QStringLiteral("targeted_industries"), toArray(targetedIndustries)},
        {QStringLiteral("mitre_techniques"), toArray(mitreTechniques)},
        {QStringLiteral("associated_campaigns"), toArray(associatedCampaigns)},
        {QStringLiteral("tools"), toArray(tools)},
        {QStringLiteral("indicator_count"), indicatorCount},
        {QStringLiteral("sophistication_level"), wireString(sophisticationLevel)},
        {QStringLiteral("references"), wire::stringListToJson(references)},
        {QStringLiteral("created_at"), wire::dateToJson(createdAt)},
        {QStringLiteral("updated_at"), wire::dateToJson(updatedAt)},
    };
}

// ---- MITRE

MitreTactic MitreTactic::fromJson(const QJsonObject &json)
{
    MitreTactic tactic;
    tactic.id = json::string(json, QStringLiteral("id"));
    tactic.name = json::string(json, QStringLiteral("name"));
    tactic.description = json::optString(json, QStringLiteral("description"));
    tactic.shortName = json::optString(json, QStringLiteral("short_name"));
    wire::checkNumber(json, QStringLiteral("technique_count"));
    wire::checkString(json, QStringLiteral("domain"));
    return tactic;
}

MitreTechnique MitreTechnique::fromJson(const QJsonObject &json)
{
    MitreTechnique technique;
    technique.id = json::string(json, QStringLiteral("id"));
    technique.name = json::string(json, QStringLiteral("name"));
    technique.description = json::optString(json, QStringLiteral("description"));
    technique.tacticId = json::string(json, QStringLiteral("tactic_id"));
    technique.platforms = json::stringList(json, QStringLiteral("platforms"));
    technique.mitigations = wire::optStringList(json, QStringLiteral("mitigations"));
    technique.url = json::optString(json, QStringLiteral("url"));
    wire::checkString(json, QStringLiteral("tactic_name"));
    wire::checkBool(json, QStringLiteral("is_subtechnique"));
    wire::checkString(json, QStringLiteral("parent_id"));
    wire::checkArray(json, QStringLiteral("data_sources"));
    wire::checkArray(json, QStringLiteral("detections"));
    return technique;
}

} // namespace kav::app
