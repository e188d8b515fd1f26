// The kit's node-link graph view: a deterministic layout that fits the widget, hit testing under pan
// and zoom, every node reachable with Tab and activated with Enter, Tab leaving the view after the
// last node, clicks and drags, unusable input dropped, and a render in both themes.
#include "presentation/kit/graph_view.h"
#include "support/screen_shots.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace kav::app;

namespace {

// Ten nodes of three kinds, two with given weights, and eleven links (one to an unknown node).
QList<GraphNode> sampleNodes()
{
    QList<GraphNode> nodes;
    const char *const rows[][3] = {
        {"host", "Workstation 12", "host"},
        {"proc-1", "powershell.exe", "process"},
        {"proc-2", "rundll32.exe", "process"},
        {"proc-3", "svchost.exe", "process"},
        {"ip-1", "203.0.113.7", "address"},
        {"ip-2", "198.51.100.23", "address"},
        {"ip-3", "192.0.2.44", "address"},
        {"file-1", "invoice.pdf.lnk", "file"},
        {"file-2", "a-very-long-name-of-a-dropped-library.dll", "file"},
        {"user", "alice", "account"},
    };
    for (const auto &row : rows)
        nodes.append(GraphNode{QString::fromLatin1(row[0]), QString::fromLatin1(row[1]),
                               QString::fromLatin1(row[2]), QColor(), 1, std::nullopt});
    nodes[0].weight = 3;
    nodes[1].weight = 2;
    return nodes;
}

QList<GraphEdge> sampleEdges()
{
    return {{"user", "host", "signed in", 1},    {"host", "proc-1", {}, 2},
            {"proc-1", "proc-2", "spawned", 1},  {"proc-2", "ip-1", "connects", 3},
            {"proc-2", "ip-2", {}, 1},           {"proc-1", "file-1", "opened", 1},
            {"proc-2", "file-2", "wrote", 1},    {"host", "proc-3", {}, 1},
            {"proc-3", "ip-3", {}, 1},           {"file-1", "user", "downloaded", 1},
            {"proc-3", "nowhere", "dangling", 1}};
}

QStringList idsOf(const QList<GraphNode> &nodes)
{
    QStringList ids;
    for (const GraphNode &node : nodes)
        ids.append(node.id);
    return ids;
}

// A page with a button before and after the view, shown and focused on the first button.
struct Page {
    QWidget window;
    QPushButton *before;
    GraphView *view;
    QPushButton *after;

    Page()
    {
        auto *column = new QVBoxLayout(&window);
        before = new QPushButton(QStringLiteral("Before"));
        view = new GraphView;
        after = new QPushButton(QStringLiteral("After"));
        column->addWidget(before);
        column->addWidget(view, 1);
        column->addWidget(after);
        view->setGraph(sampleNodes(), sampleEdges());
        window.resize(640, 480);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        before->setFocus(Qt::OtherFocusReason);
    }
};

} // namespace

class TestGraphView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { kav::test::loadAppAssets(); }
    void layoutIsDeterministicAndFits_data();
    void layoutIsDeterministicAndFits();
    void givenPositionsAndBadInput();
    void hitTestingUnderPanAndZoom_data();
    void hitTestingUnderPanAndZoom();
    void wheelZoomKeepsThePointedNode();
    void keyboardReachesEveryNodeAndLeaves();
    void focusedNodeIsScrolledIntoView();
    void clickActivatesAndDragPans();
    void renders_data();
    void renders();
    void crowdedGraphDrawsNoLabels();
};

void TestGraphView::layoutIsDeterministicAndFits_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("phone") << QSize(380, 520);
    QTest::newRow("desktop") << QSize(1200, 640);
    QTest::newRow("letterbox") << QSize(900, 220);
}

void TestGraphView::layoutIsDeterministicAndFits()
{
    QFETCH(QSize, size);
    // The same graph in another input order lands on the same positions.
    QList<GraphNode> shuffled = sampleNodes();
    std::reverse(shuffled.begin(), shuffled.end());
    GraphView a;
    GraphView b;
    a.resize(size);
    b.resize(size);
    a.setGraph(sampleNodes(), sampleEdges());
    b.setGraph(shuffled, sampleEdges());
    QCOMPARE(a.nodeCount(), 10);
    QCOMPARE(a.edgeCount(), 10);
    QCOMPARE(a.keyboardOrder(), b.keyboardOrder());
    QCOMPARE(a.zoom(), b.zoom());
    const QRectF bounds = QRectF(a.rect());
    for (const QString &id : idsOf(sampleNodes())) {
        QCOMPARE(a.nodePosition(id), b.nodePosition(id));
        QCOMPARE(a.nodeRect(id), b.nodeRect(id));
        QVERIFY2(bounds.contains(a.nodeRect(id)), qPrintable(id));
    }
    // Resizing a view nobody moved fits again; once panned it stays put.
    a.show();
    QVERIFY(QTest::qWaitForWindowExposed(&a));
    a.resize(size / 2);
    for (const QString &id : idsOf(sampleNodes()))
        QVERIFY2(QRectF(a.rect()).contains(a.nodeRect(id)), qPrintable(id));
    a.panBy(QPointF(500, 0));
    const QPointF panned = a.pan();
    a.resize(size);
    QCOMPARE(a.pan(), panned);
    a.fitToView();
    for (const QString &id : idsOf(sampleNodes()))
        QVERIFY2(QRectF(a.rect()).contains(a.nodeRect(id)), qPrintable(id));
}

