// The Intelligence Core state: splitting the Check input, the Browse filter, search and counters, the
// time limit of the Browse load, and the verdict history against a fake backend.
#include "models/intelligence/indicator_browse.h"
#include "providers/intelligence_core_provider.h"

#include "support/await.h"
#include "support/endpoint_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace kav::app;
using namespace std::chrono_literals;
using kav::test::await;
using kav::test::EndpointFixture;
using kav::test::FakeResponse;

namespace {

const QString kListPath = QStringLiteral("/api/v1/indicators");
const QString kCheckPath = QStringLiteral("/api/v1/indicators/check");

ThreatIndicator indicator(const QString &value, IndicatorType type,
                          SeverityLevel severity = SeverityLevel::low)
{
    ThreatIndicator item;
    item.value = value;
    item.type = type;
    item.severity = severity;
    return item;
}

QJsonObject page(const QStringList &values)
{
    QJsonArray data;
    for (const QString &value : values)
        data.append(QJsonObject{{"id", value}, {"value", value}, {"type", "domain"}, {"severity", "high"}});
    return {{"data", data}, {"total", data.size()}};
}

QStringList valuesOf(const QList<ThreatIndicator> &items)
{
    QStringList values;
    for (const ThreatIndicator &item : items)
        values << item.value;
    return values;
}

} // namespace

