// The application used from the keyboard alone: Tab order over real screens, the focus ring, Enter and
// Space on the controls, and going back with Escape and Alt+Left.
#include "app/screens/settings/settings_fixture.h"
#include "support/await.h"

#include "presentation/kit/tint_button.h"
#include "presentation/navigation/motion.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/glass_bottom_nav_bar.h"
#include "presentation/widgets/glass_page.h"
#include "presentation/widgets/kit.h"
#include "screens/onboarding/onboarding_screen.h"
#include "screens/settings/settings_screen.h"
#include "widgets/home/feature_drawer.h"
#include "widgets/settings/settings_widgets.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimeEdit>
#include <QVBoxLayout>

using namespace kav::app;

namespace {

QWidget *focused()
{
    return QApplication::focusWidget();
}

void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *target = focused() ? focused() : QApplication::activeWindow();
    QVERIFY(target);
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

enum class Naming { objectName, accessibleName };

// The names of the widgets that Tab visits, `steps` presses.
QStringList tabWalk(int steps, Naming naming = Naming::objectName)
{
    QStringList names;
    for (int i = 0; i < steps; ++i) {
        press(Qt::Key_Tab);
        QWidget *w = focused();
        names << (!w                             ? QStringLiteral("-")
                  : naming == Naming::objectName ? w->objectName()
                                                 : w->accessibleName());
    }
    return names;
}

void showActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
}

// How many pixels of the focus accent the widget shows.
int accentPixels(QWidget *widget)
{
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QColor accent = Brand::focus();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - accent.red()) < 24 && std::abs(c.green() - accent.green()) < 24 &&
                std::abs(c.blue() - accent.blue()) < 24 && c.alpha() > 200)
                ++count;
        }
    }
    return count;
}

// A control the keyboard reaches has a name for assistive technology.
bool hasAccessibleName(QWidget *widget)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    return iface && !iface->text(QAccessible::Name).isEmpty();
}

QList<DrawerEntry> drawerEntries(QStringList *opened)
{
    QList<DrawerEntry> entries;
    for (const char *title : {"Scanner", "Link Check", "Vault"}) {
        DrawerEntry entry;
        entry.section = DrawerSection::protection;
        entry.title = QString::fromLatin1(title);
        entry.subtitle = QStringLiteral("About ") + entry.title;
        entry.icon = QStringLiteral("shield");
        entry.screen = [opened, title] {
            opened->append(QString::fromLatin1(title));
            return new QLabel(QString::fromLatin1(title));
        };
        entries << entry;
    }
    return entries;
}

} // namespace

