// The digital footprint: what a scan sends and keeps (the privacy score included), how catalogue and
// scan answers are read, the removal statuses and their texts, batch removal, and that every failure
// keeps the earlier data and leaves its text behind.
#include "providers/digital_footprint_provider.h"

#include "support/await.h"
#include "support/endpoint_fixture.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace kav::app;
using kav::test::await;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;
using kav::test::RecordedRequest;

namespace {

const QString ScanPath = QStringLiteral("/api/v1/footprint/scan");
const QString BrokersPath = QStringLiteral("/api/v1/footprint/brokers");
const QString RemovalPath = QStringLiteral("/api/v1/footprint/removal");

QJsonObject scanReply(QJsonObject extra = {})
{
    QJsonObject reply{{"id", "scan-1"}, {"status", "completed"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        reply.insert(it.key(), it.value());
    return reply;
}

DataBroker broker(const QString &id)
{
    DataBroker b;
    b.id = id;
    b.name = QStringLiteral("Broker ") + id;
    return b;
}

} // namespace

Q_DECLARE_METATYPE(kav::test::FakeResponse)

class TestDigitalFootprintProvider : public QObject {
    Q_OBJECT

    EndpointFixture env{EndpointFixture::deferred};

private Q_SLOTS:
    void init() { env.setUp(); }
    void cleanup() { env.tearDown(); }

    void freshProviderHasNothingAndAsksNothing()
    {
        DigitalFootprintProvider provider;
        QVERIFY(provider.brokers().isEmpty());
        QVERIFY(provider.requests().isEmpty());
        QVERIFY(!provider.lastScanResult());
        QVERIFY(!provider.isLoading() && !provider.isScanning() && !provider.isRequestingRemoval());
        QCOMPARE(provider.scanProgress(), 0.0);
        QTest::qWait(20);
        QVERIFY(env.backend().requests().isEmpty());
    }

    void scanRequestBody_data()
    {
        QTest::addColumn<QString>("fullName");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QJsonObject>("added");
        QTest::newRow("e-mail only") << ""
                                     << "" << QJsonObject{};
        QTest::newRow("single name") << "Ana"
                                     << "" << QJsonObject{{"first_name", "Ana"}};
        QTest::newRow("three words") << "Ana Maria Lopez"
                                     << "+1 555"
                                     << QJsonObject{{"first_name", "Ana"},
                                                    {"last_name", "Lopez"},
                                                    {"full_name", "Ana Lopez"},
                                                    {"phone", "+1 555"}};
        QTest::newRow("leading blank names nobody first") << " Lopez"
                                                          << "" << QJsonObject{{"last_name", "Lopez"}};
    }
    void scanRequestBody()
    {
        QFETCH(QString, fullName);
        QFETCH(QString, phone);
        QFETCH(QJsonObject, added);
        env.backend().on("POST", ScanPath, FakeResponse::json(scanReply()));
        DigitalFootprintProvider provider;
        const PersonName name = PersonName::split(fullName);
        await(provider.scan(QStringLiteral(" Ana@Example.com"), name.first, name.last,
                            phone.isEmpty() ? std::nullopt : std::optional<QString>(phone)));
        QJsonObject expected{{"email", " Ana@Example.com"},  {"scan_type", "full"},
                             {"include_dark_web", true},     {"include_data_brokers", true},
                             {"include_social_media", true}, {"include_breaches", true}};
        for (auto it = added.begin(); it != added.end(); ++it)
            expected.insert(it.key(), it.value());
        QCOMPARE(env.onlyRequest().json().toObject(), expected);
    }

    void privacyScore_data()
    {
        QTest::addColumn<QJsonValue>("risk");
        QTest::addColumn<int>("score");
        QTest::addColumn<QString>("verdict");
        QTest::newRow("37.5 rounds away from zero")
            << QJsonValue(37.5) << 63 << "Your data is moderately exposed";
        QTest::newRow("20 is minimal") << QJsonValue(20) << 80 << "Your data exposure is minimal";
        QTest::newRow("21 is moderate") << QJsonValue(21) << 79 << "Your data is moderately exposed";
        QTest::newRow("51 is high") << QJsonValue(51) << 49 << "Your data is highly exposed";
        QTest::newRow("above 100") << QJsonValue(140) << 0 << "Your data is highly exposed";
        QTest::newRow("negative") << QJsonValue(-5) << 100 << "Your data exposure is minimal";
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 100
                                << "Your data exposure is minimal";
    }
    void privacyScore()
    {
        QFETCH(QJsonValue, risk);
        QFETCH(int, score);
        QFETCH(QString, verdict);
        QJsonObject reply = scanReply();
        if (!risk.isUndefined())
            reply.insert("risk_score", risk);
        const FootprintScanResult result = FootprintScanResult::fromJson(reply);
        QCOMPARE(result.privacyScore(), score);
        QCOMPARE(exposureVerdict(exposureBand(result.privacyScore())), verdict);
    }

    void scanAnswers_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QStringList>("brokerNames");
        QTest::addColumn<int>("brokersFound");
        QTest::addColumn<int>("exposures");
        const QJsonArray findings{QJsonObject{{"found", true}, {"broker_name", "A"}},
                                  QJsonObject{{"found", false}, {"broker_name", "B"}},
                                  QJsonObject{{"broker_name", "C"}},
                                  QJsonObject{{"found", "true"}, {"broker_name", "D"}},
                                  QJsonObject{{"found", true}},
                                  7};
        const QJsonArray exposures{QJsonObject{{"type", "email"}}, QJsonObject{}, "x"};
        QTest::newRow("counts from the entries")
            << scanReply({{"broker_findings", findings}, {"exposures", exposures}}) << true
            << QStringList{"A", "Unknown broker"} << 2 << 2;
        QTest::newRow("counts from the answer")
            << scanReply({{"broker_findings", findings}, {"data_brokers_found", 9.8}, {"total_exposures", 4}})
            << true << QStringList{"A", "Unknown broker"} << 9 << 4;
        QTest::newRow("failed status is kept")
            << scanReply({{"status", "failed"}}) << true << QStringList() << 0 << 0;
        QTest::newRow("no id") << QJsonObject{{"status", "completed"}} << false << QStringList() << 0 << 0;
        QTest::newRow("null status") << QJsonObject{{"id", "s"}, {"status", QJsonValue()}} << false
                                     << QStringList() << 0 << 0;
        QTest::newRow("numeric id") << QJsonObject{{"id", 5}, {"status", "completed"}} << false
                                    << QStringList() << 0 << 0;
        QTest::newRow("risk as text")
            << scanReply({{"risk_score", "high"}}) << false << QStringList() << 0 << 0;
        QTest::newRow("exposure with a numeric source")
            << scanReply({{"exposures", QJsonArray{QJsonObject{{"source", 3}}}}}) << false << QStringList()
            << 0 << 0;
        QTest::newRow("found broker with a numeric name")
            << scanReply({{"broker_findings", QJsonArray{QJsonObject{{"found", true}, {"broker_name", 1}}}}})
            << false << QStringList() << 0 << 0;
        QTest::newRow("completed_at not text")
            << scanReply({{"completed_at", 1}}) << false << QStringList() << 0 << 0;
    }
    void scanAnswers()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(bool, accepted);
        QFETCH(QStringList, brokerNames);
        QFETCH(int, brokersFound);
        QFETCH(int, exposures);
        env.backend().onSequence(
            "POST", ScanPath,
            {FakeResponse::json(scanReply({{"risk_score", 10}})), FakeResponse::json(reply)});
        DigitalFootprintProvider provider;
        QVERIFY(await(provider.scan(QStringLiteral("a@b.example"))));
        const auto result = await(provider.scan(QStringLiteral("a@b.example")));
        QCOMPARE(bool(result), accepted);
        QVERIFY(!provider.isScanning());
        QVERIFY(provider.lastScanResult());
        if (!accepted) {
            QCOMPARE(provider.scanProgress(), 0.0);
            QCOMPARE(provider.lastScanResult()->riskScore, 10.0); // the earlier result stays
            QVERIFY(provider.scanError()->startsWith(QStringLiteral("Failed to scan digital footprint: ")));
            return;
        }
        QCOMPARE(provider.scanProgress(), 1.0);
        QVERIFY(!provider.scanError());
        QCOMPARE(*provider.lastScanResult(), *result);
        QStringList names;
        for (const DataBroker &found : result->brokers)
            names << found.name;
        QCOMPARE(names, brokerNames);
        QCOMPARE(result->dataBrokersFound, brokersFound);
        QCOMPARE(result->totalExposures, exposures);
        QCOMPARE(result->failed(), reply.value("status") == QLatin1String("failed"));
    }

