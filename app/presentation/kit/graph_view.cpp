#include "presentation/kit/graph_view.h"

#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/kit.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMap>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace kav::app {

namespace {

constexpr double kBaseRadius = 14;       // graph units, a node of weight 1
constexpr double kArcPerNode = 80;       // graph units of circle per laid-out node
constexpr double kMinCircleRadius = 120; // graph units
constexpr double kLabelWidth = 120;      // widget pixels, labels are elided to it
constexpr double kArrowLength = 7;       // widget pixels
constexpr double kKeyPanStep = 40;       // widget pixels per arrow key press
constexpr double kKeyZoomStep = 1.25;
constexpr double kFocusRingGap = 5; // widget pixels between a disc and its focus ring
// Widget pixels between a disc and its label, which stays clear of the focus ring.
constexpr double kLabelGap = kFocusRingGap + Space::xxs;

double finiteOr(double value, double fallback)
{
    return std::isfinite(value) ? value : fallback;
}

TextStyle labelStyle()
{
    return BrandText::body(TypeSize::caption, surfaceInk(), 500);
}

TextStyle edgeLabelStyle()
{
    return BrandText::body(TypeSize::micro, mutedInk(), 500);
}

} // namespace

GraphView::GraphView(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setAccessibleName(tr("Graph"));
    followBrightness(this, [this] { update(); });
}

void GraphView::setGraph(const QList<GraphNode> &nodes, const QList<GraphEdge> &edges)
{
    m_nodes.clear();
    m_edges.clear();
    m_index.clear();
    m_kinds.clear();
    for (const GraphNode &node : nodes) {
        if (m_index.contains(node.id))
            continue;
        m_index.insert(node.id, int(m_nodes.size()));
        const double weight = std::max(0.0, finiteOr(node.weight, 1));
        m_nodes.append(Node{node, {}, kBaseRadius * std::clamp(std::sqrt(weight), 0.6, 2.0), 0});
        if (!m_kinds.contains(node.kind))
            m_kinds.append(node.kind);
    }
    std::sort(m_kinds.begin(), m_kinds.end());
    for (const GraphEdge &edge : edges) {
        const auto from = m_index.constFind(edge.from);
        const auto to = m_index.constFind(edge.to);
        if (from == m_index.cend() || to == m_index.cend())
            continue;
        m_edges.append(Edge{*from, *to, edge.label, std::max(0.0, finiteOr(edge.weight, 1))});
        ++m_nodes[*from].degree;
        if (*to != *from)
            ++m_nodes[*to].degree;
    }
    layOut();
    m_focusAt = -1;
    m_selected = -1;
    m_hovered = -1;
    m_pressed = -1;
    m_dragging = false;
    fitToView();
    updateAccessibleDescription();
}

void GraphView::layOut()
{
    // Kind, then id: each kind forms one arc of the circle, and Tab follows the circle.
    QList<int> order(m_nodes.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [this](int a, int b) {
        const GraphNode &x = m_nodes.at(a).data;
        const GraphNode &y = m_nodes.at(b).data;
        return x.kind != y.kind ? x.kind < y.kind : x.id < y.id;
    });
    m_order = order;

    // The box around the given positions, kept by hand: QRectF::united drops a box of no size.
    QList<int> free;
    std::optional<QRectF> placed;
    for (int i : order) {
        Node &node = m_nodes[i];
        const std::optional<QPointF> &given = node.data.position;
        if (!given || !std::isfinite(given->x()) || !std::isfinite(given->y())) {
            free.append(i);
            continue;
        }
        node.at = *given;
        if (!placed) {
            placed = QRectF(node.at, node.at);
        } else {
            placed->setLeft(std::min(placed->left(), node.at.x()));
            placed->setRight(std::max(placed->right(), node.at.x()));
            placed->setTop(std::min(placed->top(), node.at.y()));
            placed->setBottom(std::max(placed->bottom(), node.at.y()));
        }
    }
    if (free.isEmpty())
        return;
    const QPointF centre = placed ? placed->center() : QPointF();
    if (free.size() == 1 && !placed) {
        m_nodes[free.first()].at = centre;
        return;
    }
    double radius = std::max(kMinCircleRadius, free.size() * kArcPerNode / (2 * std::numbers::pi));
    if (placed) // around the given nodes rather than through them
        radius = std::max(radius, std::hypot(placed->width(), placed->height()) / 2 + kArcPerNode);
    for (int k = 0; k < free.size(); ++k) {
        // Clockwise from the top.
        const double angle = -std::numbers::pi / 2 + 2 * std::numbers::pi * k / free.size();
        m_nodes[free.at(k)].at = centre + QPointF(std::cos(angle), std::sin(angle)) * radius;
    }
}

