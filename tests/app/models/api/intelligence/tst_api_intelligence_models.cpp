// Wire models of the threat-intelligence catalogue: the page envelope, the enumerations, the
// metadata decoder and the indicator, campaign, actor and MITRE records.
#include "core/clock.h"
#include "models/api/indicator_type.h"
#include "models/api/intelligence_models.h"
#include "models/api/json_blob.h"
#include "models/api/paginated_response.h"
#include "support/json_samples.h"
#include "support/parse_outcome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace kav::app;

namespace {

QJsonObject parse(const QByteArray &json)
{
    return kav::test::jsonObject(json);
}

QJsonObject sample(const QString &name)
{
    return kav::test::sampleObject(QStringLiteral("intelligence/") + name);
}

QDateTime utc(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

// "ok", "type" (JsonTypeError) or "format: <message>" (JsonFormatError) for a parse.
template<typename F> QString outcome(F &&parseIt)
{
    return kav::test::parseOutcome(std::forward<F>(parseIt));
}

struct Item {
    QString id;
    static Item fromJson(const QJsonObject &json) { return {json::string(json, QStringLiteral("id"))}; }
};

} // namespace

class TestApiIntelligenceModels : public QObject {
    Q_OBJECT

    ManualClock m_clock{QDateTime(QDate(2026, 1, 1), QTime(12, 0))};

private slots:
    void initTestCase() { Clock::setInstance(&m_clock); }
    void cleanupTestCase() { Clock::setInstance(nullptr); }

    // ---- page envelope

    void page_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // item ids joined by ",", or the outcome of a failure

