// SMS protection: the platform bridge of this build (no inbox; incoming channel calls still served),
// the provider's batch analysis, its stored history, blocked senders and deleted ids, the manual
// check, and false-positive reports.
#include "providers/sms_provider.h"
#include "services/platform/sms_platform_service.h"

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
using kav::test::RecordedRequest;

namespace {

const QString AnalyzePath = QStringLiteral("/api/v1/sms/analyze");
const QString BatchPath = QStringLiteral("/api/v1/sms/analyze/batch");
const QString ReportPath = QStringLiteral("/api/v1/sms/report-false-positive");
const QString HistoryKey = QStringLiteral("sms_analysis_history");

QJsonObject verdict(const QString &level, const QString &analyzedAt = QStringLiteral("2026-03-01T10:15:30Z"))
{
    return QJsonObject{{"id", "v"},
                       {"is_threat", level != QLatin1String("safe")},
                       {"threat_level", level},
                       {"threat_type", "bank_fraud"},
                       {"confidence", 0.8},
                       {"description", "lure"},
                       {"recommendations", QJsonArray{"Delete it"}},
                       {"analyzed_at", analyzedAt}};
}

SmsMessage message(const QString &id, const QString &content = QStringLiteral("hello"))
{
    return SmsMessage{id,      QStringLiteral("+15550100"),
                      content, QDateTime(QDate(2026, 3, 1), QTime(9, 0)),
                      false,   std::nullopt,
                      false};
}

QJsonObject storedHistory(PreferenceStore &prefs)
{
    return QJsonDocument::fromJson(prefs.getString(HistoryKey).value_or(QString()).toUtf8()).object();
}

} // namespace

class TestSmsProvider : public QObject {
    Q_OBJECT

    EndpointFixture env{EndpointFixture::deferred};
    std::unique_ptr<SmsPlatformService> bridge;

    std::unique_ptr<SmsProvider> startedProvider()
    {
        auto provider = std::make_unique<SmsProvider>(bridge.get());
        await(provider->init());
        return provider;
    }

private Q_SLOTS:
    void init()
    {
        env.setUp();
        bridge = std::make_unique<SmsPlatformService>();
    }
    void cleanup()
    {
        bridge.reset();
        env.tearDown();
    }

    void thisPlatformHasNoInbox()
    {
        auto provider = startedProvider();
        QCOMPARE(provider->platformStatus(), SmsPlatformStatus::unsupported);
        QCOMPARE(*provider->platformMessage(), bridge->unsupportedReason());
#if defined(Q_OS_LINUX)
        QVERIFY(
            provider->platformMessage()->startsWith(QStringLiteral("Linux does not expose an SMS inbox.")));
#endif
        QVERIFY(provider->messages().isEmpty());
        await(provider->requestSmsPermission());
        QCOMPARE(provider->platformStatus(), SmsPlatformStatus::unsupported);
        try {
            await(bridge->requestSmsPermission());
            QFAIL("the permission request must fail");
        } catch (const SmsPlatformUnavailableException &error) {
            QCOMPARE(error.message(), bridge->unsupportedReason());
        }
        QVERIFY(env.backend().requests().isEmpty());
    }

    void incomingChannelCalls()
    {
        env.backend().on("POST", AnalyzePath, FakeResponse::json(verdict("high")));
        auto provider = startedProvider();
        QVERIFY(!await(bridge->handleMethodCall({QStringLiteral("onSmsReceived"), QVariantMap{}})).isValid());
        QCOMPARE(provider->messages().size(), 1);
        QCOMPARE(provider->messages().first().sender, QStringLiteral("Unknown"));
        QCOMPARE(provider->messages().first().timestamp, env.clock().now());
        QCOMPARE(env.backend().count("POST", AnalyzePath), 1);
        QVERIFY(provider->analysisHistory().isEmpty()); // an empty id is never stored

        const QVariantMap badTime{{"id", "x"}, {"timestamp", "yesterday"}};
        await(bridge->handleMethodCall({QStringLiteral("onSmsReceived"), badTime}));
        await(bridge->handleMethodCall({QStringLiteral("blockSender"), QVariantMap{}}));
        await(bridge->handleMethodCall({QStringLiteral("whatever"), QVariantMap{}}));
        QCOMPARE(provider->messages().size(), 1);
        QVERIFY(provider->blockedSenders().isEmpty());
        await(bridge->handleMethodCall({QStringLiteral("blockSender"), QVariantMap{{"sender", "+1"}}}));
        QCOMPARE(provider->blockedSenders(), QStringList{"+1"});
    }

