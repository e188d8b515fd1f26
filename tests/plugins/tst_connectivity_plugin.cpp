#include "connectivity/connectivity_plugin.h"
#include "core/platform_messenger.h"
#include "platform/connectivity.h"
#include "support/await.h"

#include <QSignalSpy>
#include <QTest>

using namespace kav;
using R = QNetworkInformation::Reachability;
using M = QNetworkInformation::TransportMedium;

namespace {
class FakeSource final : public plugins::ConnectivitySource {
public:
    bool available = true;
    R reachability_ = R::Online;
    M medium = M::WiFi;
    bool isAvailable() const override { return available; }
    R reachability() const override { return reachability_; }
    M transportMedium() const override { return medium; }
    // As the real backend does: one signal per property that changed.
    void set(R r, M m)
    {
        const bool rc = r != reachability_, mc = m != medium;
        reachability_ = r;
        medium = m;
        if (rc)
            Q_EMIT changed();
        if (mc)
            Q_EMIT changed();
    }
};
} // namespace

class TestConnectivityPlugin : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The system's network-information backend is loaded by the first question, not at start-up
    // (first in this file: nothing before it may have loaded it).
    void backendLoadsOnFirstQuestion()
    {
        QVERIFY(!QNetworkInformation::instance());
        kav::plugins::NetworkInformationSource source;
        QVERIFY(!QNetworkInformation::instance());
        const bool available = source.isAvailable();
        QCOMPARE(QNetworkInformation::instance() != nullptr, available);
        QCOMPARE(source.isAvailable(), available); // asked again, nothing more is loaded
    }

    void mapsTheBackendState_data()
    {
        QTest::addColumn<R>("reachability");
        QTest::addColumn<M>("medium");
        QTest::addColumn<QStringList>("types");
        QTest::newRow("wifi") << R::Online << M::WiFi << QStringList{"wifi"};
        QTest::newRow("ethernet on the local network") << R::Local << M::Ethernet << QStringList{"ethernet"};
        QTest::newRow("cellular") << R::Site << M::Cellular << QStringList{"mobile"};
        QTest::newRow("online over an unknown medium") << R::Online << M::Unknown << QStringList{"other"};
        QTest::newRow("disconnected") << R::Disconnected << M::WiFi << QStringList{"none"};
    }
    void mapsTheBackendState()
    {
        QFETCH(R, reachability);
        QFETCH(M, medium);
        QFETCH(QStringList, types);
        engine::BinaryMessenger messenger;
        app::setPlatformMessenger(&messenger);
        auto *fake = new FakeSource;
        fake->reachability_ = reachability;
        fake->medium = medium;
        plugins::ConnectivityPlugin plugin(&messenger, fake);
        app::PlatformConnectivity client;
        auto task = client.checkConnectivity();
        const auto results = kav::test::await(std::move(task));
        QStringList names;
        for (auto t : results)
            names << app::connectivityTypeName(t);
        QCOMPARE(names, types);
    }

    void unknownStateOrNoBackendIsAnErrorNotAGuess()
    {
        engine::BinaryMessenger messenger;
        app::setPlatformMessenger(&messenger);
        auto *fake = new FakeSource;
        fake->reachability_ = R::Unknown;
        plugins::ConnectivityPlugin plugin(&messenger, fake);
        app::PlatformConnectivity client;
        try {
            auto task = client.checkConnectivity();
            kav::test::await(std::move(task));
            QFAIL("an unknown state was answered");
        } catch (const engine::PlatformException &e) {
            QCOMPARE(e.code(), QStringLiteral("UNKNOWN"));
        }
        fake->available = false;
        try {
            auto task = client.checkConnectivity();
            kav::test::await(std::move(task));
            QFAIL("no backend was answered");
        } catch (const engine::PlatformException &e) {
            QCOMPARE(e.code(), QStringLiteral("UNAVAILABLE"));
        }
        QSignalSpy errors(&client, &app::PlatformConnectivity::streamError);
        client.listen();
        QVERIFY(errors.wait(2000));
        QCOMPARE(errors.at(0).at(0).toString(), QStringLiteral("UNAVAILABLE"));
    }

    void deliversEachChangeOnce()
    {
        engine::BinaryMessenger messenger;
        app::setPlatformMessenger(&messenger);
        auto *fake = new FakeSource;
        fake->reachability_ = R::Disconnected;
        fake->medium = M::Unknown;
        plugins::ConnectivityPlugin plugin(&messenger, fake);
        app::PlatformConnectivity client;
        QSignalSpy changes(&client, &app::ConnectivitySource::connectivityChanged); // subscribes
        QTest::qWait(50);

        fake->set(R::Online, M::Ethernet); // two backend signals, one change
        QVERIFY(changes.wait(2000));
        QTest::qWait(100);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.at(0).at(0).value<app::ConnectivityResults>(),
                 app::ConnectivityResults{app::ConnectivityType::ethernet});

        Q_EMIT fake->changed(); // a signal without a change delivers nothing
        QTest::qWait(100);
        QCOMPARE(changes.count(), 1);

        fake->set(R::Online, M::WiFi);
        QVERIFY(changes.wait(2000));
        fake->set(R::Disconnected, M::WiFi);
        QVERIFY(changes.wait(2000));
        QTest::qWait(100);
        QCOMPARE(changes.count(), 3);
        QCOMPARE(changes.at(2).at(0).value<app::ConnectivityResults>(),
                 app::ConnectivityResults{app::ConnectivityType::none});
    }

    void everyListenerHearsEveryChange()
    {
        engine::BinaryMessenger messenger;
        app::setPlatformMessenger(&messenger);
        auto *fake = new FakeSource;
        fake->reachability_ = R::Disconnected;
        fake->medium = M::Unknown;
        plugins::ConnectivityPlugin plugin(&messenger, fake);
        app::PlatformConnectivity first;
        app::PlatformConnectivity second;
        QSignalSpy firstChanges(&first, &app::ConnectivitySource::connectivityChanged);
        QSignalSpy secondChanges(&second, &app::ConnectivitySource::connectivityChanged);
        QTest::qWait(50);

        fake->set(R::Online, M::WiFi);
        QVERIFY(secondChanges.count() == 1 || secondChanges.wait(2000));
        QVERIFY(firstChanges.count() == 1 || firstChanges.wait(2000));

        // The first listener leaving does not silence the second.
        first.cancel();
        QTest::qWait(50);
        fake->set(R::Online, M::Ethernet);
        QVERIFY(secondChanges.count() == 2 || secondChanges.wait(2000));
        QCOMPARE(secondChanges.at(1).at(0).value<app::ConnectivityResults>(),
                 app::ConnectivityResults{app::ConnectivityType::ethernet});

        // A listener that joins later counts changes from its own subscription, without costing the
        // earlier one a change that was still being settled.
        app::PlatformConnectivity third;
        QSignalSpy thirdChanges(&third, &app::ConnectivitySource::connectivityChanged);
        fake->set(R::Disconnected, M::Ethernet);
        QVERIFY(secondChanges.count() == 3 || secondChanges.wait(2000));
        QTest::qWait(100);
        QCOMPARE(secondChanges.count(), 3);
        QCOMPARE(firstChanges.count(), 1);
    }

    void missingPluginIsNotAPlatformError()
    {
        engine::BinaryMessenger messenger;
        app::setPlatformMessenger(&messenger);
        app::PlatformConnectivity client;
        auto task = client.checkConnectivity();
        QVERIFY_THROWS_EXCEPTION(engine::MissingPluginException, kav::test::await(std::move(task)));
    }
};

QTEST_GUILESS_MAIN(TestConnectivityPlugin)
#include "tst_connectivity_plugin.moc"
