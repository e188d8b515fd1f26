// The guard probes and their controller: answers per lookup, probe order, concurrency, failing
// probes, and the home shell's eight guards against the real permission client.
#include "core/platform_messenger.h"
#include "core/preference_store.h"
#include "providers/settings_provider.h"
#include "services/home/guard_probes.h"
#include "services/home/guard_status_controller.h"

#include "support/await.h"

#include <kavengine/channels.h>

#include <QCoro/QCoroSignal>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace kav::app;
using kav::test::await;

namespace {

GuardProbes::FlagLookup flag(bool value)
{
    return [value]() -> QCoro::Task<bool> { co_return value; };
}
GuardProbes::CountLookup count(std::optional<int> value)
{
    return [value]() -> QCoro::Task<std::optional<int>> { co_return value; };
}
GuardProbes::FindingLookup finding(std::optional<bool> value)
{
    return [value]() -> QCoro::Task<std::optional<bool>> { co_return value; };
}

// Releases waiting probes on demand.
class Gate : public QObject {
    Q_OBJECT
public:
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

// The plug-in side of the permission channel, answering every status check with `status`.
struct FakePermissions {
    kav::engine::MethodChannel channel;
    explicit FakePermissions(kav::engine::BinaryMessenger *messenger, QString status)
        : channel(messenger, QStringLiteral("kavandor/permissions"))
    {
        channel.setMethodCallHandler([status](const kav::engine::MethodCall &,
                                              kav::engine::MethodResult result) { result.success(status); });
    }
    ~FakePermissions() { channel.setMethodCallHandler({}); }
};

QStringList ids(const QList<GuardStatus> &statuses)
{
    QStringList list;
    for (const GuardStatus &status : statuses)
        list.append(status.id);
    return list;
}

} // namespace

Q_DECLARE_METATYPE(kav::app::GuardStatus)

class TestGuardStatus : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<PreferenceStore> m_prefs;
    std::unique_ptr<kav::engine::BinaryMessenger> m_messenger;

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_prefs = std::make_unique<PreferenceStore>(m_dir->filePath(QStringLiteral("prefs.json")));
        PreferenceStore::setInstance(m_prefs.get());
        m_messenger = std::make_unique<kav::engine::BinaryMessenger>();
        setPlatformMessenger(m_messenger.get());
    }

    void cleanup()
    {
        setPlatformMessenger(nullptr);
        m_messenger.reset();
        PreferenceStore::setInstance(nullptr);
        m_prefs.reset();
        m_dir.reset();
    }

    void probeAnswers_data()
    {
        QTest::addColumn<GuardProbe>("probe");
        QTest::addColumn<GuardStatus>("expected");
        const auto s = [](const char *id, const char *title, GuardState state, const QString &detail) {
            return GuardStatus{QString::fromUtf8(id), QString::fromUtf8(title), state, detail};
        };
        QTest::newRow("checkup on") << GuardProbes::spywareWatch(flag(true))
                                    << s("spyware_watch", "Spyware watch", GuardState::active,
                                         "Daily checkup on");
        QTest::newRow("checkup off") << GuardProbes::spywareWatch(flag(false))
                                     << s("spyware_watch", "Spyware watch", GuardState::actionNeeded,
                                          "Turn on the daily checkup");
        QTest::newRow("firewall") << GuardProbes::firewall()
                                  << s("firewall", "Tracker firewall", GuardState::unavailable,
                                       "Not available on this device");
        QTest::newRow("sms filter") << GuardProbes::smsFilter()
                                    << s("sms_filter", "Scam text filter", GuardState::unavailable,
                                         "Not available on this device");
        QTest::newRow("malware scan") << GuardProbes::malwareScan()
                                      << s("malware_scan", "App malware scan", GuardState::unavailable,
                                           "iPhone blocks scanning other apps");
        QTest::newRow("secure call") << GuardProbes::secureCall()
                                     << s("secure_call", "Secure call", GuardState::unavailable,
                                          "Not available on this device");
        QTest::newRow("alerts granted")
            << GuardProbes::alerts(flag(true)) << s("alerts", "Instant alerts", GuardState::active, "Armed");
        QTest::newRow("alerts denied")
            << GuardProbes::alerts(flag(false))
            << s("alerts", "Instant alerts", GuardState::actionNeeded, "Allow notifications to enable");
        QTest::newRow("breach unwatched")
            << GuardProbes::breachMonitor(count(std::nullopt))
            << s("breach", "Breach monitor", GuardState::actionNeeded, "Add your email to start watching");
        QTest::newRow("breach 0") << GuardProbes::breachMonitor(count(0))
                                  << s("breach", "Breach monitor", GuardState::active, "No exposure found");
        QTest::newRow("breach 1 stays plural")
            << GuardProbes::breachMonitor(count(1))
            << s("breach", "Breach monitor", GuardState::active, "1 account(s) exposed");
        QTest::newRow("breach 3") << GuardProbes::breachMonitor(count(3))
                                  << s("breach", "Breach monitor", GuardState::active,
                                       "3 account(s) exposed");
        QTest::newRow("vpn unchecked") << GuardProbes::hiddenVpn(finding(std::nullopt))
                                       << s("hidden_vpn", "Hidden VPN watch", GuardState::actionNeeded,
                                            "Run a check to verify your traffic");
        QTest::newRow("vpn found") << GuardProbes::hiddenVpn(finding(true))
                                   << s("hidden_vpn", "Hidden VPN watch", GuardState::active,
                                        "Unknown VPN detected — review it");
        QTest::newRow("vpn clean") << GuardProbes::hiddenVpn(finding(false))
                                   << s("hidden_vpn", "Hidden VPN watch", GuardState::active,
                                        "Traffic looks clean");
    }

    void probeAnswers()
    {
        QFETCH(GuardProbe, probe);
        QFETCH(GuardStatus, expected);
        QCOMPARE(await(probe()), expected);
    }

    void countsFollowTheStatuses()
    {
        GuardStatusController guards({GuardProbes::spywareWatch(flag(true)), GuardProbes::firewall(),
                                      GuardProbes::alerts(flag(false)),
                                      GuardProbes::breachMonitor(count(0))});
        QVERIFY(guards.statuses().isEmpty());
        QCOMPARE(guards.activeCount(), 0);
        QCOMPARE(guards.availableCount(), 0);

        QSignalSpy changed(&guards, &GuardStatusController::changed);
        await(guards.refresh());
        QCOMPARE(changed.count(), 2); // check started, answers in
        QCOMPARE(ids(guards.statuses()), QStringList({"spyware_watch", "firewall", "alerts", "breach"}));
        QCOMPARE(guards.activeCount(), 2);
        QCOMPARE(guards.availableCount(), 3);
    }

    void probesRunTogetherAndKeepTheirOrder()
    {
        Gate gate;
        int started = 0;
        // The first probe finishes last: it waits until every probe has started.
        GuardProbe slow = [&]() -> QCoro::Task<GuardStatus> {
            ++started;
            co_await qCoro(&gate, &Gate::opened);
            co_return GuardStatus{QStringLiteral("slow"), QStringLiteral("Slow"), GuardState::active, {}};
        };
        GuardProbe quick = [&]() -> QCoro::Task<GuardStatus> {
            ++started;
            co_return GuardStatus{QStringLiteral("quick"), QStringLiteral("Quick"), GuardState::active, {}};
        };
        GuardStatusController guards({slow, quick, quick});
        auto refresh = guards.refresh();
        QCOMPARE(started, 3);
        QVERIFY(guards.statuses().isEmpty()); // the list changes only when all have answered
        gate.open();
        await(refresh);
        QCOMPARE(ids(guards.statuses()), QStringList({"slow", "quick", "quick"}));
    }

    void failingProbeAnswersInItsOwnPlace()
    {
        GuardProbe throwing = []() -> QCoro::Task<GuardStatus> {
            throw std::runtime_error("lookup failed");
            co_return GuardStatus{};
        };
        GuardProbes::FlagLookup failingLookup = []() -> QCoro::Task<bool> {
            throw std::runtime_error("no answer");
            co_return true;
        };
        GuardStatusController guards({GuardProbes::spywareWatch(flag(true)), throwing,
                                      GuardProbes::alerts(failingLookup),
                                      GuardProbes::breachMonitor(count(0)), GuardProbe{}});
        await(guards.refresh());

        const QList<GuardStatus> statuses = guards.statuses();
        QCOMPARE(ids(statuses), QStringList({"spyware_watch", "unknown", "unknown", "breach", "unknown"}));
        QCOMPARE(statuses.at(1), GuardStatus::couldNotVerify());
        QCOMPARE(statuses.at(1).title, QStringLiteral("Protection check"));
        QCOMPARE(statuses.at(1).state, GuardState::actionNeeded);
        QCOMPARE(statuses.at(1).detail, QStringLiteral("Couldn't verify — tap to check"));
        QCOMPARE(statuses.at(0).detail, QStringLiteral("Daily checkup on"));
        QCOMPARE(statuses.at(3).detail, QStringLiteral("No exposure found"));
        QCOMPARE(guards.activeCount(), 2);
        QCOMPARE(guards.availableCount(), 5);
    }

    void homeGuards_data()
    {
        QTest::addColumn<bool>("autoScan");
        QTest::addColumn<QString>("permission"); // empty: no permission plug-in
        QTest::addColumn<int>("active");
        QTest::addColumn<QString>("alertsId");
        QTest::newRow("checkup on, alerts granted") << true << "granted" << 2 << "alerts";
        QTest::newRow("checkup off, alerts denied") << false << "denied" << 0 << "alerts";
        QTest::newRow("checkup on, alerts denied") << true << "permanentlyDenied" << 1 << "alerts";
        QTest::newRow("no permission plug-in") << true << "" << 1 << "unknown";
    }

    void homeGuards()
    {
        QFETCH(bool, autoScan);
        QFETCH(QString, permission);
        QFETCH(int, active);
        QFETCH(QString, alertsId);
        SettingsProvider settings;
        await(settings.updateScan(settings.scanSettings().withAutoScanEnabled(autoScan)));
        std::unique_ptr<FakePermissions> plugin;
        if (!permission.isEmpty())
            plugin = std::make_unique<FakePermissions>(m_messenger.get(), permission);

        GuardStatusController guards(GuardProbes::homeGuards(settings.autoScanEnabledLookup()));
        await(guards.refresh());

        QCOMPARE(ids(guards.statuses()),
                 QStringList({"spyware_watch", "firewall", "sms_filter", "malware_scan", alertsId, "breach",
                              "hidden_vpn", "secure_call"}));
        QCOMPARE(guards.availableCount(), 4);
        QCOMPARE(guards.activeCount(), active);
        QCOMPARE(guards.statuses().at(5).state, GuardState::actionNeeded);
        QCOMPARE(guards.statuses().at(6).state, GuardState::actionNeeded);
    }

    void homeGuardsReadTheSettingsWhenRun()
    {
        FakePermissions plugin(m_messenger.get(), QStringLiteral("granted"));
        auto settings = std::make_unique<SettingsProvider>();
        GuardStatusController guards(GuardProbes::homeGuards(settings->autoScanEnabledLookup()));
        await(settings->updateScan(settings->scanSettings().withAutoScanEnabled(false)));
        await(guards.refresh());
        QCOMPARE(guards.statuses().at(0).state, GuardState::actionNeeded);

        settings.reset(); // gone: that guard cannot be verified, the others stand
        await(guards.refresh());
        QCOMPARE(guards.statuses().at(0), GuardStatus::couldNotVerify());
        QCOMPARE(guards.statuses().at(4).detail, QStringLiteral("Armed"));
    }
};

QTEST_GUILESS_MAIN(TestGuardStatus)
#include "tst_guard_status.moc"