        const QString missing = QStringLiteral("format: Unexpected list response: missing \"data\" array");
        QTest::newRow("empty page") << QByteArray(R"({"data": []})") << "";
        QTest::newRow("items in order, full envelope")
            << QByteArray(R"({"data": [{"id": "b"}, {"id": "a"}], "total": 2, "limit": 100, "page": 1,
                              "has_more": false})")
            << "b,a";
        QTest::newRow("no has_more, no page") << QByteArray(R"({"data": [{"id": "x"}], "total": 7})") << "x";
        QTest::newRow("integral real counts")
            << QByteArray(R"({"data": [], "total": 3.0, "page": 1.0})") << "";
        QTest::newRow("null envelope keys")
            << QByteArray(R"({"data": [], "total": null, "has_more": null})") << "";
        QTest::newRow("total as text") << QByteArray(R"({"data": [], "total": "3"})") << "type";
        QTest::newRow("limit with a fraction") << QByteArray(R"({"data": [], "limit": 2.5})") << "type";
        QTest::newRow("page as bool") << QByteArray(R"({"data": [], "page": true})") << "type";
        QTest::newRow("has_more as number") << QByteArray(R"({"data": [], "has_more": 1})") << "type";
        QTest::newRow("item not an object") << QByteArray(R"({"data": [{"id": "a"}, 1]})") << "type";
        QTest::newRow("items under another key") << QByteArray(R"({"items": []})") << missing;
        QTest::newRow("data is an object") << QByteArray(R"({"data": {}})") << missing;
        QTest::newRow("data is null") << QByteArray(R"({"data": null})") << missing;
    }

    void page()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QStringList ids;
        const QString result = outcome([&] {
            const auto page = PaginatedResponse<Item>::fromJson(parse(body));
            for (const Item &item : page.data)
                ids << item.id;
        });
        QCOMPARE(result == u"ok" ? ids.join(u',') : result, expected);
    }

    // ---- enumerations

    void indicatorTypeWireStrings()
    {
        const QList<QPair<IndicatorType, QString>> members{
            {IndicatorType::domain, "domain"},
            {IndicatorType::ipv4, "ipv4"},
            {IndicatorType::ipv6, "ipv6"},
            {IndicatorType::url, "url"},
            {IndicatorType::sha256, "sha256"},
            {IndicatorType::sha1, "sha1"},
            {IndicatorType::md5, "md5"},
            {IndicatorType::email, "email"},
            {IndicatorType::phoneNumber, "phone_number"},
            {IndicatorType::processName, "process_name"},
            {IndicatorType::bundleId, "bundle_id"},
            {IndicatorType::packageName, "package_name"},
            {IndicatorType::ssid, "ssid"},
            {IndicatorType::certificate, "certificate"},
            {IndicatorType::unknown, "unknown"},
        };
        for (const auto &[member, wire] : members) {
            QCOMPARE(wireString(member), wire);
            QCOMPARE(indicatorTypeFromString(wire), member);
        }
        QCOMPARE(memberName(IndicatorType::phoneNumber), QStringLiteral("phoneNumber"));
        QCOMPARE(memberName(IndicatorType::bundleId), QStringLiteral("bundleId"));
    }

    void unknownNamesFallBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("upper case") << "Domain";
        QTest::newRow("surrounding space") << " domain ";
        QTest::newRow("member name instead of wire string") << "phoneNumber";
        QTest::newRow("empty") << "";
        QTest::newRow("other word") << "windows";
    }

    void unknownNamesFallBack()
    {
        QFETCH(QString, text);
        QCOMPARE(indicatorTypeFromString(text), IndicatorType::unknown);
        QCOMPARE(actorTypeFromString(text), ActorType::unknown);
        QCOMPARE(actorMotivationFromString(text), ActorMotivation::unknown);
        QCOMPARE(severityLevelFromString(text), SeverityLevel::unknown);
        QCOMPARE(threatPlatformFromString(text), ThreatPlatform::unknown);
    }

    void actorEnumerations()
    {
        for (ActorType type : {ActorType::nationState, ActorType::criminalGroup, ActorType::hacktivist,
                               ActorType::insider, ActorType::unknown})
            QCOMPARE(actorTypeFromString(wireString(type)), type);
        QCOMPARE(wireString(ActorType::nationState), QStringLiteral("nation_state"));
        for (ActorMotivation motivation : {ActorMotivation::financial, ActorMotivation::espionage,
                                           ActorMotivation::sabotage, ActorMotivation::hacktivism})
            QCOMPARE(actorMotivationFromString(wireString(motivation)), motivation);
    }

    // ---- metadata decoder

    void jsonBlob_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<QByteArray>("expected"); // compact JSON of the object, "none" for nullopt

        const QByteArray objectText = R"({"a":1,"b":"x"})";
        QTest::newRow("object") << QJsonValue(parse(objectText)) << objectText;
        QTest::newRow("JSON text of an object") << QJsonValue(QString::fromUtf8(objectText)) << objectText;
        QTest::newRow("base64 of the text")
            << QJsonValue(QString::fromLatin1(objectText.toBase64())) << objectText;
        QTest::newRow("base64 of UTF-8 text")
            << QJsonValue(QString::fromLatin1(QByteArray(R"({"n":"é"})").toBase64()))
            << QByteArray(R"({"n":"é"})");
        QTest::newRow("prose") << QJsonValue(QStringLiteral("just some words")) << QByteArray("none");
        QTest::newRow("number") << QJsonValue(42) << QByteArray("none");
        QTest::newRow("empty string") << QJsonValue(QString()) << QByteArray("none");
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << QByteArray("none");
        QTest::newRow("array") << QJsonValue(QJsonArray{1, 2}) << QByteArray("none");
        QTest::newRow("JSON text of an array") << QJsonValue(QStringLiteral("[1,2]")) << QByteArray("none");
        QTest::newRow("base64 of an array")
            << QJsonValue(QString::fromLatin1(QByteArray("[1]").toBase64())) << QByteArray("none");
        QTest::newRow("base64 of invalid UTF-8")
            << QJsonValue(QString::fromLatin1(QByteArray("{\"a\":\"\xff\"}").toBase64()))
            << QByteArray("none");
        QTest::newRow("base64 of prose") << QJsonValue(QStringLiteral("aGVsbG8=")) << QByteArray("none");
    }

    void jsonBlob()
    {
        QFETCH(QJsonValue, value);
        QFETCH(QByteArray, expected);
        const auto blob = parseJsonBlob(value);
        QCOMPARE(blob ? QJsonDocument(*blob).toJson(QJsonDocument::Compact) : QByteArray("none"), expected);
    }

    // ---- indicators

    void indicatorFromSample()
    {
        const auto page =
            PaginatedResponse<ThreatIndicator>::fromJson(sample(QStringLiteral("indicators_page.json")));
        QCOMPARE(page.data.size(), 3);

        const ThreatIndicator &full = page.data.at(0);
        QCOMPARE(full.id, QStringLiteral("ioc-1"));
        QCOMPARE(full.value, QStringLiteral("evil.example"));
        QCOMPARE(full.type, IndicatorType::domain);
        QCOMPARE(full.severity, SeverityLevel::critical);
        QCOMPARE(full.confidence, 0.95);
        QCOMPARE(full.tags, (QStringList{"phishing", "banking"}));
        QCOMPARE(full.platforms, (QList<ThreatPlatform>{ThreatPlatform::android, ThreatPlatform::unknown}));
        QCOMPARE(full.sourceName, std::optional<QString>(QStringLiteral("Community feed")));
        QCOMPARE(full.campaignId, std::optional<QString>(QStringLiteral("camp-1")));
        QCOMPARE(full.firstSeen, std::optional<QDateTime>(utc(2025, 12, 1, 8)));
        QCOMPARE(full.updatedAt, utc(2026, 1, 1));
        QCOMPARE(full.metadata->value(QStringLiteral("asn")).toInt(), 64500);
        QCOMPARE(full.mitreTechniques, std::optional<QStringList>(QStringList{"T1566"}));

        // "High" is not a wire string; a whole-number confidence stays as sent; metadata as JSON text.
        const ThreatIndicator &phone = page.data.at(1);
        QCOMPARE(phone.type, IndicatorType::phoneNumber);
        QCOMPARE(phone.severity, SeverityLevel::unknown);
        QCOMPARE(phone.confidence, 85.0);
        QCOMPARE(phone.metadata->value(QStringLiteral("carrier")).toString(), QStringLiteral("example"));
        QVERIFY(!phone.firstSeen);
        QVERIFY(!phone.mitreTechniques);
        QCOMPARE(phone.createdAt, m_clock.now());

        // Base64-encoded metadata.
        QCOMPARE(page.data.at(2).metadata->value(QStringLiteral("family")).toString(),
                 QStringLiteral("pegasus"));
    }

    void indicatorDefaults()
    {
        const ThreatIndicator indicator = ThreatIndicator::fromJson({});
        QCOMPARE(indicator.id, QString());
        QCOMPARE(indicator.type, IndicatorType::unknown);
        QCOMPARE(indicator.severity, SeverityLevel::unknown);
        QCOMPARE(indicator.confidence, 0.0);
        QVERIFY(indicator.tags.isEmpty() && indicator.platforms.isEmpty());
        QVERIFY(!indicator.description && !indicator.sourceId && !indicator.metadata &&
                !indicator.mitreTechniques);
        QCOMPARE(indicator.createdAt, m_clock.now());
        QCOMPARE(indicator.updatedAt, m_clock.now());
    }

    void indicatorTolerance_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first_seen not a date") << QByteArray(R"({"first_seen": "yesterday"})") << "ok";
        QTest::newRow("first_seen a number") << QByteArray(R"({"first_seen": 1700000000})") << "ok";
        QTest::newRow("metadata prose") << QByteArray(R"({"metadata": "plain words"})") << "ok";
        QTest::newRow("value a number") << QByteArray(R"({"value": 3})") << "type";
        QTest::newRow("type a number") << QByteArray(R"({"type": 1})") << "type";
        QTest::newRow("confidence as text") << QByteArray(R"({"confidence": "high"})") << "type";
        QTest::newRow("tags a string") << QByteArray(R"({"tags": "phishing"})") << "type";
        QTest::newRow("platform not a string") << QByteArray(R"({"platforms": ["android", 2]})") << "type";
        QTest::newRow("mitre_techniques an object") << QByteArray(R"({"mitre_techniques": {}})") << "type";
    }

    void indicatorTolerance()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QCOMPARE(outcome([&] { ThreatIndicator::fromJson(parse(json)); }), expected);
    }

    void indicatorToJson()
    {
        const auto page =
            PaginatedResponse<ThreatIndicator>::fromJson(sample(QStringLiteral("indicators_page.json")));
        const QJsonObject full = page.data.at(0).toJson();
        QCOMPARE(full.size(), 18);
        QCOMPARE(full.value("type").toString(), QStringLiteral("domain"));
        QCOMPARE(full.value("platforms").toArray(), (QJsonArray{"android", "unknown"}));
        QCOMPARE(full.value("metadata").toObject().value("registrar").toString(),
                 QStringLiteral("Example Registrar"));

        const QJsonObject sparse = page.data.at(2).toJson();
        QVERIFY(sparse.value("first_seen").isNull());
        QVERIFY(sparse.value("mitre_techniques").isNull());
        QVERIFY(sparse.value("description").isNull());

        // What toJson writes reads back to the same record.
        const ThreatIndicator again = ThreatIndicator::fromJson(full);
        QCOMPARE(again.firstSeen, page.data.at(0).firstSeen);
        QCOMPARE(again.createdAt, page.data.at(0).createdAt);
        QCOMPARE(again.platforms, page.data.at(0).platforms);
        QCOMPARE(again.metadata, page.data.at(0).metadata);
    }

    void checkRequestAndResult()
    {
        QCOMPARE(IndicatorCheckRequest{QStringLiteral("evil.example")}.toJson(),
                 QJsonObject({{"value", "evil.example"}}));

        const QJsonArray results = sample(QStringLiteral("check_results.json")).value("results").toArray();
        const IndicatorCheckResult threat = IndicatorCheckResult::fromJson(results.at(0).toObject());
        QVERIFY(threat.isThreat);
        QCOMPARE(threat.type, std::optional<IndicatorType>(IndicatorType::domain));
        QCOMPARE(threat.severity, std::optional<SeverityLevel>(SeverityLevel::critical));
        QCOMPARE(threat.confidence, std::optional<double>(0.95));
        QCOMPARE(threat.campaignName, std::optional<QString>(QStringLiteral("Operation Nightfall")));

        // Without "type" there is no type at all (not `unknown`); without "is_threat" no threat.
        const IndicatorCheckResult clean = IndicatorCheckResult::fromJson(results.at(1).toObject());
        QCOMPARE(clean.value, QStringLiteral("example.org"));
        QVERIFY(!clean.isThreat);
        QVERIFY(!clean.type && !clean.severity && !clean.confidence && !clean.tags && !clean.mitreTechniques);

        const auto unmatched = IndicatorCheckResult::fromJson(parse(R"({"type": "Domain"})"));
        QCOMPARE(unmatched.type, std::optional<IndicatorType>(IndicatorType::unknown));
        QCOMPARE(outcome([] { IndicatorCheckResult::fromJson(parse(R"({"is_threat": "yes"})")); }),
                 QStringLiteral("type"));
    }

    // ---- campaigns and actors

    void campaignFromSample()
    {
        const auto page =
            PaginatedResponse<Campaign>::fromJson(sample(QStringLiteral("campaigns_page.json")));
        QCOMPARE(page.data.size(), 1);
        const Campaign &campaign = page.data.at(0);
        QCOMPARE(campaign.name, QStringLiteral("Operation Nightfall"));
        QCOMPARE(campaign.objective, std::optional<QString>(QStringLiteral("Credential theft")));
        QCOMPARE(campaign.firstSeen, std::optional<QDateTime>(QDateTime(QDate(2025, 11, 15), QTime(0, 0))));
        QVERIFY(campaign.isActive);
        QCOMPARE(campaign.targetedCountries, (QStringList{"DE", "FR"}));
        QCOMPARE(campaign.indicatorCount, 128);
        QCOMPARE(campaign.severity, SeverityLevel::high);
        QCOMPARE(campaign.updatedAt, m_clock.now()); // "not a date"
        QCOMPARE(campaign.metadata->value("source").toString(), QStringLiteral("internal"));

        const QJsonObject json = campaign.toJson();
        QCOMPARE(json.size(), 18);
        QCOMPARE(json.value("severity").toString(), QStringLiteral("high"));
        QCOMPARE(json.value("indicator_count").toInteger(), 128);
        QCOMPARE(Campaign::fromJson(json).firstSeen, campaign.firstSeen);
    }

    void campaignFields_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("expected"); // "<indicatorCount>/<firstSeen valid>/<createdAt is now>"
        QTest::newRow("empty") << QByteArray("{}") << "0/none/now";
        QTest::newRow("dates that are no dates")
            << QByteArray(R"({"first_seen": "soon", "created_at": "later"})") << "0/none/now";
        QTest::newRow("fractional count truncated")
            << QByteArray(R"({"indicator_count": 3.9})") << "3/none/now";
        QTest::newRow("negative count truncated toward zero")
            << QByteArray(R"({"indicator_count": -2.7})") << "-2/none/now";
        QTest::newRow("parsed dates")
            << QByteArray(R"({"first_seen": "2025-01-02T03:04:05Z", "created_at": "2025-01-02"})")
            << "0/set/parsed";
        QTest::newRow("count as text") << QByteArray(R"({"indicator_count": "5"})") << "type";
        QTest::newRow("is_active as text") << QByteArray(R"({"is_active": "true"})") << "type";
    }

    void campaignFields()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, expected);
        QString summary;
        const QString result = outcome([&] {
            const Campaign campaign = Campaign::fromJson(parse(json));
            summary = QStringLiteral("%1/%2/%3")
                          .arg(campaign.indicatorCount)
                          .arg(campaign.firstSeen ? "set" : "none")
                          .arg(campaign.createdAt == m_clock.now() ? "now" : "parsed");
        });
        QCOMPARE(result == u"ok" ? summary : result, expected);
    }

    void actorFromSample()
    {
        const auto page =
            PaginatedResponse<ThreatActor>::fromJson(sample(QStringLiteral("actors_page.json")));
        const ThreatActor &actor = page.data.at(0);
        QCOMPARE(actor.type, ActorType::criminalGroup);
        QCOMPARE(actor.motivations,
                 (QList<ActorMotivation>{ActorMotivation::financial, ActorMotivation::espionage,
                                         ActorMotivation::unknown}));
        QCOMPARE(actor.indicatorCount, 340);
        QCOMPARE(actor.sophisticationLevel, SeverityLevel::medium);
        QCOMPARE(actor.references, std::optional<QStringList>(QStringList{"https://example.org/report"}));
        QVERIFY(!actor.lastSeen);
        QCOMPARE(actor.tools, QStringList{"FakeBank"});

        const QJsonObject json = actor.toJson();
        QCOMPARE(json.size(), 21);
        QCOMPARE(json.value("type").toString(), QStringLiteral("criminal_group"));
        QCOMPARE(json.value("motivations").toArray(), (QJsonArray{"financial", "espionage", "unknown"}));
        QVERIFY(json.value("last_seen").isNull());

        QCOMPARE(ThreatActor::fromJson(parse(R"({"type": "nation_state"})")).type, ActorType::nationState);
        QCOMPARE(ThreatActor::fromJson(parse(R"({"type": "nationState"})")).type, ActorType::unknown);
        QVERIFY(!ThreatActor::fromJson({}).references);
        QCOMPARE(outcome([] { ThreatActor::fromJson(parse(R"({"motivations": [1]})")); }),
                 QStringLiteral("type"));
    }

    // ---- MITRE

    void mitreRecords()
    {
        const QJsonArray tactics = sample(QStringLiteral("mitre_tactics.json")).value("tactics").toArray();
        const MitreTactic tactic = MitreTactic::fromJson(tactics.at(0).toObject());
        QCOMPARE(tactic.id, QStringLiteral("TA0001"));
        QCOMPARE(tactic.shortName, std::optional<QString>(QStringLiteral("initial-access")));
        QVERIFY(!MitreTactic::fromJson(tactics.at(1).toObject()).description);

        const QJsonArray techniques =
            sample(QStringLiteral("mitre_techniques.json")).value("techniques").toArray();
        const MitreTechnique technique = MitreTechnique::fromJson(techniques.at(0).toObject());
        QCOMPARE(technique.tacticId, QStringLiteral("TA0001"));
        QCOMPARE(technique.platforms, (QStringList{"Windows", "Android"}));
        QCOMPARE(technique.mitigations, std::optional<QStringList>(QStringList{"M1049"}));
        const MitreTechnique sub = MitreTechnique::fromJson(techniques.at(1).toObject());
        QVERIFY(!sub.mitigations && !sub.url && sub.platforms.isEmpty());
    }

    void mitreDroppedKeysAreTypeChecked_data()
    {
        QTest::addColumn<bool>("tactic");
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("technique_count as text") << true << QByteArray(R"({"technique_count": "9"})");
        QTest::newRow("domain as number") << true << QByteArray(R"({"domain": 1})");
        QTest::newRow("is_subtechnique as text") << false << QByteArray(R"({"is_subtechnique": "no"})");
        QTest::newRow("parent_id as number") << false << QByteArray(R"({"parent_id": 5})");
        QTest::newRow("detections as object") << false << QByteArray(R"({"detections": {}})");
        QTest::newRow("tactic_name as bool") << false << QByteArray(R"({"tactic_name": true})");
    }

    void mitreDroppedKeysAreTypeChecked()
    {
        QFETCH(bool, tactic);
        QFETCH(QByteArray, json);
        const QString result = outcome([&] {
            if (tactic)
                MitreTactic::fromJson(parse(json));
            else
                MitreTechnique::fromJson(parse(json));
        });
        QCOMPARE(result, QStringLiteral("type"));
    }
};

QTEST_GUILESS_MAIN(TestApiIntelligenceModels)
#include "tst_api_intelligence_models.moc"
