#include "presentation/kit/matrix_view.h"

#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/kit.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace kav::app {

namespace {

constexpr int kColumnWidth = 176;
constexpr int kColumnGap = Space::sm;
constexpr int kHeaderHeight = 36;
constexpr int kCellHeight = 40;
constexpr int kCellGap = Space::xs;
// Room around the cells for the focus ring and the page's edge.
constexpr int kPadding = Space::xs;
constexpr double kCellRadius = 8;
// The heat ink's opacity for the smallest and the largest count.
constexpr int kHeatAlphaLow = 40;
constexpr int kHeatAlphaHigh = 170;
// A given opaque colour is laid over the page at this opacity so the label stays readable.
constexpr double kGivenOpacity = 0.45;

} // namespace

MatrixView::MatrixView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(tr("Matrix"));
    followBrightness(this, [this] {
        verticalScrollBar()->setStyleSheet(scrollBarStyleSheet(mutedInk()));
        horizontalScrollBar()->setStyleSheet(scrollBarStyleSheet(mutedInk(), Qt::Horizontal));
        viewport()->update();
    });
}

void MatrixView::setColumns(const QList<MatrixColumn> &columns)
{
    const QString current = currentCell();
    m_columns = columns;
    m_maxCount = 0;
    m_tallest = 0;
    for (const MatrixColumn &column : m_columns) {
        m_tallest = std::max(m_tallest, int(column.cells.size()));
        for (const MatrixCell &cell : column.cells)
            m_maxCount = std::max(m_maxCount, cell.count);
    }
    m_hovered = {};
    m_pressed = {};
    m_current = {};
    const Place kept = placeOf(current);
    moveTo(kept.valid() ? kept : firstPlace());
    updateScrollBars();
    updateGeometry();
    viewport()->update();
    if (currentCell() != current)
        Q_EMIT currentChanged(currentCell());
}

QString MatrixView::currentCell() const
{
    const MatrixCell *cell = cellAtPlace(m_current);
    return cell ? cell->id : QString();
}

void MatrixView::setCurrentCell(const QString &id)
{
    const Place place = placeOf(id);
    if (!place.valid() || place == m_current)
        return;
    moveTo(place);
    Q_EMIT currentChanged(id);
}

const MatrixCell *MatrixView::cellAtPlace(Place place) const
{
    if (place.column < 0 || place.column >= m_columns.size())
        return nullptr;
    const QList<MatrixCell> &cells = m_columns.at(place.column).cells;
    return place.row >= 0 && place.row < cells.size() ? &cells.at(place.row) : nullptr;
}

MatrixView::Place MatrixView::placeOf(const QString &id) const
{
    if (id.isEmpty())
        return {};
    for (int c = 0; c < m_columns.size(); ++c) {
        const QList<MatrixCell> &cells = m_columns.at(c).cells;
        for (int r = 0; r < cells.size(); ++r) {
            if (cells.at(r).id == id)
                return {c, r};
        }
    }
    return {};
}

QSize MatrixView::contentSize() const
{
    const int n = int(m_columns.size());
    if (n == 0)
        return {0, 0};
    return {2 * kPadding + n * kColumnWidth + (n - 1) * kColumnGap,
            2 * kPadding + kHeaderHeight + std::max(0, m_tallest * (kCellHeight + kCellGap) - kCellGap)};
}

QRect MatrixView::contentRect(Place place) const
{
    return {kPadding + place.column * (kColumnWidth + kColumnGap),
            kPadding + kHeaderHeight + place.row * (kCellHeight + kCellGap), kColumnWidth, kCellHeight};
}

