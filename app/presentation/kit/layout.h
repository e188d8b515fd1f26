#pragma once
// The layout builder of the screen kit: small functions that put a screen together from the kit's
// painted pieces, with spacing, type and ink given only as tokens. A number cannot be passed for a
// gap or a type size, so every screen stays on the one scale of brand.h.
//
//   column(Gap::md, {text(tr("Title"), TextRole::title),
//                    text(detail, TextRole::small, Ink::muted),
//                    row(Gap::sm, {badge(label, colour), stretch(), iconButton(...)})})
//
// Every builder returns a new widget without a parent; the caller's layout takes it over. Colours
// are asked for again at every brightness change.
#include "presentation/theme/brand.h"

#include <QColor>
#include <QLayout>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <variant>

class QBoxLayout;
class QVBoxLayout;

namespace kav::app {

class GlassCard;

// A step of the spacing scale (Space::*): gaps between parts and padding around them.
enum class Gap { none, xxs, xs, sm, md, lg, xl, xxl, xxxl };
int px(Gap gap);

// Padding on each side, in steps of the spacing scale.
struct Insets {
    Gap left = Gap::none, top = Gap::none, right = Gap::none, bottom = Gap::none;
    static Insets all(Gap gap) { return {gap, gap, gap, gap}; }
    static Insets symmetric(Gap horizontal, Gap vertical)
    {
        return {horizontal, vertical, horizontal, vertical};
    }
};

// What a text is: its family, size and weight (TypeSize / BrandText).
enum class TextRole {
    micro,     // 9, tab and chip captions
    caption,   // 11, footnotes and badges
    label,     // 12, secondary lines under a title
    small,     // 13, explanations
    body,      // 14, running text
    strong,    // 14 semi-bold, a row's title
    bodyLarge, // 16
    title,     // 16 semi-bold, a card's title
    pageTitle, // 17 semi-bold
    heading,   // 20 bold, a section's heading
    display,   // 28, a big figure
    mono,      // 12 monospaced, codes and indicators
};
double typeSize(TextRole role);

// The colour of a text or icon, following the brightness.
class Ink {
public:
    enum Kind { normal, muted, faint, accent, danger, success, warning, secondary };
    Ink(Kind kind = normal) : m_kind(kind) {}
    // A colour asked for at every brightness change.
    static Ink custom(std::function<QColor()> colour);
    // A fixed colour (a severity or category colour that is the same in both themes).
    static Ink fixed(const QColor &colour);
    QColor colour() const;

private:
    Kind m_kind;
    std::function<QColor()> m_custom;
};

enum class Wrap { wrap, oneLine };

// The style of `role` in `ink`, read now (for kit pieces that take a TextStyle).
TextStyle textStyle(TextRole role, const Ink &ink = Ink::normal);

// The kit's labels: wrapped by default (a BrandTextLabel, plain text only), else one line cut with an
// ellipsis (a painted TextLabel).
QWidget *text(const QString &value, TextRole role = TextRole::body, Ink ink = Ink::normal,
              Wrap wrap = Wrap::wrap);
// A wrapped text, centred.
QWidget *centredText(const QString &value, TextRole role = TextRole::body, Ink ink = Ink::normal);

// An item of a row or column: a widget (with a stretch factor and alignment), or a stretch.
struct Item {
    Item(QWidget *widget) : widget(widget) {}
    Item(QWidget *widget, int stretch, Qt::Alignment alignment = {})
        : widget(widget), stretch(stretch), alignment(alignment)
    {
    }
    QWidget *widget = nullptr; // nullptr: a stretch
    int stretch = 0;
    Qt::Alignment alignment;
};
// An empty space that takes what is left (in a row: pushes what follows to the right).
Item stretch(int factor = 1);
// A widget that takes the space left (a row's texts between a leading icon and a trailing badge).
inline Item fill(QWidget *widget, int factor = 1)
{
    return Item(widget, factor);
}
// A widget aligned inside its cell (e.g. Qt::AlignTop for a close button beside a tall text).
inline Item aligned(QWidget *widget, Qt::Alignment alignment)
{
    return Item(widget, 0, alignment);
}

// Widgets stacked top to bottom, `gap` apart, no padding.
QWidget *column(Gap gap, std::initializer_list<Item> items);
QWidget *column(Gap gap, const QList<Item> &items);
// Widgets side by side, `gap` apart, centred vertically unless an item says otherwise.
QWidget *row(Gap gap, std::initializer_list<Item> items);
QWidget *row(Gap gap, const QList<Item> &items);
// Widgets left to right, `gap` apart both ways, each at its own width; a line is filled before the
// next begins (filter chips, tag badges). Its height follows the width it is given.
QWidget *flow(Gap gap, const QList<QWidget *> &widgets);
// A widget with padding around it.
QWidget *padded(QWidget *content, Insets insets);

// A glass card around `content`; tappable (a Pressable-like card with Tab and Enter) with `onTap`;
// tinted with `tint` when it is valid (a flagged or busy entry).
GlassCard *card(QWidget *content, Gap padding = Gap::lg, std::function<void()> onTap = {},
                const QColor &tint = {});

// A label/value pair of a stat row; `ink` colours the value.
struct Stat {
    QString label;
    QString value;
    Ink ink = Ink::accent;
};
// Figures side by side in equal shares: each a large value over its muted label.
QWidget *statRow(const QList<Stat> &stats);

// The caption above a group (GlassSectionHeader), with an optional trailing action widget.
QWidget *sectionHeader(const QString &title, QWidget *trailing = nullptr);
// A heading line: an optional icon then a title in `role` (a card's or a section's title).
QWidget *headingLine(const QString &iconName, const QString &title, TextRole role = TextRole::title,
                     Ink iconInk = Ink::accent);
// A tinted label badge (GlassBadge) in `colour`.
QWidget *badge(const QString &label, const QColor &colour);

// The icon sizes of the kit.
enum class IconSize { small, medium, large, xlarge, hero };
double iconPx(IconSize size);
// An icon drawn in `ink`.
QWidget *icon(const QString &name, IconSize size = IconSize::medium, Ink ink = Ink::normal);
// A tinted square tile holding an icon (list rows, card heads): IconSize::large → a 48-pixel tile.
QWidget *iconTile(const QString &name, const QColor &colour, IconSize size = IconSize::large);
// A round icon button (a Pressable: Tab, focus ring, Enter/Space); `accessibleName` is also its tool tip.
QWidget *iconButton(const QString &name, const QString &accessibleName, std::function<void()> onClick,
                    IconSize size = IconSize::medium, Ink ink = Ink::normal);
// A page's floating action button: a 56-pixel lime rounded square holding the icon in near-black (a
// Pressable: Tab, focus ring, Enter/Space); `accessibleName` is also its tool tip.
QWidget *floatingButton(const QString &name, const QString &accessibleName, std::function<void()> onClick);
// A text button in the accent ink (a TextLinkButton).
QWidget *linkButton(const QString &label, std::function<void()> onClick);

// A determinate thin bar, `value` 0..1, filled in `ink` over a faint track; painted by the kit.
class ProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit ProgressBar(double value = 0, Ink ink = Ink::accent, QWidget *parent = nullptr);
    double value() const { return m_value; }
    void setValue(double value);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_value;
    Ink m_ink;
};
ProgressBar *progressBar(double value, Ink ink = Ink::accent);

