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

// The wire name of one member of an enumeration.
template<typename E> struct WireName {
    E value;
    QStringView text;
};

// The member named `text`; `fallback` for a name not listed.
template<typename E, std::size_t N>
E fromWireName(QStringView text, const WireName<E> (&names)[N], E fallback)
{
    for (const WireName<E> &name : names) {
        if (name.text == text)
            return name.value;
    }
    return fallback;
}

// The name of `value`; "unknown" for a member not listed.
template<typename E, std::size_t N> QString toWireName(E value, const WireName<E> (&names)[N])
{
    for (const WireName<E> &name : names) {
        if (name.value == value)
            return name.text.toString();
    }
    return kUnknown;
}

constexpr WireName<ActorType> kActorTypes[] = {
    {ActorType::nationState, u"nation_state"},
    {ActorType::criminalGroup, u"criminal_group"},
    {ActorType::hacktivist, u"hacktivist"},
    {ActorType::insider, u"insider"},
};

constexpr WireName<ActorMotivation> kActorMotivations[] = {
    {ActorMotivation::financial, u"financial"},
    {ActorMotivation::espionage, u"espionage"},
    {ActorMotivation::sabotage, u"sabotage"},
    {ActorMotivation::hacktivism, u"hacktivism"},
};

// When campaigns and actors were seen, whether they are active and what they target: the same
// fields under the same keys in both.
template<typename T> void readActivity(T &into, const QJsonObject &json)
{
    into.firstSeen = wire::dateOrNone(json, QStringLiteral("first_seen"));
    into.lastSeen = wire::dateOrNone(json, QStringLiteral("last_seen"));
    into.isActive = json::boolean(json, QStringLiteral("is_active"));
    into.targetedPlatforms = json::stringList(json, QStringLiteral("targeted_platforms"));
    into.targetedCountries = json::stringList(json, QStringLiteral("targeted_countries"));
    into.targetedIndustries = json::stringList(json, QStringLiteral("targeted_industries"));
    into.mitreTechniques = json::stringList(json, QStringLiteral("mitre_techniques"));
}

template<typename T> void writeActivity(const T &from, QJsonObject &json)
{
    json.insert(QStringLiteral("first_seen"), wire::dateToJson(from.firstSeen));
    json.insert(QStringLiteral("last_seen"), wire::dateToJson(from.lastSeen));
    json.insert(QStringLiteral("is_active"), from.isActive);
    json.insert(QStringLiteral("targeted_platforms"), toArray(from.targetedPlatforms));
    json.insert(QStringLiteral("targeted_countries"), toArray(from.targetedCountries));
    json.insert(QStringLiteral("targeted_industries"), toArray(from.targetedIndustries));
    json.insert(QStringLiteral("mitre_techniques"), toArray(from.mitreTechniques));
}
} // namespace

ActorType actorTypeFromString(QStringView text)
{
    return fromWireName(text, kActorTypes, ActorType::unknown);
}

QString wireString(ActorType type)
{
    return toWireName(type, kActorTypes);
}

ActorMotivation actorMotivationFromString(QStringView text)
{
    return fromWireName(text, kActorMotivations, ActorMotivation::unknown);
}

QString wireString(ActorMotivation motivation)
{
    return toWireName(motivation, kActorMotivations);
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
    readActivity(campaign, json);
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
    QJsonObject json{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("description"), wire::stringToJson(description)},
        {QStringLiteral("objective"), wire::stringToJson(objective)},
        {QStringLiteral("aliases"), toArray(aliases)},
        {QStringLiteral("associated_actors"), toArray(associatedActors)},
        {QStringLiteral("indicator_count"), indicatorCount},
        {QStringLiteral("severity"), wireString(severity)},
        {QStringLiteral("created_at"), wire::dateToJson(createdAt)},
        {QStringLiteral("updated_at"), wire::dateToJson(updatedAt)},
        {QStringLiteral("metadata"), blobToJson(metadata)},
    };
    writeActivity(*this, json);
    return json;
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
    readActivity(actor, json);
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
    QJsonObject json{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("description"), wire::stringToJson(description)},
        {QStringLiteral("type"), wireString(type)},
        {QStringLiteral("aliases"), toArray(aliases)},
        {QStringLiteral("motivations"), motivationArray},
        {QStringLiteral("country"), wire::stringToJson(country)},
        {QStringLiteral("associated_campaigns"), toArray(associatedCampaigns)},
        {QStringLiteral("tools"), toArray(tools)},
        {QStringLiteral("indicator_count"), indicatorCount},
        {QStringLiteral("sophistication_level"), wireString(sophisticationLevel)},
        {QStringLiteral("references"), wire::stringListToJson(references)},
        {QStringLiteral("created_at"), wire::dateToJson(createdAt)},
        {QStringLiteral("updated_at"), wire::dateToJson(updatedAt)},
    };
    writeActivity(*this, json);
    return json;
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
