#include "support/await.h"

#include "core/preference_store.h"
#include "root/startup_sequence.h"
#include "services/api/api_config.h"

#include <QObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroSignal>

#include <limits>
#include <memory>
#include <stdexcept>

using namespace kav::app;

namespace {

// Holds a fake step until the test opens it.
class Gate : public QObject {
    Q_OBJECT
public:
    bool isOpen = false;
    QCoro::Task<> wait()
    {
        if (!isOpen)
            co_await qCoro(this, &Gate::opened);
    }
    void open()
    {
        isOpen = true;
        Q_EMIT opened();
    }
Q_SIGNALS:
    void opened();
};

// Records every step in order, with the values handed to it.
class FakeServices final : public StartupServices {
public:
    explicit FakeServices(PreferenceStore *store) : store(store) {}

    QCoro::Task<> initTelemetry() override
    {
        calls << QStringLiteral("telemetry");
        if (telemetryGate)
            co_await telemetryGate->wait();
        calls << QStringLiteral("telemetry done");
    }
    void registerPushBackgroundHandler() override
    {
        calls << QStringLiteral("push handler");
        if (pushThrows)
            throw std::runtime_error("no push service");
    }
    PreferenceStore &preferences() override
    {
        calls << QStringLiteral("preferences");
        if (!store)
            throw std::runtime_error("store unavailable");
        return *store;
    }
    QCoro::Task<> initApiClient(const QString &baseUrl, bool enableLogging) override
    {
        calls << QStringLiteral("api client %1 logging=%2").arg(baseUrl).arg(enableLogging);
        timeoutsSeenByClient = {ApiConfig::connectTimeout, ApiConfig::receiveTimeout, ApiConfig::sendTimeout};
        co_return;
    }
    void createIntelligenceManager(const QString &feedBaseUrl) override
    {
        calls << QStringLiteral("intelligence manager %1").arg(feedBaseUrl);
    }
    QCoro::Task<> initializeIntelligence() override
    {
        calls << QStringLiteral("intelligence initialize");
        co_await intelligenceGate.wait();
        if (intelligenceFails)
            throw std::runtime_error("feed unreachable");
        calls << QStringLiteral("intelligence initialized");
    }
    void startIntelligenceAutoUpdate() override { calls << QStringLiteral("intelligence updater"); }
    QCoro::Task<> initSpecialPermissions() override
    {
        calls << QStringLiteral("special permissions");
        co_return;
    }
    void runRoot() override { calls << QStringLiteral("root"); }

    PreferenceStore *store;
    QStringList calls;
    QList<int> timeoutsSeenByClient;
    Gate *telemetryGate = nullptr;
    Gate intelligenceGate;
    bool intelligenceFails = false;
    bool pushThrows = false;
};

const QString builtIn = ApiConfig::builtInBaseUrl();

} // namespace

class TestStartupSequence : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<PreferenceStore> m_store;

