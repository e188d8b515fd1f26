#include "presentation/theme/app_theme.h"

#include "presentation/theme/font_loader.h"
#include "presentation/widgets/kit.h"

#include <QApplication>
#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSlider>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTabBar>
#include <QTabWidget>
#include <QToolTip>

#include <algorithm>

namespace kav::app {
namespace {

constexpr const char *kBrightnessProperty = "kavThemeBrightness";

Brightness g_appBrightness = Brightness::Dark;

QColor transparent()
{
    return argb(Palette::transparent);
}

QString css(const QColor &c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QString px(double v)
{
    return QString::number(qRound(v)) + QStringLiteral("px");
}

ButtonStyle makeButton(ButtonStyle::Kind kind, bool isDark, const ThemeInks &inks, const TextTheme &tt)
{
    ButtonStyle s;
    s.kind = kind;
    s.isDark = isDark;
    s.inks = inks;
    switch (kind) {
    case ButtonStyle::Kind::Elevated:
        s.text = tt.labelLarge.withSize(16);
        s.padding = {24, 14, 24, 14};
        s.minHeight = 48;
        break;
    case ButtonStyle::Kind::Outlined:
        s.text = tt.labelLarge.withSize(16);
        s.padding = {24, 14, 24, 14};
        s.minHeight = 48;
        break;
    case ButtonStyle::Kind::Text:
        s.text = tt.labelLarge;
        s.padding = {16, 10, 16, 10};
        s.minHeight = 44;
        break;
    }
    s.radius = 14;
    return s;
}

ThemeData build(bool isDark)
{
    ThemeData t;
    const ThemeInks k = ThemeInks::of(isDark);
    t.isDark = isDark;
    t.inks = k;

    ColorScheme &s = t.scheme;
    s.brightness = isDark ? Brightness::Dark : Brightness::Light;
    s.primary = argb(Palette::lime);
    s.onPrimary = argb(Palette::nearBlack);
    s.primaryContainer = k.pill;
    s.onPrimaryContainer = argb(isDark ? 0xFFC6FF3D : 0xFF5C8A00);
    s.secondary = argb(Palette::pink);
    s.onSecondary = argb(isDark ? Palette::nearBlack : Palette::white);
    s.tertiary = argb(Palette::amber);
    s.onTertiary = argb(Palette::nearBlack);
    s.error = k.error;
    s.onError = argb(isDark ? 0xFFF5F6F8 : Palette::white);
    s.errorContainer = argb(isDark ? 0x2EFF5C6C : 0x1FFF5C6C);
    s.onErrorContainer = k.error;
    s.surface = k.surface;
    s.onSurface = k.ink;
    s.surfaceContainerHighest = k.raised;
    s.onSurfaceVariant = k.muted;
    s.outline = s.outlineVariant = k.hairline;
    s.shadow = s.scrim = argb(Palette::black);
    s.inverseSurface = k.ink;
    s.onInverseSurface = k.surface;
    s.inversePrimary = argb(isDark ? 0xFF5C8A00 : 0xFFC6FF3D);

    t.canvas = argb(isDark ? Palette::nearBlack : Palette::lightBackground2);
    t.pageBackground = transparent();
    t.fontFamily = Brand::fontSans();
    t.textTheme = TextTheme::make(k.ink, k.muted);
    const TextTheme &tt = t.textTheme;

    t.iconColor = k.ink;
    t.dividerColor = k.hairline;
    t.appBarBackground = transparent();
    t.appBarForeground = k.ink;
    t.appBarTitle = tt.titleLarge;
    t.cardColor = k.surface;

    t.chip.background = k.raised;
    t.chip.disabledBackground = AppColors::withOpacity(k.raised, 0.5);
    t.chip.selectedBackground = k.pill;
    t.chip.checkMark = k.accent;
    t.chip.side = k.hairline;
    t.chip.label = tt.labelMedium.withColor(k.ink);
    t.chip.secondaryLabel = tt.labelMedium.withColor(k.accent);

    t.elevatedButton = makeButton(ButtonStyle::Kind::Elevated, isDark, k, tt);
    t.outlinedButton = makeButton(ButtonStyle::Kind::Outlined, isDark, k, tt);
    t.textButton = makeButton(ButtonStyle::Kind::Text, isDark, k, tt);

    t.switches.inks = k;
    t.checkbox.inks = k;
    t.checkbox.side = k.muted;
    t.radio.inks = k;

    t.slider.activeTrack = argb(Palette::lime);
    t.slider.inactiveTrack = k.raised;
    t.slider.thumb = argb(Palette::lime);
    t.slider.overlay = argb(0x1FC6FF3D);
    t.slider.valueIndicator = k.surface;
    t.slider.valueLabel = tt.labelLarge.withColor(k.ink);

    t.input.isDark = isDark;
    t.input.inks = k;
    t.input.fill = argb(isDark ? 0x0DFFFFFF : 0x08000000);
    t.input.hint = tt.bodyMedium.withColor(k.muted);

    t.dialog.background = k.surface;
    t.dialog.title =
        TextStyle{Brand::fontDisplay(), 20, Brand::weight(700), k.ink, std::nullopt, std::nullopt};
    t.dialog.content = tt.bodyMedium.withColor(k.muted);

    t.sheet.background = k.surface;

    t.snackBar.background = argb(isDark ? 0xFF1C1C21 : 0xFF131316);
    t.snackBar.actionText = argb(Palette::lime);
    t.snackBar.content = tt.bodyMedium.withColor(argb(Palette::nearWhite));

    t.tooltip.background = argb(isDark ? 0xFF1C1C21 : 0xFF0B0B0E);
    t.tooltip.text = tt.labelMedium.withColor(argb(Palette::nearWhite));

    t.tabBar.indicator = k.accent;
    t.tabBar.selectedLabel = k.accent;
    t.tabBar.unselectedLabel = k.muted;
    t.tabBar.selected = tt.titleSmall.withColor(k.accent);
    t.tabBar.unselected = tt.titleSmall.withWeight(Brand::weight(500)).withColor(k.muted);

    t.progress.color = k.accent;
    t.progress.linearTrack = k.raised;
    t.progress.circularTrack = transparent();

    t.fabBackground = argb(Palette::lime);
    t.fabForeground = argb(Palette::nearBlack);
    return t;
}

const ButtonStyle &buttonStyleFor(const ThemeData &theme, const QWidget *widget)
{
    const QString variant = widget ? widget->property(AppTheme::variantProperty).toString() : QString();
    if (variant == QLatin1String("outlined"))
        return theme.outlinedButton;
    if (variant == QLatin1String("text"))
        return theme.textButton;
    return theme.elevatedButton;
}

QString buttonRules(const QString &selector, const ButtonStyle &b)
{
    const WidgetStates none;
    QString out;
    out +=
        QStringLiteral("%1 { background-color: %2; color: %3; border: %4; border-radius: %5; "
                       "padding: %6 %7; min-height: %8; }\n")
            .arg(selector, css(b.kind == ButtonStyle::Kind::Elevated ? b.background(none) : b.overlay(none)),
                 css(b.foreground(none)),
                 b.kind == ButtonStyle::Kind::Outlined ? QStringLiteral("1px solid ") + css(b.side(none))
                                                       : QStringLiteral("none"),
                 px(b.radius), px(b.padding.top()), px(b.padding.left()),
                 px(b.minHeight - b.padding.top() - b.padding.bottom()));
    // Later rules win: hovered, then pressed, then disabled, so disabled beats pressed beats hovered.
    const std::pair<const char *, WidgetStates> states[] = {
        {":hover", WidgetState::Hovered},
        {":pressed", WidgetState::Pressed},
        {":disabled", WidgetState::Disabled},
    };
    for (const auto &[pseudo, st] : states) {
        const QColor bg = b.kind == ButtonStyle::Kind::Elevated ? b.background(st) : b.overlay(st);
        out += QStringLiteral("%1%2 { background-color: %3; color: %4;%5 }\n")
                   .arg(selector, QLatin1String(pseudo), css(bg), css(b.foreground(st)),
                        b.kind == ButtonStyle::Kind::Outlined
                            ? QStringLiteral(" border: 1px solid %1;").arg(css(b.side(st)))
                            : QString());
    }
    return out;
}

bool standaloneLineEdit(const QStyleOption *option, const QWidget *widget)
{
    const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
    if (!frame || frame->lineWidth <= 0)
        return false;
    if (!qobject_cast<const QLineEdit *>(widget))
        return false;
    const QWidget *parent = widget->parentWidget();
    return !parent || (!parent->inherits("QAbstractSpinBox") && !parent->inherits("QComboBox"));
}

WidgetStates statesOf(const QStyleOption *option)
{
    WidgetStates s;
    if (!(option->state & QStyle::State_Enabled))
        s |= WidgetState::Disabled;
    if (option->state & QStyle::State_Sunken)
        s |= WidgetState::Pressed;
    if (option->state & QStyle::State_MouseOver)
        s |= WidgetState::Hovered;
    if (option->state & QStyle::State_HasFocus)
        s |= WidgetState::Focused;
    if (option->state & (QStyle::State_On | QStyle::State_NoChange))
        s |= WidgetState::Selected;
    return s;
}

} // namespace

// ---- local palette and component state resolution ----------------------------------------------------

ThemeInks ThemeInks::of(bool isDark)
{
    if (isDark)
        return {argb(0xFF131316), argb(0xFFF5F6F8), argb(0xFF9A9CA6), argb(0x1AFFFFFF), argb(0xFFFF5C6C),
                argb(0x24C6FF3D), argb(0xFF1C1C21), argb(0xFF6F717C), argb(0xFFC6FF3D), argb(0xFFFF6CC0)};
    return {argb(0xFFFFFFFF), argb(0xFF0B0B0E), argb(0xFF5A5C66), argb(0x1A12121C), argb(0xFFE0354A),
            argb(0x3396C414), argb(0xFFECEDE7), argb(0xFF8A8C96), argb(0xFF5C8A00), argb(0xFFD81B86)};
}

QColor ButtonStyle::background(WidgetStates s) const
{
    if (kind != Kind::Elevated)
        return transparent();
    if (s & WidgetState::Disabled)
        return inks.raised;
    if (s & WidgetState::Pressed)
        return argb(isDark ? 0xFF9CCF26 : 0xFF97CC22);
    if (s & WidgetState::Hovered)
        return argb(isDark ? 0xFFB2E82F : 0xFFABE52B);
    return argb(Palette::lime);
}

QColor ButtonStyle::foreground(WidgetStates s) const
{
    if (s & WidgetState::Disabled)
        return inks.faint;
    switch (kind) {
    case Kind::Elevated:
        return argb(Palette::nearBlack);
    case Kind::Outlined:
        return inks.ink;
    case Kind::Text:
        return inks.pinkInk;
    }
    return inks.ink;
}

QColor ButtonStyle::overlay(WidgetStates s) const
{
    const QColor base = kind == Kind::Outlined ? inks.ink : inks.pinkInk;
    if (kind == Kind::Elevated)
        return transparent();
    if (s & WidgetState::Pressed)
        return AppColors::withOpacity(base, kind == Kind::Outlined ? 0.10 : 0.14);
    if (s & WidgetState::Hovered)
        return AppColors::withOpacity(base, kind == Kind::Outlined ? 0.05 : 0.08);
    return transparent();
}

QColor ButtonStyle::side(WidgetStates s) const
{
    if (kind != Kind::Outlined)
        return transparent();
    if (s & WidgetState::Disabled)
        return AppColors::withOpacity(inks.hairline, 0.5);
    return inks.hairline;
}

QColor SwitchStyle::thumb(WidgetStates s) const
{
    if (s & WidgetState::Disabled)
        return inks.faint;
    if (s & WidgetState::Selected)
        return argb(Palette::nearBlack);
    return inks.muted;
}

QColor SwitchStyle::track(WidgetStates s) const
{
    return (s & WidgetState::Selected) ? argb(Palette::lime) : inks.raised;
}

QColor SwitchStyle::trackOutline(WidgetStates s) const
{
    return (s & WidgetState::Selected) ? transparent() : inks.hairline;
}

QColor CheckboxStyle::fill(WidgetStates s) const
{
    if (s & WidgetState::Disabled)
        return inks.raised;
    if (s & WidgetState::Selected)
        return argb(Palette::lime);
    return transparent();
}

QColor RadioStyle::fill(WidgetStates s) const
{
    if (s & WidgetState::Disabled)
        return inks.faint;
    if (s & WidgetState::Selected)
        return inks.accent;
    return inks.muted;
}

BorderLook InputStyle::border(WidgetStates s) const
{
    if (s & WidgetState::Disabled)
        return {inks.hairline, 1, 16};
    if (s & WidgetState::Error)
        return {inks.error, 1.6, 16};
    if (s & WidgetState::Focused)
        return {argb(isDark ? 0xFFC6FF3D : 0xFF5C8A00), 1.6, 16}; // Brand::focus of the theme
    return {inks.hairline, 1, 16};
}

// ---- Qt palette, font, style sheet ------------------------------------------------------------------

QPalette ThemeData::palette() const
{
    const ThemeInks &k = inks;
    QPalette p;
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool disabled = group == QPalette::Disabled;
        const QColor text = disabled ? k.faint : k.ink;
        p.setColor(group, QPalette::Window, canvas);
        p.setColor(group, QPalette::WindowText, text);
        p.setColor(group, QPalette::Base, k.surface);
        p.setColor(group, QPalette::AlternateBase, k.raised);
        p.setColor(group, QPalette::Text, text);
        p.setColor(group, QPalette::PlaceholderText, k.muted);
        p.setColor(group, QPalette::Button, k.raised);
        p.setColor(group, QPalette::ButtonText, text);
        p.setColor(group, QPalette::BrightText, argb(Palette::white));
        p.setColor(group, QPalette::Highlight, disabled ? k.raised : scheme.primary);
        p.setColor(group, QPalette::HighlightedText, disabled ? k.faint : scheme.onPrimary);
        p.setColor(group, QPalette::Link, k.pinkInk);
        p.setColor(group, QPalette::LinkVisited, k.pinkInk);
        p.setColor(group, QPalette::ToolTipBase, tooltip.background);
        p.setColor(group, QPalette::ToolTipText, tooltip.text.color);
        p.setColor(group, QPalette::Light, AppColors::compositeOver(k.hairline, k.raised));
        p.setColor(group, QPalette::Midlight, k.raised);
        p.setColor(group, QPalette::Mid, k.faint);
        p.setColor(group, QPalette::Dark, k.muted);
        p.setColor(group, QPalette::Shadow, scheme.shadow);
    }
    return p;
}

QFont ThemeData::font() const
{
    return textTheme.bodyMedium.font();
}

QString ThemeData::styleSheet() const
{
    const ThemeInks &k = inks;
    QString s;
    s += buttonRules(QStringLiteral("QPushButton"), elevatedButton);
    s += buttonRules(QStringLiteral("QPushButton[variant=\"outlined\"]"), outlinedButton);
    s += buttonRules(QStringLiteral("QPushButton[variant=\"text\"]"), textButton);
    s += QStringLiteral("QToolTip { background-color: %1; color: %2; border: none; border-radius: %3; "
                        "padding: 6px 10px; }\n")
             .arg(css(tooltip.background), css(tooltip.text.color), px(tooltip.radius));
    s += QStringLiteral("QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }\n"
                        "QSlider::sub-page:horizontal { background: %2; border-radius: 2px; }\n"
                        "QSlider::handle:horizontal { background: %3; width: 20px; height: 20px; "
                        "margin: -8px 0; border-radius: 10px; }\n"
                        "QSlider::handle:horizontal:hover { border: 8px solid %4; margin: -16px -8px; "
                        "border-radius: 18px; }\n")
             .arg(css(slider.inactiveTrack), css(slider.activeTrack), css(slider.thumb), css(slider.overlay));
    s += QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 2px; max-height: 4px; "
                        "text-align: center; color: transparent; }\n"
                        "QProgressBar::chunk { background: %2; border-radius: 2px; }\n")
             .arg(css(progress.linearTrack), css(progress.color));
    s +=
        QStringLiteral("QTabWidget::pane { border: none; }\n"
                       "QTabBar::tab { background: transparent; color: %1; border: none; padding: 10px 16px; "
                       "font-size: %2; font-weight: %3; }\n"
                       "QTabBar::tab:selected { color: %4; border-bottom: 2px solid %5; font-weight: %6; }\n")
            .arg(css(tabBar.unselectedLabel), px(tabBar.unselected.size))
            .arg(tabBar.unselected.weight)
            .arg(css(tabBar.selectedLabel), css(tabBar.indicator))
            .arg(tabBar.selected.weight);
    s += QStringLiteral("QDialog { background-color: %1; }\n").arg(css(dialog.background));
    s += QStringLiteral("QFrame[frameShape=\"4\"], QFrame[frameShape=\"5\"] { color: %1; }\n")
             .arg(css(k.hairline));
    return s;
}

