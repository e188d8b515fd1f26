#pragma once
// Small shared pieces of the design kit: the muted ink, following the brightness, the keyboard focus
// ring, the top-rounded outline of sheets and panels, the slim scroll bar and swapping a holder's one
// child.
#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include <functional>

class QObject;
class QPainter;
class QWidget;

namespace kav::app {

// The theme's on-surface ink for the brightness in force.
QColor surfaceInk();

// The theme's muted text ink (on-surface variant, or on-surface when the scheme has none) for the
// brightness in force.
QColor mutedInk();

// Runs `refresh` now and whenever the global brightness changes, for as long as `owner` lives: the
// one way a widget follows the theme.
void followBrightness(QObject *owner, std::function<void()> refresh);

// The keyboard focus ring: a 2-pixel line in the focus accent (Brand::focus) just inside `box`, with
// corner radius `radius` (a negative radius draws a full pill or circle), and a line inside it that
// keeps it apart from the control's `face` (the colour the control paints under the ring; invalid for
// a see-through control): a 1-pixel line in the page colour, or, on a face the accent does not stand
// out from (a lime button, a switch that is on), a 2-pixel band in an ink that does.
void paintFocusRing(QPainter &painter, const QRectF &box, double radius, const QColor &face = {});
inline constexpr double kFocusRingWidth = 2;
// The least contrast of the ring against what lies next to it: the page round the control and the
// control's face (or the band that parts them).
inline constexpr double kFocusRingContrast = 3.0;

// The inks of the focus ring for a control whose face is `face`, in the brightness in force: the ring,
// and the band inside it (invalid when the ring stands out from the face by itself).
struct FocusRingInks {
    QColor ring;
    QColor band;
};
FocusRingInks focusRingInks(const QColor &face = {});

// A chevron (an open arrow head) pointing in `direction`, centred on `centre`: `length` along its
// open side, half that deep, stroked `stroke` wide in `ink` with round ends. The back and drop-down
// arrows are drawn with it rather than with a glyph.
void paintChevron(QPainter &painter, const QPointF &centre, double length, double stroke,
                  Qt::ArrowType direction, const QColor &ink);

// The outline of a box whose top corners are rounded by `radius` and whose bottom corners are square.
QPainterPath topRoundedPath(const QRectF &box, double radius);

// The style sheet of a slim scroll bar without arrows in `ink` (vertical, or horizontal for views that
// scroll sideways), set on the bar itself: a style sheet on the scroll area would style (and restyle,
// at every change of parent) every widget of the page in it.
QString scrollBarStyleSheet(const QColor &ink, Qt::Orientation orientation = Qt::Vertical);

// Repaints `widget` whenever it gains or loses the keyboard focus or the pointer, for widgets that
// draw the focus ring and the hover tint themselves.
void repaintOnFocusAndHover(QWidget *widget);

// Moves keyboard focus to the next (or previous) Tab stop inside `scope`, in focus-chain order,
// wrapping at the ends, so that focus stays inside it (an open drawer, the top route). Returns false
// when `scope` holds no Tab stop.
bool cycleFocusWithin(QWidget *scope, bool next);
// The same over several scopes, in their order (a page, then a notice shown over it).
bool cycleFocusWithin(const QList<QWidget *> &scopes, bool next);

// Keeps the keyboard focus inside `host` clear of the bars that float over its scrolling content:
// when a widget in a scroll area takes the focus and lies (partly) under one of `overlays()`, the area
// scrolls it into the free band between them.
void keepFocusClearOf(QWidget *host, std::function<QList<QWidget *>()> overlays);

// The texts `widget` shows through its labels (the kit's painted labels and QLabel), in creation order,
// joined by ", ": the accessible name of a tappable box that has none of its own.
QString textWithin(const QWidget *widget);

// Makes `child` the one widget of `holder`'s layout, deleting the one it had (`current`, updated).
void setChild(QWidget *holder, QWidget *&current, QWidget *child);

// setVisible(shown), without the cost of showing early: a widget in a parent that is not on screen
// yet, and not hidden on purpose, already shows with its parent; setVisible(true) would polish it and
// lay it out at once, at a size it may never have.
void setShown(QWidget *widget, bool shown);

} // namespace kav::app
