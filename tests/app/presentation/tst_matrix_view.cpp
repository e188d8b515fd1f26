// The kit's matrix view: arrow-key navigation over ragged and empty columns, Enter, Space and click
// activation, one Tab stop, the fill growing with the count, a wide and tall matrix scrolled (in the
// view and in the page) to the current cell without widening the page, and a render in both themes.
#include "presentation/kit/matrix_view.h"
#include "support/screen_shots.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace kav::app;

namespace {

MatrixColumn column(const QString &id, const QStringList &cells, const QList<int> &counts = {})
{
    MatrixColumn result{id, id.toUpper(), {}};
    for (int i = 0; i < cells.size(); ++i)
        result.cells.append(
            MatrixCell{cells.at(i), QStringLiteral("Technique ") + cells.at(i), counts.value(i, i), {}});
    return result;
}

// Five, two, none and four cells.
QList<MatrixColumn> ragged()
{
    return {column(QStringLiteral("a"), {"a1", "a2", "a3", "a4", "a5"}),
            column(QStringLiteral("b"), {"b1", "b2"}), column(QStringLiteral("c"), {}),
            column(QStringLiteral("d"), {"d1", "d2", "d3", "d4"})};
}

// Twelve columns of twelve cells.
QList<MatrixColumn> large()
{
    QList<MatrixColumn> columns;
    for (int c = 0; c < 12; ++c) {
        QStringList ids;
        for (int r = 0; r < 12; ++r)
            ids.append(QStringLiteral("c%1r%2").arg(c).arg(r));
        columns.append(column(QStringLiteral("col%1").arg(c), ids));
    }
    return columns;
}

void press(QWidget *target, const QString &keys)
{
    for (const QString &key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const bool ctrl = key.startsWith(QStringLiteral("C-"));
        const QString name = ctrl ? key.mid(2) : key;
        static const QHash<QString, Qt::Key> names{{"Left", Qt::Key_Left}, {"Right", Qt::Key_Right},
                                                   {"Up", Qt::Key_Up},     {"Down", Qt::Key_Down},
                                                   {"Home", Qt::Key_Home}, {"End", Qt::Key_End}};
        QVERIFY2(names.contains(name), qPrintable(key));
        QTest::keyClick(target, names.value(name), ctrl ? Qt::ControlModifier : Qt::NoModifier);
    }
}

} // namespace

class TestMatrixView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { kav::test::loadAppAssets(); }
    void arrowNavigation_data();
    void arrowNavigation();
    void activationAndOneTabStop();
    void fillGrowsWithCount();
    void currentCellIsScrolledIntoView();
    void renders_data();
    void renders();
};

void TestMatrixView::arrowNavigation_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");
    QTest::newRow("down within the column") << "a1"
                                            << "Down Down"
                                            << "a3";
    QTest::newRow("down stops at the last cell") << "a4"
                                                 << "Down Down Down"
                                                 << "a5";
    QTest::newRow("up stops at the first cell") << "a2"
                                                << "Up Up Up"
                                                << "a1";
    QTest::newRow("right keeps the row") << "a2"
                                         << "Right"
                                         << "b2";
    QTest::newRow("right into a shorter column takes its last") << "a4"
                                                                << "Right"
                                                                << "b2";
    QTest::newRow("right skips an empty column") << "b1"
                                                 << "Right"
                                                 << "d1";
    QTest::newRow("the wanted row comes back") << "a4"
                                               << "Right Right"
                                               << "d4";
    QTest::newRow("and back again") << "a4"
                                    << "Right Right Left Left"
                                    << "a4";
    QTest::newRow("left at the first column stays") << "a3"
                                                    << "Left"
                                                    << "a3";
    QTest::newRow("right at the last column stays") << "d2"
                                                    << "Right"
                                                    << "d2";
    QTest::newRow("up in a short column sets a new row") << "a5"
                                                         << "Right Up Right"
                                                         << "d1";
    QTest::newRow("down then across") << "a1"
                                      << "Down Down Right Right"
                                      << "d3";
    QTest::newRow("home and end in the column") << "a3"
                                                << "End Left Home"
                                                << "a1";
    QTest::newRow("end of a column") << "d2"
                                     << "End"
                                     << "d4";
    QTest::newRow("ctrl end is the matrix's last") << "a2"
                                                   << "C-End"
                                                   << "d4";
    QTest::newRow("ctrl home is the matrix's first") << "d3"
                                                     << "C-Home"
                                                     << "a1";
}

void TestMatrixView::arrowNavigation()
{
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    MatrixView view;
    view.resize(900, 400);
    view.setColumns(ragged());
    QCOMPARE(view.currentCell(), QStringLiteral("a1"));
    view.setCurrentCell(start);
    QCOMPARE(view.currentCell(), start);
    QSignalSpy changed(&view, &MatrixView::currentChanged);
    press(&view, keys);
    QCOMPARE(view.currentCell(), expected);
    if (expected != start)
        QCOMPARE(changed.last().at(0).toString(), expected);
    QVERIFY(view.accessibleDescription().startsWith(QStringLiteral("Technique ") + expected));
}