// A small filled circle in `colour` (a severity marker).
QWidget *severityDot(const QColor &colour);

// Removes and deletes every item (and widget, and nested layout) of `layout`.
void clear(QLayout *layout);

// The layout of flow(): items at their size hints, left to right, wrapping to a new line only when
// the next item would pass the right edge; each line as tall as its tallest item, items centred on it.
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget *parent = nullptr, int spacing = 0);
    ~FlowLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Lays the items out in `rect` (moving them when `apply`); returns the height used.
    int arrange(const QRect &rect, bool apply) const;

    QList<QLayoutItem *> m_items;
    int m_gap;
};

// A page's scrolling column: the widget to put in a page or tab, and the column to fill.
class Column {
public:
    // A column `gap` apart inside a page scroll area padded by `insets`; with `roomForTabBar` the end
    // of the page can scroll out from under a floating tab bar.
    explicit Column(Gap gap = Gap::md, Insets insets = pageInsets(), bool roomForTabBar = true);
    // The insets of a page body: lg at the sides, md on top, xxl below.
    static Insets pageInsets();

    // The scroll area to hand to a page (owned by whoever takes it).
    QWidget *widget() const { return m_scroll; }
    QWidget *content() const { return m_content; }
    void add(QWidget *widget, int stretch = 0, Qt::Alignment alignment = {});
    void addStretch();
    // Removes and deletes everything in the column.
    void clear();
    int count() const;

private:
    QWidget *m_scroll;
    QWidget *m_content;
    QVBoxLayout *m_layout;
};

} // namespace kav::app
