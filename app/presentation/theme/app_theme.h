#pragma once
// The light and dark application themes: colour scheme, palette, fonts and the component looks of
// the standard Qt widgets (through AppStyle and an application style sheet), plus the resolved
// component tokens for widgets the kit draws itself (switches, sheets, snack bars, …).
#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"

#include <QFlags>
#include <QMarginsF>
#include <QPalette>
#include <QProxyStyle>

class QApplication;
class QWidget;

namespace kav::app {

enum class WidgetState {
    Disabled = 0x1,
    Pressed = 0x2,
    Hovered = 0x4,
    Focused = 0x8,
    Selected = 0x10,
    Error = 0x20,
};
Q_DECLARE_FLAGS(WidgetStates, WidgetState)
Q_DECLARE_OPERATORS_FOR_FLAGS(WidgetStates)

struct ColorScheme {
    Brightness brightness = Brightness::Dark;
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, tertiary, onTertiary;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, surfaceContainerHighest, onSurfaceVariant;
    QColor outline, outlineVariant, shadow, scrim;
    QColor inverseSurface, onInverseSurface, inversePrimary;
};

// The theme's local palette (dark / light values of the theme's own flag).
struct ThemeInks {
    QColor surface, ink, muted, hairline, error, pill, raised, faint, accent, pinkInk;
    static ThemeInks of(bool isDark);
};

// Filled (elevated), outlined and text buttons. Colours are resolved from the interaction states,
// disabled first, then pressed, then hovered.
struct ButtonStyle {
    enum class Kind { Elevated, Outlined, Text };
    Kind kind = Kind::Elevated;
    bool isDark = true;
    ThemeInks inks;
    TextStyle text;
    QMarginsF padding;
    double minHeight = 0;
    double radius = 14;

    QColor background(WidgetStates states) const;
    QColor foreground(WidgetStates states) const;
    QColor overlay(WidgetStates states) const;
    QColor side(WidgetStates states) const; // 1-pixel outline; transparent when there is none
};

struct BorderLook {
    QColor color;
    double width = 1;
    double radius = 16;
};

struct SwitchStyle {
    ThemeInks inks;
    QColor thumb(WidgetStates states) const;
    QColor track(WidgetStates states) const;
    QColor trackOutline(WidgetStates states) const;
};

struct CheckboxStyle {
    ThemeInks inks;
    QColor fill(WidgetStates states) const;
    QColor check = argb(Palette::nearBlack);
    double radius = 6;
    double sideWidth = 1.5;
    QColor side; // muted
};

struct RadioStyle {
    ThemeInks inks;
    QColor fill(WidgetStates states) const;
};

struct InputStyle {
    bool isDark = true;
    ThemeInks inks;
    QColor fill;
    TextStyle hint;
    QMarginsF padding{16, 14, 16, 14};
    BorderLook border(WidgetStates states) const; // error wins over focus
};

struct ChipStyle {
    QColor background, disabledBackground, selectedBackground, checkMark, side;
    QMarginsF padding{12, 6, 12, 6};
    double radius = 999;
    TextStyle label, secondaryLabel;
};

struct SliderStyle {
    QColor activeTrack, inactiveTrack, thumb, overlay, valueIndicator;
    TextStyle valueLabel;
};

struct DialogStyle {
    QColor background;
    double radius = 22;
    TextStyle title, content;
};

struct SheetStyle {
    QColor background;
    double topRadius = 22;
};

struct SnackBarStyle {
    QColor background, actionText;
    TextStyle content;
    double radius = 16;
    bool floating = true;
};

struct TooltipStyle {
    QColor background;
    double radius = 12;
    TextStyle text;
};

struct TabBarStyle {
    QColor indicator, selectedLabel, unselectedLabel;
    TextStyle selected, unselected;
};

struct ProgressStyle {
    QColor color, linearTrack, circularTrack;
};

struct ThemeData {
    bool isDark = true;
    ColorScheme scheme;
    ThemeInks inks;
    QColor canvas;
    QColor pageBackground; // transparent: the gradient background shows through every page
    QString fontFamily;
    TextTheme textTheme;

    double iconSize = 22;
    QColor iconColor;
    QColor dividerColor;
    double dividerSpace = 1, dividerThickness = 0.6;
    QColor appBarBackground, appBarForeground;
    TextStyle appBarTitle;
    QColor cardColor;
    double cardRadius = 24;
    ChipStyle chip;
    ButtonStyle elevatedButton, outlinedButton, textButton;
    SwitchStyle switches;
    CheckboxStyle checkbox;
    RadioStyle radio;
    SliderStyle slider;
    InputStyle input;
    DialogStyle dialog;
    SheetStyle sheet;
    SnackBarStyle snackBar;
    TooltipStyle tooltip;
    TabBarStyle tabBar;
    ProgressStyle progress;
    QColor fabBackground, fabForeground;
    double fabElevation = 4;

    QPalette palette() const;
    QFont font() const;
    QString styleSheet() const;
};

class AppTheme {
public:
    AppTheme() = delete;

    static const ThemeData &light();
    static const ThemeData &dark();
    static const ThemeData &of(Brightness brightness);

    // Installs the theme on the whole application (palette, font, style, and the style sheet of the
    // few controls it styles, set on each of them rather than on the application) and writes
    // AppColors::uiBrightness first, so everything repainting afterwards sees the new inks.
    static void apply(QApplication *app, Brightness brightness);
    // Installs the theme on one widget tree only (previews, tests); also writes the global switch.
    static void apply(QWidget *root, Brightness brightness);

    // The theme in force for `widget`: the nearest tree the theme was applied to, else the
    // application's theme (dark before any apply).
    static const ThemeData &themeOf(const QWidget *widget);
    static bool isDark(const QWidget *widget);
    static QColor onSurface(const QWidget *widget);
    static QColor onSurfaceMuted(const QWidget *widget);

    // Dynamic properties understood by the theme: "variant" on QPushButton ("outlined", "text"),
    // "error" (bool) on QLineEdit.
    static constexpr const char *variantProperty = "variant";
    static constexpr const char *errorProperty = "error";
};

// The style of the application: Fusion with the brand's text fields, check boxes and radio buttons.
class AppStyle : public QProxyStyle {
    Q_OBJECT
public:
    AppStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
    QRect subElementRect(SubElement element, const QStyleOption *option,
                         const QWidget *widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    void polish(QWidget *widget) override;
    using QProxyStyle::polish;
};

} // namespace kav::app