void TestMatrixView::activationAndOneTabStop()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *before = new QPushButton(QStringLiteral("Before"));
    auto *view = new MatrixView;
    auto *after = new QPushButton(QStringLiteral("After"));
    layout->addWidget(before);
    layout->addWidget(view);
    layout->addWidget(after);
    view->setColumns(ragged());
    window.resize(900, 400);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy activated(view, &MatrixView::cellActivated);

    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    QVERIFY(view->hasFocus());
    QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    QTest::keyClick(view, Qt::Key_Space);
    QCOMPARE(activated.size(), 2);
    QCOMPARE(activated.at(1).at(0).toString(), QStringLiteral("a2"));
    // One Tab stop: the next Tab leaves (the scroll bars take no focus).
    QTest::keyClick(view, Qt::Key_Tab);
    QVERIFY(after->hasFocus());

    // A click makes the cell current and activates it; a click in a gap or on a title does nothing.
    const QRect d3 = view->cellRect(QStringLiteral("d3"));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, d3.center());
    QCOMPARE(view->currentCell(), QStringLiteral("d3"));
    QCOMPARE(activated.size(), 3);
    QCOMPARE(activated.last().at(0).toString(), QStringLiteral("d3"));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(d3.left() - 2, d3.center().y()));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(d3.center().x(), 8));
    QCOMPARE(activated.size(), 3);
    QCOMPARE(view->cellAt(d3.center()), QStringLiteral("d3"));
    QVERIFY(view->cellAt(QPoint(d3.center().x(), d3.bottom() + 2)).isEmpty());

    // New data keeps the current cell when it is still there.
    view->setColumns(ragged());
    QCOMPARE(view->currentCell(), QStringLiteral("d3"));
}

void TestMatrixView::fillGrowsWithCount()
{
    for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
        AppColors::setUiBrightness(brightness);
        MatrixView view;
        const QList<int> counts{0, 1, 2, 5, 9, 40};
        MatrixColumn heat = column(QStringLiteral("h"), {"h0", "h1", "h2", "h5", "h9", "h40"}, counts);
        MatrixColumn given = column(QStringLiteral("g"), {"g1", "g2"}, {100, 0});
        given.cells[0].colour = QColor(0x336699);
        given.cells[1].colour = QColor(10, 20, 30, 77);
        view.setColumns({heat, given});
        int previous = 0;
        for (int i = 1; i < counts.size(); ++i) {
            const QColor fill = view.cellFill(heat.cells.at(i).id);
            QCOMPARE(fill.rgb(), AppColors::errorInk().rgb());
            QVERIFY2(fill.alpha() > previous, qPrintable(heat.cells.at(i).id));
            previous = fill.alpha();
        }
        // No count, no heat; a given colour is used whatever the count (an opaque one made see-through).
        QVERIFY(view.cellFill(QStringLiteral("h0")).rgb() != AppColors::errorInk().rgb());
        QCOMPARE(view.cellFill(QStringLiteral("g1")).rgb(), QColor(0x336699).rgb());
        QVERIFY(view.cellFill(QStringLiteral("g1")).alpha() < 255);
        QCOMPARE(view.cellFill(QStringLiteral("g2")), QColor(10, 20, 30, 77));
    }
}

void TestMatrixView::currentCellIsScrolledIntoView()
{
    // A page scroll area whose content column holds the view: the page never gets wider than its
    // viewport, the view scrolls sideways itself and the page scrolls down to the current cell.
    QScrollArea area;
    area.setWidgetResizable(true);
    area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    area.setWidget(content);
    auto *layout = new QVBoxLayout(content);
    auto *view = new MatrixView;
    layout->addWidget(view);
    view->setColumns(large());
    area.resize(420, 300);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QVERIFY(content->width() <= area.viewport()->width());
    QVERIFY(view->horizontalScrollBar()->maximum() > 0);
    QCOMPARE(view->verticalScrollBar()->maximum(), 0); // the page scrolls instead
    QVERIFY(view->height() >= view->contentSize().height());

    view->setFocus(Qt::TabFocusReason);
    QTest::keyClick(view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(view->currentCell(), QStringLiteral("c11r11"));
    const auto shownInPage = [&] {
        const QRect cell = view->cellRect(view->currentCell());
        const QRect inViewport(view->viewport()->mapTo(area.viewport(), cell.topLeft()), cell.size());
        return view->viewport()->rect().contains(cell) && area.viewport()->rect().contains(inViewport);
    };
    QVERIFY(shownInPage());
    QVERIFY(area.verticalScrollBar()->value() > 0);
    QTest::keyClick(view, Qt::Key_Home, Qt::ControlModifier);
    QVERIFY(shownInPage());
    press(view, QStringLiteral("Right Right Right Right Right Down Down Down Down Down Down Down"));
    QCOMPARE(view->currentCell(), QStringLiteral("c5r7"));
    QVERIFY(shownInPage());

    // Given less height than it asks for, the view scrolls vertically itself.
    MatrixView small;
    small.setColumns(large());
    small.resize(420, 200);
    small.show();
    QVERIFY(QTest::qWaitForWindowExposed(&small));
    QVERIFY(small.verticalScrollBar()->maximum() > 0);
    small.setFocus(Qt::TabFocusReason);
    QTest::keyClick(&small, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(small.viewport()->rect().contains(small.cellRect(QStringLiteral("c11r11"))));
}

void TestMatrixView::renders_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestMatrixView::renders()
{
    QFETCH(bool, dark);
    kav::test::renderScreenShots(
        QStringLiteral("matrix-view"), dark ? Brightness::Dark : Brightness::Light,
        [] {
            auto *view = new MatrixView;
            QList<MatrixColumn> columns = ragged();
            columns[2].cells.append(
                MatrixCell{QStringLiteral("c1"), QStringLiteral("Given colour"), 3, argb(Palette::teal)});
            view->setColumns(columns);
            return view;
        },
        [](QWidget *screen) {
            auto *view = static_cast<MatrixView *>(screen);
            view->setCurrentCell(QStringLiteral("a3"));
            QApplication::setActiveWindow(view->window());
            view->setFocus(Qt::TabFocusReason);
        },
        50);
}

QTEST_MAIN(TestMatrixView)
#include "tst_matrix_view.moc"