// ---- AppTheme ------------------------------------------------------------------------------------------

const ThemeData &AppTheme::light()
{
    static const ThemeData theme = build(false);
    return theme;
}

const ThemeData &AppTheme::dark()
{
    static const ThemeData theme = build(true);
    return theme;
}

const ThemeData &AppTheme::of(Brightness brightness)
{
    return brightness == Brightness::Dark ? dark() : light();
}

namespace {

// The theme's style sheet goes on the few controls it styles (push buttons, tool tips, sliders,
// progress bars, tab bars, dialogs, lines), each on its own, never on the whole application: a
// style sheet there makes every widget of every page paint and measure through the style-sheet
// style, and restyles every widget of a branch each time the branch changes parent.
//
// A control's own style sheet is kept after the theme's rules (so it wins where both say something),
// also when the control sets a new one later.
class ThemeSheets : public QObject {
public:
    static ThemeSheets &instance()
    {
        static ThemeSheets *sheets = [] {
            auto *created = new ThemeSheets(qApp);
            qApp->installEventFilter(created);
            return created;
        }();
        return *sheets;
    }

    // The theme's rules for every control, now and from now on.
    void setSheet(const QString &sheet)
    {
        if (sheet == m_sheet)
            return;
        m_sheet = sheet;
        const QList<QWidget *> widgets = QApplication::allWidgets();
        for (QWidget *widget : widgets) {
            if (widget->styleSheet().contains(QLatin1String(kOwnRules)))
                applyTo(widget);
        }
    }

