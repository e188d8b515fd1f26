#include "core/preference_store.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/navigation/modal_routes.h"
#include "presentation/navigation/motion.h"
#include "presentation/navigation/navigator.h"
#include "presentation/navigation/snack_bar.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/app_sheet.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/sheet_panel.h"
#include "presentation/widgets/theme_mode_selector.h"
#include "presentation/widgets/victim_safety_notice.h"
#include "providers/settings_provider.h"
#include "support/await.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace kav::app;

namespace {

QWidget *page(const QString &name)
{
    auto *w = new QWidget;
    w->setObjectName(name);
    return w;
}

// A navigator with a home page, shown, for sheets and quick exit.
struct Shell {
    Shell()
    {
        navigator.resize(420, 800);
        navigator.setHome(page(QStringLiteral("home")));
        navigator.show();
    }
    QWidget *home() const { return navigator.topRouteWidget(); }
    ModalRoute *topModal() const { return qobject_cast<ModalRoute *>(navigator.topRouteWidget()); }
    Navigator navigator;
};

QLabel *bodyText(const QString &text = QStringLiteral("Body text of the sheet"))
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    return label;
}

QColor pixelAt(QWidget *widget, const QPoint &pos)
{
    const QImage image = widget->grab().toImage();
    const qreal dpr = image.devicePixelRatio();
    return image.pixelColor(QPoint(int(pos.x() * dpr), int(pos.y() * dpr)));
}

} // namespace

