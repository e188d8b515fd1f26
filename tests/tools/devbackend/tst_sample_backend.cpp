// The shared sample backend: it answers every documented path, the real client reads each answer,
// the application's forensic readers accept the analysis and indicator answers and the rogue
// access-point holder its classification of a Wi-Fi scan, tokens are issued, checked and renewed,
// the rule-based verdicts, the generated data hangs together, and the HTTP server delivers the
// realtime stream and the public feeds.
#include "core/platform_messenger.h"
#include "models/api/forensic_models.h"
#include "providers/forensics_provider.h"
#include "providers/rogue_ap_provider.h"
#include "sample_server.h"
#include "support/await.h"
#include "support/endpoint_fixture.h"
#include "support/json_samples.h"
#include "support/network_fakes.h"
#include "support/sample_routes.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

using namespace kav;
using devbackend::SampleBackend;
using devbackend::SampleBackendOptions;
using devbackend::SampleData;
using devbackend::SampleReply;
using devbackend::SampleRequest;

namespace {

const QDateTime kReference(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);

SampleBackendOptions openOptions()
{
    SampleBackendOptions options;
    options.requireToken = false;
    options.reference = kReference;
    return options;
}

SampleRequest request(const QByteArray &method, const QString &path, const QJsonObject &body = {},
                      const QByteArray &bearer = {})
{
    SampleRequest r;
    r.method = method;
    r.path = path;
    r.bearer = bearer;
    if (!body.isEmpty())
        r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return r;
}

QJsonObject answerObject(const SampleReply &reply)
{
    return QJsonDocument::fromJson(reply.body).object();
}

// Every (method, path) row of docs/ENDPOINTS.md, with "{…}" pieces filled in.
QList<QPair<QByteArray, QString>> documentedRoutes()
{
    QFile doc(qEnvironmentVariable("KAV_TEST_SOURCE_DIR") + QStringLiteral("/docs/ENDPOINTS.md"));
    if (!doc.open(QIODevice::ReadOnly))
        qFatal("cannot read docs/ENDPOINTS.md");
    QList<QPair<QByteArray, QString>> routes;
    static const QRegularExpression code(QStringLiteral("`([^`]*)`"));
    static const QRegularExpression hole(QStringLiteral("\\{[^}]*\\}"));
    for (const QString &line : QString::fromUtf8(doc.readAll()).split(u'\n')) {
        const QStringList cells = line.split(u'|');
        if (cells.size() < 5 || !cells.at(1).trimmed().startsWith(u'`'))
            continue;
        const QString method = cells.at(2).trimmed();
        if (method == u"-")
            continue;
        QString previous;
        for (auto it = code.globalMatch(cells.at(3)); it.hasNext();) {
            QString path = it.next().captured(1);
            if (!path.startsWith(QLatin1String("/api")) && !path.startsWith(QLatin1String("/taxii")))
                path = previous.section(u'/', 0, -2) + path; // ".../enable` or `/disable`"
            previous = path;
            routes.append({method.toLatin1(), QString(path).replace(hole, QStringLiteral("x-1"))});
        }
    }
    return routes;
}

using Probe = std::function<QCoro::Task<>(app::KavandorApiClient &)>;

template<typename Method, typename... Args> Probe probe(Method method, Args... args)
{
    return [=](app::KavandorApiClient &client) -> QCoro::Task<> { co_await (client.*method)(args...); };
}

} // namespace

