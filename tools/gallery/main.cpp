// Renders the widgets of the design system into PNG sheets, one per widget family and theme:
//   kav_gallery [output folder] [assets folder]
// Each sheet is drawn on the page background of its theme, offscreen.
#include "presentation/icons/icon_set.h"
#include "presentation/kit/drop_down.h"
#include "presentation/kit/form.h"
#include "presentation/kit/graph_view.h"
#include "presentation/kit/layout.h"
#include "presentation/kit/list_detail.h"
#include "presentation/kit/matrix_view.h"
#include "presentation/kit/state_view.h"
#include "presentation/kit/text_link_button.h"
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/motion.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/theme/font_loader.h"
#include "presentation/widgets/app_sheet.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_badge.h"
#include "presentation/widgets/glass_bottom_nav_bar.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/glass_gradient_background.h"
#include "presentation/widgets/glass_page.h"
#include "presentation/widgets/glass_section_header.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/icon_boxes.h"
#include "presentation/widgets/on_device_trust_badge.h"
#include "presentation/widgets/pressable.h"
#include "presentation/widgets/sheet_panel.h"
#include "presentation/widgets/spinner.h"
#include "presentation/widgets/text_label.h"
#include "presentation/widgets/theme_mode_selector.h"
#include "presentation/widgets/victim_safety_notice.h"
#include "widgets/dashboard/dashboard_parts.h"
#include "widgets/home/feature_drawer.h"
#include "widgets/home/home_header.h"
#include "widgets/settings/settings_widgets.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextStream>
#include <QVBoxLayout>

#include <functional>

using namespace kav::app;

namespace {

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// A column of captioned rows on the page background.
class Sheet {
public:
    explicit Sheet(int width) : m_width(width)
    {
        m_content = new QWidget;
        m_content->setAttribute(Qt::WA_TranslucentBackground);
        m_column = new QVBoxLayout(m_content);
        m_column->setContentsMargins(24, 20, 24, 24);
        m_column->setSpacing(6);
    }

    void caption(const QString &text)
    {
        auto *label = new BrandTextLabel(text, BrandText::body(12, AppTheme::onSurfaceMuted(nullptr), 600));
        m_column->addSpacing(10);
        m_column->addWidget(label);
    }

    // Widgets side by side, each at its own width unless it expands.
    void row(const QList<QWidget *> &widgets, int spacing = 12)
    {
        auto *box = new QHBoxLayout;
        box->setSpacing(spacing);
        bool expands = false;
        for (QWidget *w : widgets) {
            box->addWidget(w, w->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag ? 1 : 0,
                           Qt::AlignVCenter);
            expands = expands || (w->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag);
        }
        if (!expands)
            box->addStretch(1);
        m_column->addLayout(box);
    }

    void widget(QWidget *w) { m_column->addWidget(w); }

    // Lays the sheet out on the page background, runs `prepare` once it is shown (hover and press looks,
    // opened sheets) and writes the PNG.
    bool save(const QString &path, const std::function<void()> &prepare = {}, int fixedHeight = 0)
    {
        m_column->addStretch(1);
        GlassGradientBackground background(m_content);
        background.setAttribute(Qt::WA_DontShowOnScreen);
        const int height = fixedHeight > 0                          ? fixedHeight
                           : m_content->heightForWidth(m_width) > 0 ? m_content->heightForWidth(m_width)
                                                                    : m_content->sizeHint().height();
        background.resize(m_width, std::max(height, 120));
        background.show();
        QCoreApplication::processEvents();
        if (prepare) {
            prepare();
            QCoreApplication::processEvents();
        }
        const bool ok = background.grab().save(path);
        out() << (ok ? "wrote " : "FAILED ") << path << Qt::endl;
        return ok;
    }