class TestSheetsButtons : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { setAnimationsEnabled(false); }
    void cleanup() { AppColors::setUiBrightness(Brightness::Dark); }

    // ------------------------------------------------------------------------------------- showAppSheet

    void typedSheetResult_data()
    {
        QTest::addColumn<QString>("close"); // pop / escape / barrier / wrongType
        QTest::addColumn<std::optional<int>>("expected");
        QTest::newRow("popped with a value") << "pop" << std::optional<int>(7);
        QTest::newRow("dismissed with Escape") << "escape" << std::optional<int>();
        QTest::newRow("dismissed on the barrier") << "barrier" << std::optional<int>();
        QTest::newRow("popped with a value of another type") << "wrongType" << std::optional<int>();
    }
    void typedSheetResult()
    {
        QFETCH(QString, close);
        QFETCH(std::optional<int>, expected);
        Shell shell;
        auto task = showAppSheet<int>(shell.home(), bodyText());
        ModalRoute *route = shell.topModal();
        QVERIFY(route);
        if (close == u"pop")
            shell.navigator.pop(QVariant(7));
        else if (close == u"wrongType")
            shell.navigator.pop(QVariant(QStringLiteral("seven")));
        else if (close == u"escape")
            QTest::keyClick(route, Qt::Key_Escape);
        else
            QTest::mouseClick(route, Qt::LeftButton, {}, QPoint(5, 5));
        const std::optional<int> value = kav::test::await(task);
        QCOMPARE(value, expected);
        QCOMPARE(shell.navigator.routeCount(), 1);
    }

    void fullScreenSheetHeight()
    {
        Shell shell;
        auto task = showAppSheet(shell.home(), bodyText(), kFullScreenSheetHeightFactor);
        auto *route = qobject_cast<SheetRoute *>(shell.topModal());
        QVERIFY(route);
        QCOMPARE(route->sheetHeight(), 752); // 0.94 x 800
        shell.navigator.pop();
        QVERIFY(!kav::test::await(task).has_value());
    }

    // ------------------------------------------------------------------------------------- SheetPanel

    void sheetPanelButtonsCloseWithNothing_data()
    {
        QTest::addColumn<bool>("primary");
        QTest::addColumn<bool>("destructive");
        QTest::newRow("main button") << true << false;
        QTest::newRow("main button, destructive") << true << true;
        QTest::newRow("secondary button") << false << false;
    }
    void sheetPanelButtonsCloseWithNothing()
    {
        QFETCH(bool, primary);
        QFETCH(bool, destructive);
        Shell shell;
        int routesWhenActionRan = -1;
        SheetPanelArgs args;
        args.title = QStringLiteral("Delete history");
        args.body = bodyText();
        args.primaryLabel = QStringLiteral("Delete");
        args.secondaryLabel = QStringLiteral("Keep");
        args.destructive = destructive;
        args.onPrimary = [&] { routesWhenActionRan = shell.navigator.routeCount(); };
        auto *panel = new SheetPanel(args);
        auto task = showAppSheet(shell.home(), panel);
        QTRY_VERIFY(panel->isVisible());

        // A destructive panel has the red elevated button instead of a BrandButton.
        QCOMPARE(qobject_cast<BrandButton *>(panel->primaryButton()) == nullptr, destructive);
        QWidget *button = primary ? panel->primaryButton() : panel->secondaryButton();
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());

        QVERIFY(!kav::test::await(task).has_value());
        // The action runs only for the main button, and only once the sheet has left the stack.
        QCOMPARE(routesWhenActionRan, primary ? 1 : -1);
    }

    void sheetPanelButtonWidths()
    {
        for (const bool withSecondary : {false, true}) {
            SheetPanelArgs args;
            args.title = QStringLiteral("About");
            args.body = bodyText();
            args.primaryLabel = QStringLiteral("Close");
            if (withSecondary)
                args.secondaryLabel = QStringLiteral("Later");
            SheetPanel panel(args);
            panel.resize(400, panel.sizeHint().height());
            panel.show();
            QVERIFY(QTest::qWaitForWindowExposed(&panel));
            const int inner = 400 - 2 * SheetFrame::kHorizontalInset;
            if (withSecondary) {
                QCOMPARE(panel.primaryButton()->width(), panel.secondaryButton()->width());
                QCOMPARE(panel.primaryButton()->width() * 2 + SheetFrame::kButtonSpacing, inner);
            } else {
                QCOMPARE(panel.primaryButton()->width(), inner);
            }
        }
    }

    // A body taller than the sheet scrolls behind the slim bar of the page scroll areas, in both
    // themes: no arrow buttons, no wide native trough.
    void sheetBodyScrollsBehindASlimBar()
    {
        std::unique_ptr<QScrollArea> pageScroll(makePageScroll(new QWidget));
        const int slim = pageScroll->verticalScrollBar()->sizeHint().width();
        for (const Brightness brightness : {Brightness::Dark, Brightness::Light}) {
            AppColors::setUiBrightness(brightness);
            Shell shell;
            SheetPanelArgs args;
            args.title = QStringLiteral("About");
            args.body = bodyText(QStringLiteral("A long line of text.\n").repeated(80));
            args.primaryLabel = QStringLiteral("Close");
            auto *panel = new SheetPanel(args);
            auto task = showAppSheet(shell.home(), panel, 0.3);
            QTRY_VERIFY(panel->isVisible());
            QScrollBar *bar = panel->scrollArea()->verticalScrollBar();
            QTRY_VERIFY(bar->isVisible());
            QVERIFY(bar->maximum() > 0);
            QCOMPARE(bar->width(), slim);
            QStyleOptionSlider option;
            option.initFrom(bar);
            option.orientation = Qt::Vertical;
            option.minimum = bar->minimum();
            option.maximum = bar->maximum();
            option.sliderPosition = bar->value();
            option.pageStep = bar->pageStep();
            for (const auto arrow : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine})
                QVERIFY(bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, bar).height() <=
                        0);
            shell.navigator.pop();
            QVERIFY(!kav::test::await(task).has_value());
        }
    }

    // ------------------------------------------------------------------------------------- confirmation

    void confirmSheet_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("expected");
        QTest::newRow("confirm") << "confirm" << true;
        QTest::newRow("cancel") << "cancel" << false;
        QTest::newRow("dismissed") << "dismiss" << false;
    }
    void confirmSheet()
    {
        QFETCH(QString, answer);
        QFETCH(bool, expected);
        Shell shell;
        ConfirmSheetArgs args;
        args.title = QStringLiteral("Reset Settings");
        args.message = QStringLiteral("This will reset all settings to their default values.");
        args.confirmLabel = QStringLiteral("Reset");
        auto task = showConfirmSheet(shell.home(), args);
        auto *sheet = shell.navigator.findChild<ConfirmSheet *>();
        QVERIFY(sheet);
        QCOMPARE(sheet->confirmButton()->variant(), BrandButtonVariant::destructive);
        QCOMPARE(sheet->cancelButton()->text(), QStringLiteral("Cancel"));
        QTRY_VERIFY(sheet->isVisible());
        if (answer == u"confirm")
            QTest::mouseClick(sheet->confirmButton(), Qt::LeftButton, {},
                              sheet->confirmButton()->rect().center());
        else if (answer == u"cancel")
            QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
        else
            QTest::keyClick(shell.topModal(), Qt::Key_Escape);
        QCOMPARE(kav::test::await(task), expected);
        QCOMPARE(shell.navigator.routeCount(), 1);
    }

    void confirmSheetWithoutNavigatorRefuses()
    {
        QWidget orphan;
        ConfirmSheetArgs args;
        args.title = QStringLiteral("Sign out");
        args.confirmLabel = QStringLiteral("Sign out");
        auto task = showConfirmSheet(&orphan, args);
        QCOMPARE(kav::test::await(task), false);
    }

    // ------------------------------------------------------------------------------------- BrandButton

    void brandButtonTaps_data()
    {
        QTest::addColumn<bool>("hasAction");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("releaseOutside");
        QTest::addColumn<int>("expectedCalls");
        QTest::newRow("enabled") << true << false << false << 1;
        QTest::newRow("no action: disabled") << false << false << false << 0;
        QTest::newRow("loading") << true << true << false << 0;
        QTest::newRow("released away from the button") << true << false << true << 0;
    }
    void brandButtonTaps()
    {
        QFETCH(bool, hasAction);
        QFETCH(bool, loading);
        QFETCH(bool, releaseOutside);
        QFETCH(int, expectedCalls);
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        int calls = 0;
        auto *button =
            new BrandButton(QStringLiteral("Scan now"), {}, BrandButtonVariant::primary, true, &host);
        if (hasAction)
            button->setOnPressed([&] { ++calls; });
        button->setLoading(loading);
        layout->addWidget(button);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));

        QCOMPARE(button->cursor().shape(),
                 expectedCalls || releaseOutside ? Qt::PointingHandCursor : Qt::ArrowCursor);
        if (releaseOutside) {
            QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
            QVERIFY(button->isPressed());
            QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(button->width() + 40, -30));
        } else {
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        }
        QCOMPARE(calls, expectedCalls);
        QVERIFY(!button->isPressed());
    }

    void brandButtonLooks_data()
    {
        QTest::addColumn<BrandButtonVariant>("variant");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("state"); // rest / hover / press
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<QColor>("label");
        QTest::addColumn<bool>("shadow");
        const QColor black = argb(Palette::black);
        using V = BrandButtonVariant;
        QTest::newRow("primary") << V::primary << true << "rest" << true << argb(0xFFC6FF3D)
                                 << argb(0xFF08080A) << true;
        QTest::newRow("primary hovered")
            << V::primary << true << "hover" << true << argb(0xFFB2E82F) << argb(0xFF08080A) << true;
        QTest::newRow("primary pressed (wins over hover)")
            << V::primary << true << "press" << false << argb(0xFF97CC22) << argb(0xFF08080A) << true;
        QTest::newRow("primary disabled, light")
            << V::primary << false << "rest" << false << argb(0xFFECEDE7) << argb(0xFF8A8C96) << false;
        QTest::newRow("secondary, light")
            << V::secondary << true << "rest" << false << argb(0x8CFFFFFF) << argb(0xFF0B0B0E) << false;
        QTest::newRow("secondary disabled")
            << V::secondary << false << "rest" << true << argb(0x14FFFFFF) << argb(0xFF6F717C) << false;
        QTest::newRow("destructive, light")
            << V::destructive << true << "rest" << false << argb(0xFFE0354A) << argb(0xFFFFFFFF) << true;
        QTest::newRow("destructive hovered")
            << V::destructive << true << "hover" << true << AppColors::lerp(argb(0xFFFF5C6C), black, 0.06)
            << argb(0xFFF5F6F8) << true;
        QTest::newRow("destructive pressed")
            << V::destructive << true << "press" << true << AppColors::lerp(argb(0xFFFF5C6C), black, 0.12)
            << argb(0xFFF5F6F8) << true;
    }
    void brandButtonLooks()
    {
        QFETCH(BrandButtonVariant, variant);
        QFETCH(bool, enabled);
        QFETCH(QString, state);
        QFETCH(bool, dark);
        QFETCH(QColor, fill);
        QFETCH(QColor, label);
        QFETCH(bool, shadow);
        AppColors::setUiBrightness(dark ? Brightness::Dark : Brightness::Light);
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *button = new BrandButton(QStringLiteral("Go"), enabled ? std::function<void()>([] {}) : nullptr,
                                       variant, false, &host);
        layout->addWidget(button);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        if (state != u"rest") {
            QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
            QCoreApplication::sendEvent(button, &enter);
        }
        if (state == u"press")
            QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
        QCOMPARE(button->fillColor(), fill);
        QCOMPARE(button->labelColor(), label);
        QCOMPARE(button->hasShadow(), shadow);
        QVERIFY(button->height() >= BrandButton::kMinHeight);
        if (state == u"press")
            QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    }

    // An icon goes before the label: the button asks for its room, and the label moves right by half of
    // it (icon and label centred together) rather than being painted over.
    void brandButtonIcon()
    {
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *plain = new BrandButton(
            QStringLiteral("Open"), [] {}, BrandButtonVariant::primary, false, &host);
        auto *withIcon = new BrandButton(
            QStringLiteral("Open"), [] {}, BrandButtonVariant::primary, false, &host);
        withIcon->setIcon(QStringLiteral("square_arrow_right_up"));
        QCOMPARE(withIcon->icon(), QStringLiteral("square_arrow_right_up"));
        QCOMPARE(withIcon->sizeHint().width() - plain->sizeHint().width(),
                 int(BrandButton::kIconSize + BrandButton::kIconGap));
        layout->addWidget(plain);
        layout->addWidget(withIcon);
        for (BrandButton *button : {plain, withIcon})
            button->setFixedWidth(240);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // The first column holding label ink, from the left.
        auto firstInk = [](BrandButton *button) {
            const QImage image = button->grab().toImage();
            const QColor ink = button->labelColor();
            // Inside the padding, in the middle band where only icon and label are drawn.
            const double dpr = button->devicePixelRatioF();
            const int top = int(image.height() * 0.3), bottom = int(image.height() * 0.7);
            for (int x = int(button->padding().left() * dpr); x < image.width(); ++x)
                for (int y = top; y < bottom; ++y)
                    if (QColor(image.pixel(x, y)) == ink)
                        return x / dpr;
            return -1.0;
        };
        const double plainStart = firstInk(plain);
        const double iconStart = firstInk(withIcon);
        QVERIFY(plainStart > 0);
        QVERIFY(iconStart > 0);
        QVERIFY2(std::abs(plainStart - iconStart - (BrandButton::kIconSize + BrandButton::kIconGap) / 2) <= 3,
                 qPrintable(QStringLiteral("%1 %2").arg(plainStart).arg(iconStart)));
    }

    void disabledSecondaryStillShowsHoverVeil()
    {
        QWidget host;
        auto *layout = new QVBoxLayout(&host);
        auto *button =
            new BrandButton(QStringLiteral("Later"), {}, BrandButtonVariant::secondary, false, &host);
        layout->addWidget(button);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(button->veilColor().alpha(), 0);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QCoreApplication::sendEvent(button, &enter);
        QCOMPARE(button->veilColor(), AppColors::withOpacity(argb(0xFFF5F6F8), 0.05));
    }

    // ------------------------------------------------------------------------------------- selector

    void themeSelectorWritesThroughSettings()
    {
        QTemporaryDir dir;
        PreferenceStore store(dir.filePath(QStringLiteral("prefs.json")));
        PreferenceStore::setInstance(&store);
        {
            SettingsProvider settings;
            QWidget host;
            auto *layout = new QVBoxLayout(&host);
            ThemeModeSelector *selector = ThemeModeSelector::bindTo(&settings, &host);
            layout->addWidget(selector);
            host.resize(360, 100);
            host.show();
            QVERIFY(QTest::qWaitForWindowExposed(&host));
            QVERIFY(selector->segment(ThemeMode::system)->isSelected());

            QTest::mouseClick(selector->segment(ThemeMode::dark), Qt::LeftButton);
            QTRY_COMPARE(settings.themeMode(), ThemeMode::dark);
            QTRY_COMPARE(store.getString(QStringLiteral("app_theme_mode")),
                         std::optional<QString>(QStringLiteral("dark")));
            QVERIFY(selector->segment(ThemeMode::dark)->isSelected());
            QVERIFY(!selector->segment(ThemeMode::system)->isSelected());

            QTest::mouseClick(selector->segment(ThemeMode::light), Qt::LeftButton);
            QTRY_COMPARE(store.getString(QStringLiteral("app_theme_mode")),
                         std::optional<QString>(QStringLiteral("light")));
            QCOMPARE(selector->mode(), ThemeMode::light);
        }
        PreferenceStore::setInstance(nullptr);
    }

    void themeSelectorReportsEveryTap()
    {
        QList<ThemeMode> taps;
        ThemeModeSelector selector(ThemeMode::light, [&](ThemeMode mode) { taps << mode; });
        selector.resize(360, 80);
        selector.show();
        QVERIFY(QTest::qWaitForWindowExposed(&selector));
        QStringList labels;
        for (const auto &entry : ThemeModeSelector::entries())
            labels << selector.segment(entry.mode)->accessibleName();
        QCOMPARE(labels, QStringList({QStringLiteral("Light theme"), QStringLiteral("Dark theme"),
                                      QStringLiteral("Auto theme")}));
        // The selected segment reports its mode again; the owner decides.
        QTest::mouseClick(selector.segment(ThemeMode::light), Qt::LeftButton);
        QTest::mouseClick(selector.segment(ThemeMode::system), Qt::LeftButton);
        QCOMPARE(taps, QList<ThemeMode>({ThemeMode::light, ThemeMode::system}));
        QVERIFY(selector.segment(ThemeMode::light)->isSelected()); // nothing changed it
        // Segments share the width equally.
        QCOMPARE(selector.segment(ThemeMode::light)->width(), selector.segment(ThemeMode::system)->width());
    }

    // ------------------------------------------------------------------------------------- quick exit

    void quickExitReturnsToFirstRoute_data()
    {
        QTest::addColumn<int>("pagesAbove");
        QTest::newRow("on the first route") << 0;
        QTest::newRow("three routes deep") << 2;
    }
    void quickExitReturnsToFirstRoute()
    {
        QFETCH(int, pagesAbove);
        Shell shell;
        for (int i = 0; i < pagesAbove; ++i)
            shell.navigator.push(page(QStringLiteral("page%1").arg(i)));
        QWidget *top = shell.navigator.topRouteWidget();
        auto *action = new QuickExitAction(top);
        action->show();
        QCOMPARE(action->toolTip(), QStringLiteral("Quick Exit"));
        QCOMPARE(action->accessibleName(), QStringLiteral("Quick Exit"));
        QTest::mouseClick(action, Qt::LeftButton);
        QCOMPARE(shell.navigator.routeNames(), QStringList({QStringLiteral("home")}));
    }

    // ------------------------------------------------------------------------------------- snack bar

    void resultSnackBarInk_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("text");
        QTest::newRow("lime") << argb(0xFFC6FF3D) << argb(0xFF08080A);
        // White would read at 4.40:1 on the deep red and 3.0:1 on the coral.
        QTest::newRow("deep red") << argb(0xFFE0354A) << argb(0xFF08080A);
        QTest::newRow("coral") << argb(0xFFFF5C6C) << argb(0xFF08080A);
    }
    void resultSnackBarInk()
    {
        QFETCH(QColor, background);
        QFETCH(QColor, text);
        Shell shell;
        showResultSnackBar(shell.home(), QStringLiteral("Camera granted!"), background);
        SnackBarHost *bars = shell.navigator.snackBars();
        QVERIFY(bars->isShowingNotice());
        QCOMPARE(bars->currentText(), QStringLiteral("Camera granted!"));
        QCOMPARE(bars->currentBackground(), background);
        QCOMPARE(bars->currentTextColor(), text);
    }

    // ------------------------------------------------------------------------------------- theme switch

    void widgetsPickTheNewInkAtRunTime()
    {
        QWidget root;
        auto *layout = new QVBoxLayout(&root);
        layout->setContentsMargins(0, 0, 0, 0);
        SheetPanelArgs args;
        args.title = QStringLiteral("About");
        args.body = bodyText();
        args.primaryLabel = QStringLiteral("Close");
        auto *panel = new SheetPanel(args, &root);
        auto *selector = new ThemeModeSelector(ThemeMode::dark, {}, &root);
        auto *button = new BrandButton(
            QStringLiteral("Later"), [] {}, BrandButtonVariant::secondary, false, &root);
        layout->addWidget(panel);
        layout->addWidget(selector);
        layout->addWidget(button);
        AppTheme::apply(&root, Brightness::Dark);
        root.resize(400, 420);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));

        // A point of the panel's surface below the rounded corners and left of the text.
        const QPoint surface(6, 40);
        QCOMPARE(pixelAt(panel, surface), AppTheme::dark().scheme.surface);
        QCOMPARE(panel->titleLabel()->textStyle().color, AppTheme::dark().scheme.onSurface);
        QCOMPARE(selector->segment(ThemeMode::dark)->inkColor(), argb(0xFFC6FF3D));
        QCOMPARE(button->labelColor(), argb(0xFFF5F6F8));

        AppTheme::apply(&root, Brightness::Light);
        QCoreApplication::processEvents();
        QCOMPARE(pixelAt(panel, surface), AppTheme::light().scheme.surface);
        QCOMPARE(panel->titleLabel()->textStyle().color, AppTheme::light().scheme.onSurface);
        QCOMPARE(selector->segment(ThemeMode::dark)->inkColor(), argb(0xFF5C8A00));
        QCOMPARE(selector->segment(ThemeMode::light)->inkColor(), AppTheme::light().scheme.onSurfaceVariant);
        QCOMPARE(button->labelColor(), argb(0xFF0B0B0E));
    }
};

QTEST_MAIN(TestSheetsButtons)
#include "tst_sheets_buttons.moc"
