// The privacy tracker catalogue: groups by exact category text in order of first appearance, the
// count in the summary, the defaults of missing fields, and a failed load that empties the catalogue
// and says why.
#include "providers/privacy_provider.h"

#include "support/await.h"
#include "support/endpoint_fixture.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

using namespace kav::app;
using kav::test::await;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;

namespace {

const QString TrackersPath = QStringLiteral("/api/v1/apps/trackers");

} // namespace

Q_DECLARE_METATYPE(kav::test::FakeResponse)

class TestPrivacyProvider : public QObject {
    Q_OBJECT

    EndpointFixture env{EndpointFixture::deferred};

private Q_SLOTS:
    void init() { env.setUp(); }
    void cleanup() { env.tearDown(); }

    void catalogue_data()
    {
        QTest::addColumn<QJsonArray>("trackers");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("one tracker") << QJsonArray{QJsonObject{{"name", "A"}, {"category", "analytics"}}}
                                     << "1 known trackers" << QStringList{"analytics"} << QList<int>{1};
        QTest::newRow("letter case makes two groups")
            << QJsonArray{QJsonObject{{"name", "A"}, {"category", "Analytics"}},
                          QJsonObject{{"name", "B"}, {"category", "analytics"}},
                          QJsonObject{{"name", "C"}, {"category", "Analytics"}}}
            << "3 known trackers" << QStringList{"Analytics", "analytics"} << QList<int>{2, 1};
        QTest::newRow("missing category is unknown")
            << QJsonArray{QJsonObject{{"name", "A"}, {"category", "ads"}}, QJsonObject{{"name", "B"}},
                          QJsonObject{{"name", "C"}, {"category", "ads"}}}
            << "3 known trackers" << QStringList{"ads", "unknown"} << QList<int>{2, 1};
        QTest::newRow("empty catalogue")
            << QJsonArray{} << "0 known trackers" << QStringList() << QList<int>();
    }
    void catalogue()
    {
        QFETCH(QJsonArray, trackers);
        QFETCH(QString, title);
        QFETCH(QStringList, groups);
        QFETCH(QList<int>, sizes);
        env.backend().on("GET", TrackersPath, FakeResponse::json(QJsonObject{{"trackers", trackers}}));
        PrivacyProvider provider;
        QSignalSpy changes(&provider, &PrivacyProvider::changed);
        await(provider.init());
        QCOMPARE(changes.count(), 3);
        QVERIFY(!provider.isLoading());
        QVERIFY(!provider.error());
        QCOMPARE(provider.summaryTitle(), title);
        QStringList names;
        QList<int> counts;
        for (const TrackerGroup &group : provider.groups()) {
            names << group.category;
            counts << int(group.trackers.size());
        }
        QCOMPARE(names, groups);
        QCOMPARE(counts, sizes);
    }

    void missingFieldsTakeDefaults()
    {
        env.backend().on("GET", TrackersPath, FakeResponse::json(QJsonArray{QJsonObject{}}));
        PrivacyProvider provider;
        await(provider.loadTrackers());
        QCOMPARE(provider.trackers(), (QList<PrivacyTracker>{{QString(), "Unknown", "unknown", {}}}));
    }

    void failedLoadEmptiesAndSaysWhy_data()
    {
        QTest::addColumn<FakeResponse>("failure");
        QTest::addColumn<QString>("error");
        QTest::newRow("refused") << FakeResponse::json(QJsonObject{{"message", "Not allowed"}}, 403)
                                 << "Tracker catalogue unavailable: Not allowed";
        QTest::newRow("entry not an object")
            << FakeResponse::json(QJsonArray{QJsonObject{{"name", "A"}}, "B"})
            << "Tracker catalogue unavailable: [1]: expected an object, got string";
    }
    void failedLoadEmptiesAndSaysWhy()
    {
        QFETCH(FakeResponse, failure);
        QFETCH(QString, error);
        env.backend().onSequence(
            "GET", TrackersPath,
            {FakeResponse::json(QJsonArray{QJsonObject{{"name", "A"}, {"company", "Acme"}}}), failure});
        PrivacyProvider provider;
        await(provider.loadTrackers());
        QCOMPARE(provider.trackers().first().company, QStringLiteral("Acme"));
        env.clock().advance(std::chrono::hours(25)); // past the day the client keeps the answer
        await(provider.loadTrackers());
        QVERIFY(provider.trackers().isEmpty());
        QCOMPARE(provider.error().value_or(QString()), error);
    }
};

QTEST_GUILESS_MAIN(TestPrivacyProvider)
#include "tst_privacy_provider.moc"
