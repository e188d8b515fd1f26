// The two scan pages on a navigator with scripted runners: the runner is called once, a finished
// scan closes the page after 800 ms with its result, a failed one stays with its reason, and a page
// the user left drops the late outcome without closing anything else.
#include "core/clock.h"
#include "presentation/navigation/navigator.h"
#include "screens/scan/privacy_check_screen.h"
#include "screens/scanning_screen.h"

#include "support/await.h"

#include <QCoro/QCoroSignal>
#include <QTest>

using namespace kav::app;
using namespace std::chrono_literals;

namespace {

// A runner the test finishes by hand.
struct ScriptedRunner : QObject {
    Q_OBJECT
public:
    int calls = 0;
    DeviceScanService::ProgressCallback progress;
    std::optional<QList<QVariantMap>> result;
    bool fails = false;

    DeviceScanRunner runner()
    {
        return [this](DeviceScanService::ProgressCallback onProgress) -> QCoro::Task<QList<QVariantMap>> {
            ++calls;
            progress = std::move(onProgress);
            co_await qCoro(this, &ScriptedRunner::finished);
            if (fails)
                throw DeviceScanUnavailableException();
            co_return result.value_or(QList<QVariantMap>{});
        };
    }
    void finish() { Q_EMIT finished(); }

Q_SIGNALS:
    void finished();
};

DeviceScanProgress report(int index, bool done)
{
    DeviceScanProgress p;
    p.stageIndex = index;
    p.stageCount = 11;
    p.stageName = QStringLiteral("Memory");
    p.done = done;
    return p;
}

} // namespace

class TestScanPages : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        Clock::setInstance(&m_clock);
        m_navigator = std::make_unique<Navigator>();
        m_navigator->resize(420, 860);
        m_navigator->setHome(new QWidget);
        m_navigator->show();
    }
    void cleanup()
    {
        m_navigator.reset();
        Clock::setInstance(nullptr);
    }

    void finishedScanClosesWithItsResult_data()
    {
        QTest::addColumn<bool>("privacy");
        QTest::newRow("scanning page") << false;
        QTest::newRow("privacy check") << true;
    }

    void finishedScanClosesWithItsResult()
    {
        QFETCH(bool, privacy);
        ScriptedRunner runner;
        runner.result = QList<QVariantMap>{{{QStringLiteral("type"), QStringLiteral("spyware")}}};
        auto opened = privacy ? PrivacyCheckScreen::open(m_navigator.get(), runner.runner())
                              : ScanningScreen::open(m_navigator.get(), runner.runner());
        QTRY_COMPARE(runner.calls, 1);
        runner.progress(report(0, false));
        runner.progress(report(0, true));
        runner.finish();
        QTest::qWait(50);
        QCOMPARE(m_navigator->routeCount(), 2); // the outcome shows for a moment
        m_clock.advance(ScanningScreen::kCloseDelay);
        const std::optional<ScanResult> result = kav::test::await(opened);
        QVERIFY(result);
        QCOMPARE(result->checksRun, 1);
        QCOMPARE(result->threats.size(), 1);
        QCOMPARE(runner.calls, 1);
        QTRY_COMPARE(m_navigator->routeCount(), 1);
    }

    void unavailableScanStaysOpen()
    {
        ScriptedRunner runner;
        runner.fails = true;
        auto opened = ScanningScreen::open(m_navigator.get(), runner.runner());
        QTRY_COMPARE(runner.calls, 1);
        runner.finish();
        m_clock.advance(2s);
        QTest::qWait(50);
        auto *page = qobject_cast<ScanningScreen *>(m_navigator->topRouteWidget());
        QVERIFY(page);
        QCOMPARE(page->view().title(), QStringLiteral("Scan Unavailable"));
        QTest::keyClick(page, Qt::Key_Escape);
        QVERIFY(!kav::test::await(opened));
    }

    // Left early: nothing comes back, and the late outcome closes no other page.
    void leftEarly()
    {
        ScriptedRunner runner;
        auto opened = PrivacyCheckScreen::open(m_navigator.get(), runner.runner());
        QTRY_COMPARE(runner.calls, 1);
        QVERIFY(m_navigator->pop());
        QVERIFY(!kav::test::await(opened));
        m_navigator->push(new QWidget, QStringLiteral("other"));
        QTest::qWait(400);
        runner.finish();
        m_clock.advance(ScanningScreen::kCloseDelay);
        QTest::qWait(50);
        QCOMPARE(m_navigator->topRouteName(), QStringLiteral("other"));
    }

private:
    ManualClock m_clock;
    std::unique_ptr<Navigator> m_navigator;
};

QTEST_MAIN(TestScanPages)
#include "tst_scan_pages.moc"
