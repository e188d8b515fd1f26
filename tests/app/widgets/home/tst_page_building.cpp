// Building a page does no layout work before it is on screen: a column put into a page scroll is not
// asked for its size, and children marked to show are not polished until their page shows. Once
// shown, everything that should be visible is, at the area's width.
#include "presentation/kit/page_scroll.h"
#include "presentation/widgets/kit.h"
#include "widgets/home/home_card_parts.h"

#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace kav::app;

namespace {

// Counts what a layout asks of it.
class Probe : public QWidget {
public:
    using QWidget::QWidget;
    QSize sizeHint() const override
    {
        ++asked;
        return {200, 40};
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int) const override
    {
        ++asked;
        return 40;
    }
    mutable int asked = 0;
};

} // namespace

class TestPageBuilding : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pageScrollLaysOutOnlyWhenShown()
    {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        auto *probe = new Probe;
        column->addWidget(probe);
        const std::unique_ptr<QScrollArea> scroll(makePageScroll(new PageColumn(content, 500)));
        QCOMPARE(probe->asked, 0);
        QVERIFY(!probe->testAttribute(Qt::WA_WState_Polished));

        scroll->resize(800, 600);
        scroll->show();
        QVERIFY(QTest::qWaitForWindowExposed(scroll.get()));
        QVERIFY(probe->isVisible());
        QVERIFY(probe->asked > 0);
        QCOMPARE(content->width(), 500); // the column's cap, centred in the wider area
        QCOMPARE(content->x(), (scroll->viewport()->width() - 500) / 2);
    }

    void childrenAddedBeforeShowingAppear()
    {
        QWidget page;
        auto *row = new WrapRow(4, 4, &page);
        auto *chip = new QWidget;
        row->addWidget(chip);
        QVERIFY(!chip->testAttribute(Qt::WA_WState_Polished));
        page.resize(300, 100);
        row->resize(300, 100);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(chip->isVisible());

        // Added once on screen: shown at once.
        auto *late = new QWidget;
        row->addWidget(late);
        QVERIFY(late->isVisible());
    }

    void setShownFollowsTheWantedState_data()
    {
        QTest::addColumn<bool>("hiddenBefore");
        QTest::addColumn<bool>("shown");
        QTest::newRow("shown, was going to show") << false << true;
        QTest::newRow("shown, was hidden") << true << true;
        QTest::newRow("hidden, was going to show") << false << false;
        QTest::newRow("hidden, was hidden") << true << false;
    }
    void setShownFollowsTheWantedState()
    {
        QFETCH(bool, hiddenBefore);
        QFETCH(bool, shown);
        QWidget parent;
        auto *layout = new QVBoxLayout(&parent);
        auto *child = new Probe;
        layout->addWidget(child);
        if (hiddenBefore)
            child->hide();
        setShown(child, shown);
        if (!hiddenBefore && shown) {
            // Nothing to do yet: no polish, no layout.
            QVERIFY(!child->testAttribute(Qt::WA_WState_Polished));
            QCOMPARE(child->asked, 0);
        }
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent));
        QCOMPARE(child->isVisible(), shown);

        // On screen it acts at once, both ways.
        setShown(child, !shown);
        QCOMPARE(child->isVisible(), !shown);
    }
};

QTEST_MAIN(TestPageBuilding)
#include "tst_page_building.moc"