    void batchesOfTenKeepGoingPastAFailure()
    {
        env.backend().on("POST", BatchPath, [](const RecordedRequest &request) {
            const QJsonArray sent = request.json()["messages"].toArray();
            if (sent.first()["body"].toString() == QLatin1String("m10"))
                return FakeResponse::json(QJsonObject{{"message", "down"}}, 500);
            QJsonArray results;
            for (int i = 0; i < sent.size(); ++i)
                results.append(verdict(i == 0 ? "critical" : "low"));
            return FakeResponse::json(QJsonObject{{"results", results}});
        });
        auto provider = startedProvider();
        for (int i = 24; i >= 0; --i)
            provider->addMessage(message(QStringLiteral("m%1").arg(i), QStringLiteral("m%1").arg(i)));
        const int writesBefore = env.prefs().writeCount();
        await(provider->analyzeAllMessages());

        QList<int> sizes;
        QStringList firsts;
        for (const RecordedRequest &request : env.backend().requests("POST", BatchPath)) {
            const QJsonArray sent = request.json()["messages"].toArray();
            if (!firsts.isEmpty() && firsts.last() == sent.first()["body"].toString())
                continue; // the client retries a 500
            firsts << sent.first()["body"].toString();
            sizes << int(sent.size());
        }
        QCOMPARE(sizes, QList<int>({10, 10, 5}));
        QCOMPARE(provider->unanalyzedCount(), 10);
        for (const SmsMessage &m : provider->messages()) {
            const int n = m.id.mid(1).toInt();
            QCOMPARE(bool(m.analysisResult), n < 10 || n >= 20);
        }
        QCOMPARE(provider->backendReachable(), std::optional<bool>(true));
        QCOMPARE(provider->isAnalyzing(), false);
        QCOMPARE(storedHistory(env.prefs()).size(), 15);
        QCOMPARE(env.prefs().writeCount() - writesBefore, 2); // the history once, the scan time once
        QCOMPARE(provider->stats().criticalThreats, 2);
        QCOMPARE(provider->stats().threatsDetected, 15);
    }

    void storedLevelWordIsReadBackFolded()
    {
        env.backend().on("POST", AnalyzePath, FakeResponse::json(verdict("high")));
        {
            auto provider = startedProvider();
            provider->addMessage(message("a"));
            QVERIFY(await(provider->analyzeMessage("a")));
        }
        const QJsonObject entry = storedHistory(env.prefs())["a"].toObject();
        QCOMPARE(entry["threat_level"].toString(), QStringLiteral("high"));
        QCOMPARE(entry["threat_type"].toString(), QStringLiteral("bank_fraud"));
        // Keys in their fixed order.
        QVERIFY(
            env.prefs()
                .getString(HistoryKey)
                ->startsWith(QStringLiteral(
                    R"({"a":{"id":"v","message_id":"","is_threat":true,"threat_level":"high","threat_type":"bank_fraud",)")));
        auto reloaded = startedProvider();
        QCOMPARE(reloaded->analysisHistory().value("a").threatLevel, SmsThreatLevel::dangerous);
        QCOMPARE(reloaded->stats().highThreats, 1);
        QVERIFY(reloaded->lastScanAt());
    }