class TestSampleBackend : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void answersEveryDocumentedPath()
    {
        SampleBackend backend(openOptions());
        const auto routes = documentedRoutes();
        QVERIFY2(routes.size() > 90, qPrintable(QString::number(routes.size())));
        for (const auto &[method, path] : routes) {
            const SampleReply reply =
                backend.answer(request(method, path, {{"value", "x"}, {"device_id", "d-1"}}));
            // A made-up id may be unknown (404 naming the resource), but the route must exist.
            const bool routed =
                (reply.status >= 200 && reply.status < 300) ||
                (reply.status == 404 && answerObject(reply).value("detail").toString() != u"Not Found");
            QVERIFY2(
                routed,
                qPrintable(
                    QStringLiteral("%1 %2 -> %3").arg(QString::fromLatin1(method), path).arg(reply.status)));
        }
    }

    // The real client, registered against the table with token checks on, reads every answer.
    void theClientReadsEveryAnswer()
    {
        test::EndpointFixture fixture;
        QDateTime now = kReference;
        SampleBackendOptions options;
        options.reference = kReference;
        options.now = [&now] { return now; };
        SampleBackend samples(options);
        test::serveSampleRoutes(fixture.backend(), samples);
        app::KavandorApiClient &client = fixture.client();
        const QJsonObject registered = test::await(client.registerDevice());
        QCOMPARE(registered.value("status").toString(), QStringLiteral("registered"));

        using C = app::KavandorApiClient;
        const QList<QPair<const char *, Probe>> calls{
            {"dashboard", probe(&C::getDashboardSummary, true)},
            {"protection", probe(&C::getProtectionStatus, true)},
            {"stats", probe(&C::getStats, true)},
            {"mark read", probe(&C::markAlertAsRead, QStringLiteral("al-1"))},
            {"indicators", probe(&C::listIndicators, app::IndicatorQuery{})},
            {"check",
             probe(&C::checkIndicators, QList<app::IndicatorCheckRequest>{{QStringLiteral("a.example")}})},
            {"campaigns", probe(&C::listCampaigns, true)},
            {"actors", probe(&C::listActors)},
            {"tactics", probe(&C::getMitreTactics)},
            {"techniques", probe(&C::getMitreTechniques)},
            {"sources", probe(&C::getIntelSources)},
            {"correlations", probe(&C::getCorrelations)},
            {"nodes", probe(&C::getGraphNodes, std::optional<QString>(QStringLiteral("heron")))},
            {"relations", probe(&C::getGraphRelations)},
            {"insights", probe(&C::getMLInsights)},
            {"sms",
             probe(&C::analyzeSms, app::SmsAnalysisRequest{QStringLiteral("Buy a gift card"), {}, {}})},
            {"scam patterns", probe(&C::getScamPatterns)},
            {"url", probe(&C::checkUrl, QStringLiteral("https://phish.example/a"))},
            {"urls", probe(&C::checkUrlsBatch, QStringList{QStringLiteral("https://a.example")})},
            {"domain", probe(&C::getDomainReputation, QStringLiteral("evil.example"))},
            {"qr", probe(&C::scanQrCode, app::QrScanRequest{QStringLiteral("https://a.example"), false})},
            {"email", probe(&C::checkEmailBreaches, QStringLiteral("ana@example.com"))},
            {"password", probe(&C::checkPasswordBreaches, QStringLiteral("5BAA6"))},
            {"breach alerts", probe(&C::getBreachAlerts)},
            {"brokers", probe(&C::getDataBrokers)},
            {"trackers", probe(&C::getTrackerSignatures)},
            {"vpn rules", probe(&C::getVpnBlockedDomains)},
            {"anti-theft", probe(&C::getAntiTheftSettings, true)},
            {"locations", probe(&C::getLocationHistory, true)},
            {"sim", probe(&C::getSIMHistory, true)},
            {"persistence", probe(&C::getPersistenceItems)},
            {"firewall", probe(&C::getDesktopFirewallRules)},
            {"forensics", probe(&C::runFullForensicAnalysis, QJsonObject{{"scope", "quick"}})},
            {"ioc stats", probe(&C::getIOCStats)},
            {"controls", probe(&C::getComplianceControls, std::optional<QString>())},
            {"policies", probe(&C::getEnterprisePolicies)},
            {"siem", probe(&C::getSiemConnections)},
            {"taxii", probe(&C::getTaxiiServers)},
            {"collections", probe(&C::getTaxiiCollections)},
            {"stix", probe(&C::getStixObjects, QStringLiteral("col-1"))},
            {"webhooks", probe(&C::getWebhooks)},
            {"disable webhook", probe(&C::setWebhookEnabled, QStringLiteral("wh-1"), false)},
            {"playbooks", probe(&C::getPlaybooks)},
            {"execute", probe(&C::executePlaybook, QStringLiteral("pb-1"))},
            {"integrations", probe(&C::getIntegrations)},
        };
        for (const auto &[name, call] : calls) {
            try {
                auto task = call(client);
                test::await(task);
            } catch (const std::exception &error) {
                QFAIL(qPrintable(
                    QStringLiteral("%1: %2").arg(QLatin1String(name), QString::fromUtf8(error.what()))));
            }
        }
        // The forensics holder reads its answers as the application does.
        app::ForensicsProvider forensics;
        const app::ForensicAnalysisResult analysis = test::await(forensics.runFullAnalysis());
        QVERIFY2(!analysis.error, qPrintable(analysis.error.value_or(QString())));
        test::await(forensics.loadIOCStats());
        QVERIFY2(!forensics.error(), qPrintable(forensics.error().value_or(QString())));
        QCOMPARE(forensics.iocStats().totalIOCs, SampleData::IndicatorCount);

        // The rogue access-point holder sends what the Wi-Fi component found and reads the
        // classification back as the application does.
        engine::BinaryMessenger messenger;
        app::setPlatformMessenger(&messenger);
        {
            test::FakeWifiNative wifi(&messenger);
            wifi.answers.insert(
                "scanWifiNetworks",
                QVariantList{QVariantMap{{"ssid", "Library"},
                                         {"bssid", "aa:01"},
                                         {"security", "Open"},
                                         {"signal_strength", -60},
                                         {"frequency", 2437}},
                             QVariantMap{{"ssid", "Library"}, {"bssid", "aa:02"}, {"security", "WPA2-PSK"}},
                             QVariantMap{{"ssid", "Home"},
                                         {"bssid", "aa:03"},
                                         {"security", "WPA3-SAE"},
                                         {"is_connected", true},
                                         {"channel", 36}}});
            app::RogueAPProvider rogue;
            test::await(rogue.scanForAPs());
            QCOMPARE(rogue.statusMessage(), QStringLiteral("Scan complete"));
            QCOMPARE(rogue.stats(), (app::RogueAPStats{3, 1, 0, 2}));
            const app::DetectedAP twin = rogue.accessPoints().first();
            QCOMPARE(twin.bssid, QStringLiteral("aa:01"));
            QCOMPARE(twin.signalStrength, -60);
            QCOMPARE(twin.channel, 6);
            QStringList threats;
            for (const app::APThreatType type : twin.threats)
                threats << app::label(type);
            QCOMPARE(threats, (QStringList{"Evil Twin", "Open Network"}));
            QCOMPARE(rogue.connectedAP()->ssid, QStringLiteral("Home"));
            QCOMPARE(rogue.connectedAP()->security, app::WiFiSecurity::wpa3);
        }
        app::setPlatformMessenger(nullptr);

        const auto page = test::await(client.listIndicators({}));
        QCOMPARE(page.data.size(), 100);
        QCOMPARE(test::await(client.getMitreTactics()).size(), 14);
        // Every authenticated call carried the issued token: none was refused.
        for (const test::RecordedRequest &r : fixture.backend().requests())
            QVERIFY2(r.path == u"/api/v1/auth/device" ||
                         r.header("authorization").startsWith("Bearer dev-at-"),
                     qPrintable(r.path));

        // Once the token has expired, the client renews it with the refresh token and carries on.
        now = now.addSecs(options.tokenLifetime.count() + 1);
        fixture.backend().clearRequests();
        const app::ThreatStats stats = test::await(client.getStats(true));
        QCOMPARE(stats.totalIndicators, qint64(SampleData::IndicatorCount));
        QCOMPARE(fixture.backend().count("POST", QStringLiteral("/api/v1/auth/refresh")), 1);
        QCOMPARE(fixture.backend().count("GET", QStringLiteral("/api/v1/stats")), 2);
    }

    // Whichever report a request is answered with, and the recorded answers beside them, pass the
    // application's readers; the reports hold both a clean run and one with a detected threat.
    void forensicAnswersPassTheReaders()
    {
        const SampleData data(kReference);
        const QDateTime now = kReference;
        QList<QJsonObject> reports;
        for (const QJsonValue &report : data.forensicReports)
            reports << report.toObject();
        reports << test::sampleJson(QStringLiteral("desktop/full_analysis.json")).toObject();
        int clean = 0, threatened = 0;
        for (const QJsonObject &report : reports) {
            try {
                const app::ForensicAnalysisResult result = app::parseForensicAnalysis(
                    report, app::ForensicAnalysisType::fullScan, QStringLiteral("local"), now, now);
                QCOMPARE(result.id, report.value("id").toString());
                QCOMPARE(result.totalAnomalies, report.value("anomalies").toArray().size());
                QVERIFY(result.startedAt < *result.completedAt);
                clean += result.findings.isEmpty() && !result.hasThreat();
                threatened += !result.detectedThreats.isEmpty();
            } catch (const std::exception &error) {
                QFAIL(qPrintable(report.value("id").toString() + QStringLiteral(": ") + error.what()));
            }
        }
        QVERIFY(clean > 0);
        QVERIFY(threatened > 0);

        for (const QJsonObject &answer :
             {data.iocStats(), test::sampleJson(QStringLiteral("desktop/ioc_stats.json")).toObject()}) {
            const app::IOCStats stats = app::parseIOCStats(answer, now);
            QCOMPARE(stats.totalIOCs, answer.value("total").toInt());
            QVERIFY(stats.domains + stats.ips + stats.hashes <= stats.totalIOCs);
            QVERIFY(stats.domains > 0 && stats.ips > 0 && stats.hashes > 0);
        }
    }

    void tokensAreIssuedCheckedAndRenewed()
    {
        QDateTime now = kReference;
        SampleBackendOptions options;
        options.tokenLifetime = std::chrono::seconds(60);
        options.now = [&now] { return now; };
        SampleBackend backend(options);
        const QString stats = QStringLiteral("/api/v1/stats");

        QCOMPARE(backend.answer(request("GET", stats)).status, 401);
        QCOMPARE(backend.answer(request("GET", stats, {}, "made-up")).status, 401);
        QCOMPARE(backend.answer(request("POST", QStringLiteral("/api/v1/auth/device"))).status, 422);

        const QJsonObject registered = answerObject(
            backend.answer(request("POST", QStringLiteral("/api/v1/auth/device"), {{"device_id", "d-1"}})));
        QCOMPARE(registered.value("device_id").toString(), QStringLiteral("d-1"));
        const QByteArray access = registered.value("api_key").toString().toLatin1();
        const QString refresh = registered.value("refresh_token").toString();
        QCOMPARE(backend.answer(request("GET", stats, {}, access)).status, 200);

        now = now.addSecs(61);
        QCOMPARE(backend.answer(request("GET", stats, {}, access)).status, 401);
        const SampleReply renewed = backend.answer(
            request("POST", QStringLiteral("/api/v1/auth/refresh"), {{"refresh_token", refresh}}));
        QCOMPARE(renewed.status, 200);
        const QByteArray fresh = answerObject(renewed).value("token").toString().toLatin1();
        QVERIFY(fresh != access);
        QCOMPARE(backend.answer(request("GET", stats, {}, fresh)).status, 200);
        // A refresh token renews once.
        QCOMPARE(
            backend
                .answer(request("POST", QStringLiteral("/api/v1/auth/refresh"), {{"refresh_token", refresh}}))
                .status,
            401);
        // The public feeds need no token; an unknown path or method is told apart.
        QCOMPARE(backend.answer(request("GET", QStringLiteral("/feeds/openphish/feed.txt"))).status, 200);
        QCOMPARE(backend.answer(request("GET", QStringLiteral("/api/v1/nothing"), {}, fresh)).status, 404);
        QCOMPARE(backend.answer(request("DELETE", stats, {}, fresh)).status, 405);
    }

    void verdictRules_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("expected");

        QTest::newRow("phishing host")
            << "/api/v1/url/check" << QJsonObject{{"url", "https://secure-phish.example/a"}} << "is_safe"
            << QJsonValue(false);
        QTest::newRow("plain host") << "/api/v1/url/check"
                                    << QJsonObject{{"url", "https://kavandor.example/"}} << "is_safe"
                                    << QJsonValue(true);
        QTest::newRow("gift card message")
            << "/api/v1/sms/analyze" << QJsonObject{{"body", "Pay the fine with a Gift Card today"}}
            << "threat_type" << QJsonValue("gift_card_scam");
        QTest::newRow("link to malware")
            << "/api/v1/sms/analyze" << QJsonObject{{"body", "see http://malware-drop.example/x"}}
            << "is_threat" << QJsonValue(true);
        QTest::newRow("harmless message") << "/api/v1/sms/analyze" << QJsonObject{{"body", "See you at six"}}
                                          << "is_threat" << QJsonValue(false);
        QTest::newRow("wire transfer call")
            << "/api/v1/scam/analyze" << QJsonObject{{"transcript", "send a wire transfer now"}} << "is_scam"
            << QJsonValue(true);
        QTest::newRow("breached address")
            << "/api/v1/darkweb/check/email" << QJsonObject{{"email", "ana@example.com"}} << "is_breached"
            << QJsonValue(true);
        QTest::newRow("clean address")
            << "/api/v1/darkweb/check/email" << QJsonObject{{"email", "ana@kavandor.test"}} << "is_breached"
            << QJsonValue(false);
        QTest::newRow("common password")
            << "/api/v1/darkweb/check/password" << QJsonObject{{"password_hash_prefix", "5baa6"}}
            << "is_breached" << QJsonValue(true);
        QTest::newRow("qr to a scam")
            << "/api/v1/qr/scan" << QJsonObject{{"content", "https://scam-pay.example/"}} << "should_block"
            << QJsonValue(true);
    }

    void verdictRules()
    {
        QFETCH(QString, path);
        QFETCH(QJsonObject, body);
        QFETCH(QString, key);
        QFETCH(QJsonValue, expected);
        SampleBackend backend(openOptions());
        const SampleReply reply = backend.answer(request("POST", path, body));
        QCOMPARE(reply.status, 200);
        QCOMPARE(answerObject(reply).value(key), expected);
    }

    void generatedDataHangsTogether()
    {
        const SampleData data(kReference);
        QCOMPARE(QJsonDocument(data.dashboardSummary()).toJson(),
                 QJsonDocument(SampleData(kReference).dashboardSummary()).toJson());
        QVERIFY(data.indicators.size() >= 300);
        QSet<QString> campaigns, actors, nodes, values;
        for (const QJsonValue &c : data.campaigns)
            campaigns.insert(c.toObject().value("id").toString());
        QSet<QString> countries;
        for (const QJsonValue &a : data.actors) {
            actors.insert(a.toObject().value("id").toString());
            // Every actor comes from a country of its own code, never the "unknown" placeholder.
            const QString country = a.toObject().value("country").toString();
            QVERIFY2(QRegularExpression("^[A-Z]{2}$").match(country).hasMatch() && country != "XX",
                     qPrintable(country));
            countries.insert(country);
        }
        QVERIFY(countries.size() >= 4);
        for (const QJsonValue &n : data.graphNodes)
            nodes.insert(n.toObject().value("id").toString());
        for (const QJsonValue &value : data.indicators) {
            const QJsonObject indicator = value.toObject();
            QVERIFY(campaigns.contains(indicator.value("campaign_id").toString()));
            values.insert(indicator.value("value").toString());
        }
        QCOMPARE(values.size(), data.indicators.size()); // no value twice
        for (const QJsonValue &c : data.campaigns)
            for (const QJsonValue &actor : c.toObject().value("associated_actors").toArray())
                QVERIFY(actors.contains(actor.toString()));
        // Each relation names both ends by the graph's keys ("from"/"source_id", "to"/"target_id").
        for (const QJsonValue &r : data.graphRelations) {
            const QJsonObject relation = r.toObject();
            const QString from = relation.value("from").toString(relation.value("source_id").toString());
            const QString to = relation.value("to").toString(relation.value("target_id").toString());
            QVERIFY(nodes.contains(from));
            QVERIFY(nodes.contains(to));
        }
        // A checked indicator is reported with its own details.
        SampleBackend backend(openOptions());
        const QString known = data.indicators.at(7).toObject().value("value").toString();
        const QJsonArray results =
            answerObject(backend.answer(request("POST", QStringLiteral("/api/v1/indicators/check"),
                                                {{"indicators", QJsonArray{QJsonObject{{"value", known}}}}})))
                .value("results")
                .toArray();
        QCOMPARE(results.at(0).toObject().value("is_threat"), QJsonValue(true));
        QCOMPARE(results.at(0).toObject().value("campaign_name"),
                 data.indicators.at(7).toObject().value("campaign_name"));
    }

    void serverStreamsEventsAndFeeds()
    {
        devbackend::SampleServer server;
        QVERIFY(server.listenOnLoopback(0));
        server.setEventInterval(std::chrono::milliseconds(50));
        const QJsonObject registered = server.backend().registerDevice(QStringLiteral("d-1"));

        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> feed(network.get(QNetworkRequest(
            server.baseUrl().resolved(QUrl(QStringLiteral("/feeds/urlhaus/v1/urls/recent/"))))));
        QVERIFY(QTest::qWaitFor([&] { return feed->isFinished(); }, 5000));
        const QJsonObject recent = QJsonDocument::fromJson(feed->readAll()).object();
        QCOMPARE(recent.value("query_status").toString(), QStringLiteral("ok"));
        QVERIFY(!recent.value("urls").toArray().isEmpty());

        QUrl streamUrl = server.baseUrl();
        streamUrl.setScheme(QStringLiteral("ws"));
        streamUrl.setPath(QStringLiteral("/ws/threats"));

        QWebSocket stranger;
        QSignalSpy strangerClosed(&stranger, &QWebSocket::disconnected);
        stranger.open(streamUrl);
        QVERIFY(strangerClosed.wait(5000));

        QWebSocket socket;
        QStringList frames;
        connect(&socket, &QWebSocket::textMessageReceived, this,
                [&frames](const QString &text) { frames << text; });
        QNetworkRequest handshake(streamUrl);
        handshake.setRawHeader("Authorization",
                               "Bearer " + registered.value("api_key").toString().toLatin1());
        socket.open(handshake);
        QVERIFY(QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000));
        socket.sendTextMessage(QStringLiteral(R"({"type":"subscribe","filters":{}})"));
        QVERIFY(QTest::qWaitFor(
            [&] {
                return frames.filter(QStringLiteral("\"subscribed\"")).size() == 1 &&
                       frames.filter(QStringLiteral("\"threat\"")).size() >= 2;
            },
            5000));
        const QJsonObject event =
            QJsonDocument::fromJson(frames.filter(QStringLiteral("\"threat\"")).first().toUtf8())
                .object()
                .value("data")
                .toObject();
        QVERIFY(server.backend().data().indicatorByValue(event.value("value").toString()).has_value());
    }
};

QTEST_GUILESS_MAIN(TestSampleBackend)
#include "tst_sample_backend.moc"
