// The hunt value types and what the hunting screen is shown: the JSON readers' fallbacks and round
// trips, the stored case list, the catalogue, and the labels, dates, graph layout, correlation and
// model readings of the analyst tabs.
#include "models/security/threat_hunt.h"
#include "providers/threat_hunting_views.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace kav::app;

namespace {

const QDateTime kNow(QDate(2026, 3, 10), QTime(12, 0));

QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

QList<QJsonObject> objects(const char *text)
{
    QList<QJsonObject> list;
    for (const QJsonValue &value : QJsonDocument::fromJson(QByteArray(text)).array())
        list << value.toObject();
    return list;
}

HuntFinding sampleFinding()
{
    HuntFinding finding;
    finding.id = QStringLiteral("f1");
    finding.ruleId = QStringLiteral("rule_x");
    finding.ruleName = QStringLiteral("Rule X");
    finding.type = FindingType::privilegeAbuse;
    finding.description = QStringLiteral("d");
    finding.severity = 0.75;
    finding.evidence = QStringLiteral("e");
    finding.context = {{QStringLiteral("k"), QStringLiteral("v")}};
    finding.mitreAttackIds = {QStringLiteral("T1404")};
    finding.timestamp = QDateTime(QDate(2024, 5, 1), QTime(14, 3, 22, 123));
    finding.recommendations = {QStringLiteral("r1"), QStringLiteral("r2")};
    return finding;
}

} // namespace