QRect MatrixView::cellRect(const QString &id) const
{
    const Place place = placeOf(id);
    if (!place.valid())
        return {};
    return contentRect(place).translated(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

MatrixView::Place MatrixView::placeAt(const QPoint &point) const
{
    const QPoint at = point + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const int x = at.x() - kPadding;
    const int y = at.y() - kPadding - kHeaderHeight;
    if (x < 0 || y < 0)
        return {};
    const int column = x / (kColumnWidth + kColumnGap);
    const int row = y / (kCellHeight + kCellGap);
    if (x % (kColumnWidth + kColumnGap) >= kColumnWidth || y % (kCellHeight + kCellGap) >= kCellHeight)
        return {};
    const Place place{column, row};
    return cellAtPlace(place) ? place : Place{};
}

QString MatrixView::cellAt(const QPoint &point) const
{
    const MatrixCell *cell = cellAtPlace(placeAt(point));
    return cell ? cell->id : QString();
}

QColor MatrixView::fillOf(const MatrixCell &cell) const
{
    if (cell.colour && cell.colour->isValid())
        return cell.colour->alpha() == 255 ? AppColors::withOpacity(*cell.colour, kGivenOpacity)
                                           : *cell.colour;
    if (cell.count <= 0 || m_maxCount <= 0)
        return Brand::glassFill();
    const double t = double(cell.count) / m_maxCount;
    return AppColors::withAlpha(AppColors::errorInk(),
                                int(std::lround(kHeatAlphaLow + (kHeatAlphaHigh - kHeatAlphaLow) * t)));
}

QColor MatrixView::cellFill(const QString &id) const
{
    const MatrixCell *cell = cellAtPlace(placeOf(id));
    return cell ? fillOf(*cell) : QColor();
}

MatrixView::Place MatrixView::firstPlace() const
{
    for (int c = 0; c < m_columns.size(); ++c) {
        if (!m_columns.at(c).cells.isEmpty())
            return {c, 0};
    }
    return {};
}

MatrixView::Place MatrixView::lastPlace() const
{
    for (int c = int(m_columns.size()) - 1; c >= 0; --c) {
        if (!m_columns.at(c).cells.isEmpty())
            return {c, int(m_columns.at(c).cells.size()) - 1};
    }
    return {};
}

MatrixView::Place MatrixView::besideOf(Place from, int step) const
{
    for (int c = from.column + step; c >= 0 && c < m_columns.size(); c += step) {
        const int size = int(m_columns.at(c).cells.size());
        if (size > 0)
            return {c, std::min(m_wantedRow, size - 1)};
    }
    return from;
}

void MatrixView::moveTo(Place place, bool keepWantedRow)
{
    m_current = place;
    if (!keepWantedRow)
        m_wantedRow = std::max(0, place.row);
    updateAccessibleDescription();
    viewport()->update();
}

void MatrixView::ensureCurrentVisible()
{
    if (!m_current.valid())
        return;
    // A little beyond the cell, so its focus ring shows too.
    const QRect cell = contentRect(m_current).adjusted(-kPadding, -kPadding, kPadding, kPadding);
    const QSize view = viewport()->size();
    QScrollBar *h = horizontalScrollBar();
    QScrollBar *v = verticalScrollBar();
    if (cell.left() < h->value())
        h->setValue(cell.left());
    else if (cell.right() + 1 > h->value() + view.width())
        h->setValue(cell.right() + 1 - view.width());
    // The column titles stay in view above the top row.
    const int top = m_current.row == 0 ? 0 : cell.top();
    if (top < v->value())
        v->setValue(top);
    else if (cell.bottom() + 1 > v->value() + view.height())
        v->setValue(cell.bottom() + 1 - view.height());
    // The page around the view may scroll too (the view takes its whole height there).
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(w);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(this))
            continue;
        const QRect shown = cell.translated(-h->value(), -v->value());
        const QPoint centre = viewport()->mapTo(area->widget(), shown.center());
        area->ensureVisible(centre.x(), centre.y(), shown.width() / 2 + Space::sm,
                            shown.height() / 2 + Space::sm);
        break;
    }
}

void MatrixView::updateScrollBars()
{
    const QSize content = contentSize();
    const QSize view = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
    horizontalScrollBar()->setPageStep(view.width());
    horizontalScrollBar()->setSingleStep(kColumnWidth / 4);
    verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
    verticalScrollBar()->setPageStep(view.height());
    verticalScrollBar()->setSingleStep(kCellHeight / 2);
}

void MatrixView::updateAccessibleDescription()
{
    const MatrixCell *cell = cellAtPlace(m_current);
    if (!cell) {
        setAccessibleDescription(QString());
        return;
    }
    const MatrixColumn &column = m_columns.at(m_current.column);
    setAccessibleDescription(tr("%1, count %2, %3, %4 of %5")
                                 .arg(cell->label.isEmpty() ? cell->id : cell->label)
                                 .arg(cell->count)
                                 .arg(column.title)
                                 .arg(m_current.row + 1)
                                 .arg(column.cells.size()));
}

QSize MatrixView::sizeHint() const
{
    const int frame = 2 * frameWidth();
    const int width = contentSize().width() + frame;
    return {width, heightForWidth(width)};
}

QSize MatrixView::minimumSizeHint() const
{
    const int frame = 2 * frameWidth();
    const QSize content = contentSize();
    return {std::min(content.width(), 2 * kPadding + kColumnWidth) + frame,
            std::min(content.height(), 2 * kPadding + kHeaderHeight + kCellHeight) + frame +
                horizontalScrollBar()->sizeHint().height()};
}

int MatrixView::heightForWidth(int width) const
{
    const int frame = 2 * frameWidth();
    const QSize content = contentSize();
    const int bar = content.width() > width - frame ? horizontalScrollBar()->sizeHint().height() : 0;
    return content.height() + frame + bar;
}

