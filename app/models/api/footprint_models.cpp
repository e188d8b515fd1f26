#include "models/api/footprint_models.h"

#include "core/clock.h"
#include "core/iso_date_time.h"
#include "models/api/json_reader.h"
#include "models/api/wire_fields.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace kav::app {

namespace {

const QString kMissingBrokerKeys = QStringLiteral("Broker entry missing \"id\" or \"name\"");

double difficultyFromWire(const std::optional<QString> &word)
{
    if (word == u"easy")
        return 0.25;
    if (word == u"hard")
        return 0.75;
    if (word == u"very_hard")
        return 1.0;
    return 0.5;
}

QString difficultyWire(double difficulty)
{
    if (difficulty == 0.25)
        return QStringLiteral("easy");
    if (difficulty == 0.75)
        return QStringLiteral("hard");
    if (difficulty == 1.0)
        return QStringLiteral("very_hard");
    return QStringLiteral("medium");
}

// Only the text elements of a list count; anything but a list is no data types.
QStringList textElements(const QJsonObject &json, const QString &key)
{
    QStringList texts;
    const QJsonValue value = json.value(key);
    if (!value.isArray())
        return texts;
    for (const auto &element : value.toArray())
        if (element.isString())
            texts.append(element.toString());
    return texts;
}

bool optOutMethodOffered(const QJsonObject &json)
{
    const auto method = json::optString(json, QStringLiteral("opt_out_method"));
    return method && !method->isEmpty() && *method != u"none";
}

BrokerCategory categoryOf(const QJsonObject &json)
{
    const auto word = json::optString(json, QStringLiteral("category"));
    return word ? brokerCategoryFromWire(*word) : BrokerCategory::other;
}

// One entry of "exposures": every key read must be text or absent; only counted.
void checkExposure(const QJsonObject &json)
{
    for (const char *key :
         {"id", "type", "source_name", "source", "exposed_value", "severity", "first_seen", "created_at"})
        wire::checkString(json, QString::fromLatin1(key));
}

} // namespace

QString brokerCategoryLabel(BrokerCategory category)
{
    switch (category) {
    case BrokerCategory::peopleSearch:
        return QStringLiteral("People Search");
    case BrokerCategory::marketing:
        return QStringLiteral("Marketing");
    case BrokerCategory::financial:
        return QStringLiteral("Financial");
    case BrokerCategory::health:
        return QStringLiteral("Health");
    case BrokerCategory::background:
        return QStringLiteral("Background Check");
    case BrokerCategory::other:
        break;
    }
    return QStringLiteral("Other");
}

QString brokerCategoryDescription(BrokerCategory category)
{
    switch (category) {
    case BrokerCategory::peopleSearch:
        return QStringLiteral("Find personal info by name");
    case BrokerCategory::marketing:
        return QStringLiteral("Advertising and marketing data");
    case BrokerCategory::financial:
        return QStringLiteral("Credit and financial data");
    case BrokerCategory::health:
        return QStringLiteral("Health and medical data");
    case BrokerCategory::background:
        return QStringLiteral("Criminal and background data");
    case BrokerCategory::other:
        break;
    }
    return QStringLiteral("Other data collectors");
}

BrokerCategory brokerCategoryFromWire(QStringView word)
{
    if (word == u"people_search")
        return BrokerCategory::peopleSearch;
    if (word == u"marketing" || word == u"advertising")
        return BrokerCategory::marketing;
    if (word == u"financial")
        return BrokerCategory::financial;
    if (word == u"healthcare")
        return BrokerCategory::health;
    if (word == u"background" || word == u"background_check")
        return BrokerCategory::background;
    return BrokerCategory::other;
}

QString brokerCategoryWire(BrokerCategory category)
{
    switch (category) {
    case BrokerCategory::peopleSearch:
        return QStringLiteral("people_search");
    case BrokerCategory::marketing:
        return QStringLiteral("marketing");
    case BrokerCategory::financial:
        return QStringLiteral("financial");
    case BrokerCategory::health:
        return QStringLiteral("healthcare");
    case BrokerCategory::background:
        return QStringLiteral("background");
    case BrokerCategory::other:
        break;
    }
    return QStringLiteral("other");
}

QString toString(BrokerCategory category)
{
    static const char *const names[] = {"peopleSearch", "marketing",  "financial",
                                        "health",       "background", "other"};
    return QStringLiteral("BrokerCategory.") + QString::fromLatin1(names[int(category)]);
}

QString removalStatusLabel(RemovalStatus status)
{
    switch (status) {
    case RemovalStatus::pending:
        return QStringLiteral("Pending");
    case RemovalStatus::submitted:
        return QStringLiteral("Submitted");
    case RemovalStatus::inProgress:
        return QStringLiteral("In Progress");
    case RemovalStatus::completed:
        return QStringLiteral("Completed");
    case RemovalStatus::failed:
        return QStringLiteral("Failed");
    case RemovalStatus::rejected:
        return QStringLiteral("Rejected");
    }
    return QStringLiteral("Pending");
}