void TestGraphView::givenPositionsAndBadInput()
{
    QList<GraphNode> nodes = sampleNodes();
    nodes[0].position = QPointF(10, 20);
    nodes[1].position = QPointF(std::nan(""), 0); // unusable: laid out instead
    nodes[2].weight = std::nan("");
    nodes.append(
        GraphNode{QStringLiteral("host"), QStringLiteral("duplicate"), QStringLiteral("host"), {}, 1, {}});
    GraphView view;
    view.resize(500, 400);
    view.setGraph(nodes, sampleEdges());
    QCOMPARE(view.nodeCount(), 10);
    QCOMPARE(view.nodePosition(QStringLiteral("host")), QPointF(10, 20));
    for (const QString &id : idsOf(sampleNodes())) {
        const QRectF disc = view.nodeRect(id);
        QVERIFY2(std::isfinite(disc.x()) && std::isfinite(disc.y()) && disc.width() > 0, qPrintable(id));
        QVERIFY2(QRectF(view.rect()).contains(disc), qPrintable(id));
    }
    // The laid-out circle goes around the given node rather than through it.
    for (const QString &id : idsOf(sampleNodes()).mid(1))
        QVERIFY(!view.nodeRect(id).intersects(view.nodeRect(QStringLiteral("host"))));
    QVERIFY(!view.nodePosition(QStringLiteral("nowhere")));
    QVERIFY(view.nodeAt(QPoint(-50, -50)).isEmpty());
}

void TestGraphView::hitTestingUnderPanAndZoom_data()
{
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QPointF>("pan");
    QTest::addColumn<QString>("id");
    QTest::newRow("fitted host") << 0.0 << QPointF() << QStringLiteral("host");
    QTest::newRow("unit zoom, centred") << 1.0 << QPointF(300, 240) << QStringLiteral("ip-2");
    QTest::newRow("zoomed in, panned left") << 3.5 << QPointF(-200, 400) << QStringLiteral("proc-1");
    QTest::newRow("zoomed out, panned right") << 0.3 << QPointF(420, 130) << QStringLiteral("file-2");
    QTest::newRow("smallest zoom, tiny discs")
        << GraphView::kMinZoom << QPointF(320, 240) << QStringLiteral("user");
}

void TestGraphView::hitTestingUnderPanAndZoom()
{
    QFETCH(double, zoom);
    QFETCH(QPointF, pan);
    QFETCH(QString, id);
    GraphView view;
    view.resize(640, 480);
    view.setGraph(sampleNodes(), sampleEdges());
    if (zoom > 0)
        view.setView(zoom, pan);
    const QPointF at = *view.nodePosition(id) * view.zoom() + view.pan();
    const double radius = view.nodeRect(id).width() / 2;
    QVERIFY(radius > 0);
    QCOMPARE(view.nodeAt(at.toPoint()), id);
    // Just inside the rim in four directions, just outside it to the upper left (no other node there).
    const double in = std::max(0.0, radius - 1.5);
    for (const QPointF d : {QPointF(in, 0), QPointF(-in, 0), QPointF(0, in), QPointF(0, -in)})
        QCOMPARE(view.nodeAt((at + d).toPoint()), id);
    const double out = radius + 2;
    QVERIFY(view.nodeAt((at + QPointF(-out, -out)).toPoint()) != id);
}