void MatrixView::paintEvent(QPaintEvent *)
{
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    const QPoint offset(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    const QRect visible = viewport()->rect();
    const TextStyle title = BrandText::label(mutedInk(), TypeSize::caption, 600);
    const TextStyle label = BrandText::body(TypeSize::label, surfaceInk(), 500);
    const TextStyle count = BrandText::mono(TypeSize::caption, surfaceInk(), 500);
    const QFont titleFont = title.font();
    const QFont labelFont = label.font();
    const QFont countFont = count.font();
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF labelMetrics(labelFont);
    const QFontMetricsF countMetrics(countFont);
    const bool focused = hasFocus();

    for (int c = 0; c < m_columns.size(); ++c) {
        const MatrixColumn &column = m_columns.at(c);
        const QRect header(kPadding + c * (kColumnWidth + kColumnGap) + offset.x(), kPadding + offset.y(),
                           kColumnWidth, kHeaderHeight);
        if (header.right() < visible.left() || header.left() > visible.right())
            continue;
        painter.setFont(titleFont);
        painter.setPen(title.color);
        const QRectF titleBox = QRectF(header).adjusted(Space::xs, 0, -Space::xs, -Space::xs);
        painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignBottom,
                         titleMetrics.elidedText(column.title, Qt::ElideRight, titleBox.width()));
        for (int r = 0; r < column.cells.size(); ++r) {
            const Place place{c, r};
            const QRectF box = QRectF(contentRect(place).translated(offset));
            if (!box.intersects(visible))
                continue;
            const MatrixCell &cell = column.cells.at(r);
            const bool current = place == m_current;
            painter.setPen(QPen(current ? AppColors::withAlpha(surfaceInk(), 140) : Brand::glassBorder(), 1));
            painter.setBrush(fillOf(cell));
            painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kCellRadius, kCellRadius);
            if (place == m_hovered) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(AppColors::withOpacity(surfaceInk(), 0.06));
                painter.drawRoundedRect(box, kCellRadius, kCellRadius);
            }
            const QRectF inner = box.adjusted(Space::sm + Space::xxs, 0, -(Space::sm + Space::xxs), 0);
            const QString number = QString::number(cell.count);
            const double numberWidth = countMetrics.horizontalAdvance(number);
            painter.setFont(countFont);
            painter.setPen(count.color);
            painter.drawText(inner, Qt::AlignRight | Qt::AlignVCenter, number);
            painter.setFont(labelFont);
            painter.setPen(label.color);
            const double labelWidth = std::max(0.0, inner.width() - numberWidth - Space::sm);
            painter.drawText(QRectF(inner.left(), inner.top(), labelWidth, inner.height()),
                             Qt::AlignLeft | Qt::AlignVCenter,
                             labelMetrics.elidedText(cell.label.isEmpty() ? cell.id : cell.label,
                                                     Qt::ElideRight, labelWidth));
            if (current && focused)
                paintFocusRing(painter,
                               box.adjusted(-kPadding + 1, -kPadding + 1, kPadding - 1, kPadding - 1),
                               kCellRadius + kPadding - 1);
        }
    }
}

void MatrixView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void MatrixView::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (!m_current.valid() || (modifiers != Qt::NoModifier && modifiers != Qt::ControlModifier)) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const bool ctrl = modifiers == Qt::ControlModifier;
    const int size = int(m_columns.at(m_current.column).cells.size());
    Place to = m_current;
    bool keepWantedRow = false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (ctrl)
            break;
        Q_EMIT cellActivated(currentCell());
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
        if (ctrl)
            break;
        to = besideOf(m_current, event->key() == Qt::Key_Left ? -1 : 1);
        keepWantedRow = true;
        break;
    case Qt::Key_Up:
        if (ctrl)
            break;
        to.row = std::max(0, m_current.row - 1);
        break;
    case Qt::Key_Down:
        if (ctrl)
            break;
        to.row = std::min(size - 1, m_current.row + 1);
        break;
    case Qt::Key_Home:
        to = ctrl ? firstPlace() : Place{m_current.column, 0};
        break;
    case Qt::Key_End:
        to = ctrl ? lastPlace() : Place{m_current.column, size - 1};
        break;
    default:
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
    if (to == m_current)
        return;
    moveTo(to, keepWantedRow);
    ensureCurrentVisible();
    Q_EMIT currentChanged(currentCell());
}

void MatrixView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_pressed = placeAt(event->position().toPoint());
    event->accept();
}

void MatrixView::mouseMoveEvent(QMouseEvent *event)
{
    const Place hovered = placeAt(event->position().toPoint());
    if (!(hovered == m_hovered)) {
        m_hovered = hovered;
        viewport()->setCursor(hovered.valid() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        viewport()->update();
    }
}

void MatrixView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    const Place at = placeAt(event->position().toPoint());
    const Place pressed = m_pressed;
    m_pressed = {};
    if (!at.valid() || !(at == pressed))
        return;
    if (!(at == m_current)) {
        moveTo(at);
        Q_EMIT currentChanged(currentCell());
    }
    ensureCurrentVisible();
    Q_EMIT cellActivated(currentCell());
}

bool MatrixView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Leave && m_hovered.valid()) {
        m_hovered = {};
        viewport()->update();
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void MatrixView::focusInEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusInEvent(event);
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        ensureCurrentVisible();
    viewport()->update();
}

void MatrixView::focusOutEvent(QFocusEvent *event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

} // namespace kav::app
