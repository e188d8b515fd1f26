#include "presentation/kit/text_link_button.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/modal_routes.h"
#include "presentation/navigation/motion.h"
#include "presentation/navigation/navigator.h"
#include "presentation/navigation/navigator_observer.h"
#include "presentation/navigation/snack_bar.h"
#include "presentation/theme/app_theme.h"
#include "presentation/widgets/glass_bottom_nav_bar.h"
#include "presentation/widgets/glass_tab_page.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

using namespace kav::app;

Q_DECLARE_METATYPE(kav::app::Brightness)

namespace {

class RecordingObserver : public NavigatorObserver {
public:
    QStringList events;
    void didPush(const QString &route, const QString &previous) override
    {
        events << QStringLiteral("push %1 over %2").arg(route, previous);
    }
    void didPop(const QString &route, const QString &previous) override
    {
        events << QStringLiteral("pop %1 to %2").arg(route, previous);
    }
    void didReplace(const QString &newRoute, const QString &oldRoute) override
    {
        events << QStringLiteral("replace %1 by %2").arg(oldRoute, newRoute);
    }
    void didRemove(const QString &route, const QString &previous) override
    {
        events << QStringLiteral("remove %1 to %2").arg(route, previous);
    }
};

QWidget *page(const QString &name)
{
    auto *w = new QWidget;
    w->setObjectName(name);
    return w;
}

// A sheet body with a button inside a nested layout, fixed to `height` pixels when that is given.
QWidget *sheetBody(int height = 100)
{
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("sheetBody"));
    if (height > 0)
        body->setFixedHeight(height);
    auto *layout = new QVBoxLayout(body);
    auto *inner = new QWidget(body);
    auto *innerLayout = new QVBoxLayout(inner);
    auto *button = new QPushButton(QStringLiteral("OK"), inner);
    button->setObjectName(QStringLiteral("okButton"));
    innerLayout->addWidget(button);
    layout->addWidget(inner);
    return body;
}

ModalRoute *topModal(Navigator &navigator)
{
    return qobject_cast<ModalRoute *>(navigator.topRouteWidget());
}

// Opens a sheet from a page and awaits it; touches the page afterwards only when it still exists.
class Owner : public QWidget {
public:
    bool resumed = false;
    bool sawOwnerGone = false;
    RouteValue result;

    QCoro::Task<> openSheet(bool *resumedFlag, bool *ownerGoneFlag)
    {
        QPointer<Owner> self(this);
        const RouteValue value = co_await showAppSheet(this, sheetBody(), 0.94, QStringLiteral("ownerSheet"));
        *resumedFlag = true;
        if (!self) {
            *ownerGoneFlag = true;
            co_return;
        }
        self->result = value;
    }
};

} // namespace