void TestGraphView::wheelZoomKeepsThePointedNode()
{
    GraphView view;
    view.resize(640, 480);
    view.setGraph(sampleNodes(), sampleEdges());
    const QString id = QStringLiteral("ip-1");
    const QPointF at = view.nodeRect(id).center() + QPointF(3, -2);
    const double before = view.zoom();
    QWheelEvent wheel(at, view.mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(&view, &wheel);
    QVERIFY(view.zoom() > before * 1.2);
    QCOMPARE(view.nodeAt(at.toPoint()), id);
    // Ctrl+0 fits again.
    QTest::keyClick(&view, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(view.zoom(), before);
}

void TestGraphView::keyboardReachesEveryNodeAndLeaves()
{
    Page page;
    GraphView *view = page.view;
    QSignalSpy focused(view, &GraphView::nodeFocused);
    QSignalSpy activated(view, &GraphView::nodeActivated);
    const QStringList order = view->keyboardOrder();
    QCOMPARE(order.size(), 10);

    QTest::keyClick(page.before, Qt::Key_Tab);
    QVERIFY(view->hasFocus());
    QStringList visited{view->focusedNode()};
    for (int i = 1; i < order.size(); ++i) {
        QTest::keyClick(view, Qt::Key_Tab);
        QVERIFY(view->hasFocus());
        visited.append(view->focusedNode());
    }
    QCOMPARE(visited, order);
    QStringList everyId = idsOf(sampleNodes());
    std::sort(everyId.begin(), everyId.end());
    QStringList sortedVisited = visited;
    std::sort(sortedVisited.begin(), sortedVisited.end());
    QCOMPARE(sortedVisited, everyId);
    QCOMPARE(focused.size(), order.size());
    QCOMPARE(focused.last().at(0).toString(), order.last());
    QVERIFY(view->accessibleDescription().contains(QStringLiteral("10 of 10")));

    // Enter activates the focused node.
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).toString(), order.last());
    QCOMPARE(view->selectedNode(), order.last());

    // Tab past the last node leaves the view; Shift+Tab comes back to the last one.
    QTest::keyClick(view, Qt::Key_Tab);
    QVERIFY(page.after->hasFocus());
    QTest::keyClick(page.after, Qt::Key_Backtab);
    QVERIFY(view->hasFocus());
    QCOMPARE(view->focusedNode(), order.last());
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(activated.size(), 2);
    for (int i = 1; i < order.size(); ++i)
        QTest::keyClick(view, Qt::Key_Backtab);
    QCOMPARE(view->focusedNode(), order.first());
    QTest::keyClick(view, Qt::Key_Backtab);
    QVERIFY(page.before->hasFocus());
}

void TestGraphView::focusedNodeIsScrolledIntoView()
{
    Page page;
    GraphView *view = page.view;
    view->setView(6, QPointF(0, 0));
    QTest::keyClick(page.before, Qt::Key_Tab);
    for (const QString &id : view->keyboardOrder()) {
        QCOMPARE(view->focusedNode(), id);
        QVERIFY2(QRectF(view->rect()).contains(view->nodeRect(id)), qPrintable(id));
        QTest::keyClick(view, Qt::Key_Tab);
    }
}

void TestGraphView::clickActivatesAndDragPans()
{
    Page page;
    GraphView *view = page.view;
    QSignalSpy activated(view, &GraphView::nodeActivated);
    const QPoint proc = view->nodeRect(QStringLiteral("proc-2")).center().toPoint();
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, proc);
    QCOMPARE(activated.size(), 1);
    QCOMPARE(activated.at(0).at(0).toString(), QStringLiteral("proc-2"));
    QCOMPARE(view->selectedNode(), QStringLiteral("proc-2"));
    QCOMPARE(view->focusedNode(), QStringLiteral("proc-2"));

    // A drag pans and activates nothing, even when it starts on a node.
    const QPointF before = view->pan();
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, proc);
    QMouseEvent move(QEvent::MouseMove, proc + QPoint(30, 20), view->mapToGlobal(proc + QPoint(30, 20)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, proc + QPoint(30, 20));
    QCOMPARE(view->pan(), before + QPointF(30, 20));
    QCOMPARE(activated.size(), 1);

    // A click on empty space clears the selection.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QVERIFY(view->selectedNode().isEmpty());
}

void TestGraphView::renders_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestGraphView::renders()
{
    QFETCH(bool, dark);
    kav::test::renderScreenShots(
        QStringLiteral("graph-view"), dark ? Brightness::Dark : Brightness::Light,
        [] {
            auto *view = new GraphView;
            view->setGraph(sampleNodes(), sampleEdges());
            return view;
        },
        [](QWidget *screen) {
            auto *view = static_cast<GraphView *>(screen);
            view->setSelectedNode(QStringLiteral("proc-2"));
            QApplication::setActiveWindow(view->window());
            view->setFocus(Qt::TabFocusReason);
        },
        50);
}

// Without labels the discs and lines stay, fitted into the room the labels left, and the nodes keep
// their names for the keyboard; with the labels back the picture is the labelled one again.
void TestGraphView::crowdedGraphDrawsNoLabels()
{
    GraphView view;
    view.resize(480, 360);
    view.setGraph(sampleNodes(), sampleEdges());
    const QImage labelled = view.grab().toImage();
    view.setLabelsShown(false);
    QVERIFY(!view.labelsShown());
    const QImage bare = view.grab().toImage();
    QVERIFY(bare != labelled);
    // The discs are still drawn: the bare picture is not the empty view.
    GraphView empty;
    empty.resize(480, 360);
    QVERIFY(bare != empty.grab().toImage());
    view.setLabelsShown(true);
    QCOMPARE(view.grab().toImage(), labelled);
    QCOMPARE(view.nodeCount(), int(sampleNodes().size()));
}

QTEST_MAIN(TestGraphView)
#include "tst_graph_view.moc"
