// The ATT&CK matrix state: short names, the load of tactics and techniques against a fake backend
// (order, grouping, failures of either request), the selection and the detection queries.
#include "providers/mitre_provider.h"

#include "support/await.h"
#include "support/endpoint_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace kav::app;
using kav::test::await;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;

namespace {

QJsonValue jsonOf(const char *text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text));
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

QStringList idsOf(const QList<mitre::MitreTechnique> &techniques)
{
    QStringList ids;
    for (const mitre::MitreTechnique &technique : techniques)
        ids << technique.id;
    return ids;
}

} // namespace

class TestMitreProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_env.setUp(); }
    void cleanup() { m_env.tearDown(); }

    void shortNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shortName");
        QTest::newRow("three words") << "Command and Control"
                                     << "Command";
        QTest::newRow("two words") << "Privilege Escalation"
                                   << "PrivEsc";
        QTest::newRow("short second word") << "Defense Evasion"
                                           << "DefeEva";
        QTest::newRow("one-letter words") << "A B"
                                          << "AB";
        QTest::newRow("double space") << "Initial  Access"
                                      << "Initial";
        QTest::newRow("one word") << "Exfiltration"
                                  << "Exfiltra";
        QTest::newRow("short word") << "Impact"
                                    << "Impact";
        QTest::newRow("empty") << ""
                               << "";
    }

    void shortNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, shortName);
        QCOMPARE(mitre::generateShortName(name), shortName);
    }

    void loadsTheMatrix()
    {
        m_env.backend().on("GET", "/api/v1/mitre/tactics", FakeResponse::json(jsonOf(R"({"tactics": [
            {"id": "TA0011", "name": "Command and Control"},
            {"id": "TA0001", "name": "Initial Access", "short_name": "initial-access", "description": "d"}]})")));
        m_env.backend().on("GET", "/api/v1/mitre/techniques", FakeResponse::json(jsonOf(R"([
            {"id": "T1", "name": "One", "tactic_id": "TA0001", "platforms": ["Android"]},
            {"id": "T2", "name": "Two", "tactic_id": "TA0011", "mitigations": ["M1"]},
            {"id": "T1", "name": "One", "tactic_id": "TA0001"},
            {"id": "T9", "name": "Stray", "tactic_id": "TA9999"},
            {"id": "T0", "name": "None"}])")));
        MitreProvider provider;
        QSignalSpy changes(&provider, &MitreProvider::changed);
        auto load = provider.init();
        QVERIFY(provider.isLoading());
        await(std::move(load));
        QVERIFY(!provider.isLoading());
        QCOMPARE(changes.size(), 2);

        QCOMPARE(provider.tactics().size(), 2);
        QCOMPARE(provider.tactics().at(0).shortName, QStringLiteral("Command"));
        QCOMPARE(provider.tactics().at(0).order, 1);
        QCOMPARE(provider.tactics().at(1).shortName, QStringLiteral("initial-access"));
        QCOMPARE(provider.tactics().at(1).order, 2);
        QCOMPARE(idsOf(provider.getTechniquesForTactic("TA0001")), (QStringList{"T1", "T1"}));
        QCOMPARE(idsOf(provider.getTechniquesForTactic("")), QStringList{"T0"});
        QVERIFY(provider.getTechniquesForTactic("TA0005").isEmpty());
        QCOMPARE(provider.totalTechniques(), 5);
        QVERIFY(!provider.loadError());
        QVERIFY(!provider.getDetectedTechnique("T1"));
        QVERIFY(provider.detectedCountByTactic().isEmpty());

        provider.selectTechnique(QStringLiteral("T1"));
        provider.selectTechnique(QStringLiteral("T1"));
        QCOMPARE(changes.size(), 4);
        QCOMPARE(provider.selectedTechniqueId(), QStringLiteral("T1"));
        provider.selectTechnique(std::nullopt);
        QVERIFY(!provider.selectedTechniqueId());
    }

    void failedRequests_data()
    {
        QTest::addColumn<bool>("tacticsFail");
        QTest::addColumn<int>("tactics");
        QTest::newRow("tactics fail") << true << 0;
        QTest::newRow("techniques fail") << false << 1;
    }

    void failedRequests()
    {
        QFETCH(bool, tacticsFail);
        QFETCH(int, tactics);
        const FakeResponse failure = FakeResponse::json(QJsonObject{{"message", "down"}}, 503);
        m_env.backend().on("GET", "/api/v1/mitre/tactics",
                           tacticsFail ? failure
                                       : FakeResponse::json(jsonOf(R"([{"id": "TA1", "name": "X"}])")));
        m_env.backend().on("GET", "/api/v1/mitre/techniques", failure);
        MitreProvider provider;
        await(provider.init());
        QCOMPARE(provider.tactics().size(), tactics);
        QCOMPARE(provider.totalTechniques(), 0);
        QCOMPARE(*provider.loadError(), QStringLiteral("Failed to load MITRE data: ApiError(503): down"));
    }

    void mobileTactics()
    {
        const QList<mitre::MitreTactic> &tactics = mitre::mobileTactics();
        QCOMPARE(tactics.size(), 12);
        QCOMPARE(tactics.at(9).shortName, QStringLiteral("C2"));
        QCOMPARE(tactics.at(9).name, QStringLiteral("Command and Control"));
        QCOMPARE(tactics.last().order, 12);
    }

private:
    EndpointFixture m_env{EndpointFixture::Deferred{}};
};

QTEST_GUILESS_MAIN(TestMitreProvider)
#include "tst_mitre_provider.moc"
