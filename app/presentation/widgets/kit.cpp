#include "presentation/widgets/kit.h"

#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/text_label.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace kav::app {

QColor surfaceInk()
{
    return AppTheme::of(AppColors::uiBrightness()).scheme.onSurface;
}

QColor mutedInk()
{
    const ColorScheme &scheme = AppTheme::of(AppColors::uiBrightness()).scheme;
    return scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface;
}

void followBrightness(QObject *owner, std::function<void()> refresh)
{
    refresh();
    QObject::connect(AppColors::notifier(), &AppColorsNotifier::brightnessChanged, owner,
                     [refresh = std::move(refresh)] { refresh(); });
}

FocusRingInks focusRingInks(const QColor &face)
{
    FocusRingInks inks{Brand::focus(), {}};
    // A face mostly see-through shows the page, which the ring stands out from.
    if (!face.isValid() || face.alpha() < 128 ||
        AppColors::contrastRatio(inks.ring, face) >= kFocusRingContrast)
        return inks;
    // The ink that stands out most from both the face and the ring.
    double best = 0;
    for (const QColor &candidate : {argb(Palette::nearBlack), argb(Palette::white)}) {
        const double least = std::min(AppColors::contrastRatio(candidate, face),
                                      AppColors::contrastRatio(candidate, inks.ring));
        if (least > best) {
            best = least;
            inks.band = candidate;
        }
    }
    return inks;
}