private Q_SLOTS:
    void init()
    {
        ApiConfig::reset();
        m_store = std::make_unique<PreferenceStore>(
            m_dir.filePath(QStringLiteral("prefs-%1.json").arg(QTest::currentDataTag())));
        m_store->clear();
    }
    void cleanup()
    {
        ApiConfig::reset();
        m_store.reset();
    }

    // Each step waits for the one before it; the feed cache's initialisation runs on beside the rest,
    // and its updater starts only once it has finished.
    void runsTheStepsInOrder()
    {
        Gate telemetry;
        FakeServices services(m_store.get());
        services.telemetryGate = &telemetry;
        StartupSequence sequence(services);
        QCoro::Task<> run = sequence.run();

        QCoreApplication::processEvents();
        QCOMPARE(services.calls, QStringList{QStringLiteral("telemetry")});

        telemetry.open();
        kav::test::await(run);
        const QString feed = builtIn + QStringLiteral("/api/v1/intelligence");
        QCOMPARE(services.calls,
                 (QStringList{QStringLiteral("telemetry"), QStringLiteral("telemetry done"),
                              QStringLiteral("push handler"), QStringLiteral("preferences"),
                              QStringLiteral("api client %1 logging=1").arg(builtIn),
                              QStringLiteral("intelligence manager ") + feed,
                              QStringLiteral("intelligence initialize"),
                              QStringLiteral("special permissions"), QStringLiteral("root")}));

        services.intelligenceGate.open();
        QTRY_COMPARE(services.calls.last(), QStringLiteral("intelligence updater"));
        QCOMPARE(services.calls.at(services.calls.size() - 2), QStringLiteral("intelligence initialized"));
    }

    void failingIntelligenceStartsNoUpdater()
    {
        FakeServices services(m_store.get());
        services.intelligenceFails = true;
        StartupSequence sequence(services);
        QCoro::Task<> run = sequence.run();
        kav::test::await(run);
        QCOMPARE(services.calls.last(), QStringLiteral("root"));

        services.intelligenceGate.open();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(!services.calls.contains(QStringLiteral("intelligence updater")));
    }

    // Failures before the backend client do not stop the start-up.
    void failuresOfEarlyStepsAreSwallowed()
    {
        FakeServices services(nullptr);
        services.pushThrows = true;
        services.intelligenceGate.open();
        StartupSequence sequence(services);
        QCoro::Task<> run = sequence.run();
        kav::test::await(run);
        QVERIFY(services.calls.contains(QStringLiteral("api client %1 logging=1").arg(builtIn)));
        QVERIFY(services.calls.contains(QStringLiteral("intelligence updater")));
        QCOMPARE(services.calls.last(), QStringLiteral("root"));
    }

    void backendSettings_data()
    {
        QTest::addColumn<QVariantMap>("prefs");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("feed");
        QTest::addColumn<int>("timeout");

        const int keep = 1234; // a value the test puts in place first: unchanged means "not written"
        const QString builtInFeed = builtIn + QStringLiteral("/api/v1/intelligence");
        QTest::newRow("first start") << QVariantMap{} << builtIn << builtInFeed << keep;
        QTest::newRow("custom url trimmed, slash kept")
            << QVariantMap{{"api_custom", true}, {"api_url", "  https://h/ "}} << "https://h/"
            << "https://h//api/v1/intelligence" << keep;
        QTest::newRow("bare host name ignored")
            << QVariantMap{{"api_custom", true}, {"api_url", "backend.example.com"}} << builtIn << builtInFeed
            << keep;
        QTest::newRow("custom off") << QVariantMap{{"api_custom", false}, {"api_url", "https://h"}} << builtIn
                                    << builtInFeed << keep;
        QTest::newRow("blank url") << QVariantMap{{"api_custom", true}, {"api_url", "   "}} << builtIn
                                   << builtInFeed << keep;
        QTest::newRow("plain http to a remote host refused")
            << QVariantMap{{"api_custom", true}, {"api_url", "http://h.example"}} << builtIn << builtInFeed
            << keep;
        QTest::newRow("plain http to this machine")
            << QVariantMap{{"api_custom", true}, {"api_url", "http://localhost:8080"}}
            << "http://localhost:8080"
            << "http://localhost:8080/api/v1/intelligence" << keep;
        QTest::newRow("timeout without custom server")
            << QVariantMap{{"api_custom", false}, {"api_timeout", 30}} << builtIn << builtInFeed << 30000;
        QTest::newRow("timeout 0 keeps") << QVariantMap{{"api_timeout", 0}} << builtIn << builtInFeed << keep;
        QTest::newRow("negative timeout keeps")
            << QVariantMap{{"api_timeout", -5}} << builtIn << builtInFeed << keep;
        QTest::newRow("huge timeout is held at the largest")
            << QVariantMap{{"api_timeout", qint64(5'000'000'000)}} << builtIn << builtInFeed
            << std::numeric_limits<int>::max();
        // A value of the wrong type ends the block: the time-out after it is not applied.
        QTest::newRow("wrong type stops the block")
            << QVariantMap{{"api_custom", "yes"}, {"api_url", "https://h"}, {"api_timeout", 30}} << builtIn
            << builtInFeed << keep;
        QTest::newRow("url applied before a wrong time-out type stays")
            << QVariantMap{{"api_custom", true}, {"api_url", "https://h"}, {"api_timeout", "30"}}
            << "https://h"
            << "https://h/api/v1/intelligence" << keep;
    }

    void backendSettings()
    {
        QFETCH(QVariantMap, prefs);
        QFETCH(QString, base);
        QFETCH(QString, feed);
        QFETCH(int, timeout);

        for (auto it = prefs.cbegin(); it != prefs.cend(); ++it) {
            switch (it.value().typeId()) {
            case QMetaType::Bool:
                m_store->setBool(it.key(), it.value().toBool());
                break;
            case QMetaType::Int:
            case QMetaType::LongLong:
                m_store->setInt(it.key(), it.value().toLongLong());
                break;
            default:
                m_store->setString(it.key(), it.value().toString());
            }
        }
        ApiConfig::connectTimeout = ApiConfig::receiveTimeout = ApiConfig::sendTimeout = 1234;

        FakeServices services(m_store.get());
        services.intelligenceGate.open();
        StartupSequence sequence(services);
        QCoro::Task<> run = sequence.run();
        kav::test::await(run);

        QCOMPARE(ApiConfig::baseUrl, base);
        QVERIFY(services.calls.contains(QStringLiteral("api client %1 logging=1").arg(base)));
        QVERIFY(services.calls.contains(QStringLiteral("intelligence manager ") + feed));
        QCOMPARE(services.timeoutsSeenByClient, (QList<int>{timeout, timeout, timeout}));
    }
};

QTEST_GUILESS_MAIN(TestStartupSequence)
#include "tst_startup_sequence.moc"
