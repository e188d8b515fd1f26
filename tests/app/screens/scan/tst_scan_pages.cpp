// The two scan pages on a navigator with scripted runners: the runner is called once, a finished
// scan closes the page after 800 ms with its result, a failed one stays with its reason, a page the
// user left drops the late outcome without closing anything else, and the dial moves only when
// motion is allowed.
#include "core/clock.h"
#include "presentation/kit/state_view.h"
#include "presentation/navigation/navigator.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/frame_ticker.h"
#include "screens/scan/privacy_check_screen.h"
#include "screens/scan/scan_dial.h"
#include "screens/scanning_screen.h"
#include "widgets/home/pulse_pellin.h"

#include "support/await.h"

#include <QAbstractButton>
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
        MotionPreference::setReduceMotionOverride(std::nullopt);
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

    // A scan where no stage ran stays on the page in the state view's "unavailable" state with the
    // reason (never an all-clear) until the user closes it, and gives no result.
    void unavailableScanStaysOpen_data() { finishedScanClosesWithItsResult_data(); }

    void unavailableScanStaysOpen()
    {
        QFETCH(bool, privacy);
        ScriptedRunner runner;
        runner.fails = true;
        auto opened = privacy ? PrivacyCheckScreen::open(m_navigator.get(), runner.runner())
                              : ScanningScreen::open(m_navigator.get(), runner.runner());
        QTRY_COMPARE(runner.calls, 1);
        runner.finish();
        m_clock.advance(2s);
        QTest::qWait(50);
        auto *page = qobject_cast<ScanPage *>(m_navigator->topRouteWidget());
        QVERIFY(page);
        if (!privacy)
            QCOMPARE(qobject_cast<ScanningScreen *>(page)->view().title(),
                     QStringLiteral("Scan Unavailable"));
        QCOMPARE(page->stateView()->property("viewState").toString(), QStringLiteral("unavailable"));
        QCOMPARE(page->stateView()->property("viewMessage").toString(), scanUnavailableMessage());
        auto *close = page->findChild<QWidget *>(QStringLiteral("scanPageClose"));
        QVERIFY(close && close->isVisible());
        QTest::keyClick(page, Qt::Key_Escape);
        QVERIFY(!kav::test::await(opened));
    }

    // The scanning page's header close button is a Tab stop; Space on it leaves the page with no
    // result while the scan runs on.
    void headerCloseLeavesWithoutResult()
    {
        ScriptedRunner runner;
        auto opened = ScanningScreen::open(m_navigator.get(), runner.runner());
        QTRY_COMPARE(runner.calls, 1);
        auto *page = qobject_cast<ScanPage *>(m_navigator->topRouteWidget());
        QVERIFY(page);
        QAbstractButton *close = nullptr;
        for (QAbstractButton *button : page->findChildren<QAbstractButton *>())
            if (button->accessibleName() == QStringLiteral("Close") && button->isVisibleTo(page))
                close = button;
        QVERIFY(close);
        QVERIFY(close->focusPolicy() & Qt::TabFocus);
        close->setFocus();
        QTest::keyClick(close, Qt::Key_Space);
        QVERIFY(!kav::test::await(opened));
        QCOMPARE(m_navigator->routeCount(), 1);
        runner.finish();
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

    // With reduced motion the page shows its resting frame (the sweep where it starts, the disc at
    // its own size, the ring jumping to its fraction) and no frame clock of it runs; without, the
    // sweep turns and the scanning page's disc pulses, until the scan's outcome stops them.
    void motionOnlyWhenAllowed_data()
    {
        QTest::addColumn<bool>("privacy");
        QTest::addColumn<bool>("reduce");
        QTest::newRow("scanning page") << false << false;
        QTest::newRow("scanning page, reduced motion") << false << true;
        QTest::newRow("privacy check") << true << false;
        QTest::newRow("privacy check, reduced motion") << true << true;
    }

    void motionOnlyWhenAllowed()
    {
        QFETCH(bool, privacy);
        QFETCH(bool, reduce);
        MotionPreference::setReduceMotionOverride(reduce);
        ScriptedRunner runner;
        auto opened = privacy ? PrivacyCheckScreen::open(m_navigator.get(), runner.runner())
                              : ScanningScreen::open(m_navigator.get(), runner.runner());
        QTRY_COMPARE(runner.calls, 1);
        QWidget *page = m_navigator->topRouteWidget();
        ScanDial *dial = qobject_cast<ScanPage *>(page)->dial();
        QTRY_VERIFY(FrameTicker::canBeSeen(dial));
        const auto ticking = [page] {
            int count = 0;
            for (const FrameTicker *ticker : page->findChildren<FrameTicker *>())
                count += ticker->isTicking();
            return count;
        };
        QVERIFY(dial->isSpinning());

        runner.progress(report(0, true));
        if (reduce) {
            QCOMPARE(dial->fraction(), 1.0 / 11);
            QCOMPARE(ticking(), 0);
            QCOMPARE(dial->sweepAngle(), 0.0);
            QCOMPARE(dial->discScale(), 1.0);
        } else {
            if (privacy) // the ring fills up to the new fraction
                QVERIFY(dial->fraction() < 1.0 / 11);
            QTRY_COMPARE(dial->fraction(), 1.0 / 11);
            QVERIFY(dial->isAnimating());
            QTRY_VERIFY(dial->sweepAngle() > 0);
            if (!privacy)
                QTRY_VERIFY(dial->discScale() > 1.0);
        }

        runner.finish();
        QTRY_VERIFY(!dial->isSpinning());
        QCOMPARE(ticking(), 0);
        QCOMPARE(dial->discScale(), 1.0);
        m_clock.advance(ScanningScreen::kCloseDelay);
        QVERIFY(kav::test::await(opened));
    }

    // The privacy check's percentage sits in the middle of its ring at every step, also once its text
    // has grown from "0%" to "100%".
    void percentCentredOnRing()
    {
        ScriptedRunner runner;
        auto opened = PrivacyCheckScreen::open(m_navigator.get(), runner.runner());
        QTRY_COMPARE(runner.calls, 1);
        ScanDial *dial = qobject_cast<ScanPage *>(m_navigator->topRouteWidget())->dial();
        auto *percent = dial->findChild<BrandTextLabel *>();
        QVERIFY(percent);
        const auto offCentre = [dial, percent] {
            const QPointF off = QRectF(percent->geometry()).center() - QRectF(dial->rect()).center();
            return std::max(std::abs(off.x()), std::abs(off.y()));
        };
        for (int stage = 0; stage < 11; ++stage) {
            runner.progress(report(stage, true));
            QTRY_VERIFY2(offCentre() <= 1.5, qPrintable(QStringLiteral("stage %1: %2 px off, text %3")
                                                            .arg(stage)
                                                            .arg(offCentre())
                                                            .arg(percent->plainText())));
        }
        runner.finish();
        QTRY_VERIFY(!dial->isSpinning());
        QVERIFY2(offCentre() <= 1.5, qPrintable(percent->plainText()));
        m_clock.advance(ScanningScreen::kCloseDelay);
        QVERIFY(kav::test::await(opened));
    }

private:
    ManualClock m_clock;
    std::unique_ptr<Navigator> m_navigator;
};

QTEST_MAIN(TestScanPages)
#include "tst_scan_pages.moc"