void paintFocusRing(QPainter &painter, const QRectF &box, double radius, const QColor &face)
{
    const FocusRingInks inks = focusRingInks(face);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(1.0);
    const double inset = kFocusRingWidth / 2;
    const QRectF ring = box.adjusted(inset, inset, -inset, -inset);
    const double r = radius < 0 ? std::min(ring.width(), ring.height()) / 2
                                : std::min({radius, ring.width() / 2, ring.height() / 2});
    painter.setPen(QPen(inks.ring, kFocusRingWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ring, r, r);
    // Just inside, a thin line in the page colour keeps the ring apart from the face; on a face of
    // about the ring's own lightness a wider band in a contrasting ink does.
    const double bandWidth = inks.band.isValid() ? kFocusRingWidth : 1.0;
    const double bandInset = kFocusRingWidth / 2 + bandWidth / 2;
    const QRectF gap = ring.adjusted(bandInset, bandInset, -bandInset, -bandInset);
    const double gapRadius = std::max(0.0, r - bandInset);
    const QColor band = inks.band.isValid()
                            ? inks.band
                            : (AppColors::isDarkUi() ? argb(Palette::nearBlack) : argb(Palette::white));
    painter.setPen(QPen(band, bandWidth));
    painter.drawRoundedRect(gap, gapRadius, gapRadius);
    painter.restore();
}

void paintChevron(QPainter &painter, const QPointF &centre, double length, double stroke,
                  Qt::ArrowType direction, const QColor &ink)
{
    const double half = length / 2;
    const double depth = length / 2;
    // Drawn pointing left, then turned.
    QPainterPath path;
    path.moveTo(depth / 2, -half);
    path.lineTo(-depth / 2, 0);
    path.lineTo(depth / 2, half);
    double angle = 0;
    switch (direction) {
    case Qt::RightArrow:
        angle = 180;
        break;
    case Qt::UpArrow:
        angle = 90;
        break;
    case Qt::DownArrow:
        angle = -90;
        break;
    default:
        break;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(centre);
    painter.rotate(angle);
    QPen pen(ink, stroke);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

QPainterPath topRoundedPath(const QRectF &box, double radius)
{
    QPainterPath path;
    const double r = std::max(0.0, std::min({radius, box.width() / 2, box.height()}));
    path.moveTo(box.left(), box.bottom());
    path.lineTo(box.left(), box.top() + r);
    path.arcTo(QRectF(box.left(), box.top(), 2 * r, 2 * r), 180, -90);
    path.lineTo(box.right() - r, box.top());
    path.arcTo(QRectF(box.right() - 2 * r, box.top(), 2 * r, 2 * r), 90, -90);
    path.lineTo(box.right(), box.bottom());
    path.closeSubpath();
    return path;
}

QString scrollBarStyleSheet(const QColor &ink, Qt::Orientation orientation)
{
    const QString rest = AppColors::withAlpha(ink, 60).name(QColor::HexArgb);
    const QString hover = AppColors::withAlpha(ink, 110).name(QColor::HexArgb);
    if (orientation == Qt::Horizontal)
        return QStringLiteral(
                   "QScrollBar:horizontal { background: transparent; height: 10px; margin: 0 4px 2px 4px; }"
                   " QScrollBar::handle:horizontal { background: %1; border-radius: 4px; min-width: 36px; }"
                   " QScrollBar::handle:horizontal:hover { background: %2; }"
                   " QScrollBar::add-line:horizontal, QScrollBar::sub-line:horizontal"
                   " { width: 0; border: none; background: none; }"
                   " QScrollBar::add-page:horizontal, QScrollBar::sub-page:horizontal { background: none; }")
            .arg(rest, hover);
    return QStringLiteral(
               "QScrollBar:vertical { background: transparent; width: 10px; margin: 4px 2px 4px 0; }"
               " QScrollBar::handle:vertical { background: %1; border-radius: 4px; min-height: 36px; }"
               " QScrollBar::handle:vertical:hover { background: %2; }"
               " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical"
               " { height: 0; border: none; background: none; }"
               " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
        .arg(rest, hover);
}

namespace {

class FocusHoverRepainter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::Enter:
        case QEvent::Leave:
        case QEvent::HoverEnter:
        case QEvent::HoverLeave:
            static_cast<QWidget *>(watched)->update();
            break;
        default:
            break;
        }
        return false;
    }
};

} // namespace

void repaintOnFocusAndHover(QWidget *widget)
{
    widget->setAttribute(Qt::WA_Hover);
    widget->installEventFilter(new FocusHoverRepainter(widget));
}

bool cycleFocusWithin(QWidget *scope, bool next)
{
    return cycleFocusWithin(QList<QWidget *>{scope}, next);
}

bool cycleFocusWithin(const QList<QWidget *> &scopes, bool next)
{
    QList<QWidget *> stops;
    for (QWidget *scope : scopes) {
        if (!scope || !scope->isVisible())
            continue;
        for (QWidget *w = scope->nextInFocusChain(); w && w != scope; w = w->nextInFocusChain()) {
            if (scope->isAncestorOf(w) && w->isVisibleTo(scope) && w->isEnabled() &&
                (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !stops.contains(w))
                stops.append(w);
        }
    }
    if (stops.isEmpty())
        return false;
    const qsizetype at = stops.indexOf(QApplication::focusWidget());
    qsizetype to = 0;
    if (at < 0)
        to = next ? 0 : stops.size() - 1;
    else
        to = (at + (next ? 1 : stops.size() - 1)) % stops.size();
    stops.at(to)->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void setChild(QWidget *holder, QWidget *&current, QWidget *child)
{
    if (child == current)
        return;
    if (current) {
        holder->layout()->removeWidget(current);
        delete current;
    }
    current = child;
    if (current)
        holder->layout()->addWidget(current);
}

void setShown(QWidget *widget, bool shown)
{
    if (shown && !widget->isWindow() && !widget->isHidden() && !widget->isVisible())
        return;
    widget->setVisible(shown);
}

QString textWithin(const QWidget *widget)
{
    QStringList texts;
    for (const QWidget *child : widget->findChildren<QWidget *>()) {
        if (!child->isVisibleTo(widget))
            continue;
        QString text;
        if (auto *painted = qobject_cast<const TextLabel *>(child))
            text = painted->text();
        else if (auto *brand = qobject_cast<const BrandTextLabel *>(child))
            text = brand->plainText();
        else if (auto *label = qobject_cast<const QLabel *>(child);
                 label && label->textFormat() != Qt::RichText)
            text = label->text();
        text = text.simplified();
        if (!text.isEmpty())
            texts << text;
    }
    return texts.join(QStringLiteral(", "));
}

void keepFocusClearOf(QWidget *host, std::function<QList<QWidget *>()> overlays)
{
    auto clear = [host, overlays](QWidget *focus) {
        if (!focus || !host->isAncestorOf(focus) || !focus->isVisible())
            return;
        QScrollArea *area = nullptr;
        for (QWidget *p = focus->parentWidget(); p && p != host && !area; p = p->parentWidget())
            area = qobject_cast<QScrollArea *>(p);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(focus))
            return;
        const QRect viewport(area->viewport()->mapTo(host, QPoint(0, 0)), area->viewport()->size());
        const QRect box(focus->mapTo(host, QPoint(0, 0)), focus->size());
        constexpr int gap = 8;
        int top = viewport.top();
        int bottom = viewport.bottom();
        for (QWidget *overlay : overlays()) {
            if (!overlay || !overlay->isVisible() || overlay->isAncestorOf(focus) ||
                area->isAncestorOf(overlay))
                continue;
            const QRect bar(overlay->mapTo(host, QPoint(0, 0)), overlay->size());
            if (bar.right() < box.left() || bar.left() > box.right() || !bar.intersects(viewport))
                continue;
            if (bar.center().y() < viewport.center().y())
                top = std::max(top, bar.bottom() + gap);
            else
                bottom = std::min(bottom, bar.top() - gap);
        }
        QScrollBar *scroll = area->verticalScrollBar();
        if (box.bottom() > bottom && box.height() <= bottom - top)
            scroll->setValue(scroll->value() + box.bottom() - bottom);
        else if (box.top() < top)
            scroll->setValue(scroll->value() - (top - box.top()));
    };
    // After the scroll area's own scrolling to the focused widget.
    QObject::connect(qApp, &QApplication::focusChanged, host, [host, clear](QWidget *, QWidget *now) {
        if (!now || !host->isAncestorOf(now))
            return;
        QPointer<QWidget> focus(now);
        QTimer::singleShot(0, host, [clear, focus] {
            if (focus && focus->hasFocus())
                clear(focus);
        });
    });
}

} // namespace kav::app
