// Pull-to-refresh on the desktop: how far the wheel or a drag has to pull past the top, the keys,
// the spinner that stays while the action runs, and that a pull made meanwhile starts nothing.
#include "widgets/dashboard/dashboard_parts.h"
#include "widgets/dashboard/pull_to_refresh.h"

#include <QCoro/QCoroSignal>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <memory>

using namespace kav::app;

namespace {

class Gate : public QObject {
    Q_OBJECT
public:
    void open() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

QCoro::Task<> holdUntilOpened(Gate *gate, int *runs)
{
    ++*runs;
    co_await qCoro(gate, &Gate::opened);
}

void wheelUp(QWidget *viewport)
{
    QWheelEvent wheel(QPointF(100, 100), viewport->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &wheel);
}

} // namespace

class TestPullToRefresh : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_page;
    QScrollArea *m_scroll = nullptr;
    PullToRefresh *m_pull = nullptr;
    Gate m_gate;
    int m_runs = 0;

    Spinner *indicator() const { return m_pull->indicator(); }

private Q_SLOTS:
    void init()
    {
        m_runs = 0;
        m_page = std::make_unique<QWidget>();
        m_page->resize(400, 500);
        m_scroll = new QScrollArea;
        auto *content = new QWidget;
        content->setMinimumHeight(2000);
        m_scroll->setWidget(content);
        m_scroll->setWidgetResizable(true);
        auto *layout = new QVBoxLayout(m_page.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_scroll);
        m_pull = new PullToRefresh(
            m_scroll, m_page.get(), [this] { return holdUntilOpened(&m_gate, &m_runs); }, 74, m_page.get());
        m_page->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_page.get()));
    }

    void cleanup()
    {
        m_gate.open(); // let a held action end
        m_page.reset();
    }

    void wheelPastTheTopRunsOnceUntilDone()
    {
        QWidget *viewport = m_scroll->viewport();
        wheelUp(viewport);
        QCOMPARE(m_runs, 0); // one step is not far enough, but the spinner shows the pull
        QVERIFY(indicator()->isVisible());
        wheelUp(viewport);
        QCOMPARE(m_runs, 1);
        QVERIFY(m_pull->isRefreshing());
        QVERIFY(indicator()->isVisible());
        QCOMPARE(indicator()->y(), 74);
        QCOMPARE(indicator()->stroke(), 2.5);

        // Pulls and keys while the action runs start nothing more.
        wheelUp(viewport);
        wheelUp(viewport);
        QTest::keyClick(m_page.get(), Qt::Key_F5);
        QCOMPARE(m_runs, 1);

        m_gate.open();
        QTRY_VERIFY(!m_pull->isRefreshing());
        QVERIFY(!indicator()->isVisible());
        QCOMPARE(m_runs, 1);
    }

    void wheelBelowTheTopOnlyScrolls()
    {
        m_scroll->verticalScrollBar()->setValue(300);
        wheelUp(m_scroll->viewport());
        wheelUp(m_scroll->viewport());
        QCOMPARE(m_runs, 0);
        QVERIFY(!indicator()->isVisible());
    }

    void dragDownFromTheTop()
    {
        QWidget *viewport = m_scroll->viewport();
        // A short drag springs back.
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(100, 50));
        QTest::mouseMove(viewport, QPoint(100, 80));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(100, 80));
        QCOMPARE(m_runs, 0);
        QVERIFY(!indicator()->isVisible());
        // A long one refreshes.
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(100, 50));
        QTest::mouseMove(viewport, QPoint(100, 150));
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(100, 150));
        QCOMPARE(m_runs, 1);
        QVERIFY(m_pull->isRefreshing());
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("F5") << int(Qt::Key_F5) << Qt::KeyboardModifiers();
        QTest::newRow("Ctrl+R") << int(Qt::Key_R) << Qt::KeyboardModifiers(Qt::ControlModifier);
    }

    void keys()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        m_page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
        m_scroll->setFocus();
        m_pull->setEnabled(false);
        QTest::keyClick(m_scroll, Qt::Key(key), modifiers);
        QCOMPARE(m_runs, 0);
        m_pull->setEnabled(true);
        QTest::keyClick(m_scroll, Qt::Key(key), modifiers);
        QCOMPARE(m_runs, 1);
        QVERIFY(indicator()->isVisible());
    }

    void disabledIgnoresGestures()
    {
        m_pull->setEnabled(false);
        wheelUp(m_scroll->viewport());
        wheelUp(m_scroll->viewport());
        QCOMPARE(m_runs, 0);
        QVERIFY(!indicator()->isVisible());
    }

    // The page closes: the scroll area (and the spinner inside it) goes first, while a wheel pull is
    // pending and a refresh is running. The viewport's last events reach the filter while the scroll
    // area is half destroyed (the sanitizer build catches a call into it); afterwards the pending
    // reset, the end of the refresh and the keys run without the spinner.
    void scrollAreaDestroyedFirst()
    {
        wheelUp(m_scroll->viewport());
        QVERIFY(indicator()->isVisible());
        m_page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_page.get()));
        m_page->setFocus();
        QTest::keyClick(m_page.get(), Qt::Key_F5);
        QCOMPARE(m_runs, 1);

        delete m_scroll;
        m_scroll = nullptr;
        QVERIFY(!indicator());
        QTest::qWait(450); // the wheel pull's reset timer fires
        m_gate.open();     // the running refresh ends
        QTRY_VERIFY(!m_pull->isRefreshing());
        QTest::keyClick(m_page.get(), Qt::Key_F5);
        QCOMPARE(m_runs, 2);
    }
};

QTEST_MAIN(TestPullToRefresh)
#include "tst_pull_to_refresh.moc"
