#include "app/services/telemetry/fake_telemetry_backend.h"
#include "support/await.h"

#include "core/preference_store.h"
#include "services/telemetry/telemetry_service.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace kav::app;
using kav::test::failureOf;
using kav::test::FakeTelemetryBackend;

namespace {

struct Environment {
    Environment() : store(dir.filePath(QStringLiteral("prefs.json")))
    {
        PreferenceStore::setInstance(&store);
    }
    ~Environment() { PreferenceStore::setInstance(nullptr); }
    std::unique_ptr<TelemetryService> makeService()
    {
        backend = new FakeTelemetryBackend;
        return std::make_unique<TelemetryService>(std::unique_ptr<TelemetryBackend>(backend));
    }
    QTemporaryDir dir;
    PreferenceStore store;
    FakeTelemetryBackend *backend = nullptr;
};

} // namespace

class TestTelemetryService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void thisBuildLogsTheInitFailure()
    {
        // No cloud-services platform answers here: init ends in its failure branch.
        Environment env;
        TelemetryService service;
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression(QStringLiteral("^TelemetryService: init failed: .+")));
        QCOMPARE(failureOf(service.init()), nullptr);
        QVERIFY(!service.isInitialized());
        QCOMPARE(service.observer(), nullptr);

        QTest::ignoreMessage(QtDebugMsg, "TelemetryService: applyPrivacySettings failed: "
                                         "PlatformException(unavailable: unavailable on this build)");
        QCOMPARE(failureOf(service.applyPrivacySettings(true, true)), nullptr);
    }

    void unavailableBackEndLeavesEverythingUndone()
    {
        Environment env;
        auto service = env.makeService();
        env.backend->unavailable = true;
        QTest::ignoreMessage(QtDebugMsg, "TelemetryService: init failed: "
                                         "PlatformException(unavailable: unavailable on this build)");
        QCOMPARE(failureOf(service->init()), nullptr);
        QCOMPARE(env.backend->calls, (QStringList{"apps", "initializeApp"})); // no collection switched
        QCOMPARE(service->observer(), nullptr);
        service->recordFatalError(QStringLiteral("boom"));
        QVERIFY(env.backend->fatalErrors.isEmpty());

        // A later init tries again.
        env.backend->unavailable = false;
        QCOMPARE(failureOf(service->init()), nullptr);
        QVERIFY(service->isInitialized());
    }

    void initAppliesTheStoredSwitches_data()
    {
        QTest::addColumn<QVariant>("crash"); // invalid: absent
        QTest::addColumn<QVariant>("analytics");
        QTest::addColumn<QStringList>("switches");
        QTest::newRow("nothing stored") << QVariant() << QVariant() << QStringList{"crash=1", "analytics=1"};
        QTest::newRow("crash off, analytics on")
            << QVariant(false) << QVariant(true) << QStringList{"crash=0", "analytics=1"};
        QTest::newRow("analytics off")
            << QVariant(true) << QVariant(false) << QStringList{"crash=1", "analytics=0"};
    }
    void initAppliesTheStoredSwitches()
    {
        QFETCH(QVariant, crash);
        QFETCH(QVariant, analytics);
        QFETCH(QStringList, switches);
        Environment env;
        if (crash.isValid())
            env.store.setBool(QStringLiteral("priv_crash"), crash.toBool());
        if (analytics.isValid())
            env.store.setBool(QStringLiteral("priv_analytics"), analytics.toBool());
        auto service = env.makeService();
        QCOMPARE(failureOf(service->init()), nullptr);
        QCOMPARE(env.backend->calls, (QStringList{"apps", "initializeApp"} + switches));
        QVERIFY(service->isInitialized());
        QVERIFY(service->observer()); // created even with analytics off

        service->observer()->onScreenView(QStringLiteral("/settings"));
        QCOMPARE(env.backend->screenViews.size(), analytics.isValid() && !analytics.toBool() ? 0 : 1);
        service->recordFatalError(QStringLiteral("boom")); // handed over even with crash collection off
        QCOMPARE(env.backend->fatalErrors, QStringList{QStringLiteral("boom")});

        // A second init does nothing.
        env.backend->calls.clear();
        QCOMPARE(failureOf(service->init()), nullptr);
        QVERIFY(env.backend->calls.isEmpty());
    }

    void applyPrivacySettings()
    {
        Environment env;
        auto service = env.makeService();
        // Before init: no analytics handle, so only crash collection is switched.
        QCOMPARE(failureOf(service->applyPrivacySettings(false, false)), nullptr);
        QCOMPARE(env.backend->calls, QStringList{"crash=0"});

        QCOMPARE(failureOf(service->init()), nullptr);
        env.backend->calls.clear();
        QCOMPARE(failureOf(service->applyPrivacySettings(false, true)), nullptr);
        QCOMPARE(env.backend->calls, (QStringList{"crash=1", "analytics=0"}));
        service->observer()->onScreenView(QStringLiteral("/home")); // analytics off: nothing
        QVERIFY(env.backend->screenViews.isEmpty());

        QCOMPARE(failureOf(service->applyPrivacySettings(true, true)), nullptr);
        service->observer()->onScreenView(QStringLiteral("/home"));
        QCOMPARE(env.backend->screenViews, QStringList{QStringLiteral("/home")});
    }
};

QTEST_GUILESS_MAIN(TestTelemetryService)
#include "tst_telemetry_service.moc"
