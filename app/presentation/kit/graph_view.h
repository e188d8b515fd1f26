#pragma once
// A painted node-link graph for the analyst screens (threat graph, correlation, campaigns), drawn from
// plain data: nodes with a kind, a colour and a weight, and links between them.
//
// Layout: a node with a position keeps it; the others are placed on one circle, ordered by kind and
// then by id, so each kind forms an arc and the same graph always lands in the same place.
// The view fits the whole graph on setGraph(), on fitToView() and on every resize until the user pans
// or zooms.
//
// Mouse: drag to pan, wheel to zoom around the pointer, click on a node to select and activate it.
// Keyboard: the view is one Tab stop. Inside it Tab and Shift+Tab move the focused node through every
// node by kind and then by id (around the circle of a laid-out graph); Tab past the last node (or
// Shift+Tab before the first) leaves the view, so the page's Tab order continues; focus that comes
// another way (the window activated, a call) keeps the focused node or takes the first. Enter, Return or
// Space activate the focused node; the arrow keys pan; Ctrl+plus and Ctrl+minus zoom around the centre;
// Ctrl+0 fits the graph into view.
#include <QColor>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

namespace kav::app {

struct GraphNode {
    QString id;
    QString label;
    QString kind;
    // Invalid: the theme's spectrum colour of the node's kind (kinds taken in sorted order).
    QColor colour;
    // Relative size: 1 is the plain disc, larger weights draw larger discs (up to twice as wide).
    double weight = 1;
    // In graph units; laid out when absent.
    std::optional<QPointF> position;
};

struct GraphEdge {
    QString from;
    QString to;
    QString label;
    // Relative thickness: 1 is a hairline, heavier links draw up to three times as thick.
    double weight = 1;
};

class GraphView : public QWidget {
    Q_OBJECT
public:
    explicit GraphView(QWidget *parent = nullptr);

    // Replaces the graph. Links naming an unknown node and repeated node ids (the first one counts)
    // are dropped. Fits the graph into view and clears focus, hover and selection.
    void setGraph(const QList<GraphNode> &nodes, const QList<GraphEdge> &edges);
    int nodeCount() const { return int(m_nodes.size()); }
    // Whether node and link labels are drawn (on by default); a crowded graph draws discs and lines
    // only, fitted without the room labels take (refitted now unless the user moved the view). Nodes
    // keep their names for assistive technology either way.
    void setLabelsShown(bool shown);
    bool labelsShown() const { return m_labelsShown; }
    int edgeCount() const { return int(m_edges.size()); }

    // The node's position in graph units (given or laid out); nullopt for an unknown id.
    std::optional<QPointF> nodePosition(const QString &id) const;
    // The node's disc in widget coordinates under the current pan and zoom.
    QRectF nodeRect(const QString &id) const;
    // The node whose disc holds `point` (widget coordinates), the one drawn on top when discs overlap;
    // empty when none does.
    QString nodeAt(const QPoint &point) const;
    // Node ids in keyboard order.
    QStringList keyboardOrder() const;

    // View transform: widget = graph × zoom + pan.
    double zoom() const { return m_zoom; }
    QPointF pan() const { return m_pan; }
    void setView(double zoom, const QPointF &pan);
    // Zooms by `factor` keeping `anchor` (widget coordinates) in place; the zoom stays within
    // [kMinZoom, kMaxZoom].
    void zoomBy(double factor, const QPointF &anchor);
    void panBy(const QPointF &delta);
    // Fits every node with its label (when labels are shown) into the widget, centred (never zooming in
    // past kFitMaxZoom).
    void fitToView();

    QString focusedNode() const;
    QString selectedNode() const;
    // Selects `id` (or clears the selection with an empty id) without activating it.
    void setSelectedNode(const QString &id);

    static constexpr double kMinZoom = 0.1;
    static constexpr double kMaxZoom = 8;
    static constexpr double kFitMaxZoom = 2;

    QSize sizeHint() const override { return {480, 360}; }
    QSize minimumSizeHint() const override { return {160, 120}; }

Q_SIGNALS:
    void nodeActivated(const QString &id);
    void nodeFocused(const QString &id);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    struct Node {
        GraphNode data;
        QPointF at;    // graph units
        double radius; // graph units
        int degree = 0;
    };
    struct Edge {
        int from;
        int to;
        QString label;
        double weight;
    };

    void layOut();
    QColor inkOf(const Node &node) const;
    QPointF toWidget(const QPointF &graph) const { return graph * m_zoom + m_pan; }
    QRectF discOf(const Node &node) const;
    int indexAt(const QPointF &point) const;
    // Moves the focused node to order position `at` (-1 for none), scrolling it into view.
    void focusOrderAt(int at);
    void ensureVisible(int node);
    void updateAccessibleDescription();
    void userMovedView();

    QList<Node> m_nodes;
    QList<Edge> m_edges;
    QHash<QString, int> m_index;
    QList<int> m_order; // node indexes in keyboard order
    QStringList m_kinds;
    double m_zoom = 1;
    QPointF m_pan;
    bool m_fitted = true; // the view still shows the fitted graph (refit on resize)
    int m_focusAt = -1;   // position in m_order
    int m_selected = -1;
    int m_hovered = -1;
    int m_pressed = -1;
    QPointF m_pressPoint;
    QPointF m_lastDrag;
    bool m_dragging = false;
    bool m_mouseDown = false;
    bool m_labelsShown = true;
};

} // namespace kav::app