    void catalogueEntries_data()
    {
        QTest::addColumn<QJsonObject>("entry");
        QTest::addColumn<QString>("category");
        QTest::addColumn<bool>("optOut");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("difficultyPercent");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QStringList>("dataTypes");
        const QJsonObject base{{"id", "b"}, {"name", "B"}};
        auto with = [&base](QJsonObject extra) {
            QJsonObject entry = base;
            for (auto it = extra.begin(); it != extra.end(); ++it)
                entry.insert(it.key(), it.value());
            return entry;
        };
        QTest::newRow("defaults") << base << "Other" << false << 30 << 50 << "" << QStringList();
        QTest::newRow("advertising is marketing") << with({{"category", "advertising"},
                                                           {"opt_out_method", "web_form"},
                                                           {"opt_out_difficulty", "easy"}})
                                                  << "Marketing" << true << 30 << 25 << "" << QStringList();
        QTest::newRow("capitalised word is other")
            << with({{"category", "Advertising"}}) << "Other" << false << 30 << 50 << "" << QStringList();
        QTest::newRow("health itself is other")
            << with({{"category", "health"}}) << "Other" << false << 30 << 50 << "" << QStringList();
        QTest::newRow("healthcare is health") << with({{"category", "healthcare"},
                                                       {"opt_out_method", "none"},
                                                       {"opt_out_difficulty", "very_hard"}})
                                              << "Health" << false << 30 << 100 << "" << QStringList();
        QTest::newRow("background check")
            << with({{"category", "background_check"}, {"processing_days", 12.9}, {"site_url", "s.example"}})
            << "Background Check" << false << 12 << 50 << "s.example" << QStringList();
        QTest::newRow("domain wins over site_url and only text data types count")
            << with({{"domain", "d.example"},
                     {"site_url", "s.example"},
                     {"opt_out_difficulty", "hard"},
                     {"data_types", QJsonArray{"name", 3, "address"}}})
            << "Other" << false << 30 << 75 << "d.example" << QStringList{"name", "address"};
        QTest::newRow("data types not a list")
            << with({{"data_types", "name"}}) << "Other" << false << 30 << 50 << "" << QStringList();
    }
    void catalogueEntries()
    {
        QFETCH(QJsonObject, entry);
        QFETCH(QString, category);
        QFETCH(bool, optOut);
        QFETCH(int, days);
        QFETCH(int, difficultyPercent);
        QFETCH(QString, site);
        QFETCH(QStringList, dataTypes);
        const DataBroker read = DataBroker::fromCatalogueJson(entry);
        QCOMPARE(brokerCategoryLabel(read.category), category);
        QCOMPARE(read.hasOptOut, optOut);
        QCOMPARE(read.processingDays, days);
        QCOMPARE(read.difficultyPercent(), difficultyPercent);
        QCOMPARE(read.site, site);
        QCOMPARE(read.dataTypes, dataTypes);
        QCOMPARE(DataBroker::fromCatalogueJson(read.toCatalogueJson()), read);
    }