std::optional<QPointF> GraphView::nodePosition(const QString &id) const
{
    const auto it = m_index.constFind(id);
    if (it == m_index.cend())
        return std::nullopt;
    return m_nodes.at(*it).at;
}

QRectF GraphView::discOf(const Node &node) const
{
    const QPointF centre = toWidget(node.at);
    const double r = node.radius * m_zoom;
    return {centre.x() - r, centre.y() - r, 2 * r, 2 * r};
}

QRectF GraphView::nodeRect(const QString &id) const
{
    const auto it = m_index.constFind(id);
    return it == m_index.cend() ? QRectF() : discOf(m_nodes.at(*it));
}

int GraphView::indexAt(const QPointF &point) const
{
    // Later nodes are drawn on top, so they win.
    for (int i = int(m_nodes.size()) - 1; i >= 0; --i) {
        const Node &node = m_nodes.at(i);
        const QPointF d = point - toWidget(node.at);
        const double r = node.radius * m_zoom;
        if (d.x() * d.x() + d.y() * d.y() <= r * r)
            return i;
    }
    return -1;
}

QString GraphView::nodeAt(const QPoint &point) const
{
    const int i = indexAt(QPointF(point));
    return i < 0 ? QString() : m_nodes.at(i).data.id;
}

QStringList GraphView::keyboardOrder() const
{
    QStringList ids;
    for (int i : m_order)
        ids.append(m_nodes.at(i).data.id);
    return ids;
}

void GraphView::setView(double zoom, const QPointF &pan)
{
    m_zoom = std::clamp(finiteOr(zoom, 1), kMinZoom, kMaxZoom);
    m_pan = pan;
    userMovedView();
}

void GraphView::zoomBy(double factor, const QPointF &anchor)
{
    const double zoom = std::clamp(m_zoom * finiteOr(factor, 1), kMinZoom, kMaxZoom);
    const QPointF graph = (anchor - m_pan) / m_zoom;
    m_zoom = zoom;
    m_pan = anchor - graph * m_zoom;
    userMovedView();
}

void GraphView::panBy(const QPointF &delta)
{
    m_pan += delta;
    userMovedView();
}

void GraphView::userMovedView()
{
    m_fitted = false;
    update();
}

void GraphView::fitToView()
{
    m_fitted = true;
    if (m_nodes.isEmpty()) {
        m_zoom = 1;
        m_pan = QPointF(width() / 2.0, height() / 2.0);
        update();
        return;
    }
    QRectF bounds;
    for (const Node &node : m_nodes) {
        const QRectF disc(node.at.x() - node.radius, node.at.y() - node.radius, 2 * node.radius,
                          2 * node.radius);
        bounds = bounds.isNull() ? disc : bounds.united(disc);
    }
    // Room for the labels, which keep their size whatever the zoom: half a label on either side and
    // one line below. Without labels the discs alone are fitted.
    const double labelHeight = QFontMetricsF(labelStyle().font()).height();
    const QRectF room = m_labelsShown ? QRectF(rect()).adjusted(kLabelWidth / 2 + Space::sm, Space::lg,
                                                                -kLabelWidth / 2 - Space::sm,
                                                                -(labelHeight + kLabelGap + Space::sm))
                                      : QRectF(rect()).adjusted(Space::md, Space::md, -Space::md, -Space::md);
    double zoom = kFitMaxZoom;
    if (room.width() > 0 && room.height() > 0)
        zoom = std::min({zoom, room.width() / bounds.width(), room.height() / bounds.height()});
    else
        zoom = kMinZoom;
    m_zoom = std::clamp(zoom, kMinZoom, kFitMaxZoom);
    m_pan = room.center() - bounds.center() * m_zoom;
    update();
}

