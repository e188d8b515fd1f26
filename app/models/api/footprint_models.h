#pragma once
// Wire models of the digital-footprint endpoints: the data-broker catalogue, the brokers a footprint
// scan found, the kept part of a scan answer and the answer of a removal (opt-out) request, with the
// two enumerations of the feature and the texts and bands its screen shows.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace kav::app {

enum class BrokerCategory { peopleSearch, marketing, financial, health, background, other };

// The group heading ("People Search", ...) and the one-line description of a category.
QString brokerCategoryLabel(BrokerCategory category);
QString brokerCategoryDescription(BrokerCategory category);
// The category of a wire word (compared exactly): "healthcare" is health, "health" itself is other.
BrokerCategory brokerCategoryFromWire(QStringView word);
// The first wire word of the category ("other" for other).
QString brokerCategoryWire(BrokerCategory category);
// "BrokerCategory.peopleSearch".
QString toString(BrokerCategory category);

enum class RemovalStatus { pending, submitted, inProgress, completed, failed, rejected };

QString removalStatusLabel(RemovalStatus status);
// The status's own colour, 32-bit ARGB.
quint32 removalStatusColor(RemovalStatus status);
// The status of a removal answer's word: "queued", unknown words and none are pending; "partial" and
// "verifying" in progress; "reappeared" failed. Nothing maps to submitted.
RemovalStatus removalStatusFromWire(const std::optional<QString> &word);
// "RemovalStatus.inProgress".
QString toString(RemovalStatus status);
// Pending, submitted and in progress count as still pending.
bool isPendingStatus(RemovalStatus status);

// One data broker, from the catalogue or from a scan.
struct DataBroker {
    QString id;   // sent back in removal requests
    QString name; // shown as plain text
    QString site; // the broker's web address as the backend gave it; shown, never opened
    BrokerCategory category = BrokerCategory::other;
    std::optional<QString> description;
    bool hasOptOut = false;
    int processingDays = 30;
    double difficulty = 0.5; // 0.25 easy, 0.5 medium, 0.75 hard, 1.0 very hard
    QStringList dataTypes;

    // A catalogue entry: text "id" and "name" are required (JsonFormatError
    // `Broker entry missing "id" or "name"`).
    static DataBroker fromCatalogueJson(const QJsonObject &json);
    // A found broker of a scan answer's "broker_findings".
    static DataBroker fromScanJson(const QJsonObject &json);
    // The catalogue form and the scan form, each read back to an equal broker by its reader.
    QJsonObject toCatalogueJson() const;
    QJsonObject toScanJson() const;

    // difficulty × 100, truncated.
    int difficultyPercent() const;
    bool operator==(const DataBroker &) const = default;
};

// The kept part of a footprint scan answer.
struct FootprintScanResult {
    QString status;
    int dataBrokersFound = 0;
    int totalExposures = 0;
    QList<DataBroker> brokers; // the findings whose "found" is exactly true
    double riskScore = 0;      // 0..100, higher is worse

    // "id" and "status" are required texts (JsonFormatError
    // `Unexpected footprint scan response: missing "id"/"status"`); a value of the wrong type under any
    // key read fails the whole answer (JsonTypeError).
    static FootprintScanResult fromJson(const QJsonObject &json);
    // An answer that reads back to an equal result (with an empty "id").
    QJsonObject toJson() const;

    // 100 − risk score, to the nearest whole number (halves away from zero), within 0..100.
    int privacyScore() const;
    // The backend ran the scan and reports that it failed: it measured nothing, so there is no score.
    bool failed() const { return status == QLatin1String("failed"); }
    bool operator==(const FootprintScanResult &) const = default;
};

// How exposed a privacy score says the data is, with the verdict shown under the score.
enum class ExposureBand { minimal, moderate, high };
ExposureBand exposureBand(int privacyScore); // 80 and above minimal, 50 to 79 moderate
QString exposureVerdict(ExposureBand band);
// The band of an opt-out difficulty: 0.7 and above hard, 0.4 and above medium, else easy.
enum class DifficultyBand { easy, medium, hard };
DifficultyBand difficultyBand(double difficulty);

// What a removal answer says about the filed request.
struct RemovalReply {
    QString id;
    RemovalStatus status = RemovalStatus::pending;
    QDateTime createdAt; // the current time when absent or unreadable

    // "id" must be a non-empty text (JsonFormatError `Unexpected removal response: missing "id"`).
    static RemovalReply fromJson(const QJsonObject &json);
};

// A removal request filed in this run.
struct RemovalRequest {
    DataBroker broker;
    RemovalStatus status = RemovalStatus::pending;
    QDateTime createdAt;

    // Whole days from the filing to `now` (truncated; 0 for a filing time ahead of `now`).
    int daysPending(const QDateTime &now) const;
    bool operator==(const RemovalRequest &) const = default;
};

} // namespace kav::app