class TestIntelligenceCoreProvider : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { m_env.setUp(); }
    void cleanup() { m_env.tearDown(); }

    void splitsTheCheckInput_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("blank lines between")
            << " 1.2.3.4 \n\n \n evil.com " << QStringList{"1.2.3.4", "evil.com"};
        QTest::newRow("blanks only") << "  \n \t\n" << QStringList{};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("duplicates kept") << "a\na\r\n" << QStringList{"a", "a"};
    }

    void splitsTheCheckInput()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, values);
        QStringList sent;
        for (const IndicatorCheckRequest &request : intel::checkRequestsFrom(input))
            sent << request.value;
        QCOMPARE(sent, values);
    }

    void blankInputSendsNothing()
    {
        IntelligenceCoreProvider provider;
        QVERIFY(!await(provider.checkIndicators(QStringLiteral(" \n\n "))));
        QVERIFY(!provider.isChecking());
        QVERIFY(m_env.backend().requests().isEmpty());
    }

    void filtersAndCounts_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("all") << "All"
                             << "" << QStringList{"Evil.com", "aa11", "bb22", "proc", "+123", "1.2.3.4"};
        QTest::newRow("sha256 lists sha1") << "Hash (SHA256)"
                                           << "" << QStringList{"aa11", "bb22"};
        QTest::newRow("file name") << "File Name"
                                   << "" << QStringList{"proc"};
        QTest::newRow("phone only under all") << "Email"
                                              << "" << QStringList{};
        QTest::newRow("search ignores case") << "All"
                                             << "evil" << QStringList{"Evil.com"};
        QTest::newRow("search and filter") << "Domain"
                                           << "1" << QStringList{};
    }

    void filtersAndCounts()
    {
        QFETCH(QString, type);
        QFETCH(QString, query);
        QFETCH(QStringList, shown);
        const QList<ThreatIndicator> held{
            indicator("Evil.com", IndicatorType::domain, SeverityLevel::critical),
            indicator("aa11", IndicatorType::sha256, SeverityLevel::high),
            indicator("bb22", IndicatorType::sha1, SeverityLevel::medium),
            indicator("proc", IndicatorType::processName),
            indicator("+123", IndicatorType::phoneNumber),
            indicator("1.2.3.4", IndicatorType::ipv4, SeverityLevel::medium)};
        QCOMPARE(valuesOf(intel::browseList(held, type, query)), shown);
        const intel::IndicatorCounters counters = intel::countersOf(held);
        QCOMPARE(counters.total, 6);
        QCOMPARE(counters.critical, 2);
        QCOMPARE(counters.medium, 2);
    }

    // Every indicator type has a label of its own (never its raw member name) and an icon; only
    // "Unknown" takes the question mark.
    void typeLabelsAndIcons_data()
    {
        QTest::addColumn<IndicatorType>("type");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("icon");
        const struct {
            IndicatorType type;
            const char *label;
            const char *icon;
        } rows[] = {
            {IndicatorType::domain, "Domain", "server"},
            {IndicatorType::ipv4, "IP Address", "globus"},
            {IndicatorType::ipv6, "IP Address", "globus"},
            {IndicatorType::url, "URL", "link_round"},
            {IndicatorType::sha256, "Hash (SHA256)", "object_scan"},
            {IndicatorType::sha1, "Hash (SHA256)", "object_scan"},
            {IndicatorType::md5, "Hash (MD5)", "object_scan"},
            {IndicatorType::email, "Email", "letter"},
            {IndicatorType::phoneNumber, "Phone Number", "phone"},
            {IndicatorType::processName, "File Name", "file"},
            {IndicatorType::bundleId, "File Name", "file"},
            {IndicatorType::packageName, "File Name", "file"},
            {IndicatorType::ssid, "Wi-Fi Network", "wi_fi_router"},
            {IndicatorType::certificate, "Certificate", "diploma"},
            {IndicatorType::unknown, "Unknown", "question_circle"},
        };
        QCOMPARE(std::size(rows), size_t(IndicatorType::unknown) + 1); // every member has its row
        for (const auto &row : rows)
            QTest::newRow(qPrintable(memberName(row.type)))
                << row.type << QString::fromLatin1(row.label) << QString::fromLatin1(row.icon);
    }

    void typeLabelsAndIcons()
    {
        QFETCH(IndicatorType, type);
        QFETCH(QString, label);
        QFETCH(QString, icon);
        QCOMPARE(intel::typeDisplayName(type), label);
        QCOMPARE(intel::typeIcon(label), icon);
        QCOMPARE(intel::typeIcon(label.toUpper()), icon);
        // The label reads back to the type from the wire, as the sample backend sends it.
        QCOMPARE(intel::typeDisplayName(indicatorTypeFromString(wireString(type))), label);
    }

    void namesAndFigures()
    {
        QCOMPARE(intel::typeIcon(QStringLiteral("ssid")), QStringLiteral("question_circle"));
        QCOMPARE(intel::confidencePercent(0.876), 87);
        QCOMPARE(intel::dayMonthYear(QDateTime(QDate(2024, 3, 7), QTime(23, 0), QTimeZone::utc())),
                 QStringLiteral("7/3/2024"));
    }

    void loadsAndTimesOut()
    {
        IntelligenceCoreProvider provider;
        m_env.backend().on("GET", kListPath, FakeResponse::json(page({"a.example", "b.example"})));
        await(provider.loadIndicators());
        QCOMPARE(valuesOf(provider.indicators()), (QStringList{"a.example", "b.example"}));
        QVERIFY(!provider.error());

        // Past the cache's hour, a load that does not answer within five seconds fails and keeps the
        // indicators held.
        m_env.clock().advance(3601s);
        m_env.backend().on("GET", kListPath, FakeResponse::json(page({"late.example"})).after(1h));
        auto load = provider.loadIndicators();
        QVERIFY(provider.isLoading());
        m_env.clock().advance(4999ms);
        QVERIFY(provider.isLoading());
        m_env.clock().advance(1ms);
        await(std::move(load));
        QVERIFY(!provider.isLoading());
        QCOMPARE(provider.error(), QStringLiteral("Failed to load indicators: Exception: Request timed out"));
        QCOMPARE(provider.indicators().size(), 2);
    }

    void failedLoadKeepsTheList()
    {
        IntelligenceCoreProvider provider;
        m_env.backend().on("GET", kListPath, FakeResponse::json(QJsonObject{{"message", "down"}}, 503));
        await(provider.loadIndicators());
        QVERIFY(provider.error()->startsWith(QStringLiteral("Failed to load indicators: ApiError(503)")));
        QVERIFY(provider.indicators().isEmpty());
    }

    void keepsVerdictsNewestFirst()
    {
        IntelligenceCoreProvider provider;
        m_env.backend().on(
            "POST", kCheckPath,
            FakeResponse::json(QJsonObject{
                {"results", QJsonArray{QJsonObject{{"value", "a"}}, QJsonObject{{"value", "b"}}}}}));
        QVERIFY(await(provider.checkIndicators(QStringLiteral(" a \n\n b "))));
        QCOMPARE(kav::test::parseJson(m_env.onlyRequest().body),
                 QJsonValue(QJsonObject{
                     {"indicators", QJsonArray{QJsonObject{{"value", "a"}}, QJsonObject{{"value", "b"}}}}}));
        m_env.backend().on("POST", kCheckPath,
                           FakeResponse::json(QJsonArray{QJsonObject{{"value", "c"}, {"is_threat", true}}}));
        QVERIFY(await(provider.checkIndicators(QStringLiteral("c"))));
        QStringList values;
        for (const IndicatorCheckResult &result : provider.history())
            values << result.value;
        QCOMPARE(values, (QStringList{"c", "a", "b"}));

        // An answer without a result list adds nothing but counts as sent; a failure throws.
        m_env.backend().on("POST", kCheckPath, FakeResponse::json(QJsonObject{{"ok", true}}));
        QVERIFY(await(provider.checkIndicators(QStringLiteral("d"))));
        QCOMPARE(provider.history().size(), 3);
        m_env.backend().on("POST", kCheckPath, FakeResponse::json(QJsonObject{{"message", "no"}}, 500));
        const std::exception_ptr failure =
            kav::test::failureOf(provider.checkIndicators(QStringLiteral("e")));
        QVERIFY(failure);
        QVERIFY(!provider.isChecking());
        QCOMPARE(provider.history().size(), 3);
    }

    void lateAnswersReachNothing()
    {
        auto *provider = new IntelligenceCoreProvider;
        m_env.backend().on("GET", kListPath, FakeResponse::json(page({"a"})).after(50ms));
        auto load = provider->loadIndicators();
        delete provider;
        await(std::move(load));
    }

private:
    EndpointFixture m_env{EndpointFixture::Deferred{}};
};

QTEST_GUILESS_MAIN(TestIntelligenceCoreProvider)
#include "tst_intelligence_core_provider.moc"