QString GraphView::focusedNode() const
{
    return m_focusAt < 0 ? QString() : m_nodes.at(m_order.at(m_focusAt)).data.id;
}

QString GraphView::selectedNode() const
{
    return m_selected < 0 ? QString() : m_nodes.at(m_selected).data.id;
}

void GraphView::setSelectedNode(const QString &id)
{
    m_selected = m_index.value(id, -1);
    update();
}

void GraphView::focusOrderAt(int at)
{
    if (at == m_focusAt)
        return;
    m_focusAt = at;
    if (at >= 0)
        ensureVisible(m_order.at(at));
    updateAccessibleDescription();
    update();
    if (at >= 0)
        Q_EMIT nodeFocused(focusedNode());
}

void GraphView::ensureVisible(int node)
{
    const QRectF disc =
        discOf(m_nodes.at(node)).adjusted(-kFocusRingGap, -kFocusRingGap, kFocusRingGap, kFocusRingGap);
    const QRectF room = QRectF(rect()).adjusted(Space::sm, Space::sm, -Space::sm, -Space::sm);
    QPointF delta;
    if (disc.left() < room.left())
        delta.rx() = room.left() - disc.left();
    else if (disc.right() > room.right())
        delta.rx() = room.right() - disc.right();
    if (disc.top() < room.top())
        delta.ry() = room.top() - disc.top();
    else if (disc.bottom() > room.bottom())
        delta.ry() = room.bottom() - disc.bottom();
    if (!delta.isNull())
        panBy(delta);
}

void GraphView::setLabelsShown(bool shown)
{
    if (m_labelsShown == shown)
        return;
    m_labelsShown = shown;
    if (m_fitted)
        fitToView();
    update();
}

void GraphView::updateAccessibleDescription()
{
    if (m_focusAt < 0) {
        setAccessibleDescription(tr("%n nodes", nullptr, int(m_nodes.size())));
        return;
    }
    const Node &node = m_nodes.at(m_order.at(m_focusAt));
    const QString name = node.data.label.isEmpty() ? node.data.id : node.data.label;
    QString text = node.data.kind.isEmpty() ? name : tr("%1, %2").arg(name, node.data.kind);
    text += QStringLiteral(", ") + tr("%n links", nullptr, node.degree);
    text += QStringLiteral(", ") + tr("%1 of %2").arg(m_focusAt + 1).arg(m_order.size());
    setAccessibleDescription(text);
}

QColor GraphView::inkOf(const Node &node) const
{
    if (node.data.colour.isValid())
        return node.data.colour;
    const QList<QColor> spectrum = AppColors::spectrum();
    return spectrum.at(int(std::max<qsizetype>(0, m_kinds.indexOf(node.data.kind))) % spectrum.size());
}