    // Whether the theme's rules are for `widget`.
    static bool takesSheet(const QWidget *widget)
    {
        if (qobject_cast<const QPushButton *>(widget) || qobject_cast<const QSlider *>(widget) ||
            qobject_cast<const QProgressBar *>(widget) || qobject_cast<const QTabBar *>(widget) ||
            qobject_cast<const QTabWidget *>(widget) || qobject_cast<const QDialog *>(widget) ||
            widget->inherits("QTipLabel"))
            return true;
        if (const auto *frame = qobject_cast<const QFrame *>(widget))
            return frame->frameShape() == QFrame::HLine || frame->frameShape() == QFrame::VLine;
        return false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Polish: before the control is first shown. Style change: its own style sheet may have
        // been replaced (the theme's rules then go in front of the new one).
        if ((event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) && !m_applying &&
            watched->isWidgetType() && !m_sheet.isEmpty()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (takesSheet(widget) && !widget->styleSheet().contains(QLatin1String(kOwnRules)))
                applyTo(widget);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    using QObject::QObject;

    static constexpr const char *kOwnRules = "/* own rules */";

    void applyTo(QWidget *widget)
    {
        const QString current = widget->styleSheet();
        const qsizetype at = current.indexOf(QLatin1String(kOwnRules));
        const QString own = at < 0 ? current : current.mid(at + qsizetype(qstrlen(kOwnRules)));
        const QString sheet = m_sheet + QLatin1String(kOwnRules) + own;
        if (sheet == current)
            return;
        const QScopedValueRollback<bool> applying(m_applying, true);
        widget->setStyleSheet(sheet);
    }

    QString m_sheet;
    bool m_applying = false;
};

void ensureAppStyle()
{
    static bool installed = false;
    if (installed || !qApp)
        return;
    installed = true;
    QApplication::setStyle(new AppStyle);
}

} // namespace

void AppTheme::apply(QApplication *app, Brightness brightness)
{
    // The application's theme first: pages that rebuild when the inks change ask for it.
    g_appBrightness = brightness;
    AppColors::setUiBrightness(brightness);
    if (!app)
        return;
    const ThemeData &theme = of(brightness);
    ensureAppStyle();
    QApplication::setPalette(theme.palette());
    QApplication::setFont(theme.font());
    QToolTip::setPalette(theme.palette());
    QToolTip::setFont(theme.tooltip.text.font());
    ThemeSheets::instance().setSheet(theme.styleSheet());
}

void AppTheme::apply(QWidget *root, Brightness brightness)
{
    AppColors::setUiBrightness(brightness);
    if (!root)
        return;
    const ThemeData &theme = of(brightness);
    ensureAppStyle();
    root->setProperty(kBrightnessProperty, static_cast<int>(brightness));
    root->setPalette(theme.palette());
    root->setFont(theme.font());
    root->setStyleSheet(theme.styleSheet());
}

const ThemeData &AppTheme::themeOf(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QVariant v = w->property(kBrightnessProperty);
        if (v.isValid())
            return of(static_cast<Brightness>(v.toInt()));
    }
    return of(g_appBrightness);
}

bool AppTheme::isDark(const QWidget *widget)
{
    return themeOf(widget).scheme.brightness == Brightness::Dark;
}

QColor AppTheme::onSurface(const QWidget *widget)
{
    return themeOf(widget).scheme.onSurface;
}

QColor AppTheme::onSurfaceMuted(const QWidget *widget)
{
    const ColorScheme &s = themeOf(widget).scheme;
    return s.onSurfaceVariant.isValid() ? s.onSurfaceVariant : s.onSurface;
}

// ---- AppStyle ------------------------------------------------------------------------------------------

AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                             const QWidget *widget) const
{
    const ThemeData &theme = AppTheme::themeOf(widget);
    switch (element) {
    case PE_FrameLineEdit:
        if (standaloneLineEdit(option, widget))
            return; // drawn with the panel
        break;
    case PE_PanelLineEdit:
        if (standaloneLineEdit(option, widget)) {
            WidgetStates states = statesOf(option);
            states &= ~WidgetStates(WidgetState::Selected);
            if (widget->property(AppTheme::errorProperty).toBool())
                states |= WidgetState::Error;
            const BorderLook border = theme.input.border(states);
            const double half = border.width / 2.0;
            const QRectF box = QRectF(option->rect).adjusted(half, half, -half, -half);
            const double r = std::min(border.radius, std::min(box.width(), box.height()) / 2.0);
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(border.color, border.width));
            painter->setBrush(theme.input.fill);
            painter->drawRoundedRect(box, r, r);
            painter->restore();
            return;
        }
        break;
    case PE_IndicatorCheckBox: {
        const WidgetStates states = statesOf(option);
        const QRectF box = QRectF(option->rect).adjusted(0.75, 0.75, -0.75, -0.75);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setBrush(theme.checkbox.fill(states));
        painter->setPen(QPen(theme.checkbox.side, theme.checkbox.sideWidth));
        painter->drawRoundedRect(box, theme.checkbox.radius, theme.checkbox.radius);
        painter->setPen(QPen(theme.checkbox.check, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter->setBrush(Qt::NoBrush);
        const QRectF r = box;
        if (option->state & State_On) {
            QPainterPath tick;
            tick.moveTo(r.left() + r.width() * 0.25, r.top() + r.height() * 0.52);
            tick.lineTo(r.left() + r.width() * 0.43, r.top() + r.height() * 0.70);
            tick.lineTo(r.left() + r.width() * 0.76, r.top() + r.height() * 0.33);
            painter->drawPath(tick);
        } else if (option->state & State_NoChange) {
            painter->drawLine(QPointF(r.left() + r.width() * 0.28, r.center().y()),
                              QPointF(r.right() - r.width() * 0.28, r.center().y()));
        }
        painter->restore();
        return;
    }
    case PE_IndicatorRadioButton: {
        const WidgetStates states = statesOf(option);
        const QColor c = theme.radio.fill(states);
        const QRectF box = QRectF(option->rect).adjusted(1, 1, -1, -1);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(c, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawEllipse(box);
        if (states & WidgetState::Selected) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(c);
            const double r = box.width() * 0.25;
            painter->drawEllipse(box.center(), r, r);
        }
        painter->restore();
        return;
    }
    case PE_FrameFocusRect: {
        // The kit's focus ring, rounded like the control, instead of a square dotted frame.
        double radius = 8;
        QRectF box(option->rect);
        QColor face;
        if (const auto *button = qobject_cast<const QPushButton *>(widget)) {
            const ButtonStyle &style = buttonStyleFor(theme, widget);
            radius = style.radius;
            box = QRectF(button->rect());
            face = style.background(statesOf(option));
        }
        paintFocusRing(*painter, box, radius, face);
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
        return 18;
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return 20;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QRect AppStyle::subElementRect(SubElement element, const QStyleOption *option, const QWidget *widget) const
{
    if (element == SE_LineEditContents && standaloneLineEdit(option, widget)) {
        // The line edit adds 2 px horizontally and 1 px vertically of its own.
        const QMarginsF pad = AppTheme::themeOf(widget).input.padding;
        return option->rect.marginsRemoved(
            QMargins(int(pad.left()) - 2, int(pad.top()) - 1, int(pad.right()) - 2, int(pad.bottom()) - 1));
    }
    return QProxyStyle::subElementRect(element, option, widget);
}

QSize AppStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                 const QWidget *widget) const
{
    if (type == CT_LineEdit && standaloneLineEdit(option, widget)) {
        const QMarginsF pad = AppTheme::themeOf(widget).input.padding;
        return size + QSize(int(pad.left() + pad.right()) - 4, int(pad.top() + pad.bottom()) - 2);
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

void AppStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        button->setAttribute(Qt::WA_Hover);
        // Reached with Tab (a click leaves no ring behind) and pressed with Enter as well as Space.
        button->setFocusPolicy(Qt::TabFocus);
        button->setAutoDefault(true);
        button->setFont(buttonStyleFor(AppTheme::themeOf(widget), widget).text.font());
    }
}

} // namespace kav::app