    QWidget *content() const { return m_content; }

private:
    int m_width;
    QWidget *m_content;
    QVBoxLayout *m_column;
};

void hover(QWidget *widget)
{
    QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
    QCoreApplication::sendEvent(widget, &enter);
}

void press(QWidget *widget)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QMouseEvent event(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

QLabel *text(const QString &value, double size = 14)
{
    auto *label = new BrandTextLabel(value, BrandText::body(size, AppTheme::onSurface(nullptr)));
    label->setWordWrap(true);
    return label;
}

// `make()` on the page background, alone, with the keyboard focus (the kit's focus ring).
QPixmap focusedShot(const std::function<QWidget *()> &make)
{
    QWidget *widget = make();
    GlassGradientBackground background(widget);
    background.setAttribute(Qt::WA_DontShowOnScreen);
    background.layout()->setContentsMargins(8, 8, 8, 8);
    background.resize(background.sizeHint().expandedTo(QSize(40, 40)));
    background.show();
    QApplication::setActiveWindow(&background);
    widget->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    return background.grab();
}

// ------------------------------------------------------------------------------------------- families

// Every pressable of the kit at rest, hovered and focused (Tab), so the states can be checked by eye.
bool kitStates(const QString &path)
{
    Sheet sheet(620);
    const std::pair<const char *, std::function<QWidget *()>> makers[] = {
        {"pressable (tint)",
         [] {
             auto *w = new Pressable([] {});
             w->setFixedSize(160, 44);
             w->setCornerRadius(12);
             w->setBackground([](QPainter &p, const QRectF &box) {
                 p.setPen(Qt::NoPen);
                 p.setBrush(Brand::glassFill());
                 p.drawRoundedRect(box, 12, 12);
             });
             return static_cast<QWidget *>(w);
         }},
        {"icon button",
         [] {
             return static_cast<QWidget *>(new IconButton(QStringLiteral("close_circle"), 22, {}, [] {}));
         }},
        {"back button",
         [] { return static_cast<QWidget *>(new GlassBackButton(QStringLiteral("alt_arrow_left"), [] {})); }},
        {"header icon",
         [] {
             return static_cast<QWidget *>(
                 new HeaderIconAction(QStringLiteral("info_circle"), QStringLiteral("About"), {}));
         }},
        {"text link",
         [] {
             return static_cast<QWidget *>(
                 new TextLinkButton(QStringLiteral("Skip"), [] { return BrandText::label(mutedInk()); }));
         }},
        {"brand button",
         [] {
             return static_cast<QWidget *>(new BrandButton(
                 QStringLiteral("Next"), [] {}, BrandButtonVariant::primary, false));
         }},
        {"brand button with icon",
         [] {
             auto *b = new BrandButton(
                 QStringLiteral("Open"), [] {}, BrandButtonVariant::primary, false);
             b->setIcon(QStringLiteral("square_arrow_right_up"));
             return static_cast<QWidget *>(b);
         }},
        {"secondary button",
         [] {
             return static_cast<QWidget *>(new BrandButton(
                 QStringLiteral("Later"), [] {}, BrandButtonVariant::secondary, false));
         }},
        {"dashboard button",
         [] {
             auto *b = new DashButton(QStringLiteral("Start Scan"), QStringLiteral("magnifer"),
                                      DashButton::Look{AppColors::accentInk(), argb(Palette::nearBlack), 18},
                                      [] {});
             b->setFixedWidth(200);
             return static_cast<QWidget *>(b);
         }},
        {"switch",
         [] {
             auto *s = new SettingsSwitch;
             s->setChecked(true);
             return static_cast<QWidget *>(s);
         }},
        {"drop-down",
         [] {
             auto *d = new DropDown;
             d->addItems({QStringLiteral("Every 6 hours"), QStringLiteral("Daily")});
             d->setFixedWidth(200);
             return static_cast<QWidget *>(d);
         }},
        {"push button",
         [] { return static_cast<QWidget *>(new QPushButton(QStringLiteral("Test Connection"))); }},
        {"drawer entry",
         [] {
             DrawerEntry entry;
             entry.title = QStringLiteral("Link Check");
             entry.subtitle = QStringLiteral("Check a link before opening it");
             entry.icon = QStringLiteral("link");
             auto *item = new DrawerItem(entry);
             item->setFixedWidth(280);
             return static_cast<QWidget *>(item);
         }},
    };
    QList<QWidget *> hovered;
    for (const auto &[name, make] : makers) {
        sheet.caption(QStringLiteral("%1: rest, hovered, focused").arg(QLatin1String(name)));
        QWidget *rest = make();
        QWidget *hover = make();
        auto *focus = new QLabel;
        focus->setPixmap(focusedShot(make));
        hovered << hover;
        sheet.row({rest, hover, focus}, 16);
    }
    sheet.caption(QStringLiteral("spinner and text label (one line, two lines)"));
    auto *label = new TextLabel(QStringLiteral("A text label that is too long for its box and is cut"),
                                BrandText::body(14, Brand::text()), 2);
    label->setFixedWidth(180);
    sheet.row({new Spinner,
               new TextLabel(QStringLiteral("Not assessed yet"), BrandText::body(14, Brand::text2())),
               label});
    return sheet.save(path, [&] {
        for (QWidget *w : hovered)
            hover(w);
    });
}

bool buttons(const QString &path)
{
    Sheet sheet(560);
    struct Look {
        const char *name;
        BrandButtonVariant variant;
    };
    const Look looks[] = {{"primary", BrandButtonVariant::primary},
                          {"secondary", BrandButtonVariant::secondary},
                          {"destructive", BrandButtonVariant::destructive}};
    QList<QWidget *> hovered, pressed;
    for (const Look &look : looks) {
        sheet.caption(
            QStringLiteral("%1: rest, hovered, pressed, disabled, loading").arg(QLatin1String(look.name)));
        auto *rest = new BrandButton(
            QStringLiteral("Scan now"), [] {}, look.variant, false);
        auto *hover = new BrandButton(
            QStringLiteral("Hover"), [] {}, look.variant, false);
        auto *down = new BrandButton(
            QStringLiteral("Press"), [] {}, look.variant, false);
        auto *disabled = new BrandButton(QStringLiteral("Disabled"), {}, look.variant, false);
        auto *loading = new BrandButton(
            QStringLiteral("Loading"), [] {}, look.variant, false);
        loading->setLoading(true);
        hovered << hover << down;
        pressed << down;
        sheet.row({rest, hover, down, disabled, loading}, 10);
    }
    sheet.caption(QStringLiteral("expanded, and a long label cut with an ellipsis"));
    sheet.widget(new BrandButton(
        QStringLiteral("Continue"), [] {}, BrandButtonVariant::primary, true));
    auto *narrow = new BrandButton(
        QStringLiteral("A rather long label that cannot fit in the button"), [] {},
        BrandButtonVariant::secondary, true);
    narrow->setMaximumWidth(220);
    sheet.row({narrow});
    return sheet.save(path, [&] {
        for (QWidget *w : hovered)
            hover(w);
        for (QWidget *w : pressed)
            press(w);
    });
}

bool sheetPanels(const QString &path)
{
    Sheet sheet(460);
    sheet.caption(QStringLiteral("SheetPanel with leading icon, one button"));
    SheetPanelArgs about;
    about.title = QStringLiteral("About Kavandor");
    about.leading = new DuotoneIcon(QStringLiteral("shield_check"), 28, AppColors::accentInk());
    about.body =
        text(QStringLiteral("Kavandor checks this device for spyware, risky apps and unsafe networks. "
                            "Everything runs on the device."));
    about.primaryLabel = QStringLiteral("Got it");
    sheet.widget(new SheetPanel(about));

    sheet.caption(QStringLiteral("SheetPanel with a secondary button"));
    SheetPanelArgs two;
    two.title = QStringLiteral("Turn on alerts");
    two.body = text(QStringLiteral("Get a notice when a threat is found."));
    two.primaryLabel = QStringLiteral("Allow");
    two.secondaryLabel = QStringLiteral("Not now");
    sheet.widget(new SheetPanel(two));

    sheet.caption(QStringLiteral("SheetPanel, destructive"));
    SheetPanelArgs danger;
    danger.title = QStringLiteral("Delete history");
    danger.body = text(QStringLiteral("All scan results on this device will be removed."));
    danger.primaryLabel = QStringLiteral("Delete");
    danger.secondaryLabel = QStringLiteral("Cancel");
    danger.destructive = true;
    sheet.widget(new SheetPanel(danger));

    sheet.caption(QStringLiteral("Confirmation sheet"));
    ConfirmSheetArgs confirm;
    confirm.title = QStringLiteral("Reset Settings");
    confirm.message =
        QStringLiteral("This will reset all settings to their default values. This action cannot be undone.");
    confirm.confirmLabel = QStringLiteral("Reset");
    sheet.widget(new ConfirmSheet(confirm));
    return sheet.save(path);
}

enum class RouteShot { Sheet, FullScreenSheet, SnackBar };

// A navigator with a page and a content-sized sheet, a full-screen sheet or a result snack bar.
bool sheetRoute(const QString &path, RouteShot shot)
{
    Navigator navigator;
    navigator.setAttribute(Qt::WA_DontShowOnScreen);
    auto *home = new GlassGradientBackground(nullptr);
    navigator.resize(420, 760);
    navigator.setHome(home, QStringLiteral("home"));
    navigator.show();
    QCoreApplication::processEvents();
    if (shot == RouteShot::SnackBar) {
        showResultSnackBar(home, QStringLiteral("Camera granted!"), argb(0xFFC6FF3D));
        showResultSnackBar(home, QStringLiteral("Location denied"), argb(0xFFE0354A));
    } else if (shot == RouteShot::FullScreenSheet) {
        QList<GlassTab> tabs;
        for (const char *name : {"Scan", "Threats", "History"})
            tabs << GlassTab{QString::fromLatin1(name), QStringLiteral("shield_check"),
                             text(QStringLiteral("%1 content").arg(QLatin1String(name)))};
        auto *page = new GlassTabPage(QStringLiteral("Network Firewall"), tabs, true);
        auto task = showAppSheet(home, page, kFullScreenSheetHeightFactor);
        Q_UNUSED(task);
    } else {
        SheetPanelArgs args;
        args.title = QStringLiteral("Scan complete");
        args.body = text(QStringLiteral("No threats were found. 42 checks ran."));
        args.primaryLabel = QStringLiteral("Done");
        args.secondaryLabel = QStringLiteral("Details");
        auto task = showAppSheet(home, new SheetPanel(args));
        Q_UNUSED(task);
    }
    QCoreApplication::processEvents();
    const bool ok = navigator.grab().save(path);
    out() << (ok ? "wrote " : "FAILED ") << path << Qt::endl;
    return ok;
}

bool selectors(const QString &path)
{
    Sheet sheet(440);
    for (const auto &entry : ThemeModeSelector::entries()) {
        sheet.caption(QStringLiteral("ThemeModeSelector, %1 selected").arg(QLatin1String(entry.label)));
        sheet.widget(new ThemeModeSelector(entry.mode, {}));
    }
    sheet.caption(QStringLiteral("QuickExitAction first among a page's header actions"));
    auto *page = new GlassPage(
        QStringLiteral("Device Security"), new QWidget,
        GlassPage::Params{{}, {new QuickExitAction, new DuotoneIcon(QStringLiteral("sort"), 22)}});
    page->setFixedHeight(90);
    sheet.widget(page);
    return sheet.save(path);
}

bool tabPages(const QString &path)
{
    Sheet sheet(900);
    auto makePage = [](bool embedded, bool search, QWidget *fab) {
        QList<GlassTab> tabs;
        const char *names[][2] = {{"Scan", "shield_check"},
                                  {"Threats", "danger_triangle"},
                                  {"History", "history"},
                                  {"Settings", "settings"}};
        for (const auto &n : names)
            tabs << GlassTab{QString::fromLatin1(n[0]), QString::fromLatin1(n[1]),
                             text(QStringLiteral("The %1 tab").arg(QLatin1String(n[0])))};
        GlassTabPage::Options options;
        options.embedded = embedded;
        options.floatingActionButton = fab;
        options.actions = {new DuotoneIcon(QStringLiteral("refresh"), 22)};
        auto *page = new GlassTabPage(QStringLiteral("Link Protection"), tabs, search, options);
        page->setFixedSize(280, 560);
        return page;
    };
    auto *standalone = makePage(false, true,
                                new BrandButton(
                                    QStringLiteral("+"), [] {}, BrandButtonVariant::primary, false));
    auto *searching = makePage(false, true, nullptr);
    auto *embedded = makePage(true, false, nullptr);
    sheet.caption(
        QStringLiteral("standalone with search and a floating button; search open; embedded without search"));
    sheet.row({standalone, searching, embedded}, 16);
    return sheet.save(path, [&] {
        standalone->animateToTab(1);
        searching->toggleSearch();
        searching->searchField()->setText(QStringLiteral("phish"));
        embedded->animateToTab(3);
    });
}

bool glassPanels(const QString &path)
{
    Sheet sheet(460);
    sheet.caption(QStringLiteral("GlassSectionHeader, GlassCard with GlassDivider"));
    sheet.widget(new GlassSectionHeader(QStringLiteral("Protection")));
    auto *cardContent = new QWidget;
    auto *cardColumn = new QVBoxLayout(cardContent);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->addWidget(text(QStringLiteral("Real-time protection is on")));
    cardColumn->addWidget(new GlassDivider);
    cardColumn->addWidget(text(QStringLiteral("Last scan: today, 09:41")));
    sheet.widget(new GlassCard(cardContent));
    sheet.caption(QStringLiteral("GlassContainer, tinted, and plain (no blur)"));
    GlassContainer::Params tinted;
    tinted.padding = QMargins(16, 12, 16, 12);
    tinted.tintColor = argb(0xFFFF3DA6);
    sheet.widget(new GlassContainer(text(QStringLiteral("Tinted with the brand pink")), tinted));
    GlassContainer::Params plain;
    plain.padding = QMargins(16, 12, 16, 12);
    plain.blur = false;
    sheet.widget(new GlassContainer(text(QStringLiteral("Plain glass")), plain));
    sheet.caption(QStringLiteral("GlassBadge in the palette colours, OnDeviceTrustBadge"));
    sheet.row({new GlassBadge(QStringLiteral("SAFE"), argb(0xFFC6FF3D)),
               new GlassBadge(QStringLiteral("HIGH"), argb(0xFFFF5C6C)),
               new GlassBadge(QStringLiteral("MEDIUM"), argb(0xFFFFB800)),
               new GlassBadge(QStringLiteral("INFO"), argb(0xFF53D2D8)),
               new GlassBadge(QStringLiteral("PRO"), argb(0xFFFF3DA6))},
              8);
    sheet.row({new OnDeviceTrustBadge});
    return sheet.save(path);
}

bool pageAndNav(const QString &path)
{
    Sheet sheet(460);
    sheet.caption(QStringLiteral("GlassPage header with back button, title and an action"));
    auto *page = new GlassPage(QStringLiteral("A long page title that is cut with an ellipsis"), new QWidget,
                               GlassPage::Params{{}, {new DuotoneIcon(QStringLiteral("settings"), 22)}});
    page->setFixedHeight(90);
    sheet.widget(page);
    sheet.caption(QStringLiteral("GlassPage without back button"));
    GlassPage::Params noBack;
    noBack.showBack = false;
    auto *page2 = new GlassPage(QStringLiteral("Dashboard"), new QWidget, noBack);
    page2->setFixedHeight(90);
    sheet.widget(page2);
    sheet.caption(QStringLiteral("GlassBottomNavBar, second item selected"));
    const QList<NavItem> items{{QStringLiteral("Home"), QStringLiteral("home_2")},
                               {QStringLiteral("Protect"), QStringLiteral("shield_check")},
                               {QStringLiteral("Scan"), QStringLiteral("magnifer")},
                               {QStringLiteral("Intel"), QStringLiteral("graph_up")},
                               {QStringLiteral("Settings"), QStringLiteral("settings")}};
    sheet.widget(new GlassBottomNavBar(items, 1));
    return sheet.save(path);
}

bool icons(const QString &path)
{
    Sheet sheet(460);
    sheet.caption(QStringLiteral("DuotoneIcon at 22 in the ink, the accent and the error ink"));
    QList<QWidget *> row;
    for (const char *name : {"shield_check", "danger_triangle", "magnifer", "sun", "moon", "magic_stick",
                             "exit", "close_circle", "alt_arrow_left"})
        row << new DuotoneIcon(QString::fromLatin1(name), 22);
    sheet.row(row, 10);
    sheet.row({new DuotoneIcon(QStringLiteral("shield_check"), 32, AppColors::accentInk()),
               new DuotoneIcon(QStringLiteral("danger_triangle"), 32, AppColors::errorInk()),
               new DuotoneIcon(QStringLiteral("no_such_icon"), 32)});
    sheet.caption(QStringLiteral("GlassSvgIconBox and GlassDuotoneIconBox in the palette colours"));
    QList<QWidget *> boxes, flat;
    for (QRgb c : {Palette::lime, Palette::pink, Palette::amber, Palette::teal, Palette::coralRed}) {
        boxes << new GlassSvgIconBox(QStringLiteral("shield_check"), argb(c), 44, 24);
        flat << new GlassDuotoneIconBox(QStringLiteral("bell"), argb(c), 40, 22);
    }
    sheet.row(boxes, 10);
    sheet.row(flat, 10);
    return sheet.save(path);
}

// The screen kit's own pieces: the state view in each state, the tint buttons, the floating
// button, a list with its detail pane and a form with a failed check.
bool screenKit(const QString &path)
{
    Sheet sheet(900);
    const auto stateView = [](const std::function<void(StateView &)> &show) {
        auto *view = new StateView;
        show(*view);
        view->setFixedWidth(420);
        return view;
    };
    sheet.caption(QStringLiteral("StateView: loading, empty with an action"));
    sheet.row({stateView([](StateView &v) { v.showLoading(QStringLiteral("Loading your results")); }),
               stateView([](StateView &v) {
                   v.showEmpty(QStringLiteral("history"), QStringLiteral("No checks yet"),
                               QStringLiteral("Checked links appear here."),
                               {QStringLiteral("Check a link"), [] {}});
               })});
    sheet.caption(QStringLiteral("StateView: error with Retry, unavailable on this system"));
    sheet.row(
        {stateView([](StateView &v) { v.showError(QStringLiteral("The server did not answer."), [] {}); }),
         stateView([](StateView &v) {
             v.showUnavailable(QStringLiteral("This check needs a component this system does not have."));
         })});

    sheet.caption(QStringLiteral("TintButton: outlined, filled, checked, own fill and label, leading icon; "
                                 "floating button"));
    auto *checked = new TintButton(QStringLiteral("On"), {}, Ink::secondary);
    checked->setCheckable(true);
    checked->setChecked(true);
    auto *own = new TintButton(
        QStringLiteral("Grant"), [] {}, Ink::secondary, Ink::normal);
    auto *withIcon = new TintButton(QStringLiteral("Scan"), QStringLiteral("magnifer"), Ink::accent, true);
    sheet.row({new TintButton(QStringLiteral("Block"), {}, Ink::danger),
               new TintButton(QStringLiteral("Analyze"), {}, Ink::accent, true), checked, own, withIcon,
               floatingButton(QStringLiteral("magnifer"), QStringLiteral("Scan Apps"), [] {})});

    sheet.caption(
        QStringLiteral("ListDetail below its wide width: rows, each opening its detail in a sheet"));
    auto *list = new ListDetail(QStringLiteral("Choose a finding"));
    for (const auto &[title, subtitle, colour] :
         {std::tuple{"Hidden autostart entry", "Registry run key", AppColors::errorInk()},
          std::tuple{"Unsigned helper", "C:/Tools/helper.exe", argb(Palette::amber)},
          std::tuple{"Browser extension", "Tab Helper 2.1", argb(Palette::lime)}}) {
        const QString name = QString::fromLatin1(title);
        list->addRow(
            ListRow{name,
                    QString::fromLatin1(subtitle),
                    QStringLiteral("shield_warning"),
                    colour,
                    QStringLiteral("high"),
                    {}},
            [name] { return text(name + QStringLiteral(": what it is and what to do."), TextRole::body); });
    }
    list->setFixedSize(880, 260);
    sheet.widget(list);

    sheet.caption(QStringLiteral("Form: a field whose check failed, and its action"));
    auto *form = new Form(QStringLiteral("Add"), []() -> QCoro::Task<> { co_return; });
    FormField *name = form->addField(
        new FormField(QStringLiteral("Domain"), QStringLiteral("example.com"), [](const QString &value) {
            return value.contains(u'.') ? QString() : QStringLiteral("Enter a domain");
        }));
    form->setFixedWidth(420);
    sheet.widget(form);
    return sheet.save(path, [&] {
        name->edit()->setText(QStringLiteral("localhost"));
        form->submit();
    });
}

bool analystViews(const QString &path)
{
    Sheet sheet(760);
    sheet.caption(
        QStringLiteral("GraphView: laid out by kind, one node selected, the first focused, one hovered"));
    auto *graph = new GraphView;
    QList<GraphNode> nodes;
    const char *const rows[][3] = {
        {"host", "Workstation 12", "host"},
        {"user", "alice", "account"},
        {"proc-1", "powershell.exe", "process"},
        {"proc-2", "rundll32.exe", "process"},
        {"proc-3", "svchost.exe", "process"},
        {"ip-1", "203.0.113.7", "address"},
        {"ip-2", "198.51.100.23", "address"},
        {"file-1", "invoice.pdf.lnk", "file"},
        {"file-2", "a-dropped-library-with-a-long-name.dll", "file"},
        {"alert", "Beacon to known C2", "alert"},
    };
    for (const auto &row : rows)
        nodes.append(GraphNode{QString::fromLatin1(row[0]), QString::fromLatin1(row[1]),
                               QString::fromLatin1(row[2]), QColor(), 1, std::nullopt});
    nodes[0].weight = 3;
    nodes[9].colour = AppColors::errorInk();
    nodes[9].weight = 2;
    const QList<GraphEdge> edges{
        {"user", "host", "signed in", 1},    {"host", "proc-1", {}, 2}, {"proc-1", "proc-2", "spawned", 1},
        {"proc-2", "ip-1", "connects", 3},   {"proc-2", "ip-2", {}, 1}, {"proc-1", "file-1", "opened", 1},
        {"proc-2", "file-2", "wrote", 1},    {"host", "proc-3", {}, 1}, {"ip-1", "alert", {}, 2},
        {"file-1", "user", "downloaded", 1},
    };
    graph->setGraph(nodes, edges);
    graph->setFixedHeight(420);
    sheet.widget(graph);

    sheet.caption(QStringLiteral("MatrixView: counts as heat, one given colour, the current cell outlined"));
    auto *matrix = new MatrixView;
    const auto cell = [](const char *id, const char *label, int count) {
        return MatrixCell{QString::fromLatin1(id), QString::fromLatin1(label), count, std::nullopt};
    };
    QList<MatrixColumn> columns{
        {QStringLiteral("initial-access"),
         QStringLiteral("Initial access"),
         {cell("t1", "Phishing attachment", 12), cell("t2", "Drive-by download", 3),
          cell("t3", "Valid accounts", 0), cell("t4", "External remote services", 1)}},
        {QStringLiteral("execution"),
         QStringLiteral("Execution"),
         {cell("t5", "Command interpreter", 27), cell("t6", "Scheduled task", 6),
          cell("t7", "User execution", 9), cell("t8", "Shared modules", 0),
          cell("t9", "Inter-process communication", 2), cell("t10", "Native API", 4)}},
        {QStringLiteral("persistence"),
         QStringLiteral("Persistence"),
         {cell("t11", "Run keys and startup folder", 8), cell("t12", "New service", 1),
          cell("t13", "Browser extensions", 0)}},
        {QStringLiteral("command-and-control"),
         QStringLiteral("Command and control"),
         {cell("t14", "Web protocols", 15), cell("t15", "Encrypted channel", 5),
          MatrixCell{QStringLiteral("t16"), QStringLiteral("Known bad address"), 2, argb(Palette::amber)},
          cell("t17", "Proxy", 0), cell("t18", "Non-standard port", 1)}},
    };
    matrix->setColumns(columns);
    sheet.widget(matrix);
    return sheet.save(path, [&] {
        graph->setSelectedNode(QStringLiteral("proc-2"));
        QApplication::setActiveWindow(graph->window());
        graph->setFocus(Qt::TabFocusReason);
        const QPointF at = graph->nodeRect(QStringLiteral("ip-1")).center();
        QMouseEvent move(QEvent::MouseMove, at, graph->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(graph, &move);
        matrix->setCurrentCell(QStringLiteral("t7"));
    });
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString outputDir = args.size() > 1 ? args.at(1) : QStringLiteral(KAV_GALLERY_OUTPUT_DIR);
    const QString assetsDir = args.size() > 2 ? args.at(2) : QStringLiteral(KAV_GALLERY_ASSETS_DIR);
    if (!QDir().mkpath(outputDir)) {
        out() << "cannot create " << outputDir << Qt::endl;
        return 1;
    }
    setAnimationsEnabled(false);
    FontLoader::loadFrom(assetsDir + QStringLiteral("/fonts"));
    IconSet::setAssetsPath(assetsDir);

    const std::pair<const char *, std::function<bool(const QString &)>> families[] = {
        {"buttons", buttons},
        {"kit_states", kitStates},
        {"sheet_panels", sheetPanels},
        {"sheet_route", [](const QString &p) { return sheetRoute(p, RouteShot::Sheet); }},
        {"sheet_full_screen", [](const QString &p) { return sheetRoute(p, RouteShot::FullScreenSheet); }},
        {"snack_bar", [](const QString &p) { return sheetRoute(p, RouteShot::SnackBar); }},
        {"selectors", selectors},
        {"tab_pages", tabPages},
        {"glass_panels", glassPanels},
        {"page_and_nav", pageAndNav},
        {"icons", icons},
        {"screen_kit", screenKit},
        {"analyst_views", analystViews},
    };
    bool ok = true;
    for (const Brightness brightness : {Brightness::Light, Brightness::Dark}) {
        AppTheme::apply(&app, brightness);
        const QString suffix =
            brightness == Brightness::Dark ? QStringLiteral("dark") : QStringLiteral("light");
        for (const auto &[name, render] : families) {
            const QString file =
                QDir(outputDir).filePath(QStringLiteral("%1_%2.png").arg(QLatin1String(name), suffix));
            ok = render(file) && ok;
        }
    }
    return ok ? 0 : 1;
}