    void catalogueLoads_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("entry not an object")
            << FakeResponse::json(QJsonArray{QJsonObject{{"id", "x"}, {"name", "X"}}, 3})
            << "Failed to load data brokers: Unexpected broker entry in response";
        QTest::newRow("entry without a name")
            << FakeResponse::json(QJsonArray{QJsonObject{{"id", "x"}}})
            << "Failed to load data brokers: Broker entry missing \"id\" or \"name\"";
        QTest::newRow("not a list")
            << FakeResponse::json(QJsonObject{{"brokers", QJsonArray{}}})
            << "Failed to load data brokers: Unexpected brokers response: expected a JSON "
               "array";
        QTest::newRow("refused") << FakeResponse::json(QJsonObject{{"message", "Forbidden"}}, 403)
                                 << "Failed to load data brokers: Forbidden";
    }
    void catalogueLoads()
    {
        QFETCH(FakeResponse, answer);
        QFETCH(QString, error);
        env.backend().onSequence(
            "GET", BrokersPath,
            {FakeResponse::json(QJsonArray{QJsonObject{{"id", "a"}, {"name", "A"}, {"category", "financial"}},
                                           QJsonObject{{"id", "b"}, {"name", "B"}}}),
             answer});
        DigitalFootprintProvider provider;
        QSignalSpy changes(&provider, &DigitalFootprintProvider::changed);
        await(provider.init());
        QCOMPARE(changes.count(), 3); // loading, catalogue, loaded
        QCOMPARE(provider.brokers().size(), 2);
        QVERIFY(provider.catalogueLoaded() && !provider.catalogueError());
        env.clock().advance(std::chrono::minutes(6)); // past the client's cache of the answer
        await(provider.loadBrokers());
        QCOMPARE(provider.brokers().size(), 2); // kept
        QCOMPARE(provider.catalogueError().value_or(QString()), error);
        QVERIFY(!provider.isLoading());
    }

    void groupsFollowFirstAppearance()
    {
        QList<DataBroker> brokers;
        for (const auto &[id, category] :
             {std::pair{"1", BrokerCategory::marketing}, std::pair{"2", BrokerCategory::peopleSearch},
              std::pair{"3", BrokerCategory::marketing}, std::pair{"4", BrokerCategory::other}}) {
            DataBroker b = broker(QString::fromLatin1(id));
            b.category = category;
            brokers << b;
        }
        const QList<BrokerGroup> groups = DigitalFootprintProvider::groupByCategory(brokers);
        QCOMPARE(groups.size(), 3);
        QVERIFY(groups[0].category == BrokerCategory::marketing);
        QCOMPARE(groups[0].brokers.size(), 2);
        QCOMPARE(groups[0].brokers[1].id, QStringLiteral("3"));
        QVERIFY(groups[1].category == BrokerCategory::peopleSearch);
        QVERIFY(groups[2].category == BrokerCategory::other);
    }

    void removalStatuses_data()
    {
        QTest::addColumn<QJsonValue>("status");
        QTest::addColumn<QString>("label");
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<bool>("pending");
        QTest::addColumn<bool>("completed");
        QTest::newRow("pending") << QJsonValue("pending") << "Pending" << 0xFF9E9E9Eu << true << false;
        QTest::newRow("queued") << QJsonValue("queued") << "Pending" << 0xFF9E9E9Eu << true << false;
        QTest::newRow("unknown word") << QJsonValue("mailed") << "Pending" << 0xFF9E9E9Eu << true << false;
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << "Pending" << 0xFF9E9E9Eu << true
                                << false;
        QTest::newRow("submitted is never read")
            << QJsonValue("submitted") << "Pending" << 0xFF9E9E9Eu << true << false;
        QTest::newRow("in progress") << QJsonValue("in_progress") << "In Progress" << 0xFFFF9800u << true
                                     << false;
        QTest::newRow("verifying") << QJsonValue("verifying") << "In Progress" << 0xFFFF9800u << true
                                   << false;
        QTest::newRow("partial") << QJsonValue("partial") << "In Progress" << 0xFFFF9800u << true << false;
        QTest::newRow("completed") << QJsonValue("completed") << "Completed" << 0xFF4CAF50u << false << true;
        QTest::newRow("failed") << QJsonValue("failed") << "Failed" << 0xFFFF1744u << false << false;
        QTest::newRow("reappeared") << QJsonValue("reappeared") << "Failed" << 0xFFFF1744u << false << false;
        QTest::newRow("rejected") << QJsonValue("rejected") << "Rejected" << 0xFFFF5722u << false << false;
    }
    void removalStatuses()
    {
        QFETCH(QJsonValue, status);
        QFETCH(QString, label);
        QFETCH(quint32, colour);
        QFETCH(bool, pending);
        QFETCH(bool, completed);
        QJsonObject reply{{"id", "rm-1"}};
        if (!status.isUndefined())
            reply.insert("status", status);
        env.backend().on("POST", RemovalPath, FakeResponse::json(reply));
        DigitalFootprintProvider provider;
        const auto request = await(provider.requestRemoval(broker("brk-1")));
        QVERIFY(request);
        QCOMPARE(env.onlyRequest().json().toObject(), QJsonObject({{"broker_id", "brk-1"}}));
        QCOMPARE(removalStatusLabel(request->status), label);
        QCOMPARE(removalStatusColor(request->status), colour);
        QCOMPARE(provider.requests().size(), 1);
        QCOMPARE(provider.pendingRequests().size(), pending ? 1 : 0);
        QCOMPARE(provider.completedRequests().size(), completed ? 1 : 0);
        QCOMPARE(provider.requestsCompleted(), completed ? 1 : 0);
        QVERIFY(!provider.isRequestingRemoval());
    }

    void enumerationTexts()
    {
        QCOMPARE(toString(RemovalStatus::inProgress), QStringLiteral("RemovalStatus.inProgress"));
        QCOMPARE(toString(BrokerCategory::peopleSearch), QStringLiteral("BrokerCategory.peopleSearch"));
        QCOMPARE(removalStatusLabel(RemovalStatus::submitted), QStringLiteral("Submitted"));
        QCOMPARE(removalStatusColor(RemovalStatus::submitted), 0xFF2196F3u);
        QCOMPARE(brokerCategoryDescription(BrokerCategory::health),
                 QStringLiteral("Health and medical data"));
    }

    void failedRemovalsFileNothing_data()
    {
        QTest::addColumn<FakeResponse>("answer");
        QTest::newRow("empty id") << FakeResponse::json(QJsonObject{{"id", ""}, {"status", "completed"}});
        QTest::newRow("no id") << FakeResponse::json(QJsonObject{{"status", "completed"}});
        QTest::newRow("notes not text") << FakeResponse::json(QJsonObject{{"id", "r"}, {"notes", 1}});
        QTest::newRow("refused") << FakeResponse::json(QJsonObject{{"message", "Nope"}}, 400);
    }
    void failedRemovalsFileNothing()
    {
        QFETCH(FakeResponse, answer);
        env.backend().on("POST", RemovalPath, answer);
        DigitalFootprintProvider provider;
        QVERIFY(!await(provider.requestRemoval(broker("brk-1"))));
        QVERIFY(provider.requests().isEmpty());
        QVERIFY(provider.removalError()->startsWith(
            QStringLiteral("Failed to request removal from Broker brk-1: ")));
        QVERIFY(!provider.isRequestingRemoval());
    }

    void batchGoesOnPastAFailure()
    {
        env.backend().on("POST", RemovalPath, [](const RecordedRequest &request) {
            const QString id = request.json().toObject().value("broker_id").toString();
            if (id == u"b2")
                return FakeResponse::json(QJsonObject{{"message", "Nope"}}, 400);
            return FakeResponse::json(QJsonObject{{"id", "rm-" + id}, {"status", "in_progress"}});
        });
        DigitalFootprintProvider provider;
        QCOMPARE(await(provider.requestBatchRemoval({broker("b1"), broker("b2"), broker("b3")})), 2);
        const QList<RemovalRequest> requests = provider.requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests[0].broker.id, QStringLiteral("b1"));
        QCOMPARE(requests[1].broker.id, QStringLiteral("b3"));
        QCOMPARE(env.backend().count("POST", RemovalPath), 3);
    }

    void daysPending_data()
    {
        QTest::addColumn<int>("hoursAgo");
        QTest::addColumn<int>("days");
        QTest::newRow("now") << 0 << 0;
        QTest::newRow("47 hours") << 47 << 1;
        QTest::newRow("48 hours") << 48 << 2;
        QTest::newRow("ahead of now") << -30 << 0;
    }
    void daysPending()
    {
        QFETCH(int, hoursAgo);
        QFETCH(int, days);
        const QDateTime now = QDateTime(QDate(2026, 3, 10), QTime(12, 0));
        const RemovalRequest request{broker("b"), RemovalStatus::pending, now.addSecs(-hoursAgo * 3600)};
        QCOMPARE(request.daysPending(now), days);
    }

    void removalTimeFromTheAnswerOrNow()
    {
        env.clock().setNow(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
        env.backend().onSequence(
            "POST", RemovalPath,
            {FakeResponse::json(QJsonObject{{"id", "r1"}, {"created_at", "2026-03-08T12:00:00"}}),
             FakeResponse::json(QJsonObject{{"id", "r2"}, {"created_at", "soon"}})});
        DigitalFootprintProvider provider;
        const auto first = await(provider.requestRemoval(broker("a")));
        const auto second = await(provider.requestRemoval(broker("b")));
        QCOMPARE(first->daysPending(env.clock().now()), 2);
        QCOMPARE(second->createdAt, env.clock().now());
    }
};

QTEST_GUILESS_MAIN(TestDigitalFootprintProvider)
#include "tst_digital_footprint_provider.moc"
