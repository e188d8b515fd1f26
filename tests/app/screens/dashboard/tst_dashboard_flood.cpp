// The dashboard page under a flood of live events: 10,000 threat frames pushed within one second by
// the fake WebSocket server, with the page shown. The event loop keeps turning (a 10 ms timer is never
// held up for 100 ms or more), the provider's queue of events not yet shown stays within its cap, and
// the page ends showing the newest events. The manual clock is moved on with real time by the probe,
// so the page's batching timer runs as it would.
#include "providers/dashboard_provider.h"
#include "screens/dashboard_screen.h"

#include "app/screens/dashboard/dashboard_test_utils.h"
#include "support/realtime_backend_fixture.h"
#include "support/screen_shots.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>

using namespace kav::app;
using namespace std::chrono_literals;
using kav::test::RealtimeBackendFixture;

namespace {

QString threatFrame(int index, const char *severity)
{
    return QStringLiteral(R"({"type":"threat","data":{"type":"domain","value":"flood-%1.example",)"
                          R"("severity":"%2","description":"Credential phishing kit"}})")
        .arg(index)
        .arg(QLatin1String(severity));
}

QStringList eventValues(const QWidget *root)
{
    QStringList values;
    for (const QWidget *row : root->findChildren<QWidget *>(QStringLiteral("eventTile")))
        values.append(row->property("eventValue").toString());
    return values;
}

} // namespace

class TestDashboardFlood : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { kav::test::loadAppAssets(); }

    void floodKeepsTheLoopTurning_data()
    {
        QTest::addColumn<QByteArray>("severity");
        // Low events only update the feed; critical ones also ask for silent refreshes.
        QTest::newRow("low") << QByteArray("low");
        QTest::newRow("critical") << QByteArray("critical");
    }

    void floodKeepsTheLoopTurning()
    {
        QFETCH(QByteArray, severity);
        constexpr int kEvents = 10000;
        constexpr int kTicks = 100; // 10,000 events over 100 ticks of 10 ms: one second

        RealtimeBackendFixture env;
        env.startRealtime(true);
        env.serveDashboardSamples();
        auto screen = std::make_unique<DashboardScreen>();
        screen->resize(420, 860);
        screen->show();
        QVERIFY(QTest::qWaitForWindowExposed(screen.get()));
        QTRY_VERIFY(screen->isInitialized());
        QTRY_COMPARE(screen->provider().loadState(), DashboardLoadState::loaded);
        QTRY_COMPARE(screen->provider().connectionState(), WebSocketState::connected);
        const int summaryBefore = env.backend().count("GET", kav::test::DashboardSummaryPath);

        // The probe: a 10 ms timer whose longest gap is the longest the loop was held up. Each tick
        // also moves the manual clock on by the real time passed and sends the next hundred frames.
        QElapsedTimer sinceTick;
        QElapsedTimer total;
        qint64 longestGap = 0;
        int sent = 0;
        int maxPending = 0;
        QTimer probe;
        probe.setInterval(10);
        probe.setTimerType(Qt::PreciseTimer);
        connect(&probe, &QTimer::timeout, this, [&] {
            const qint64 gap = sinceTick.restart();
            longestGap = std::max(longestGap, gap);
            env.clock().advance(std::chrono::milliseconds(gap));
            maxPending = std::max(maxPending, screen->provider().pendingEventCount());
            for (int i = 0; i < kEvents / kTicks && sent < kEvents; ++i, ++sent)
                env.wsServer().sendText(threatFrame(sent, severity.constData()));
        });
        sinceTick.start();
        total.start();
        probe.start();
        QTRY_VERIFY_WITH_TIMEOUT(env.stream().eventsReceived() == kEvents, 30000);
        // Until the last batch is shown.
        QTRY_COMPARE_WITH_TIMEOUT(screen->provider().pendingEventCount(), 0, 5000);
        QTest::qWait(300);
        probe.stop();
        qInfo("%d events in %lld ms: longest gap %lld ms, at most %d queued, %lld passed over", kEvents,
              qint64(total.elapsed()), longestGap, maxPending,
              qint64(screen->provider().droppedEventCount()));

        QVERIFY2(longestGap < 100,
                 qPrintable(QStringLiteral("the loop was held up for %1 ms").arg(longestGap)));
        QVERIFY2(total.elapsed() < 5000, qPrintable(QStringLiteral("took %1 ms").arg(total.elapsed())));
        // The queue never held more than the events the feed can show; the rest were passed over.
        QVERIFY(maxPending <= DashboardProvider::MaxPendingEvents);
        QVERIFY(screen->provider().droppedEventCount() >= kEvents - 50 * DashboardProvider::MaxPendingEvents);
        const QList<ThreatEvent> events = screen->provider().realtimeEvents();
        QCOMPARE(events.size(), DashboardProvider::MaxRealtimeEvents);
        QCOMPARE(events.first().value, QStringLiteral("flood-%1.example").arg(kEvents - 1));
        QCOMPARE(events.last().value,
                 QStringLiteral("flood-%1.example").arg(kEvents - DashboardProvider::MaxRealtimeEvents));
        QCOMPARE(eventValues(screen->findChild<QWidget *>(QStringLiteral("realtimeEventsWidget"))).first(),
                 QStringLiteral("flood-%1.example").arg(kEvents - 1));

        // Critical events ask for silent refreshes: a few rounds at most, never one per event.
        QTRY_COMPARE(screen->provider().loadState(), DashboardLoadState::loaded);
        const int summaryRequests =
            env.backend().count("GET", kav::test::DashboardSummaryPath) - summaryBefore;
        if (severity == "critical")
            QVERIFY2(summaryRequests >= 1 && summaryRequests <= 10,
                     qPrintable(QString::number(summaryRequests)));
        else
            QCOMPARE(summaryRequests, 0);
    }
};

QTEST_MAIN(TestDashboardFlood)
#include "tst_dashboard_flood.moc"