void GraphView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int focusIndex = m_focusAt >= 0 && hasFocus() ? m_order.at(m_focusAt) : -1;

    // Links: one path per pen (plain or highlighted, in three thicknesses), arrow heads included.
    QMap<std::pair<bool, double>, QPainterPath> paths;
    QList<std::pair<QPointF, const Edge *>> edgeLabels;
    for (const Edge &edge : m_edges) {
        if (edge.from == edge.to)
            continue;
        const Node &a = m_nodes.at(edge.from);
        const Node &b = m_nodes.at(edge.to);
        const QPointF p = toWidget(a.at);
        const QPointF q = toWidget(b.at);
        const QPointF d = q - p;
        const double length = std::hypot(d.x(), d.y());
        const double ra = a.radius * m_zoom;
        const double rb = b.radius * m_zoom;
        if (length <= ra + rb + 1)
            continue;
        const QPointF unit = d / length;
        const QPointF start = p + unit * ra;
        const QPointF end = q - unit * rb;
        const bool strong = edge.from == m_selected || edge.to == m_selected || edge.from == focusIndex ||
                            edge.to == focusIndex || edge.from == m_hovered || edge.to == m_hovered;
        const double thickness = std::round(2 * (1 + std::clamp(edge.weight - 1, 0.0, 2.0))) / 2;
        QPainterPath &path = paths[{strong, thickness}];
        path.moveTo(start);
        path.lineTo(end);
        const QPointF normal(-unit.y(), unit.x());
        path.moveTo(end - unit * kArrowLength + normal * kArrowLength / 2);
        path.lineTo(end);
        path.lineTo(end - unit * kArrowLength - normal * kArrowLength / 2);
        if (m_labelsShown && !edge.label.isEmpty() && length - ra - rb > 48)
            edgeLabels.append({(start + end) / 2, &edge});
    }
    painter.setBrush(Qt::NoBrush);
    for (auto it = paths.cbegin(); it != paths.cend(); ++it) {
        const QColor ink = it.key().first ? surfaceInk() : AppColors::withAlpha(mutedInk(), 120);
        QPen pen(ink, it.key().second);
        pen.setCapStyle(Qt::RoundCap);
        pen.setJoinStyle(Qt::RoundJoin);
        painter.setPen(pen);
        painter.drawPath(it.value());
    }
    if (!edgeLabels.isEmpty()) {
        const TextStyle style = edgeLabelStyle();
        painter.setFont(style.font());
        painter.setPen(style.color);
        const QFontMetricsF metrics(painter.font());
        for (const auto &[at, edge] : edgeLabels) {
            const QString text = metrics.elidedText(edge->label, Qt::ElideRight, kLabelWidth * 0.8);
            const double w = metrics.horizontalAdvance(text);
            painter.drawText(QRectF(at.x() - w / 2, at.y() - metrics.height() - 1, w + 1, metrics.height()),
                             Qt::AlignCenter, text);
        }
    }

    // Discs, then labels.
    const bool dark = AppColors::isDarkUi();
    for (int i = 0; i < m_nodes.size(); ++i) {
        const Node &node = m_nodes.at(i);
        const QRectF disc = discOf(node);
        if (!disc.adjusted(-kLabelWidth, -kLabelWidth, kLabelWidth, kLabelWidth).intersects(rect()))
            continue;
        const QColor ink = inkOf(node);
        if (i == m_hovered) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(AppColors::withAlpha(ink, 50));
            painter.drawEllipse(disc.adjusted(-4, -4, 4, 4));
        }
        painter.setBrush(AppColors::withAlpha(ink, i == m_hovered ? 130 : (dark ? 90 : 110)));
        const bool selected = i == m_selected;
        painter.setPen(QPen(selected ? surfaceInk() : AppColors::glyphInk(ink), selected ? 3 : 1.5));
        painter.drawEllipse(disc);
        if (i == focusIndex) {
            const double g = kFocusRingGap;
            paintFocusRing(painter, disc.adjusted(-g, -g, g, g), -1);
        }
    }
    // Labels over a see-through plate of the page colour, so links passing beneath stay out of the text.
    const TextStyle style = labelStyle();
    painter.setFont(style.font());
    const QFontMetricsF metrics(painter.font());
    const QColor plate = AppColors::withAlpha(AppTheme::of(AppColors::uiBrightness()).scheme.surface, 170);
    for (const Node &node : m_nodes) {
        if (!m_labelsShown)
            break;
        const QRectF disc = discOf(node);
        const QString name = node.data.label.isEmpty() ? node.data.id : node.data.label;
        const QString text = metrics.elidedText(name, Qt::ElideRight, kLabelWidth);
        const double w = metrics.horizontalAdvance(text);
        const QRectF box(disc.center().x() - w / 2, disc.bottom() + kLabelGap, w, metrics.height());
        if (!box.intersects(rect()))
            continue;
        painter.setPen(Qt::NoPen);
        painter.setBrush(plate);
        painter.drawRoundedRect(box.adjusted(-3, 0, 3, 0), 4, 4);
        painter.setPen(style.color);
        painter.drawText(box.adjusted(-1, 0, 1, 0), Qt::AlignHCenter | Qt::AlignTop, text);
    }
}