class TestThreatHunt : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsFindingFallbacks_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<int>("type");
        QTest::addColumn<double>("severity");
        QTest::newRow("no type, no severity") << R"({"id":"a"})" << int(FindingType::suspiciousApp) << 0.5;
        QTest::newRow("wrong case type") << R"({"id":"a","type":"MalwareIndicator","severity":null})"
                                         << int(FindingType::suspiciousApp) << 0.5;
        QTest::newRow("integer severity") << R"({"id":"a","type":"networkAnomaly","severity":1})"
                                          << int(FindingType::networkAnomaly) << 1.0;
        QTest::newRow("type of another kind")
            << R"({"id":"a","type":3})" << int(FindingType::suspiciousApp) << 0.5;
    }
    void readsFindingFallbacks()
    {
        QFETCH(QString, json);
        const HuntFinding finding = HuntFinding::fromJson(parse(json.toUtf8().constData()), kNow);
        QTEST(int(finding.type), "type");
        QTEST(finding.severity, "severity");
        QCOMPARE(finding.timestamp, kNow);
        QVERIFY(finding.ruleName.isEmpty() && finding.context.isEmpty() && finding.recommendations.isEmpty());
    }

    void refusesMalformedFindingsAndCases_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("isCase");
        QTest::newRow("finding without id") << R"({"rule_id":"x"})" << false;
        QTest::newRow("finding id a number") << R"({"id":5})" << false;
        QTest::newRow("severity a text") << R"({"id":"a","severity":"high"})" << false;
        QTest::newRow("context a list") << R"({"id":"a","context":[]})" << false;
        QTest::newRow("recommendations an object") << R"({"id":"a","recommendations":{}})" << false;
        QTest::newRow("case without id") << R"({"title":"t"})" << true;
        QTest::newRow("related finding not an object") << R"({"id":"c","related_findings":[1]})" << true;
        QTest::newRow("closed_at a number") << R"({"id":"c","closed_at":5})" << true;
    }
    void refusesMalformedFindingsAndCases()
    {
        QFETCH(QString, json);
        QFETCH(bool, isCase);
        const QJsonObject object = parse(json.toUtf8().constData());
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, isCase ? void(InvestigationCase::fromJson(object, kNow))
                                                            : void(HuntFinding::fromJson(object, kNow)));
    }

    void readsCaseFallbacks()
    {
        const InvestigationCase archived = InvestigationCase::fromJson(
            parse(R"({"id":"c","status":"archived","closed_at":"yesterday"})"), kNow);
        QCOMPARE(archived.status, CaseStatus::open);
        QCOMPARE(archived.priority, CasePriority::medium);
        QVERIFY(!archived.closedAt);
        QCOMPARE(archived.createdAt, kNow);
        const InvestigationCase full = InvestigationCase::fromJson(
            parse(
                R"({"id":"c","status":"pendingAction","priority":"low","timeline":[{"event":"opened","actor":"ana"}],
                      "closed_at":"2026-02-01T08:00:00","conclusion":"done"})"),
            kNow);
        QCOMPARE(full.status, CaseStatus::pendingAction);
        QCOMPARE(full.priority, CasePriority::low);
        QCOMPARE(full.timeline.size(), 1);
        QCOMPARE(full.timeline.first().actor, QStringLiteral("ana"));
        QVERIFY(!full.timeline.first().data);
        QCOMPARE(*full.closedAt, QDateTime(QDate(2026, 2, 1), QTime(8, 0)));
    }

    void roundTrips()
    {
        const HuntFinding finding = sampleFinding();
        const QJsonObject json = finding.toJson();
        QCOMPARE(json.value(QStringLiteral("timestamp")).toString(),
                 QStringLiteral("2024-05-01T14:03:22.123"));
        QCOMPARE(json.value(QStringLiteral("type")).toString(), QStringLiteral("privilegeAbuse"));
        QCOMPARE(HuntFinding::fromJson(json, kNow), finding);

        InvestigationCase item;
        item.id = QStringLiteral("c1");
        item.title = QStringLiteral("Case");
        item.status = CaseStatus::falsePositive;
        item.priority = CasePriority::critical;
        item.relatedFindings = {finding};
        item.notes = {QStringLiteral("n")};
        item.timeline = {TimelineEvent{finding.timestamp, QStringLiteral("opened"), std::nullopt,
                                       QVariantMap{{QStringLiteral("a"), QStringLiteral("b")}}}};
        item.createdAt = finding.timestamp;
        item.closedAt = finding.timestamp.addDays(1);
        item.conclusion = QStringLiteral("benign");
        const InvestigationCase back = InvestigationCase::fromJson(item.toJson(), kNow);
        QCOMPARE(back, item);
        const StoredCases stored = readStoredCases(writeStoredCases({item, back}), kNow);
        QCOMPARE(stored.cases, QList<InvestigationCase>{item}); // one id kept once
    }

    void readsStoredCaseList_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("later id replaces in place")
            << QByteArray(R"([{"id":"a","title":"1"},{"id":"b"},{"id":"a","title":"2"}])")
            << QStringList{"a", "b"} << 0 << false;
        QTest::newRow("bad case skipped, others kept")
            << QByteArray(R"([{"id":"a"},{"id":"b","notes":5},"x",{"id":"c"}])") << QStringList{"a", "c"} << 1
            << false;
        QTest::newRow("not a list") << QByteArray(R"({"id":"a"})") << QStringList{} << 0 << true;
        QTest::newRow("not JSON") << QByteArray("[{") << QStringList{} << 0 << true;
    }
    void readsStoredCaseList()
    {
        QFETCH(QByteArray, text);
        const StoredCases stored = readStoredCases(text, kNow);
        QStringList ids;
        for (const InvestigationCase &item : stored.cases)
            ids << item.id;
        QTEST(ids, "ids");
        QTEST(int(stored.skipped.size()), "skipped");
        QTEST(stored.damaged.has_value(), "damaged");
        if (!ids.isEmpty() && ids.first() == QLatin1String("a") && ids.size() == 2 &&
            ids.last() == QLatin1String("b"))
            QCOMPARE(stored.cases.first().title, QStringLiteral("2"));
    }

    void criticalFindingsStartAtNinetyPercent()
    {
        HuntResult result;
        HuntFinding finding = sampleFinding();
        finding.severity = 0.89;
        result.findings = {finding};
        QVERIFY(!result.hasCriticalFindings());
        result.findings.first().severity = 0.9;
        QVERIFY(result.hasCriticalFindings());
    }

    void catalogueHasSixHuntsAndSeventeenRules()
    {
        const QList<ThreatHunt> hunts = builtInHunts();
        QCOMPARE(hunts.size(), 6);
        QSet<QString> ruleIds;
        for (const ThreatHunt &hunt : hunts)
            for (const HuntRule &rule : hunt.rules)
                ruleIds.insert(rule.id);
        QCOMPARE(ruleIds.size(), 17);
        QCOMPARE(hunts.at(0).rules.at(1).query, QStringLiteral("(malware|c2|evil)\\.(xyz|tk|ml|ga)"));
    }

    void labelsAndPercentages_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("percent");
        QTest::newRow("0.9") << 0.9 << "Critical"
                             << "90%";
        QTest::newRow("0.7") << 0.7 << "High"
                             << "70%";
        QTest::newRow("0.5") << 0.5 << "Medium"
                             << "50%";
        QTest::newRow("0.3") << 0.3 << "Low"
                             << "30%";
        QTest::newRow("0.29") << 0.29 << "Informational"
                              << "28%"; // 0.29 × 100 is 28.999… in binary, as the correlation page shows it
        QTest::newRow("0.999") << 0.999 << "Critical"
                               << "99%";
        QTest::newRow("1") << 1.0 << "Critical"
                           << "100%";
    }
    void labelsAndPercentages()
    {
        QFETCH(double, value);
        QTEST(findingSeverityLabel(value), "label");
        QTEST(truncatedPercent(value), "percent");
    }

    void formatsDates_data()
    {
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("shown");
        QTest::newRow("just now") << qint64(30) << "0m ago";
        QTest::newRow("59m59s") << qint64(59 * 60 + 59) << "59m ago";
        QTest::newRow("one hour") << qint64(3600) << "1h ago";
        QTest::newRow("6d23h") << qint64(6 * 86400 + 23 * 3600) << "6d ago";
        QTest::newRow("exactly 7 days") << qint64(7 * 86400) << "3/3/2026";
        QTest::newRow("two minutes ahead") << qint64(-120) << "-2m ago";
    }
    void formatsDates()
    {
        QFETCH(qint64, secondsAgo);
        QTEST(formatHuntDate(kNow.addSecs(-secondsAgo), kNow), "shown");
    }

    void formatsModelDatesAndAccuracy()
    {
        QCOMPARE(formatModelDate(kNow.addSecs(-30 * 3600), kNow), QStringLiteral("Yesterday"));
        QCOMPARE(formatModelDate(kNow.addSecs(-23 * 3600), kNow), QStringLiteral("Today"));
        QCOMPARE(formatModelDate(kNow.addDays(-3), kNow), QStringLiteral("3 days ago"));
        const MlModelView model =
            MlModelView::fromJson(parse(R"({"accuracy":0.935,"anomalies_detected":4.7})"), kNow);
        QCOMPARE(model.name, QStringLiteral("Unknown Model"));
        QCOMPARE(model.type, QStringLiteral("Unknown"));
        QCOMPARE(model.lastTrained, kNow);
        QCOMPARE(model.anomaliesDetected, 4);
        QCOMPARE(accuracyText(model.accuracy), QStringLiteral("93.5%"));
        QCOMPARE(accuracyText((0.9 + 0.8) / 2), QStringLiteral("85.0%"));
    }

    void findingTypesReadAsWords()
    {
        QCOMPARE(findingTypeText(FindingType::malwareIndicator), QStringLiteral("malware Indicator"));
        QCOMPARE(findingTypeText(FindingType::vulnerableComponent), QStringLiteral("vulnerable Component"));
    }

    void groupsHuntsAndCoverage()
    {
        const QList<ThreatHunt> hunts = builtInHunts();
        const auto groups = huntsByPriority(hunts);
        QCOMPARE(groups.size(), 3);
        QCOMPARE(groups.at(0).first, HuntPriority::critical);
        QCOMPARE(groups.at(0).second.first().id, QStringLiteral("hunt_exfil"));
        QCOMPARE(groups.at(1).second.size(), 3);
        QList<ThreatHunt> twice = hunts.mid(0, 1);
        twice << hunts.first();
        twice.last().name = QStringLiteral("Copy");
        const auto coverage = techniqueCoverage(twice);
        QCOMPARE(coverage.size(), 2);
        QCOMPARE(coverage.first().second.size(), 2);
        QCOMPARE(mitreDescription(QStringLiteral("T9999")), QStringLiteral("Mobile attack technique"));
    }

    void badgesNeverReadCleanWithUnevaluatedRules_data()
    {
        QTest::addColumn<int>("findings");
        QTest::addColumn<double>("severity");
        QTest::addColumn<bool>("unevaluated");
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("colour");
        QTest::newRow("clean") << 0 << 0.0 << false << "Clean" << 0xFFC6FF3Du;
        QTest::newRow("inconclusive") << 0 << 0.0 << true << "Inconclusive" << 0xFFFF3DA6u;
        QTest::newRow("one finding") << 1 << 0.5 << true << "1 findings" << 0xFFFF3DA6u;
        QTest::newRow("critical") << 2 << 0.95 << false << "2 findings" << 0xFFFF5C6Cu;
    }
    void badgesNeverReadCleanWithUnevaluatedRules()
    {
        QFETCH(int, findings);
        QFETCH(double, severity);
        QFETCH(bool, unevaluated);
        QVERIFY(!huntBadge(std::nullopt));
        HuntResult result;
        for (int i = 0; i < findings; ++i) {
            HuntFinding finding = sampleFinding();
            finding.severity = severity;
            result.findings << finding;
        }
        if (unevaluated)
            result.unavailableRules.append({QStringLiteral("r"), QStringLiteral("why")});
        const auto badge = huntBadge(result);
        QTEST(badge->text, "text");
        QTEST(uint(badge->colour), "colour");
    }

    void laysOutTheGraph()
    {
        QString nodes = QStringLiteral("[");
        for (int i = 0; i < 13; ++i)
            nodes += QStringLiteral(R"({"id":"n%1","type":"%2","properties":{"value":%3,"name":"N%1"}},)")
                         .arg(i)
                         .arg(i % 2 ? QStringLiteral("Malware") : QStringLiteral("malware"))
                         .arg(i);
        nodes += QStringLiteral(R"({"type":"tool"},{"id":0,"label":"zero","type":"threat-actor"}])");
        const QList<QJsonObject> relations = objects(
            R"([{"from":"n0","to":"n1"},{"from":"n0","to":"n0"},{"from":"n0","to":"n12"},{"from":"x","to":"n1"}])");
        const HuntGraph graph = buildHuntGraph(objects(nodes.toUtf8().constData()), relations);
        QCOMPARE(graph.entities.size(), 14); // the node without an id is neither drawn nor counted
        QCOMPARE(graph.shown.size(), 12);
        QCOMPARE(graph.canvasHeight, 460);
        QCOMPARE(graph.points.at(4), QPointF(300, 180));
        QCOMPARE(graph.shown.first().label, QStringLiteral("N0")); // a number "value" gives way to "name"
        QCOMPARE(graph.edges.size(), 1);                           // self, unshown and unknown ends not drawn
        QCOMPARE(graph.relationCount, 4);
        QCOMPARE(graph.legend.size(), 2);
        QCOMPARE(graph.legend.first().displayName, QStringLiteral("Malware"));
        QCOMPARE(graph.entities.last().id, QStringLiteral("0"));
        QCOMPARE(connectionCount(relations, QStringLiteral("n0")), 3);

        const HuntGraph one = buildHuntGraph(objects(R"([{"id":"a"}])"), relations);
        QCOMPARE(one.canvasHeight, 300);
        QCOMPARE(one.points.first(), QPointF(150, 80));
        QCOMPARE(one.shown.first().type, QStringLiteral("unknown"));
        QCOMPARE(huntGraphKind(QStringLiteral("weird")).displayName, QStringLiteral("weird"));
    }

    void reportsCorrelationRuns()
    {
        QCOMPARE(correlationRunMessage(0),
                 QStringLiteral("Correlation run complete — no new correlations found"));
        QCOMPARE(correlationRunMessage(1), QStringLiteral("Correlation run complete — 1 correlation found"));
        QCOMPARE(correlationRunMessage(3), QStringLiteral("Correlation run complete — 3 correlations found"));
    }

    void readsCorrelationEvents_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("coloured");
        QTest::addColumn<bool>("strong");
        QTest::newRow("ttp") << R"({"type":"ttp","strength":"very_strong"})"
                             << "TTP" << true << true;
        QTest::newRow("capitalised") << R"({"type":"Temporal"})"
                                     << "Temporal" << true << false;
        QTest::newRow("other") << R"({"type":"dns","strength":"strong"})"
                               << "dns" << false << true;
        QTest::newRow("none") << R"({"created_at":"soon"})"
                              << "Unknown" << false << false;
    }
    void readsCorrelationEvents()
    {
        QFETCH(QString, json);
        const CorrelationEvent event = CorrelationEvent::fromJson(parse(json.toUtf8().constData()));
        QTEST(event.engine, "engine");
        QTEST(correlationEngineColour(event.engine).has_value(), "coloured");
        QTEST(event.isStrong(), "strong");
        QVERIFY(!event.createdAt);
    }
};

QTEST_GUILESS_MAIN(TestThreatHunt)
#include "tst_threat_hunt.moc"
