// The hunt service: the reasons every rule gives on a computer without the device sources, the
// progress of a run, the critical run, the indicator and URL batches with their failures, the Wi-Fi
// posture, sources that fail a hunt, refused starts and the stored cases.
// The channel fake and the fake backend's handler type share a name: the channel fake is taken in
// as FakeChannel here.
#define FakeHandler FakeChannel
#include "support/fake_channel_handler.h"
#undef FakeHandler

#include "core/platform_messenger.h"
#include "platform/browser_channel.h"
#include "platform/system_channel.h"
#include "platform/wifi_channel.h"
#include "services/security/threat_hunting_service.h"
#include "support/endpoint_fixture.h"

#include <kavengine/messenger.h>

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace kav::app;
using kav::test::await;
using kav::test::FakeResponse;
using kav::test::RecordedRequest;

namespace {

const QString kInventory = QStringLiteral("Installed-app inventory is only available on Android");
const QString kBrowser =
    QStringLiteral("Browser URL-history channel (com.kav.andor/browser) is not implemented on this platform");
const QString kWifi =
    QStringLiteral("Wi-Fi telemetry channel (com.kav.andor/wifi) is not implemented on this platform");

QVariantMap app(const QString &package, const QStringList &permissions = {}, bool system = false)
{
    return {{QStringLiteral("packageName"), package},
            {QStringLiteral("appName"), package.toUpper()},
            {QStringLiteral("isSystemApp"), system},
            {QStringLiteral("permissions"), permissions},
            {QStringLiteral("installerPackage"), QStringLiteral("store")}};
}

QJsonObject verdict(const QString &url, bool safe, const QString &level = QStringLiteral("safe"))
{
    return {{"url", url},
            {"domain", QUrl(url).host()},
            {"is_safe", safe},
            {"should_block", !safe},
            {"category", safe ? "safe" : "command_and_control"},
            {"threat_level", safe ? "info" : level},
            {"confidence", 0.5},
            {"checked_at", "2026-01-01T12:00:00Z"}};
}

HuntResult run(ThreatHuntingService &service, const QString &id)
{
    return await(service.executeHunt(id));
}

QString reasonOf(const HuntResult &result, const QString &ruleId)
{
    for (const auto &[rule, reason] : result.unavailableRules)
        if (rule == ruleId)
            return reason;
    return {};
}

} // namespace

class TestThreatHuntingService : public QObject {
    Q_OBJECT

    kav::test::EndpointFixture m_env{kav::test::EndpointFixture::deferred};
    std::unique_ptr<kav::engine::BinaryMessenger> m_messenger;
    std::unique_ptr<ThreatHuntingService> m_service;

    // A fake inventory on the device-inspection channel.
    std::unique_ptr<kav::test::FakeChannel> inventory(const QList<QVariantMap> &apps)
    {
        auto handler = std::make_unique<kav::test::FakeChannel>(m_messenger.get(),
                                                                QString::fromLatin1(SystemChannel::kName));
        QVariantList list;
        for (const QVariantMap &entry : apps)
            list << entry;
        handler->answer(QStringLiteral("getInstalledApps"), QVariantMap{{QStringLiteral("apps"), list}});
        return handler;
    }

private Q_SLOTS:
    void init()
    {
        m_env.setUp();
        m_messenger = std::make_unique<kav::engine::BinaryMessenger>();
        setPlatformMessenger(m_messenger.get());
        m_service = std::make_unique<ThreatHuntingService>();
        await(m_service->initialize());
    }
    void cleanup()
    {
        m_service.reset();
        setPlatformMessenger(nullptr);
        m_messenger.reset();
        m_env.tearDown();
    }