class TestNavigator : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setAnimationsEnabled(false); }
    void cleanup() { setAnimationsEnabled(false); }

    void sheetCompletesWithPoppedValue()
    {
        Navigator navigator;
        navigator.resize(400, 700);
        navigator.setHome(page(QStringLiteral("home")));
        QWidget *body = sheetBody();
        auto task = showAppSheet(navigator.topRouteWidget(), body, std::nullopt, QStringLiteral("confirm"));
        QCOMPARE(navigator.routeNames(), QStringList({QStringLiteral("home"), QStringLiteral("confirm")}));
        QCOMPARE(navigator.topRouteKind(), RouteKind::Sheet);

        // From a widget deep inside the sheet, as a button handler would.
        auto *button = body->findChild<QPushButton *>(QStringLiteral("okButton"));
        QVERIFY(button);
        QCOMPARE(Navigator::of(button), &navigator);
        QVERIFY(Navigator::of(button)->pop(QVariant(42)));

        const RouteValue value = QCoro::waitFor(task);
        QVERIFY(value.has_value());
        QCOMPARE(value->toInt(), 42);
        QCOMPARE(navigator.routeNames(), QStringList({QStringLiteral("home")}));
    }

    void modalDismissedCompletesWithNothing_data()
    {
        QTest::addColumn<bool>("dialog");
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<bool>("animated");
        QTest::newRow("sheet, barrier tap") << false << "barrier" << false;
        QTest::newRow("sheet, Escape") << false << "escape" << false;
        QTest::newRow("sheet, drag down") << false << "drag" << false;
        QTest::newRow("sheet, Escape, animated") << false << "escape" << true;
        QTest::newRow("dialog, barrier tap") << true << "barrier" << false;
        QTest::newRow("dialog, Escape, animated") << true << "escape" << true;
    }
    void modalDismissedCompletesWithNothing()
    {
        QFETCH(bool, dialog);
        QFETCH(QString, gesture);
        QFETCH(bool, animated);
        setAnimationsEnabled(animated);

        Navigator navigator;
        navigator.resize(400, 700);
        navigator.setHome(page(QStringLiteral("home")));
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));

        auto task = dialog ? showAppDialog(&navigator, sheetBody(), QStringLiteral("modal"))
                           : showAppSheet(&navigator, sheetBody(), std::nullopt, QStringLiteral("modal"));
        QPointer<ModalRoute> route = topModal(navigator);
        QVERIFY(route);
        if (animated)
            QTRY_COMPARE(route->progress(), 1.0);

        if (gesture == QLatin1String("barrier")) {
            QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 5));
        } else if (gesture == QLatin1String("escape")) {
            QTest::keyClick(route, Qt::Key_Escape);
        } else {
            QWidget *frame = route->frame();
            const QPoint start(frame->width() / 2, 2);
            QTest::mousePress(frame, Qt::LeftButton, {}, start);
            QTest::mouseMove(frame, start + QPoint(0, frame->height() / 3));
            QTest::mouseMove(frame, start + QPoint(0, frame->height() * 2 / 3));
            QTest::mouseRelease(frame, Qt::LeftButton, {}, start + QPoint(0, frame->height() * 2 / 3), 400);
        }

        const RouteValue value = QCoro::waitFor(task);
        QVERIFY(!value.has_value());
        QCOMPARE(navigator.routeNames(), QStringList({QStringLiteral("home")}));
        QTRY_VERIFY(route.isNull());
    }

    void clickInsideSheetDoesNotDismiss()
    {
        Navigator navigator;
        navigator.resize(400, 700);
        navigator.setHome(page(QStringLiteral("home")));
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        auto task = showAppSheet(&navigator, sheetBody(), std::nullopt, QStringLiteral("sheet"));
        ModalRoute *route = topModal(navigator);
        QTest::mouseClick(route->frame(), Qt::LeftButton, {}, QPoint(route->frame()->width() / 2, 30));
        QTest::mouseClick(route->content(), Qt::LeftButton, {}, QPoint(3, 3));
        QCoreApplication::processEvents();
        QCOMPARE(navigator.topRouteName(), QStringLiteral("sheet"));
        QVERIFY(!task.isReady());
        navigator.pop(QStringLiteral("done"));
        QCOMPARE(QCoro::waitFor(task), RouteValue(QVariant(QStringLiteral("done"))));
    }

    // A sheet lies on the theme's sheet surface: content that paints nothing of its own (a bare
    // column of cards) never shows the page beneath through the sheet.
    void sheetsLieOnTheSheetSurface_data()
    {
        QTest::addColumn<Brightness>("brightness");
        QTest::newRow("light") << Brightness::Light;
        QTest::newRow("dark") << Brightness::Dark;
    }
    void sheetsLieOnTheSheetSurface()
    {
        QFETCH(Brightness, brightness);
        AppTheme::apply(qApp, brightness);
        Navigator navigator;
        navigator.resize(400, 700);
        QWidget *home = page(QStringLiteral("home"));
        QPalette loud = home->palette();
        loud.setColor(QPalette::Window, Qt::magenta);
        home->setPalette(loud);
        home->setAutoFillBackground(true);
        navigator.setHome(home);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        auto task = showAppSheet(&navigator, new QWidget, 0.5, QStringLiteral("bareSheet"));
        ModalRoute *route = topModal(navigator);
        QVERIFY(route);
        const QImage shot = navigator.grab().toImage();
        const QColor surface = AppTheme::of(brightness).sheet.background;
        const QRect frame = route->frame()->geometry();
        for (const QPoint at : {frame.center(), QPoint(frame.left() + 40, frame.top() + 60),
                                QPoint(frame.right() - 40, frame.bottom() - 10)})
            QCOMPARE(shot.pixelColor(at * shot.devicePixelRatio()).rgb(), surface.rgb());
        // Outside the sheet the barrier dims the page, which shows through it.
        QVERIFY(shot.pixelColor(QPoint(10, 10)).rgb() != surface.rgb());
        navigator.pop();
        QVERIFY(!QCoro::waitFor(task).has_value());
    }

    void sheetHeight_data()
    {
        QTest::addColumn<double>("factor"); // < 0: sized to content
        QTest::addColumn<int>("expectedHeight");
        // Navigator 1000 high; the handle and its gap take 12 above the content.
        QTest::newRow("content sized") << -1.0 << 112;
        QTest::newRow("full screen") << 0.94 << 940;
        QTest::newRow("about sheet") << 0.7 << 700;
        QTest::newRow("too small clamps to 0.3") << 0.2 << 300;
        QTest::newRow("too large clamps to 0.98") << 1.0 << 980;
    }
    void sheetHeight()
    {
        QFETCH(double, factor);
        QFETCH(int, expectedHeight);
        Navigator navigator;
        navigator.resize(500, 1000);
        navigator.setHome(page(QStringLiteral("home")));
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        // Content-sized sheets take the content's own height; tall ones give the content the room.
        const std::optional<qreal> heightFactor = factor < 0 ? std::nullopt : std::optional<qreal>(factor);
        auto task = navigator.showSheet(sheetBody(factor < 0 ? 100 : 0), heightFactor);
        auto *route = qobject_cast<SheetRoute *>(navigator.topRouteWidget());
        QVERIFY(route);
        QCOMPARE(route->geometry(), navigator.rect());
        QCOMPARE(route->frame()->geometry(), QRect(0, 1000 - expectedHeight, 500, expectedHeight));
        if (factor >= 0)
            QCOMPARE(route->content()->height(), expectedHeight - 12);
        else
            QCOMPARE(route->content()->height(), 100);

        // A content-sized sheet never grows past the window.
        navigator.resize(500, 80);
        if (factor < 0)
            QCOMPARE(route->frame()->geometry(), QRect(0, 0, 500, 80));
        navigator.pop();
        QVERIFY(!QCoro::waitFor(task).has_value());
    }

    // On a wide window sheets and snack bars keep to the width of the content column, centred.
    void wideWindowsCapSheetsAndSnackBars_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("sheetWidth");
        QTest::addColumn<int>("snackWidth");
        QTest::newRow("phone width") << 420 << 420 << 420 - 2 * SnackBarHost::kMargin;
        QTest::newRow("just the column") << 760 << 760 << 760 - 2 * SnackBarHost::kMargin;
        QTest::newRow("column and margins") << 792 << 760 << 760;
        QTest::newRow("full HD") << 1920 << 760 << 760;
    }
    void wideWindowsCapSheetsAndSnackBars()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, sheetWidth);
        QFETCH(int, snackWidth);
        Navigator navigator;
        navigator.resize(windowWidth, 900);
        navigator.setHome(page(QStringLiteral("home")));
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));

        auto task = navigator.showSheet(sheetBody(100));
        auto *route = qobject_cast<SheetRoute *>(navigator.topRouteWidget());
        QVERIFY(route);
        const QRect frame = route->frame()->geometry();
        QCOMPARE(frame.width(), sheetWidth);
        QCOMPARE(frame.left(), (windowWidth - sheetWidth) / 2);
        QCOMPARE(frame.bottom(), 899);

        navigator.showSnackBar(QStringLiteral("Saved"), {}, std::chrono::milliseconds(5000));
        const QRect bar = navigator.snackBars()->geometry();
        QCOMPARE(bar.width(), snackWidth);
        QCOMPARE(bar.left(), (windowWidth - snackWidth) / 2);

        navigator.pop();
        QVERIFY(!QCoro::waitFor(task).has_value());
    }

    void pagesReportToObserversInOrder()
    {
        Navigator navigator;
        navigator.resize(400, 600);
        RecordingObserver observer;
        navigator.addObserver(&observer);
        QSignalSpy changed(&navigator, &Navigator::routesChanged);

        navigator.setHome(page(QStringLiteral("onboarding")));
        navigator.setHome(page(QStringLiteral("home")));
        auto details = navigator.pushForResult(page(QStringLiteral("details")));
        navigator.push(page(QStringLiteral("settings")));
        QCOMPARE(navigator.topRouteName(), QStringLiteral("settings"));
        QVERIFY(navigator.pop());
        QVERIFY(navigator.pop(QVariant(QStringLiteral("saved"))));
        const RouteValue value = QCoro::waitFor(details);
        QCOMPARE(value, RouteValue(QVariant(QStringLiteral("saved"))));

        // The first page stays.
        QVERIFY(!navigator.canPop());
        QVERIFY(!navigator.pop(QVariant(1)));

        auto deep = navigator.pushForResult(page(QStringLiteral("a")));
        navigator.push(page(QStringLiteral("b")));
        auto sheet = navigator.showSheet(sheetBody(), std::nullopt, QStringLiteral("sheet"));
        navigator.popUntilFirst();
        QVERIFY(!QCoro::waitFor(deep).has_value());
        QVERIFY(!QCoro::waitFor(sheet).has_value());
        QCOMPARE(navigator.routeNames(), QStringList({QStringLiteral("home")}));

        navigator.push(page(QStringLiteral("x")));
        navigator.replace(page(QStringLiteral("y")));

        const QStringList expected = {
            QStringLiteral("push onboarding over "),
            QStringLiteral("replace onboarding by home"),
            QStringLiteral("push details over home"),
            QStringLiteral("push settings over details"),
            QStringLiteral("pop settings to details"),
            QStringLiteral("pop details to home"),
            QStringLiteral("push a over home"),
            QStringLiteral("push b over a"),
            QStringLiteral("push sheet over b"),
            QStringLiteral("pop sheet to b"),
            QStringLiteral("pop b to a"),
            QStringLiteral("pop a to home"),
            QStringLiteral("push x over home"),
            QStringLiteral("replace x by y"),
        };
        QCOMPARE(observer.events, expected);
        QCOMPARE(changed.count(), expected.size());

        navigator.removeObserver(&observer);
        navigator.pop();
        QCOMPARE(observer.events.size(), expected.size());
    }

    void onlyTheTopPageShows()
    {
        Navigator navigator;
        navigator.resize(400, 600);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        QWidget *home = page(QStringLiteral("home"));
        QWidget *second = page(QStringLiteral("second"));
        navigator.setHome(home);
        navigator.push(second);
        QVERIFY(!home->isVisible());
        QVERIFY(second->isVisible());
        QCOMPARE(second->geometry(), navigator.rect());
        // A sheet lets the page below show through.
        auto task = navigator.showSheet(sheetBody());
        QVERIFY(second->isVisible());
        navigator.pop();
        QPointer<QWidget> gone(second);
        navigator.pop();
        QVERIFY(home->isVisible());
        QTRY_VERIFY(gone.isNull());
        QVERIFY(!QCoro::waitFor(task).has_value());
    }

    void animatedTransitionsEndInTheRightState()
    {
        setAnimationsEnabled(true);
        Navigator navigator;
        navigator.resize(400, 600);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        QWidget *home = page(QStringLiteral("home"));
        navigator.setHome(home);

        // Popped while still sliding in: the value arrives, the page goes, home shows again.
        QPointer<QWidget> first = page(QStringLiteral("first"));
        auto result = navigator.pushForResult(first);
        QVERIFY(home->isVisible()); // still visible under the arriving page
        QTest::qWait(50);
        navigator.pop(QVariant(5));
        QCOMPARE(QCoro::waitFor(result), RouteValue(QVariant(5)));
        QTRY_VERIFY(first.isNull());
        QVERIFY(home->isVisible());

        // Arrived pages cover the one below and sit at the origin.
        QWidget *second = page(QStringLiteral("second"));
        navigator.push(second);
        QTRY_VERIFY(!home->isVisible());
        QCOMPARE(second->pos(), QPoint(0, 0));
        navigator.replace(page(QStringLiteral("third")));
        QPointer<QWidget> replaced(second);
        QTRY_VERIFY(replaced.isNull());
        QCOMPARE(navigator.routeNames(), QStringList({QStringLiteral("home"), QStringLiteral("third")}));
        QTRY_VERIFY(!home->isVisible());
    }

    void ofFindsTheNearestNavigator()
    {
        Navigator outer;
        QWidget *home = page(QStringLiteral("home"));
        auto *nested = new QWidget(new QWidget(home));
        outer.setHome(home);
        QCOMPARE(Navigator::of(nested), &outer);
        QCOMPARE(Navigator::of(home), &outer);

        // A navigator inside a page of another one is the nearer one for its own routes.
        auto *inner = new Navigator(home);
        QWidget *innerPage = page(QStringLiteral("innerHome"));
        auto *leaf = new QLabel(innerPage);
        inner->setHome(innerPage);
        QCOMPARE(Navigator::of(leaf), inner);

        QWidget loose;
        QVERIFY(!Navigator::of(&loose));
        QVERIFY(!Navigator::of(nullptr));

        // With no navigator around, a sheet completes with nothing at once.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("no navigator")));
        QVERIFY(!QCoro::waitFor(showAppSheet(&loose, sheetBody())).has_value());
    }

    void awaitingOwnerMayDisappear_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("ownerGoneFirst");
        QTest::newRow("owner deleted, sheet popped with a value") << "deleteOwner" << true;
        QTest::newRow("owner's route popped from under the sheet") << "popUntilFirst" << false;
        QTest::newRow("sheet content deleted") << "deleteContent" << true;
        QTest::newRow("navigator deleted") << "deleteNavigator" << true;
    }
    void awaitingOwnerMayDisappear()
    {
        QFETCH(QString, how);
        QFETCH(bool, ownerGoneFirst);
        auto *navigator = new Navigator;
        navigator->resize(400, 600);
        navigator->setHome(page(QStringLiteral("home")));
        auto *owner = new Owner;
        owner->setObjectName(QStringLiteral("owner"));
        navigator->push(owner);

        bool resumed = false;
        bool ownerGone = false;
        {
            // Started and not awaited, as a click handler does.
            QCoro::Task<> running = owner->openSheet(&resumed, &ownerGone);
            Q_UNUSED(running);
        }
        QCOMPARE(navigator->topRouteName(), QStringLiteral("ownerSheet"));
        auto *route = topModal(*navigator);
        QPointer<Owner> ownerAlive(owner);

        if (how == QLatin1String("deleteOwner")) {
            delete owner;
            QVERIFY(navigator->pop(QVariant(7)));
        } else if (how == QLatin1String("popUntilFirst")) {
            navigator->popUntilFirst();
        } else if (how == QLatin1String("deleteContent")) {
            delete owner;
            delete route->content();
        } else {
            delete navigator;
            navigator = nullptr;
        }
        QTRY_VERIFY(resumed);
        if (ownerGoneFirst)
            QVERIFY(ownerGone);
        QTRY_VERIFY(ownerAlive.isNull());
        if (navigator) {
            QCOMPARE(navigator->routeNames(), QStringList({QStringLiteral("home")}));
            delete navigator;
        }
    }

    void ownerStillThereGetsTheValue()
    {
        Navigator navigator;
        navigator.resize(400, 600);
        navigator.setHome(page(QStringLiteral("home")));
        auto *owner = new Owner;
        navigator.push(owner);
        bool resumed = false;
        bool ownerGone = false;
        QCoro::Task<> running = owner->openSheet(&resumed, &ownerGone);
        // The awaiting code resumes from the event loop, not inside the pop.
        navigator.pop(QVariant(QStringLiteral("chosen")));
        QVERIFY(!resumed);
        QCoro::waitFor(running);
        QVERIFY(!ownerGone);
        QCOMPARE(owner->result, RouteValue(QVariant(QStringLiteral("chosen"))));
    }

    void snackBarsShowOneAtATime()
    {
        Navigator navigator;
        navigator.resize(400, 600);
        navigator.setHome(page(QStringLiteral("home")));
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        SnackBarHost *bars = navigator.snackBars();
        QSignalSpy hidden(bars, &SnackBarHost::noticeHidden);

        const QColor lime = QColor::fromRgba(0xFFC6FF3D);
        showSnackBar(navigator.topRouteWidget(), QStringLiteral("All set"), lime,
                     std::chrono::milliseconds(60), QColor::fromRgba(0xFF08080A));
        navigator.showSnackBar(QStringLiteral("Second"), {}, std::chrono::milliseconds(60));
        QCOMPARE(bars->currentText(), QStringLiteral("All set"));
        QCOMPARE(bars->currentBackground(), lime);
        QCOMPARE(bars->currentTextColor(), QColor::fromRgba(0xFF08080A));
        QCOMPARE(bars->pendingCount(), 1);
        QVERIFY(bars->isVisible());
        QCOMPARE(bars->geometry().bottom(), navigator.height() - 1 - SnackBarHost::kMargin);

        // A sheet that opens after the notice covers it; its time runs on underneath. The next
        // notice shows above every route, the open sheet included.
        auto sheet = navigator.showSheet(sheetBody());
        QVERIFY(bars->isCovered());
        QVERIFY(!bars->isVisible());
        QCOMPARE(bars->currentText(), QStringLiteral("All set"));

        QVERIFY(hidden.wait(2000));
        QCOMPARE(hidden.at(0).at(0).toString(), QStringLiteral("All set"));
        QCOMPARE(bars->currentText(), QStringLiteral("Second"));
        QVERIFY(bars->currentBackground().isValid());
        QVERIFY(!bars->isCovered());
        QVERIFY(navigator.childAt(bars->geometry().center()) == bars ||
                bars->isAncestorOf(navigator.childAt(bars->geometry().center())));
        QVERIFY(hidden.wait(2000));
        QVERIFY(!bars->isShowingNotice());
        QVERIFY(!bars->isVisible());
        navigator.pop();
        QCoro::waitFor(sheet);
    }

    // A notice shows above the floating tab bar at the foot of the page, so a click on the bar's
    // items reaches the bar while the notice is up; with the bar gone the notice sits at the foot.
    void snackBarsKeepClearOfTheBottomBar()
    {
        Navigator navigator;
        navigator.resize(420, 860);
        QWidget *home = page(QStringLiteral("home"));
        QList<int> tapped;
        auto *bar = new GlassBottomNavBar(
            {{QStringLiteral("Home"), QStringLiteral("widget")},
             {QStringLiteral("Scan"), QStringLiteral("shield_check")}},
            0, [&tapped](int index) { tapped << index; }, home);
        navigator.setHome(home);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        const int barHeight = bar->sizeHint().height();
        bar->setGeometry(0, navigator.height() - barHeight, navigator.width(), barHeight);

        SnackBarHost *bars = navigator.snackBars();
        navigator.showSnackBar(QStringLiteral("Native scan complete"), {}, std::chrono::milliseconds(60000));
        QVERIFY(bars->isVisible());
        for (int index : {1, 0}) {
            const QPoint centre = bar->mapTo(&navigator, bar->itemRect(index).center());
            QWidget *target = navigator.childAt(centre);
            QVERIFY2(target == bar || bar->isAncestorOf(target), "the notice lies over the bar");
            QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(&navigator, centre));
        }
        QCOMPARE(tapped, (QList<int>{1, 0}));
        QVERIFY(bars->isShowingNotice());
        QVERIFY(bars->geometry().bottom() < bar->geometry().top());

        // The bar goes (a full page over the shell, a tab without it): the notice follows.
        bar->hide();
        QCOMPARE(bars->geometry().bottom(), navigator.height() - 1 - SnackBarHost::kMargin);
        bar->show();
        QVERIFY(bars->geometry().bottom() < bar->geometry().top());
    }

    // A page with a floating tab bar keeps its bar clear like the home shell does: the notice rests
    // above the bar, whatever the window's width.
    void snackBarsKeepClearOfATabPageBar_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("phone") << QSize(420, 860);
        QTest::newRow("desktop") << QSize(1280, 720);
    }

    void snackBarsKeepClearOfATabPageBar()
    {
        QFETCH(QSize, window);
        Navigator navigator;
        navigator.resize(window);
        navigator.setHome(page(QStringLiteral("home")));
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        auto *tabs = new GlassTabPage(QStringLiteral("Tabs"),
                                      {{QStringLiteral("Live"), QStringLiteral("chart"), new QWidget},
                                       {QStringLiteral("Rules"), QStringLiteral("settings"), new QWidget}},
                                      false);
        navigator.push(tabs, QStringLiteral("tabs"));
        QTRY_VERIFY(tabs->tabBar()->isVisible());
        QTRY_COMPARE(tabs->pos(), QPoint(0, 0));

        SnackBarHost *bars = navigator.snackBars();
        navigator.showSnackBar(QStringLiteral("Firewall enabled"), {}, std::chrono::milliseconds(60000));
        QVERIFY(bars->isVisible());
        const QRect bar(tabs->tabBar()->mapTo(&navigator, QPoint(0, 0)), tabs->tabBar()->size());
        QVERIFY2(bars->geometry().bottom() < bar.top(),
                 qPrintable(QStringLiteral("notice ends at %1, bar starts at %2")
                                .arg(bars->geometry().bottom())
                                .arg(bar.top())));
        const QPoint item = bar.center();
        QWidget *target = navigator.childAt(item);
        QVERIFY2(target && !bars->isAncestorOf(target) && target != bars, "the notice lies over the bar");
    }

    // An overlay of a page (the home drawer) that opens over a notice covers it until it closes; a
    // notice that shows while it is open shows over it.
    void snackBarsStayUnderADrawerOpenedAfterThem()
    {
        Navigator navigator;
        navigator.resize(420, 860);
        QWidget *home = page(QStringLiteral("home"));
        auto *drawer = new QWidget(home);
        drawer->setGeometry(0, 0, 300, 860);
        drawer->hide();
        SnackBarHost::coversNotices(drawer);
        navigator.setHome(home);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));

        SnackBarHost *bars = navigator.snackBars();
        navigator.showSnackBar(QStringLiteral("Firewall enabled"), {}, std::chrono::milliseconds(60000));
        QVERIFY(bars->isVisible());
        drawer->show();
        QVERIFY(bars->isCovered());
        QVERIFY(!bars->isVisible());
        QVERIFY(bars->isShowingNotice());
        drawer->hide();
        QVERIFY(!bars->isCovered());
        QVERIFY(bars->isVisible());

        drawer->show();
        QVERIFY(!bars->isVisible());
        bars->hideCurrent();
        QTRY_VERIFY(!bars->isShowingNotice());
        navigator.showSnackBar(QStringLiteral("Opened"), {}, std::chrono::milliseconds(60000));
        QVERIFY(bars->isVisible());
        QVERIFY(!bars->isCovered());
        const QPoint centre = bars->geometry().center();
        QVERIFY(navigator.childAt(centre) == bars || bars->isAncestorOf(navigator.childAt(centre)));

        // An overlay deleted while it covers the notice gives it back.
        drawer->hide();
        auto *sheetLike = new QWidget(home);
        sheetLike->hide();
        bars->coverWith(sheetLike);
        sheetLike->show();
        QVERIFY(!bars->isVisible());
        delete sheetLike;
        QVERIFY(!bars->isCovered());
        QVERIFY(bars->isVisible());
    }

    // A bar with an action outlasts its display time; the action hides it and runs once; a later
    // bar takes its place; a click dismisses a bar.
    void snackBarActionKeepsTheBarUp()
    {
        Navigator navigator;
        navigator.resize(400, 600);
        navigator.setHome(page(QStringLiteral("home")));
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        SnackBarHost *bars = navigator.snackBars();
        QSignalSpy hidden(bars, &SnackBarHost::noticeHidden);
        int pressed = 0;
        const SnackBarAction undo{QStringLiteral("Undo"), {}, [&pressed] { ++pressed; }};

        navigator.showSnackBar(QStringLiteral("Blocked"), {}, std::chrono::milliseconds(20), {}, undo);
        QCOMPARE(bars->currentActionLabel(), QStringLiteral("Undo"));
        QVERIFY(!hidden.wait(300));
        QVERIFY(bars->actionButton()->isVisible());
        QTest::mouseClick(bars->actionButton(), Qt::LeftButton);
        QCOMPARE(pressed, 1);
        QTRY_COMPARE(hidden.size(), 1);
        QVERIFY(!bars->isShowingNotice());

        navigator.showSnackBar(QStringLiteral("Blocked again"), {}, std::chrono::milliseconds(20), {}, undo);
        navigator.showSnackBar(QStringLiteral("Saved"), {}, std::chrono::milliseconds(60000));
        QTRY_COMPARE(bars->currentText(), QStringLiteral("Saved"));
        QCOMPARE(hidden.at(1).at(0).toString(), QStringLiteral("Blocked again"));
        QVERIFY(bars->currentActionLabel().isEmpty());
        QVERIFY(!bars->actionButton()->isVisible());
        QTest::mouseClick(bars, Qt::LeftButton, {}, QPoint(4, bars->height() / 2));
        QTRY_VERIFY(!bars->isShowingNotice());
        QCOMPARE(pressed, 1);
    }

    // Tab goes through the page's controls and then the notice's action; Enter takes it.
    void snackBarActionIsATabStop()
    {
        Navigator navigator;
        navigator.resize(400, 600);
        QWidget *home = page(QStringLiteral("home"));
        auto *layout = new QVBoxLayout(home);
        auto *button = new QPushButton(QStringLiteral("On the page"));
        layout->addWidget(button);
        navigator.setHome(home);
        navigator.show();
        QVERIFY(QTest::qWaitForWindowExposed(&navigator));
        int pressed = 0;
        navigator.showSnackBar(QStringLiteral("Exported"), {}, std::chrono::milliseconds(20), {},
                               SnackBarAction{QStringLiteral("Open Folder"), {}, [&pressed] { ++pressed; }});
        QWidget *action = navigator.snackBars()->actionButton();
        QTRY_VERIFY(action->isVisible());

        button->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), action);
        QTest::keyClick(action, Qt::Key_Return);
        QCOMPARE(pressed, 1);
        QTRY_VERIFY(!navigator.snackBars()->isShowingNotice());
        // With the notice gone, Tab stays on the page.
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), button);
    }
};

QTEST_MAIN(TestNavigator)
#include "tst_navigator.moc"