    void fiveHundredAndFirstVerdictEvictsTheOldest()
    {
        QJsonObject stored;
        for (int i = 0; i < 500; ++i)
            stored.insert(
                QStringLiteral("old%1").arg(i),
                verdict("safe",
                        QDateTime(QDate(2026, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i).toString(Qt::ISODate)));
        env.prefs().setString(HistoryKey, QString::fromUtf8(QJsonDocument(stored).toJson()));
        env.backend().on("POST", AnalyzePath, FakeResponse::json(verdict("safe")));
        auto provider = startedProvider();
        QCOMPARE(provider->analysisHistory().size(), 500);
        provider->addMessage(message("new"));
        await(provider->analyzeMessage("new"));
        QCOMPARE(provider->analysisHistory().size(), 500);
        QVERIFY(!provider->analysisHistory().contains("old0"));
        const QJsonObject written = storedHistory(env.prefs());
        QCOMPARE(written.size(), 500);
        QVERIFY(written.contains("new") && written.contains("old1") && !written.contains("old0"));
        // Written oldest first.
        QVERIFY(env.prefs().getString(HistoryKey)->startsWith(QStringLiteral("{\"old1\":")));
    }

    void blockedSendersAreSortedAndDeduplicated()
    {
        env.prefs().setStringList(QStringLiteral("sms_blocked_senders"), {"b", "a", "a"});
        auto provider = startedProvider();
        QCOMPARE(provider->blockedSenders(), QStringList({"a", "b"}));
        QCOMPARE(env.prefs().getStringList(QStringLiteral("sms_blocked_senders")), QStringList({"a", "b"}));
        await(provider->blockSender("A"));
        await(provider->blockSender("a"));
        QCOMPARE(provider->blockedSenders(), QStringList({"a", "b", "A"}));
        QCOMPARE(provider->stats().blockedSenders, 3);
        await(provider->unblockSender("b"));
        QCOMPARE(env.prefs().getStringList(QStringLiteral("sms_blocked_senders")), QStringList({"a", "A"}));
        QVERIFY(provider->isSenderBlocked("A") && !provider->isSenderBlocked("B"));
    }

    void deletedIdsKeepTheLastTwoThousand()
    {
        auto provider = startedProvider();
        for (int i = 0; i < 2001; ++i)
            provider->deleteMessage(QString::number(i));
        provider->deleteMessage(QString());
        const QStringList stored = *env.prefs().getStringList(QStringLiteral("sms_deleted_message_ids"));
        QCOMPARE(stored.size(), 2000);
        QCOMPARE(stored.first(), QStringLiteral("1"));
        provider->addMessage(message("5"));
        provider->addMessage(message("0"));
        provider->addMessage(message(""));
        provider->addMessage(message("", "second"));
        QCOMPARE(provider->messages().size(), 2);
        QCOMPARE(provider->messages().first().content, QStringLiteral("second"));
    }

    void manualCheckStoresNothing()
    {
        env.backend().on("POST", AnalyzePath, FakeResponse::json(verdict("critical")));
        auto provider = startedProvider();
        const auto result = await(provider->analyzeContent(QStringLiteral("  pay now  "), std::nullopt));
        QVERIFY(result);
        QCOMPARE(env.backend().requests("POST", AnalyzePath).first().json().toObject(),
                 QJsonObject({{"body", "  pay now  "}}));
        QCOMPARE(provider->stats(), SmsStats{});
        QVERIFY(!env.prefs().contains(HistoryKey));
        QVERIFY(!provider->lastScanAt());

        env.prefs().setBool(QStringLiteral("prot_sms"), false);
        QSignalSpy changed(provider.get(), &SmsProvider::changed);
        QVERIFY(!await(provider->analyzeContent(QStringLiteral("x"), QStringLiteral("bank"))));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(env.backend().count("POST", AnalyzePath), 1);

        env.prefs().setBool(QStringLiteral("prot_sms"), true);
        env.backend().on("POST", AnalyzePath, FakeResponse::json(QJsonObject{{"threat_level", "odd"}}));
        QVERIFY(!await(provider->analyzeContent(QStringLiteral("x"), QStringLiteral("bank"))));
        QCOMPARE(provider->backendReachable(), std::optional<bool>(false));
        QVERIFY(provider->lastBackendError()->contains(QStringLiteral("missing \"analyzed_at\"")));
    }

    void falsePositiveDropsTheVerdictOnlyWhenTaken()
    {
        env.backend().on("POST", AnalyzePath, FakeResponse::json(verdict("critical")));
        env.backend().on("POST", ReportPath, FakeResponse::json(QJsonObject{{"message", "no"}}, 400));
        auto provider = startedProvider();
        provider->addMessage(message("a"));
        await(provider->analyzeMessage("a"));
        QVERIFY(!await(provider->reportFalsePositive("a")));
        QVERIFY(provider->messages().first().analysisResult);
        QVERIFY(storedHistory(env.prefs()).contains("a"));

        env.backend().on("POST", ReportPath, FakeResponse::empty());
        QVERIFY(await(provider->reportFalsePositive("a")));
        QVERIFY(!provider->messages().first().analysisResult);
        QVERIFY(!storedHistory(env.prefs()).contains("a"));
        QCOMPARE(provider->stats().criticalThreats, 0);
        QCOMPARE(env.backend().requests("POST", ReportPath).last().json().toObject(),
                 QJsonObject({{"message_id", "a"}, {"content", "hello"}}));
    }

    void filterShowsDangerousAndCritical()
    {
        env.backend().on("POST", AnalyzePath, [](const RecordedRequest &request) {
            return FakeResponse::json(verdict(request.json()["body"].toString()));
        });
        auto provider = startedProvider();
        for (const char *level : {"safe", "medium", "high", "critical"})
            provider->addMessage(message(QString::fromLatin1(level), QString::fromLatin1(level)));
        provider->addMessage(message("none"));
        for (const char *level : {"safe", "medium", "high", "critical"})
            await(provider->analyzeMessage(QString::fromLatin1(level)));
        auto ids = [&](SmsFilter filter) {
            provider->setFilter(filter);
            QStringList out;
            for (const auto &m : provider->filteredMessages())
                out << m.id;
            out.sort();
            return out;
        };
        QCOMPARE(ids(SmsFilter::dangerous), QStringList({"critical", "high"}));
        QCOMPARE(ids(SmsFilter::suspicious), QStringList({"medium"}));
        QCOMPARE(ids(SmsFilter::unanalyzed), QStringList({"none"}));
        QCOMPARE(ids(SmsFilter::all).size(), 5);
    }
};

QTEST_GUILESS_MAIN(TestSmsProvider)
#include "tst_sms_provider.moc"
