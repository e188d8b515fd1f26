// The intelligence sources: reading a source, the page's sections, counters and texts, the slug
// suggestion and the Add Source checks, and the provider's load, switch and create against a fake
// backend.
#include "models/intelligence/intel_source.h"
#include "providers/intel_sources_provider.h"

#include "support/await.h"
#include "support/endpoint_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace kav::app;
using namespace std::chrono_literals;
using kav::test::await;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;

namespace {

QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

IntelSource source(const QString &category, qint64 count = 0,
                   const QString &status = QStringLiteral("active"))
{
    IntelSource item;
    item.name = category;
    item.category = category;
    item.indicatorCount = count;
    item.status = status;
    return item;
}

} // namespace

class TestIntelSourcesProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_env.setUp(); }
    void cleanup() { m_env.tearDown(); }

    void readsASource()
    {
        const IntelSource defaults = IntelSource::fromJson(object(R"({"name": null})"));
        QCOMPARE(defaults.name, QStringLiteral("Unknown"));
        QCOMPARE(defaults.type, QStringLiteral("unknown"));
        QCOMPARE(defaults.category, QStringLiteral("general"));
        QCOMPARE(defaults.status, QStringLiteral("disabled"));
        QVERIFY(!defaults.isEnabled());

        const IntelSource full =
            IntelSource::fromJson(object(R"({"name":"Feed","slug":"feed","status":"error",
            "indicator_count": 12.9, "update_interval": 21600000000000, "requires_api_key": true,
            "last_fetched": "2026-01-01T11:00:00Z", "last_error": "401"})"));
        QCOMPARE(full.indicatorCount, 12);
        QVERIFY(full.hasError());
        QCOMPARE(intel::intervalText(*full.updateInterval), QStringLiteral("6h"));
        QCOMPARE(full.lastFetched->timeSpec(), Qt::LocalTime);

        QVERIFY(!IntelSource::fromJson(object(R"({"update_interval": 0})")).updateInterval);
        QVERIFY(!IntelSource::fromJson(object(R"({"update_interval": "1h"})")).updateInterval);
        QVERIFY(!IntelSource::fromJson(object(R"({"last_fetched": 5})")).lastFetched);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, IntelSource::fromJson(object(R"({"name": 5})")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, IntelSource::fromJson(object(R"({"indicator_count": "5"})")));
    }

    void intervals_data()
    {
        QTest::addColumn<double>("nanoseconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("one hour") << 3.6e12 << "1h";
        QTest::newRow("90 minutes") << 5.4e12 << "90m";
        QTest::newRow("36 hours") << 1.296e14 << "36h";
        QTest::newRow("two days") << 1.728e14 << "2d";
        QTest::newRow("one day") << 8.64e13 << "1d";
        QTest::newRow("30 seconds") << 3.0e10 << "0m";
    }

    void intervals()
    {
        QFETCH(double, nanoseconds);
        QFETCH(QString, text);
        const IntelSource read = IntelSource::fromJson(QJsonObject{{"update_interval", nanoseconds}});
        QCOMPARE(intel::intervalText(*read.updateInterval), text);
    }

    void totalsAndTimes()
    {
        QCOMPARE(intel::compactCount(
                     intel::indicatorTotal({source("a", 400), source("b", 700), source("c", 1000000)})),
                 QStringLiteral("1.0M"));
        QCOMPARE(intel::compactCount(intel::indicatorTotal({source("a", 400), source("b", 700)})),
                 QStringLiteral("1.1K"));
        QCOMPARE(intel::compactCount(999), QStringLiteral("999"));
        QCOMPARE(intel::compactCount(999999), QStringLiteral("1000.0K"));
        QCOMPARE(intel::activeCount({source("a"), source("b", 0, "disabled"), source("c", 0, "error")}), 1);

        const QDateTime now(QDate(2026, 1, 1), QTime(12, 0));
        QCOMPARE(intel::lastFetchedText(std::nullopt, now), QStringLiteral("never"));
        QCOMPARE(intel::lastFetchedText(now.addSecs(-30), now), QStringLiteral("just now"));
        QCOMPARE(intel::lastFetchedText(now.addSecs(600), now), QStringLiteral("just now"));
        QCOMPARE(intel::lastFetchedText(now.addSecs(-5 * 3600), now), QStringLiteral("5h ago"));
        QCOMPARE(intel::lastFetchedText(now.addDays(-3), now), QStringLiteral("3d ago"));
    }

    void sections()
    {
        const QList<intel::SourceSection> sections =
            intel::sourceSections({source("community"), source("phishing"), source("research"),
                                   source("Phishing"), source("community")});
        QStringList titles;
        for (const intel::SourceSection &section : sections)
            titles << section.title + u'=' + QString::number(section.sources.size());
        QCOMPARE(titles, (QStringList{"Phishing=1", "Community=2", "research=1", "Phishing=1"}));
        QCOMPARE(sections.last().category, QStringLiteral("Phishing"));
    }

    void suggestsSlugs_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("slug");
        QTest::newRow("spec example") << "My Feed (Beta)"
                                      << "my_feed_beta";
        QTest::newRow("long") << QString(70, u'A') << QString(64, u'a');
        QTest::newRow("edges") << "__Hello--World__"
                               << "hello_world";
        QTest::newRow("nothing usable") << "!!!"
                                        << "";
    }

    void suggestsSlugs()
    {
        QFETCH(QString, name);
        QFETCH(QString, slug);
        QCOMPARE(intel::suggestSlug(name), slug);
    }

    void checksTheForm_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("slug");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("problem");
        QTest::newRow("fine") << "Feed"
                              << "My-Feed"
                              << "feed"
                              << "https://f.example/x"
                              << "";
        QTest::newRow("no name") << " "
                                 << "a"
                                 << "feed"
                                 << "https://f.example"
                                 << "Name is required";
        QTest::newRow("no slug") << "Feed"
                                 << "  "
                                 << "manual"
                                 << ""
                                 << "Slug is required";
        QTest::newRow("slug with a slash") << "Feed"
                                           << "../admin"
                                           << "manual"
                                           << ""
                                           << "Slug may hold only a-z, 0-9, _ and - (at most 64)";
        QTest::newRow("slug too long") << "Feed" << QString(65, u'a') << "manual"
                                       << ""
                                       << "Slug may hold only a-z, 0-9, _ and - (at most 64)";
        QTest::newRow("feed needs a url") << "Feed"
                                          << "a"
                                          << "feed"
                                          << ""
                                          << "URL is required for feed sources";
        QTest::newRow("manual without url") << "Feed"
                                            << "a"
                                            << "manual"
                                            << ""
                                            << "";
        QTest::newRow("file url") << "Feed"
                                  << "a"
                                  << "community"
                                  << "file:///etc/passwd"
                                  << "URL must be an http or https address";
        QTest::newRow("no host") << "Feed"
                                 << "a"
                                 << "api"
                                 << "https://"
                                 << "URL must be an http or https address";
    }

    void checksTheForm()
    {
        QFETCH(QString, name);
        QFETCH(QString, slug);
        QFETCH(QString, type);
        QFETCH(QString, url);
        QFETCH(QString, problem);
        QCOMPARE(intel::newSourceProblem({name, slug, type, url, {}}), problem);
    }

    void loadsSwitchesAndCreates()
    {
        IntelSourcesProvider provider;
        m_env.backend().on("GET", "/api/v1/intel/sources", FakeResponse::json(object(R"({"data": [
                               {"name": "A", "slug": "a b", "status": "active"},
                               {"name": "B", "slug": "b", "status": "disabled"}]})")));
        await(provider.loadSources());
        QCOMPARE(provider.sources().size(), 2);

        // The slug is one path segment; the answer's status wins over the one asked for.
        m_env.backend().on("PATCH", "/api/v1/sources/a%20b",
                           FakeResponse::json(object(R"({"name": "A", "slug": "a b", "status": "error"})")));
        auto toggle = provider.toggleSource(QStringLiteral("a b"), false);
        QVERIFY(provider.isToggling(QStringLiteral("a b")));
        await(std::move(toggle));
        QVERIFY(!provider.isToggling(QStringLiteral("a b")));
        QCOMPARE(provider.sources().at(0).status, QStringLiteral("error"));
        QCOMPARE(kav::test::parseJson(m_env.backend().requests().last().body),
                 QJsonValue(QJsonObject{{"enabled", false}}));

        m_env.backend().on("PATCH", "/api/v1/sources/b",
                           FakeResponse::json(QJsonObject{{"message", "no"}}, 500));
        QVERIFY(kav::test::failureOf(provider.toggleSource(QStringLiteral("b"), true)));
        QVERIFY(!provider.isToggling(QStringLiteral("b")));
        QCOMPARE(provider.sources().at(1).status, QStringLiteral("disabled"));

        // A source without a slug is not switched through the list's own path.
        const qsizetype before = m_env.backend().requests().size();
        QCOMPARE(kav::test::messageOf(kav::test::failureOf(provider.toggleSource(QString(), true))),
                 QStringLiteral("the source has no slug"));
        QCOMPARE(m_env.backend().requests().size(), before);

        m_env.backend().on("POST", "/api/v1/sources", FakeResponse::json(QJsonObject{{"slug", "my-feed"}}));
        const IntelSource created =
            await(provider.createSource({QStringLiteral(" Mine "), QStringLiteral("My-Feed"),
                                         QStringLiteral("manual"), QString(), QString()}));
        QCOMPARE(created.name, QStringLiteral("Unknown"));
        QCOMPARE(kav::test::parseJson(m_env.backend().requests().last().body),
                 QJsonValue(QJsonObject{{"name", "Mine"}, {"slug", "my-feed"}, {"type", "manual"}}));

        // A rejected entry sends nothing.
        const qsizetype sent = m_env.backend().requests().size();
        QVERIFY(kav::test::failureOf(provider.createSource(
            {QStringLiteral("x"), QStringLiteral("a/b"), QStringLiteral("manual"), QString(), QString()})));
        QCOMPARE(m_env.backend().requests().size(), sent);
    }

    void failedLoadsKeepTheSources_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("error");
        QTest::newRow("no data list") << QByteArray(R"({"sources": []})") << 200
                                      << "Failed to load intelligence sources: ApiError(null): Unexpected "
                                         "sources response: missing \"data\" list";
        QTest::newRow("unreadable record")
            << QByteArray(R"({"data": [{"name": 3}]})") << 200 << "Failed to load intelligence sources: name";
        QTest::newRow("not found") << QByteArray(R"({"message": "gone"})") << 404
                                   << "Failed to load intelligence sources: ApiError(404): gone";
    }

    void failedLoadsKeepTheSources()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, error);
        IntelSourcesProvider provider;
        m_env.backend().on("GET", "/api/v1/intel/sources",
                           FakeResponse::json(object(R"({"data": [{"name": "A"}]})")));
        await(provider.loadSources());
        m_env.clock().advance(3601s);
        m_env.backend().on("GET", "/api/v1/intel/sources",
                           FakeResponse::json(QJsonDocument::fromJson(body).object(), status));
        await(provider.loadSources());
        QVERIFY2(provider.error()->startsWith(error), qPrintable(*provider.error()));
        QCOMPARE(provider.sources().size(), 1);
    }

private:
    EndpointFixture m_env{EndpointFixture::Deferred{}};
};

QTEST_GUILESS_MAIN(TestIntelSourcesProvider)
#include "tst_intel_sources_provider.moc"