    // Nothing answers any device source: every rule says why, and no hunt reads as clean.
    void everyRuleSaysWhyWithoutDeviceSources_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("reason");
        const auto behaviour = [](const char *query, const char *tokens) {
            return QStringLiteral(
                       "Behavior query \"%1\" requires runtime telemetry (%2) that the device agent "
                       "does not expose yet")
                .arg(QString::fromLatin1(query), QString::fromLatin1(tokens));
        };
        QTest::newRow("hash") << "rule_malware_hash" << kInventory;
        QTest::newRow("domain") << "rule_malware_domain" << kBrowser;
        QTest::newRow("package sweep")
            << "rule_malware_package"
            << "Package-identity sweep is covered by the IOC hash rule in this hunt; raw file-system path "
               "scanning is not exposed by the device agent";
        QTest::newRow("permission") << "rule_spy_accessibility" << kInventory;
        QTest::newRow("device admin") << "rule_spy_device_admin" << kInventory;
        QTest::newRow("hidden app") << "rule_spy_hidden_app"
                                    << behaviour("NO_LAUNCHER_ICON && BACKGROUND_SERVICE",
                                                 "NO_LAUNCHER_ICON, BACKGROUND_SERVICE");
        QTest::newRow("contacts") << "rule_exfil_contacts" << kInventory;
        QTest::newRow("sms") << "rule_exfil_sms" << kInventory;
        QTest::newRow("files") << "rule_exfil_files" << kInventory;
        QTest::newRow("boot") << "rule_persist_boot" << kInventory;
        QTest::newRow("alarm") << "rule_persist_alarm" << kInventory;
        QTest::newRow("foreground") << "rule_persist_foreground" << kInventory;
        QTest::newRow("port") << "rule_net_unusual_port" << kWifi;
        QTest::newRow("dns") << "rule_net_dns_tunnel" << kWifi;
        QTest::newRow("beaconing") << "rule_net_beaconing" << kWifi;
        QTest::newRow("root") << "rule_privesc_root"
                              << behaviour("SU_BINARY_ACCESS || ROOT_CHECK", "SU_BINARY_ACCESS, ROOT_CHECK");
        QTest::newRow("exploit") << "rule_privesc_exploit"
                                 << behaviour("NATIVE_CODE && SYSTEM_CALL_ANOMALY",
                                              "NATIVE_CODE, SYSTEM_CALL_ANOMALY");
    }
    void everyRuleSaysWhyWithoutDeviceSources()
    {
        QFETCH(QString, rule);
        QFETCH(QString, reason);
        for (const ThreatHunt &hunt : m_service->getAvailableHunts()) {
            if (std::none_of(hunt.rules.cbegin(), hunt.rules.cend(),
                             [&rule](const HuntRule &r) { return r.id == rule; }))
                continue;
            const HuntResult result = run(*m_service, hunt.id);
            QCOMPARE(result.status, HuntStatus::completed);
            QCOMPARE(reasonOf(result, rule), reason);
            QCOMPARE(result.unavailableRules.size(), hunt.rules.size());
            QVERIFY(result.findings.isEmpty());
            QCOMPARE(result.itemsScanned, 0);
            QCOMPARE(result.rulesMatched, 0);
            QVERIFY(result.isInconclusive());
            QVERIFY(!result.isClean());
            return;
        }
        QFAIL("no hunt has the rule");
    }

    void exfiltrationHuntReportsItsSteps()
    {
        QSignalSpy progress(m_service.get(), &ThreatHuntingService::huntProgress);
        const HuntResult result = run(*m_service, QStringLiteral("hunt_exfil"));
        QStringList steps;
        QList<double> values;
        for (const QList<QVariant> &event : progress) {
            const auto report = event.first().value<HuntProgress>();
            QCOMPARE(report.huntId, QStringLiteral("hunt_exfil"));
            steps << report.step;
            values << report.progress;
        }
        QCOMPARE(steps,
                 (QStringList{"Initializing", "Executing: Contact Exfiltration",
                              "Executing: SMS Exfiltration", "Executing: File Exfiltration", "Completed"}));
        QCOMPARE(values, (QList<double>{0.0, 1.0 / 3, 2.0 / 3, 1.0, 1.0}));
        QCOMPARE(result.unavailableRules.size(), 3);
        for (const auto &entry : result.unavailableRules)
            QCOMPARE(entry.second, kInventory);
    }

    void criticalRunCoversHighAndCriticalHuntsInOrder()
    {
        await(m_service->initialize()); // a second initialize keeps six hunts
        QCOMPARE(m_service->getAvailableHunts().size(), 6);
        const QList<HuntResult> results = await(m_service->executeAllCriticalHunts());
        QStringList ids;
        for (const HuntResult &result : results)
            ids << result.huntId;
        QCOMPARE(ids, (QStringList{"hunt_malware_ioc", "hunt_spyware", "hunt_exfil", "hunt_network",
                                   "hunt_privesc"}));
        QVERIFY(!m_service->latestResult(QStringLiteral("hunt_persistence")));
    }

    void refusesUnknownAndRunningHunts()
    {
        const auto missing = kav::test::failureOf(m_service->executeHunt(QStringLiteral("hunt_missing")));
        QCOMPARE(kav::test::messageOf(missing), QStringLiteral("Hunt not found: hunt_missing"));
        QVERIFY(!m_service->latestResult(QStringLiteral("hunt_missing")));

        // The first run waits on the backend's indicator check while the second starts.
        const auto apps = inventory({app(QStringLiteral("com.a"))});
        m_env.backend().on(
            "POST", QStringLiteral("/api/v1/indicators/check"),
            FakeResponse::json(QJsonObject{{"results", QJsonArray{}}}).after(std::chrono::milliseconds(200)));
        auto first = m_service->executeHunt(QStringLiteral("hunt_malware_ioc"));
        QVERIFY(m_env.backend().waitForRequests(1));
        const auto again = kav::test::failureOf(m_service->executeHunt(QStringLiteral("hunt_malware_ioc")));
        QCOMPARE(kav::test::messageOf(again), QStringLiteral("Hunt already running: hunt_malware_ioc"));
        QCOMPARE(await(first).status, HuntStatus::completed);
        QCOMPARE(run(*m_service, QStringLiteral("hunt_malware_ioc")).status, HuntStatus::completed);
    }

    // Package names go out 100 at a time; a failed batch drops every finding of the sweep.
    void indicatorChecksGoInBatches_data()
    {
        QTest::addColumn<bool>("thirdFails");
        QTest::newRow("all answered") << false;
        QTest::newRow("third fails") << true;
    }
    void indicatorChecksGoInBatches()
    {
        QFETCH(bool, thirdFails);
        QList<QVariantMap> apps;
        for (int i = 0; i < 250; ++i)
            apps << app(QStringLiteral("com.app%1").arg(i));
        apps << app(QStringLiteral("android.system"), {}, true);
        const auto handler = inventory(apps);
        int calls = 0;
        m_env.backend().on("POST", QStringLiteral("/api/v1/indicators/check"),
                           [&calls, thirdFails](const RecordedRequest &request) {
                               ++calls;
                               if (thirdFails && calls == 3)
                                   return FakeResponse::json(QJsonObject{{"detail", "bad"}}, 400);
                               const QJsonArray asked =
                                   request.json()[QStringLiteral("indicators")].toArray();
                               // The first name of every batch is flagged.
                               const QString first = asked.first()[QStringLiteral("value")].toString();
                               return FakeResponse::json(QJsonObject{
                                   {"results", QJsonArray{QJsonObject{{"value", first},
                                                                      {"is_threat", true},
                                                                      {"severity", "high"},
                                                                      {"confidence", 0.876},
                                                                      {"campaign_name", "Op X"}}}}});
                           });
        const HuntResult result = run(*m_service, QStringLiteral("hunt_malware_ioc"));
        const auto requests = m_env.backend().requests("POST", QStringLiteral("/api/v1/indicators/check"));
        QList<qsizetype> sizes;
        for (const RecordedRequest &request : requests)
            sizes << request.json()[QStringLiteral("indicators")].toArray().size();
        QCOMPARE(sizes, (QList<qsizetype>{100, 100, 50}));
        QCOMPARE(requests.first().json()[QStringLiteral("indicators")][0][QStringLiteral("value")].toString(),
                 QStringLiteral("com.app0"));
        QCOMPARE(result.itemsScanned, 250 + 0 + 0); // the hash rule; the package sweep defers to it
        if (thirdFails) {
            QVERIFY(result.findings.isEmpty());
            QVERIFY(reasonOf(result, QStringLiteral("rule_malware_hash"))
                        .startsWith(QStringLiteral(
                            "Threat-intelligence indicator check (/indicators/check) failed: ")));
            QCOMPARE(result.rulesMatched, 0);
        } else {
            QCOMPARE(result.findings.size(), 3);
            const HuntFinding &finding = result.findings.first();
            QCOMPARE(finding.id, QStringLiteral("finding_ioc_com.app0_rule_malware_hash"));
            QCOMPARE(finding.severity, 0.8);
            QCOMPARE(finding.description,
                     QStringLiteral("Installed app \"COM.APP0\" matches a known threat indicator"));
            QVERIFY(finding.evidence.startsWith(QStringLiteral(
                "Package: com.app0 flagged by threat intelligence (confidence: 0.88, campaign: Op X). ")));
            QCOMPARE(finding.mitreAttackIds, (QStringList{"T1204", "T1566"}));
            QCOMPARE(result.rulesMatched, 1);
            QVERIFY(reasonOf(result, QStringLiteral("rule_malware_hash")).isEmpty());
        }
    }

    // 51 links (and a repeat): one batch call of 50 and one single check for the last.
    void linksGoInBatchesOfFifty()
    {
        kav::test::FakeChannel browser(m_messenger.get(), QString::fromLatin1(BrowserChannel::kName));
        QVariantList urls;
        for (int i = 0; i < 51; ++i)
            urls << QVariantMap{{QStringLiteral("url"), QStringLiteral("https://site%1.example/p").arg(i)}};
        urls << QVariantMap{{QStringLiteral("url"), QStringLiteral("https://site0.example/p")}}
             << QVariant(5);
        browser.answer(QStringLiteral("getAnalyzedUrls"), QVariantMap{{QStringLiteral("urls"), urls}});
        m_env.backend().on("POST", QStringLiteral("/api/v1/url/check/batch"),
                           [](const RecordedRequest &request) {
                               QJsonArray results;
                               for (const QJsonValue &url : request.json()[QStringLiteral("urls")].toArray())
                                   results.append(verdict(url.toString(), true));
                               return FakeResponse::json(QJsonObject{{"results", results}});
                           });
        m_env.backend().on("POST", QStringLiteral("/api/v1/url/check"), [](const RecordedRequest &request) {
            return FakeResponse::json(
                verdict(request.json()[QStringLiteral("url")].toString(), false, "critical"));
        });
        ThreatHunt hunt = m_service->getAvailableHunts().first();
        const HuntResult result = run(*m_service, hunt.id);
        QCOMPARE(m_env.backend().count("POST", QStringLiteral("/api/v1/url/check/batch")), 1);
        QCOMPARE(m_env.backend()
                     .requests("POST", QStringLiteral("/api/v1/url/check/batch"))
                     .first()
                     .json()[QStringLiteral("urls")]
                     .toArray()
                     .size(),
                 50);
        QCOMPARE(m_env.backend().count("POST", QStringLiteral("/api/v1/url/check")), 1);
        QCOMPARE(result.findings.size(), 1);
        const HuntFinding &finding = result.findings.first();
        QCOMPARE(finding.id, QStringLiteral("finding_domain_intel_site50.example_rule_malware_domain"));
        QCOMPARE(finding.severity, 1.0);
        QCOMPARE(
            finding.description,
            QStringLiteral(
                "Visited domain \"site50.example\" is flagged as commandAndControl by threat intelligence"));
        QVERIFY(reasonOf(result, QStringLiteral("rule_malware_domain")).isEmpty());
    }

    void patternMatchesSurviveAFailedReputationCheck()
    {
        kav::test::FakeChannel browser(m_messenger.get(), QString::fromLatin1(BrowserChannel::kName));
        browser.answer(
            QStringLiteral("getAnalyzedUrls"),
            QVariantMap{
                {QStringLiteral("urls"),
                 QVariantList{QVariantMap{{QStringLiteral("url"), QStringLiteral("http://C2.TK/x")}},
                              QVariantMap{{QStringLiteral("url"), QStringLiteral("http://ok.example")}}}}});
        m_env.backend().on("POST", QStringLiteral("/api/v1/url/check/batch"),
                           FakeResponse::json(QJsonObject{{"detail", "no"}}, 400));
        const HuntResult result = run(*m_service, QStringLiteral("hunt_malware_ioc"));
        QCOMPARE(result.findings.size(), 1);
        QCOMPARE(result.findings.first().id, QStringLiteral("finding_domain_rx_c2.tk_rule_malware_domain"));
        QCOMPARE(result.findings.first().severity, 0.9);
        const QString reason = reasonOf(result, QStringLiteral("rule_malware_domain"));
        QVERIFY(reason.startsWith(QStringLiteral("URL reputation check (/url/check) failed: ")));
        QVERIFY(reason.endsWith(QStringLiteral(" — only the local pattern match was evaluated")));
        QCOMPARE(result.rulesMatched, 1);
        QCOMPARE(result.itemsScanned, 2);
    }

    // The joined network's security decides the one posture finding of a run.
    void wifiPosture_data()
    {
        QTest::addColumn<QString>("security");
        QTest::addColumn<QString>("issue"); // empty: none
        QTest::addColumn<double>("severity");
        QTest::newRow("wpa2") << "WPA2-PSK" << QString() << 0.0;
        QTest::newRow("wpa3") << "WPA3-SAE" << QString() << 0.0;
        QTest::newRow("wpa") << "WPA-PSK"
                             << "legacy WPA(1) encryption" << 0.6;
        QTest::newRow("open") << "OPEN"
                              << "unencrypted (open) network" << 0.8;
        QTest::newRow("none") << "none"
                              << "unencrypted (open) network" << 0.8;
        QTest::newRow("wep") << "WEP"
                             << "WEP encryption (broken, trivially crackable)" << 0.9;
        QTest::newRow("empty") << "" << QString() << 0.0;
        QTest::newRow("unknown") << "Unknown" << QString() << 0.0;
    }
    void wifiPosture()
    {
        QFETCH(QString, security);
        QFETCH(QString, issue);
        QFETCH(double, severity);
        kav::test::FakeChannel wifi(m_messenger.get(), QString::fromLatin1(WifiChannel::kName));
        wifi.answer(QStringLiteral("getCurrentNetwork"),
                    QVariantMap{{QStringLiteral("ssid"), QStringLiteral("Cafe")},
                                {QStringLiteral("bssid"), QStringLiteral("aa:bb")},
                                {QStringLiteral("security"), security}});
        const HuntResult result = run(*m_service, QStringLiteral("hunt_network"));
        QCOMPARE(wifi.calls.size(), 3);
        QCOMPARE(result.itemsScanned, 1); // evaluated once per run
        const QString traffic = QStringLiteral(
            "Rule query \"PORT NOT IN (80, 443, 8080, 8443)\" requires on-device traffic capture which is "
            "not "
            "available; current Wi-Fi posture was evaluated via getCurrentNetwork and raised no findings");
        if (issue.isEmpty()) {
            QVERIFY(result.findings.isEmpty());
            QCOMPARE(reasonOf(result, QStringLiteral("rule_net_unusual_port")), traffic);
            QVERIFY(result.isInconclusive());
        } else {
            QCOMPARE(result.findings.size(), 1);
            const HuntFinding &finding = result.findings.first();
            QCOMPARE(finding.id, QStringLiteral("finding_wifi_aa:bb_hunt_network"));
            QCOMPARE(finding.description, QStringLiteral("Connected Wi-Fi network \"Cafe\" uses ") + issue);
            QCOMPARE(finding.severity, severity);
            QCOMPARE(finding.type, FindingType::networkAnomaly);
            QVERIFY(reasonOf(result, QStringLiteral("rule_net_unusual_port")).isEmpty());
        }
        QCOMPARE(result.unavailableRules.size(), issue.isEmpty() ? 3 : 2);
    }

    // Sources that answer but do not give evidence: the hunt fails instead of reading as clean.
    void brokenSourcesFailTheHunt_data()
    {
        QTest::addColumn<QString>("channel");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("hunt");
        QTest::newRow("inventory error") << SystemChannel::kName << "getInstalledApps"
                                         << "hunt_spyware";
        QTest::newRow("malformed browser answer") << BrowserChannel::kName << "getAnalyzedUrls"
                                                  << "hunt_malware_ioc";
        QTest::newRow("malformed Wi-Fi answer") << WifiChannel::kName << "getCurrentNetwork"
                                                << "hunt_network";
    }
    void brokenSourcesFailTheHunt()
    {
        QFETCH(QString, channel);
        QFETCH(QString, method);
        QFETCH(QString, hunt);
        kav::test::FakeChannel handler(m_messenger.get(), channel);
        if (channel == QLatin1String(SystemChannel::kName))
            handler.fail(method, QStringLiteral("IO"), QStringLiteral("package manager died"));
        else
            handler.answer(method, QStringLiteral("not a record"));
        QSignalSpy progress(m_service.get(), &ThreatHuntingService::huntProgress);
        const HuntResult result = run(*m_service, hunt);
        QCOMPARE(result.status, HuntStatus::failed);
        QCOMPARE(m_service->latestResult(hunt)->status, HuntStatus::failed);
        QCOMPARE(progress.last().first().value<HuntProgress>().step.startsWith(QStringLiteral("Executing: ")),
                 true);
        // The hunt can run again once failed.
        QCOMPARE(run(*m_service, hunt).status, HuntStatus::failed);
    }

    void platformErrorsAreReasons()
    {
        kav::test::FakeChannel browser(m_messenger.get(), QString::fromLatin1(BrowserChannel::kName));
        browser.fail(QStringLiteral("getAnalyzedUrls"), QStringLiteral("DENIED"),
                     QStringLiteral("no access"));
        kav::test::FakeChannel wifi(m_messenger.get(), QString::fromLatin1(WifiChannel::kName));
        wifi.fail(QStringLiteral("getCurrentNetwork"), QStringLiteral("DENIED"), QStringLiteral("radio off"));
        QCOMPARE(reasonOf(run(*m_service, QStringLiteral("hunt_malware_ioc")),
                          QStringLiteral("rule_malware_domain")),
                 QStringLiteral("getAnalyzedUrls failed: no access"));
        QCOMPARE(
            reasonOf(run(*m_service, QStringLiteral("hunt_network")), QStringLiteral("rule_net_beaconing")),
            QStringLiteral("getCurrentNetwork failed: radio off"));
    }

    void permissionAndBehaviourEngines()
    {
        const auto handler = inventory(
            {app(QStringLiteral("com.spy"), {"android.permission.BIND_ACCESSIBILITY_SERVICE", "READ_SMS",
                                             "android.permission.INTERNET"}),
             app(QStringLiteral("com.sys"), {"BIND_ACCESSIBILITY_SERVICE", "READ_SMS", "INTERNET"}, true),
             app(QStringLiteral("com.half"), {"read_sms", "INTERNET"})});
        const HuntResult spyware = run(*m_service, QStringLiteral("hunt_spyware"));
        QCOMPARE(spyware.findings.size(), 1);
        QCOMPARE(spyware.findings.first().id, QStringLiteral("finding_perm_com.spy_rule_spy_accessibility"));
        QCOMPARE(spyware.findings.first().severity, 0.7);
        QCOMPARE(spyware.itemsScanned, 3 + 3); // both permission rules count system apps too
        // The hidden-app rule has runtime tokens only and never asked for the inventory.
        QCOMPARE(handler->calls.size(), 2);

        const HuntResult exfil = run(*m_service, QStringLiteral("hunt_exfil"));
        const auto sms =
            std::find_if(exfil.findings.cbegin(), exfil.findings.cend(),
                         [](const HuntFinding &f) { return f.ruleId == QLatin1String("rule_exfil_sms"); });
        QVERIFY(sms != exfil.findings.cend());
        QCOMPARE(sms->description,
                 QStringLiteral("App \"COM.SPY\" holds the permission combination READ_SMS + INTERNET"));
        QCOMPARE(sms->severity, 0.9);
        QCOMPARE(exfil.findings.size(), 1); // case kept: "read_sms" does not hold READ_SMS
    }

    void readsStoredCases()
    {
        const QJsonArray stored{
            QJsonObject{{"id", "c1"}, {"created_at", "2026-01-01T10:00:00"}},
            QJsonObject{{"id", "c2"}, {"created_at", "2026-01-01T12:00:00"}},
            QJsonObject{{"title", "no id"}},
            7,
            QJsonObject{{"id", "c3"}, {"created_at", "2026-01-01T11:00:00"}},
        };
        m_env.prefs().setString(ThreatHuntingService::CasesKey,
                                QString::fromUtf8(QJsonDocument(stored).toJson(QJsonDocument::Compact)));
        await(m_service->initialize());
        QStringList ids;
        for (const InvestigationCase &item : m_service->getCases())
            ids << item.id;
        QCOMPARE(ids, (QStringList{"c2", "c3", "c1"}));

        // Damaged text leaves the cases as they were, and the stored text untouched.
        m_env.prefs().setString(ThreatHuntingService::CasesKey, QStringLiteral("[{\"id\":"));
        await(m_service->initialize());
        QCOMPARE(m_service->getCases().size(), 3);
        QCOMPARE(*m_env.prefs().getString(ThreatHuntingService::CasesKey), QStringLiteral("[{\"id\":"));
    }
};

QTEST_GUILESS_MAIN(TestThreatHuntingService)
#include "tst_threat_hunting_service.moc"