void GraphView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_fitted)
        fitToView();
}

void GraphView::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const QPointF centre(width() / 2.0, height() / 2.0);
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_focusAt >= 0 && modifiers == Qt::NoModifier) {
            const QString id = focusedNode();
            setSelectedNode(id);
            Q_EMIT nodeActivated(id);
            return;
        }
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (modifiers == Qt::NoModifier) {
            const double dx = event->key() == Qt::Key_Left ? 1 : event->key() == Qt::Key_Right ? -1 : 0;
            const double dy = event->key() == Qt::Key_Up ? 1 : event->key() == Qt::Key_Down ? -1 : 0;
            panBy(QPointF(dx, dy) * kKeyPanStep);
            return;
        }
        break;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        if (modifiers & Qt::ControlModifier) {
            zoomBy(kKeyZoomStep, centre);
            return;
        }
        break;
    case Qt::Key_Minus:
        if (modifiers & Qt::ControlModifier) {
            zoomBy(1 / kKeyZoomStep, centre);
            return;
        }
        break;
    case Qt::Key_0:
        if (modifiers & Qt::ControlModifier) {
            fitToView();
            return;
        }
        break;
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void GraphView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    m_mouseDown = true;
    m_dragging = false;
    m_pressPoint = m_lastDrag = event->position();
    m_pressed = indexAt(event->position());
    event->accept();
}

void GraphView::mouseMoveEvent(QMouseEvent *event)
{
    if (m_mouseDown) {
        if (!m_dragging &&
            (event->position() - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
            m_dragging = true;
            setCursor(Qt::ClosedHandCursor);
        }
        if (m_dragging) {
            panBy(event->position() - m_lastDrag);
            m_lastDrag = event->position();
        }
        return;
    }
    const int hovered = indexAt(event->position());
    if (hovered != m_hovered) {
        m_hovered = hovered;
        setCursor(hovered >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
}

void GraphView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_mouseDown) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_mouseDown = false;
    const bool clicked = !m_dragging;
    m_dragging = false;
    unsetCursor();
    const int at = indexAt(event->position());
    if (!clicked)
        return;
    if (at < 0 || at != m_pressed) {
        setSelectedNode({});
        return;
    }
    focusOrderAt(int(m_order.indexOf(at)));
    const QString id = m_nodes.at(at).data.id;
    setSelectedNode(id);
    Q_EMIT nodeActivated(id);
}

void GraphView::wheelEvent(QWheelEvent *event)
{
    const int steps = event->angleDelta().y();
    if (steps == 0) {
        QWidget::wheelEvent(event);
        return;
    }
    zoomBy(std::pow(1.15, steps / 120.0), event->position());
    event->accept();
}

void GraphView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (m_hovered >= 0) {
        m_hovered = -1;
        update();
    }
}

void GraphView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (m_order.isEmpty())
        return;
    // Tab enters at the first node and Shift+Tab at the last; any other way in but a click (which picks
    // its own node) keeps the focused node, or takes the first, so Enter always has a node to act on.
    if (event->reason() == Qt::TabFocusReason)
        focusOrderAt(0);
    else if (event->reason() == Qt::BacktabFocusReason)
        focusOrderAt(int(m_order.size()) - 1);
    else if (event->reason() != Qt::MouseFocusReason && m_focusAt < 0)
        focusOrderAt(0);
    update();
}

void GraphView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    update();
}

bool GraphView::focusNextPrevChild(bool next)
{
    if (!hasFocus() || m_order.isEmpty())
        return QWidget::focusNextPrevChild(next);
    const int last = int(m_order.size()) - 1;
    const int to = m_focusAt < 0 ? (next ? 0 : last) : m_focusAt + (next ? 1 : -1);
    if (to >= 0 && to <= last) {
        focusOrderAt(to);
        return true;
    }
    // Past the ends: hand the focus on to the page.
    focusOrderAt(-1);
    const bool moved = QWidget::focusNextPrevChild(next);
    if (hasFocus()) // the view is the page's only stop: wrap around inside it
        focusOrderAt(next ? 0 : last);
    return moved;
}

} // namespace kav::app
