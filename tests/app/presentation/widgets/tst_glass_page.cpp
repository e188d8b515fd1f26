#include "presentation/navigation/motion.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/widgets/glass_bottom_nav_bar.h"
#include "presentation/widgets/glass_page.h"
#include "presentation/widgets/haptics.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace kav::app;

namespace {

QImage render(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Records haptic requests and, in order with them, whatever the test appends.
struct EventLog {
    QStringList events;
    EventLog()
    {
        Haptics::setListener([this](Haptics::Kind kind) {
            events << (kind == Haptics::Kind::SelectionClick ? QStringLiteral("click")
                                                             : QStringLiteral("impact"));
        });
    }
    ~EventLog() { Haptics::setListener({}); }
};

void slideOff(QWidget *widget, QPoint from, QPoint to)
{
    QTest::mousePress(widget, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), widget->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
}

QList<NavItem> threeItems()
{
    return {{QStringLiteral("Home"), QStringLiteral("home")},
            {QStringLiteral("Scan"), QStringLiteral("magnifer")},
            {QStringLiteral("Settings"), QStringLiteral("settings")}};
}

} // namespace

class TestGlassPage : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setAnimationsEnabled(false); }
    void cleanup() { AppColors::setUiBrightness(Brightness::Dark); }

    void backButtonPopsExactlyOneRoute()
    {
        EventLog log;
        Navigator navigator;
        navigator.resize(600, 500);
        navigator.setHome(new QLabel(QStringLiteral("home")), QStringLiteral("home"));
        navigator.push(new QLabel(QStringLiteral("middle")), QStringLiteral("middle"));
        auto *page = new GlassPage(QStringLiteral("Details"), new QLabel(QStringLiteral("body")));
        navigator.push(page, QStringLiteral("details"));
        navigator.show();
        QCOMPARE(navigator.routeCount(), 3);
        QVERIFY(page->backButton());
        QTest::mouseClick(page->backButton(), Qt::LeftButton, {}, QPoint(25, 25));
        QCOMPARE(navigator.routeCount(), 2);
        QCOMPARE(navigator.topRouteName(), QStringLiteral("middle"));
        QCOMPARE(log.events, QStringList{QStringLiteral("click")});
    }

    void onBackReplacesThePop()
    {
        EventLog log;
        Navigator navigator;
        navigator.setHome(new QLabel(QStringLiteral("home")), QStringLiteral("home"));
        auto *page =
            new GlassPage(QStringLiteral("Details"), new QLabel(QStringLiteral("body")),
                          GlassPage::Params{.onBack = [&log] { log.events << QStringLiteral("onBack"); }});
        navigator.push(page, QStringLiteral("details"));
        navigator.resize(600, 500);
        navigator.show();
        QTest::mouseClick(page->backButton(), Qt::LeftButton, {}, QPoint(25, 25));
        QCOMPARE(navigator.routeCount(), 2);
        // The haptic comes first, then the callback.
        QCOMPARE(log.events, (QStringList{QStringLiteral("click"), QStringLiteral("onBack")}));
    }

    void cancelledPressDoesNothing()
    {
        EventLog log;
        Navigator navigator;
        navigator.setHome(new QLabel(QStringLiteral("home")), QStringLiteral("home"));
        auto *page = new GlassPage(QStringLiteral("Details"), new QLabel(QStringLiteral("body")));
        navigator.push(page, QStringLiteral("details"));
        navigator.resize(600, 500);
        navigator.show();
        GlassBackButton *back = page->backButton();
        QTest::mousePress(back, Qt::LeftButton, {}, QPoint(25, 25));
        QVERIFY(back->isDown());
        QCOMPARE(back->currentScale(), Pressable::pressedScale);
        QCOMPARE(back->currentOpacity(), Pressable::pressedOpacity);
        QTest::mouseRelease(back, Qt::LeftButton, {}, QPoint(25, 25));
        QCOMPARE(navigator.routeCount(), 1);

        navigator.push(page = new GlassPage(QStringLiteral("Again"), new QLabel), QStringLiteral("again"));
        log.events.clear();
        slideOff(page->backButton(), QPoint(25, 25), QPoint(120, 25));
        QCOMPARE(navigator.routeCount(), 2);
        QCOMPARE(page->backButton()->currentScale(), 1.0);
        QVERIFY(log.events.isEmpty());
    }

    void headerLayout()
    {
        auto *action = new QPushButton(QStringLiteral("Act"));
        action->setFixedSize(40, 30);
        GlassPage page(
            QStringLiteral("A very long title that cannot possibly fit into the little pill of this page"),
            new QLabel(QStringLiteral("body")), GlassPage::Params{.actions = {action}});
        page.resize(360, 400);
        page.show();
        QCOMPARE(page.backButton()->geometry(), QRect(16, 12, 50, 50));
        QCOMPARE(page.titlePill()->geometry().left(), 16 + 50 + 12);
        QCOMPARE(page.titlePill()->height(), 50);
        QCOMPARE(page.titlePill()->geometry().right(), 360 - 16 - 1);
        // The action keeps its width at the pill's end; the title is cut with an ellipsis.
        QCOMPARE(action->width(), 40);
        QCOMPARE(action->geometry().right(), page.titlePill()->width() - 20 - 1);
        QVERIFY(page.titlePill()->shownTitle().endsWith(QChar(0x2026)));
        // The body starts below the header (12 + 50 + 12).
        QCOMPARE(page.body()->geometry().top(), 74);

        GlassPage noBack(QStringLiteral("Title"), new QLabel, GlassPage::Params{.showBack = false});
        noBack.resize(360, 400);
        noBack.show();
        QVERIFY(!noBack.backButton());
        QCOMPARE(noBack.titlePill()->geometry().left(), 16);
        QCOMPARE(noBack.titlePill()->shownTitle(), QStringLiteral("Title"));
    }

    void wideWindowKeepsACentredColumn()
    {
        auto *fab = new QPushButton(QStringLiteral("+"));
        fab->setFixedSize(56, 56);
        GlassPage page(QStringLiteral("Wide"), new QLabel(QStringLiteral("body")),
                       GlassPage::Params{.floatingActionButton = fab});
        page.resize(1000, 700);
        page.show();
        QCOMPARE(page.column()->geometry(), QRect(120, 0, 760, 700));
        // The floating button sits at the column's edge, not in the window's far corner.
        QCOMPARE(fab->geometry(), QRect(120 + 760 - 16 - 56, 700 - 16 - 56, 56, 56));
        // The background fills the whole window: flat page base of the theme.
        const QImage image = render(&page).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(image.pixel(5, 650), 0xFF08080A);
        AppTheme::apply(&page, Brightness::Light);
        QCOMPARE(render(&page).convertToFormat(QImage::Format_ARGB32).pixel(5, 650), 0xFFF4F5F1);
    }

    void embeddedPageIsItsBodyAlone()
    {
        auto *body = new QLabel(QStringLiteral("body"));
        QPointer<QPushButton> action = new QPushButton(QStringLiteral("a"));
        QPointer<QPushButton> fab = new QPushButton(QStringLiteral("+"));
        GlassPage page(
            QStringLiteral("Tab"), body,
            GlassPage::Params{.actions = {action.data()}, .floatingActionButton = fab, .embedded = true});
        page.resize(300, 200);
        page.show();
        QVERIFY(page.isEmbedded());
        QVERIFY(!page.header() && !page.backButton() && !page.titlePill() && !page.column());
        QVERIFY(!action && !fab);
        QCOMPARE(body->geometry(), QRect(0, 0, 300, 200));
        QCOMPARE(qAlpha(render(&page).pixel(290, 190)), 0); // no background of its own
    }

    void bottomBarTapsReportTheIndex()
    {
        EventLog log;
        GlassBottomNavBar bar(threeItems(), 0,
                              [&log](int i) { log.events << QStringLiteral("tap %1").arg(i); });
        QSignalSpy tapped(&bar, &GlassBottomNavBar::tapped);
        bar.resize(400, bar.sizeHint().height());
        bar.show();
        QCOMPARE(bar.height(), 72);
        QCOMPARE(bar.barRect(), QRect(16, 0, 368, 60));
        // Equal widths.
        QCOMPARE(bar.itemRect(0).width(), bar.itemRect(2).width());

        QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.itemRect(2).center());
        // The already highlighted item reports its tap too.
        QTest::mouseClick(&bar, Qt::LeftButton, {}, bar.itemRect(0).center());
        QCOMPARE(log.events, (QStringList{QStringLiteral("click"), QStringLiteral("tap 2"),
                                          QStringLiteral("click"), QStringLiteral("tap 0")}));
        QCOMPARE(tapped.count(), 2);
        QCOMPARE(tapped.at(0).at(0).toInt(), 2);
        // The bar keeps no selection of its own.
        QCOMPARE(bar.currentIndex(), 0);

        // A tap outside every item, or a press slid to another item, reports nothing.
        log.events.clear();
        QTest::mouseClick(&bar, Qt::LeftButton, {}, QPoint(5, 30));
        slideOff(&bar, bar.itemRect(0).center(), bar.itemRect(1).center());
        QVERIFY(log.events.isEmpty());
    }

    void bottomBarHighlight_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<Brightness>("brightness");
        QTest::newRow("first, dark") << 0 << Brightness::Dark;
        QTest::newRow("last, light") << 2 << Brightness::Light;
        QTest::newRow("none") << 7 << Brightness::Dark;
        QTest::newRow("negative") << -1 << Brightness::Light;
    }
    void bottomBarHighlight()
    {
        QFETCH(int, current);
        QFETCH(Brightness, brightness);
        AppColors::setUiBrightness(brightness);
        const QColor accent = argb(brightness == Brightness::Dark ? 0xFFC6FF3D : 0xFF5C8A00);
        const QColor plain = argb(brightness == Brightness::Dark ? 0xFF9A9CA6 : 0xFF5A5C66);
        GlassBottomNavBar bar(threeItems(), 1);
        bar.setCurrentIndex(current);
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(bar.itemInk(i), i == current ? accent : plain);
            QCOMPARE(bar.pillProgress(i), i == current ? 1.0 : 0.0);
        }
    }

    void bottomBarFollowsBrightness()
    {
        QWidget root;
        AppTheme::apply(&root, Brightness::Dark);
        auto *bar = new GlassBottomNavBar(threeItems(), 1, {}, &root);
        root.resize(420, 120);
        bar->setGeometry(0, 20, 420, 72);
        root.show();
        const QImage dark = render(&root);
        QCOMPARE(bar->itemInk(1), argb(0xFFC6FF3D));
        AppTheme::apply(&root, Brightness::Light);
        QCOMPARE(bar->itemInk(1), argb(0xFF5C8A00));
        QVERIFY(render(&root) != dark);
    }
};

QTEST_MAIN(TestGlassPage)
#include "tst_glass_page.moc"