class TestKeyboard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { setAnimationsEnabled(false); }
    void init() { AppColors::setUiBrightness(Brightness::Dark); }

    // The first screen: Tab reaches "Skip" and then the primary button, in reading order, each with
    // a visible ring; Enter moves on a page, Space on "Skip" finishes.
    void firstRunWalk()
    {
        int finished = 0;
        Navigator navigator;
        navigator.resize(420, 860);
        auto *screen = new OnboardingScreen([&finished] { ++finished; });
        navigator.setHome(screen);
        showActive(&navigator);

        QCOMPARE(tabWalk(3), (QStringList{QStringLiteral("onboardingSkip"), QStringLiteral("onboardingNext"),
                                          QStringLiteral("onboardingSkip")}));
        auto *skip = screen->findChild<QWidget *>(QStringLiteral("onboardingSkip"));
        auto *next = screen->findChild<BrandButton *>(QStringLiteral("onboardingNext"));
        QVERIFY(hasAccessibleName(skip) && hasAccessibleName(next));
        QVERIFY(accentPixels(skip) > 20);
        press(Qt::Key_Tab);
        QCOMPARE(focused(), next);
        QVERIFY(accentPixels(skip) < 5);

        press(Qt::Key_Return);
        QTRY_COMPARE(screen->page(), 1);
        press(Qt::Key_Enter);
        QTRY_COMPARE(screen->page(), 2);
        QCOMPARE(finished, 0);
        press(Qt::Key_Tab);
        QCOMPARE(focused(), skip);
        press(Qt::Key_Space);
        QCOMPARE(finished, 1);
    }

    // Opening the drawer puts the keyboard on its first entry; Tab goes round the entries only and
    // Enter opens the focused one.
    void drawerEntriesOpenWithEnter()
    {
        QStringList opened;
        QWidget host;
        host.resize(800, 700);
        FeatureDrawer drawer(&host);
        drawer.setEntries(drawerEntries(&opened));
        QStringList shown;
        drawer.setOnOpenScreen([&shown](QWidget *screen, const DrawerEntry &entry) {
            shown << entry.title;
            delete screen;
        });
        showActive(&host);
        drawer.open();

        QCOMPARE(focused() ? focused()->accessibleName() : QString(), QStringLiteral("Scanner"));
        QCOMPARE(
            tabWalk(3, Naming::accessibleName),
            (QStringList{QStringLiteral("Link Check"), QStringLiteral("Vault"), QStringLiteral("Scanner")}));
        press(Qt::Key_Backtab);
        QCOMPARE(focused()->accessibleName(), QStringLiteral("Vault"));
        press(Qt::Key_Return);
        QCOMPARE(shown, QStringList{QStringLiteral("Vault")});
        QVERIFY(!drawer.isOpen());
    }

    // A settings screen: back button first, then the switches top to bottom; Space toggles the
    // focused switch through the provider.
    void settingsSwitchToggledBySpace()
    {
        kav::test::SettingsFixture f;
        auto *screen = f.show(new ProtectionSettingsScreen(*f.settings));
        f.navigator().activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&f.navigator()));

        const QList<SettingsSwitchTile *> tiles = screen->switches();
        QVERIFY(tiles.size() >= 2);
        press(Qt::Key_Tab);
        QVERIFY(qobject_cast<GlassBackButton *>(focused()));
        QVERIFY(hasAccessibleName(focused()));
        for (SettingsSwitchTile *tile : tiles) {
            press(Qt::Key_Tab);
            QVERIFY2(tile->isAncestorOf(focused()), qPrintable(tile->title()));
            QVERIFY(qobject_cast<SettingsSwitch *>(focused()));
            QVERIFY(hasAccessibleName(focused()));
        }
        SettingsSwitchTile *first = tiles.first();
        auto *toggle = first->findChild<SettingsSwitch *>();
        toggle->setFocus(Qt::TabFocusReason);
        QVERIFY(accentPixels(toggle) > 20);
        const bool before = first->value();
        press(Qt::Key_Space);
        QTRY_COMPARE(first->value(), !before);
        QCOMPARE(screen->switches().first()->value(), !before);
    }

    // The bottom bar is one Tab stop: the arrows move between its items, Enter taps one.
    void bottomBarArrowsAndEnter()
    {
        QList<int> tapped;
        GlassBottomNavBar bar({{QStringLiteral("Home"), QStringLiteral("home")},
                               {QStringLiteral("Scan"), QStringLiteral("magnifer")},
                               {QStringLiteral("Settings"), QStringLiteral("settings")}},
                              0, [&tapped](int index) { tapped << index; });
        bar.resize(420, 90);
        showActive(&bar);
        press(Qt::Key_Tab);
        QCOMPARE(focused(), &bar);
        QVERIFY(hasAccessibleName(&bar));
        press(Qt::Key_Right);
        press(Qt::Key_Right);
        press(Qt::Key_Return);
        press(Qt::Key_Right); // wraps to the first
        press(Qt::Key_Space);
        QCOMPARE(tapped, (QList<int>{2, 0}));
    }

    // Escape closes a sheet; Tab stays inside it meanwhile.
    void sheetClosedByEscape()
    {
        Navigator navigator;
        navigator.resize(420, 860);
        auto *home = new QWidget;
        auto *behind = new BrandButton(
            QStringLiteral("Behind"), [] {}, BrandButtonVariant::primary, false, home);
        behind->setObjectName(QStringLiteral("behind"));
        navigator.setHome(home);
        showActive(&navigator);

        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        for (const char *name : {"first", "second"}) {
            auto *button = new BrandButton(
                QString::fromLatin1(name), [] {}, BrandButtonVariant::secondary, true);
            button->setObjectName(QString::fromLatin1(name));
            layout->addWidget(button);
        }
        auto sheet = navigator.showSheet(content);
        QCOMPARE(navigator.topRouteKind(), RouteKind::Sheet);
        QCOMPARE(tabWalk(3),
                 (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("first")}));
        press(Qt::Key_Escape);
        QTRY_COMPARE(navigator.routeCount(), 1);
        QVERIFY(!kav::test::await(std::move(sheet)));
    }

    // The focus ring stands out on every kind of control in both themes: the ring by at least 3:1
    // from the pages and surfaces around the control, and from the control's face, or else the band
    // inside it does, from the face and from the ring. The colours are the ones the controls paint.
    void focusRingStandsOut_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("kind");
        for (bool dark : {true, false}) {
            for (const char *kind :
                 {"see-through control", "lime button", "danger button", "switch on", "switch off",
                  "filled tint button", "framed text field", "boxed text field"})
                QTest::addRow("%s, %s", dark ? "dark" : "light", kind) << dark << QString::fromLatin1(kind);
        }
    }
    void focusRingStandsOut()
    {
        QFETCH(bool, dark);
        QFETCH(QString, kind);
        AppColors::setUiBrightness(dark ? Brightness::Dark : Brightness::Light);
        const ThemeData &theme = AppTheme::of(AppColors::uiBrightness());
        QList<QColor> around{theme.canvas, theme.inks.surface, theme.inks.raised};
        if (dark)
            around << argb(Palette::darkBackgroundTop);
        else
            around << argb(Palette::lightBackground1) << argb(Palette::lightBackground3);
        auto contrast = [](const QColor &a, const QColor &b) { return AppColors::contrastRatio(a, b); };

        if (kind == QLatin1String("framed text field")) {
            // The theme's field: its focused border is the ring, over the field's fill.
            const QColor ring = theme.input.border(WidgetState::Focused).color;
            for (const QColor &page : around) {
                QColor face = theme.input.fill;
                const double a = face.alphaF();
                face = QColor::fromRgbF(float(face.redF() * a + page.redF() * (1 - a)),
                                        float(face.greenF() * a + page.greenF() * (1 - a)),
                                        float(face.blueF() * a + page.blueF() * (1 - a)));
                QVERIFY2(contrast(ring, page) >= kFocusRingContrast, qPrintable(page.name()));
                QVERIFY2(contrast(ring, face) >= kFocusRingContrast, qPrintable(face.name()));
            }
            return;
        }

        QColor face;
        if (kind == QLatin1String("lime button") || kind == QLatin1String("danger button")) {
            BrandButton button(
                QStringLiteral("Go"), [] {},
                kind == QLatin1String("lime button") ? BrandButtonVariant::primary
                                                     : BrandButtonVariant::destructive,
                false);
            face = button.fillColor();
        } else if (kind.startsWith(QLatin1String("switch"))) {
            SettingsSwitch toggle;
            toggle.setChecked(kind == QLatin1String("switch on"));
            face = toggle.trackColor();
        } else if (kind == QLatin1String("filled tint button")) {
            TintButton button(QStringLiteral("Go"), {}, Ink::accent, true);
            face = button.inkColour();
        } else if (kind == QLatin1String("boxed text field")) {
            face = settingsRaisedSurface();
        }
        const FocusRingInks inks = focusRingInks(face);
        for (const QColor &page : around)
            QVERIFY2(contrast(inks.ring, page) >= kFocusRingContrast,
                     qPrintable(inks.ring.name() + QStringLiteral(" on ") + page.name()));
        if (!face.isValid())
            return;
        if (contrast(inks.ring, face) >= kFocusRingContrast)
            return;
        QVERIFY2(inks.band.isValid(), qPrintable(inks.ring.name() + QStringLiteral(" on ") + face.name()));
        QVERIFY(contrast(inks.band, face) >= kFocusRingContrast);
        QVERIFY(contrast(inks.band, inks.ring) >= kFocusRingContrast);
    }

    // A focused switch that is on and a text field in its box show the ring.
    void focusRingPainted_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void focusRingPainted()
    {
        QFETCH(bool, dark);
        AppColors::setUiBrightness(dark ? Brightness::Dark : Brightness::Light);
        QWidget window;
        window.setFocusPolicy(Qt::StrongFocus);
        auto *layout = new QVBoxLayout(&window);
        auto *toggle = new SettingsSwitch;
        toggle->setChecked(true);
        layout->addWidget(toggle);
        auto *field = new QLineEdit;
        auto *box = new SurfaceBox(field, 8, QMargins(12, 12, 12, 12));
        layout->addWidget(box);
        showActive(&window);
        for (QWidget *control : {static_cast<QWidget *>(toggle), static_cast<QWidget *>(field)}) {
            QWidget *painted = control == field ? box : control;
            window.setFocus(Qt::OtherFocusReason); // the window gave its first stop the focus
            QTRY_VERIFY(!control->hasFocus());
            const QImage before = painted->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            control->setFocus(Qt::TabFocusReason);
            QTRY_VERIFY(control->hasFocus());
            const QImage after = painted->grab().toImage().convertToFormat(QImage::Format_ARGB32);
            QCOMPARE(after.size(), before.size());
            // More pixels than a 1-pixel line round the control changed by at least 3:1.
            int changed = 0;
            for (int y = 0; y < after.height(); ++y)
                for (int x = 0; x < after.width(); ++x)
                    if (AppColors::contrastRatio(before.pixelColor(x, y), after.pixelColor(x, y)) >=
                        kFocusRingContrast)
                        ++changed;
            const int perimeter = 2 * (after.width() + after.height());
            QVERIFY2(changed > perimeter,
                     qPrintable(QStringLiteral("%1: %2 of %3")
                                    .arg(QString::fromLatin1(painted->metaObject()->className()))
                                    .arg(changed)
                                    .arg(perimeter)));
        }
    }

    // Focus that leaves an open sheet (the page behind takes it, or the focused control inside goes
    // away) comes back into the sheet, and Escape still closes it.
    void focusStaysInTheOpenSheet_data()
    {
        QTest::addColumn<bool>("controlDeleted");
        QTest::newRow("the page behind takes the focus") << false;
        QTest::newRow("the focused control goes away") << true;
    }
    void focusStaysInTheOpenSheet()
    {
        QFETCH(bool, controlDeleted);
        Navigator navigator;
        navigator.resize(420, 860);
        auto *home = new QWidget;
        auto *behind = new BrandButton(
            QStringLiteral("Behind"), [] {}, BrandButtonVariant::primary, false, home);
        navigator.setHome(home);
        showActive(&navigator);
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        auto *inside = new BrandButton(
            QStringLiteral("Inside"), [] {}, BrandButtonVariant::secondary, true);
        layout->addWidget(inside);
        auto sheet = navigator.showSheet(content);
        QWidget *route = navigator.topRouteWidget();
        inside->setFocus(Qt::TabFocusReason);
        QCOMPARE(focused(), inside);

        if (controlDeleted)
            delete inside;
        else
            behind->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(focused() && (focused() == route || route->isAncestorOf(focused())));
        QVERIFY(!behind->hasFocus());
        press(Qt::Key_Escape);
        QTRY_COMPARE(navigator.routeCount(), 1);
        QVERIFY(!kav::test::await(std::move(sheet)));
    }

    // The control that opened a sheet, a dialog or a page has the focus again when it closes.
    void focusReturnsToTheOpener_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("sheet") << int(RouteKind::Sheet);
        QTest::newRow("dialog") << int(RouteKind::Dialog);
        QTest::newRow("page") << int(RouteKind::Page);
    }
    void focusReturnsToTheOpener()
    {
        QFETCH(int, kind);
        Navigator navigator;
        navigator.resize(420, 860);
        auto *home = new QWidget;
        auto *layout = new QVBoxLayout(home);
        QList<BrandButton *> buttons;
        std::optional<QCoro::Task<RouteValue>> modal;
        for (const char *name : {"first", "opener", "last"}) {
            auto *button = new BrandButton(
                QString::fromLatin1(name),
                [&navigator, &modal, kind] {
                    auto *body = new QWidget;
                    auto *inner = new QVBoxLayout(body);
                    inner->addWidget(new BrandButton(
                        QStringLiteral("Inner"), [] {}, BrandButtonVariant::secondary, true));
                    if (RouteKind(kind) == RouteKind::Page)
                        navigator.push(body);
                    else if (RouteKind(kind) == RouteKind::Sheet)
                        modal = navigator.showSheet(body);
                    else
                        modal = navigator.showDialog(body);
                },
                BrandButtonVariant::secondary, true);
            button->setObjectName(QString::fromLatin1(name));
            layout->addWidget(button);
            buttons << button;
        }
        navigator.setHome(home);
        showActive(&navigator);
        buttons.at(1)->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Space);
        QCOMPARE(navigator.routeCount(), 2);
        QWidget *top = navigator.topRouteWidget();
        QVERIFY(focused() == top || top->isAncestorOf(focused()));
        press(Qt::Key_Tab);
        QVERIFY(top->isAncestorOf(focused()));
        press(Qt::Key_Escape);
        QTRY_COMPARE(navigator.routeCount(), 1);
        QTRY_COMPARE(focused(), buttons.at(1));
    }

    // A pushed page with one main text input starts with the focus in it; with none or several, the
    // page holds the focus and Tab starts at its first control.
    void pageFocusesItsOneInput_data()
    {
        QTest::addColumn<QStringList>("inputs"); // "line", "readOnly", "text", "hidden"
        QTest::addColumn<int>("focusedInput");   // -1: none
        QTest::newRow("one line field") << QStringList{"line"} << 0;
        QTest::newRow("one text area") << QStringList{"text"} << 0;
        QTest::newRow("a read-only field beside it") << QStringList{"readOnly", "line"} << 1;
        QTest::newRow("a hidden field beside it") << QStringList{"hidden", "line"} << 1;
        QTest::newRow("two fields") << QStringList{"line", "line"} << -1;
        QTest::newRow("no field") << QStringList{} << -1;
    }
    void pageFocusesItsOneInput()
    {
        QFETCH(QStringList, inputs);
        QFETCH(int, focusedInput);
        Navigator navigator;
        navigator.resize(420, 860);
        navigator.setHome(new QLabel(QStringLiteral("home")));
        showActive(&navigator);
        auto *page = new QWidget;
        auto *layout = new QVBoxLayout(page);
        layout->addWidget(new BrandButton(
            QStringLiteral("Action"), [] {}, BrandButtonVariant::secondary, true));
        QList<QWidget *> fields;
        for (const QString &kind : inputs) {
            QWidget *field = nullptr;
            if (kind == QLatin1String("text")) {
                field = new QPlainTextEdit;
            } else {
                auto *line = new QLineEdit;
                line->setReadOnly(kind == QLatin1String("readOnly"));
                field = line;
            }
            layout->addWidget(field);
            field->setVisible(kind != QLatin1String("hidden"));
            fields << field;
        }
        navigator.push(page);
        if (focusedInput >= 0) {
            QTRY_COMPARE(focused(), fields.at(focusedInput));
        } else {
            QTest::qWait(20);
            QCOMPARE(focused(), page);
        }
        // The home page is not a pushed page: it keeps the focus on itself.
        navigator.pop();
        QTRY_VERIFY(focused() && !qobject_cast<QLineEdit *>(focused()));
    }

    void pagePoppedByKey_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("glassPage");
        QTest::addColumn<bool>("showBack");
        QTest::addColumn<int>("routesAfter");
        QTest::newRow("Escape, glass page") << int(Qt::Key_Escape) << 0 << true << true << 1;
        QTest::newRow("Alt+Left, glass page")
            << int(Qt::Key_Left) << int(Qt::AltModifier) << true << true << 1;
        QTest::newRow("Escape, plain page") << int(Qt::Key_Escape) << 0 << false << true << 1;
        QTest::newRow("Alt+Left, plain page")
            << int(Qt::Key_Left) << int(Qt::AltModifier) << false << true << 1;
        QTest::newRow("Left alone") << int(Qt::Key_Left) << 0 << true << true << 2;
        QTest::newRow("page without a back button") << int(Qt::Key_Escape) << 0 << true << false << 2;
    }
    void pagePoppedByKey()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, glassPage);
        QFETCH(bool, showBack);
        QFETCH(int, routesAfter);
        Navigator navigator;
        navigator.resize(420, 860);
        navigator.setHome(new QLabel(QStringLiteral("home")));
        showActive(&navigator);
        QWidget *page = nullptr;
        if (glassPage) {
            GlassPage::Params params;
            params.showBack = showBack;
            page = new GlassPage(QStringLiteral("Details"), new QLabel(QStringLiteral("body")), params);
        } else {
            page = new QLabel(QStringLiteral("details"));
        }
        navigator.push(page);
        QCOMPARE(navigator.routeCount(), 2);
        press(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(navigator.routeCount(), routesAfter);
        // The first page is never popped.
        press(Qt::Key_Escape);
        QVERIFY(navigator.routeCount() >= 1);
    }

    // The time picker opens with the keyboard in its field; typing and Enter confirm.
    void timePickerConfirmsWithEnter()
    {
        Navigator navigator;
        navigator.resize(420, 860);
        auto *home = new QLabel(QStringLiteral("home"));
        navigator.setHome(home);
        showActive(&navigator);
        auto picked = showTimePicker(home, QTime(22, 0));
        auto *edit = qobject_cast<QTimeEdit *>(focused());
        QVERIFY(edit);
        // Typing fills the hour and moves on to the minutes.
        for (const char key : {'0', '6', '3', '0'})
            QTest::keyClick(focused(), key);
        QCOMPARE(edit->time(), QTime(6, 30));
        press(Qt::Key_Return);
        QTRY_COMPARE(navigator.routeCount(), 1);
        QCOMPARE(kav::test::await(std::move(picked)), std::optional<QTime>(QTime(6, 30)));
    }
};

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