quint32 removalStatusColor(RemovalStatus status)
{
    switch (status) {
    case RemovalStatus::pending:
        return 0xFF9E9E9E;
    case RemovalStatus::submitted:
        return 0xFF2196F3;
    case RemovalStatus::inProgress:
        return 0xFFFF9800;
    case RemovalStatus::completed:
        return 0xFF4CAF50;
    case RemovalStatus::failed:
        return 0xFFFF1744;
    case RemovalStatus::rejected:
        return 0xFFFF5722;
    }
    return 0xFF9E9E9E;
}

RemovalStatus removalStatusFromWire(const std::optional<QString> &word)
{
    if (!word)
        return RemovalStatus::pending;
    if (*word == u"in_progress" || *word == u"verifying" || *word == u"partial")
        return RemovalStatus::inProgress;
    if (*word == u"completed")
        return RemovalStatus::completed;
    if (*word == u"failed" || *word == u"reappeared")
        return RemovalStatus::failed;
    if (*word == u"rejected")
        return RemovalStatus::rejected;
    return RemovalStatus::pending;
}

QString toString(RemovalStatus status)
{
    static const char *const names[] = {"pending",   "submitted", "inProgress",
                                        "completed", "failed",    "rejected"};
    return QStringLiteral("RemovalStatus.") + QString::fromLatin1(names[int(status)]);
}

bool isPendingStatus(RemovalStatus status)
{
    return status == RemovalStatus::pending || status == RemovalStatus::submitted ||
           status == RemovalStatus::inProgress;
}

DataBroker DataBroker::fromCatalogueJson(const QJsonObject &json)
{
    const QJsonValue id = json.value(QStringLiteral("id"));
    const QJsonValue name = json.value(QStringLiteral("name"));
    if (!id.isString() || !name.isString())
        throw JsonFormatError(kMissingBrokerKeys);
    DataBroker broker;
    broker.id = id.toString();
    broker.name = name.toString();
    auto site = json::optString(json, QStringLiteral("domain"));
    if (!site)
        site = json::optString(json, QStringLiteral("site_url"));
    broker.site = site.value_or(QString());
    broker.category = categoryOf(json);
    broker.description = json::optString(json, QStringLiteral("description"));
    wire::checkString(json, QStringLiteral("opt_out_url"));
    broker.hasOptOut = optOutMethodOffered(json);
    broker.processingDays = json::truncatedInt(json, QStringLiteral("processing_days"), 30);
    broker.difficulty = difficultyFromWire(json::optString(json, QStringLiteral("opt_out_difficulty")));
    broker.dataTypes = textElements(json, QStringLiteral("data_types"));
    return broker;
}

DataBroker DataBroker::fromScanJson(const QJsonObject &json)
{
    DataBroker broker;
    broker.id = json::string(json, QStringLiteral("broker_id"));
    broker.name = json::string(json, QStringLiteral("broker_name"), QStringLiteral("Unknown broker"));
    broker.site = json::string(json, QStringLiteral("broker_url"));
    broker.category = categoryOf(json);
    const auto optOutUrl = json::optString(json, QStringLiteral("opt_out_url"));
    broker.hasOptOut = (optOutUrl && !optOutUrl->isEmpty()) || optOutMethodOffered(json);
    broker.processingDays = json::truncatedInt(json, QStringLiteral("estimated_days"), 30);
    broker.difficulty = difficultyFromWire(json::optString(json, QStringLiteral("opt_out_difficulty")));
    broker.dataTypes = textElements(json, QStringLiteral("data_types"));
    return broker;
}

QJsonObject DataBroker::toCatalogueJson() const
{
    QJsonObject json{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("domain"), site},
        {QStringLiteral("category"), brokerCategoryWire(category)},
        {QStringLiteral("opt_out_method"), hasOptOut ? QStringLiteral("web_form") : QStringLiteral("none")},
        {QStringLiteral("processing_days"), processingDays},
        {QStringLiteral("opt_out_difficulty"), difficultyWire(difficulty)},
        {QStringLiteral("data_types"), QJsonArray::fromStringList(dataTypes)}};
    if (description)
        json.insert(QStringLiteral("description"), *description);
    return json;
}

QJsonObject DataBroker::toScanJson() const
{
    return {
        {QStringLiteral("found"), true},
        {QStringLiteral("broker_id"), id},
        {QStringLiteral("broker_name"), name},
        {QStringLiteral("broker_url"), site},
        {QStringLiteral("category"), brokerCategoryWire(category)},
        {QStringLiteral("opt_out_method"), hasOptOut ? QStringLiteral("web_form") : QStringLiteral("none")},
        {QStringLiteral("estimated_days"), processingDays},
        {QStringLiteral("opt_out_difficulty"), difficultyWire(difficulty)},
        {QStringLiteral("data_types"), QJsonArray::fromStringList(dataTypes)}};
}

int DataBroker::difficultyPercent() const
{
    return int(std::trunc(difficulty * 100));
}

FootprintScanResult FootprintScanResult::fromJson(const QJsonObject &json)
{
    if (!json::present(json, QStringLiteral("id")) || !json::present(json, QStringLiteral("status")))
        throw JsonFormatError(
            QStringLiteral("Unexpected footprint scan response: missing \"id\"/\"status\""));
    json::requiredString(json, QStringLiteral("id"));
    FootprintScanResult result;
    result.status = json::requiredString(json, QStringLiteral("status"));

    const QJsonValue findings = json.value(QStringLiteral("broker_findings"));
    if (findings.isArray())
        for (const auto &element : findings.toArray()) {
            if (!element.isObject())
                continue;
            const QJsonObject finding = element.toObject();
            const QJsonValue found = finding.value(QStringLiteral("found"));
            if (found.isBool() && found.toBool())
                result.brokers.append(DataBroker::fromScanJson(finding));
        }

    int exposures = 0;
    const QJsonValue exposureList = json.value(QStringLiteral("exposures"));
    if (exposureList.isArray())
        for (const auto &element : exposureList.toArray())
            if (element.isObject()) {
                checkExposure(element.toObject());
                ++exposures;
            }

    for (const char *key : {"completed_at", "started_at", "risk_level"})
        wire::checkString(json, QString::fromLatin1(key));
    for (const char *key : {"breaches_found", "dark_web_exposures"})
        wire::checkNumber(json, QString::fromLatin1(key));
    result.dataBrokersFound =
        json::truncatedInt(json, QStringLiteral("data_brokers_found"), int(result.brokers.size()));
    result.totalExposures = json::truncatedInt(json, QStringLiteral("total_exposures"), exposures);
    result.riskScore = json::number(json, QStringLiteral("risk_score"));
    return result;
}

QJsonObject FootprintScanResult::toJson() const
{
    QJsonArray findings;
    for (const DataBroker &broker : brokers)
        findings.append(broker.toScanJson());
    return {{QStringLiteral("id"), QString()},
            {QStringLiteral("status"), status},
            {QStringLiteral("data_brokers_found"), dataBrokersFound},
            {QStringLiteral("total_exposures"), totalExposures},
            {QStringLiteral("risk_score"), riskScore},
            {QStringLiteral("broker_findings"), findings}};
}

int FootprintScanResult::privacyScore() const
{
    const double score = std::clamp(100.0 - riskScore, 0.0, 100.0);
    return int(std::lround(score));
}

ExposureBand exposureBand(int privacyScore)
{
    if (privacyScore >= 80)
        return ExposureBand::minimal;
    if (privacyScore >= 50)
        return ExposureBand::moderate;
    return ExposureBand::high;
}

QString exposureVerdict(ExposureBand band)
{
    switch (band) {
    case ExposureBand::minimal:
        return QStringLiteral("Your data exposure is minimal");
    case ExposureBand::moderate:
        return QStringLiteral("Your data is moderately exposed");
    case ExposureBand::high:
        break;
    }
    return QStringLiteral("Your data is highly exposed");
}

DifficultyBand difficultyBand(double difficulty)
{
    if (difficulty >= 0.7)
        return DifficultyBand::hard;
    if (difficulty >= 0.4)
        return DifficultyBand::medium;
    return DifficultyBand::easy;
}

RemovalReply RemovalReply::fromJson(const QJsonObject &json)
{
    const QJsonValue id = json.value(QStringLiteral("id"));
    if (!id.isString() || id.toString().isEmpty())
        throw JsonFormatError(QStringLiteral("Unexpected removal response: missing \"id\""));
    RemovalReply reply;
    reply.id = id.toString();
    reply.status = removalStatusFromWire(json::optString(json, QStringLiteral("status")));
    const QJsonValue created = json.value(QStringLiteral("created_at"));
    const auto parsed = created.isString() ? parseIsoDateTime(created.toString()) : std::nullopt;
    reply.createdAt = parsed ? *parsed : Clock::instance().now();
    for (const char *key : {"completed_at", "confirmation_id", "notes"})
        wire::checkString(json, QString::fromLatin1(key));
    return reply;
}

int RemovalRequest::daysPending(const QDateTime &now) const
{
    const qint64 seconds = createdAt.secsTo(now);
    return seconds <= 0 ? 0 : int(seconds / 86400);
}

} // namespace kav::app
