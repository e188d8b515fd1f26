#pragma once
// The threat graph between the backend's entity lists and the drawing: nodes and relations read from
// the node and relation maps, the synchronisation that turns the two lists into the shown model
// (memoised by a key of the lists), the deterministic layout of the best-connected nodes for a canvas
// of a given shape, the hit test of a tap, and the type vocabulary of the page.
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <utility>

namespace kav::app::threatgraph {

struct GraphNode {
    QString id;
    QString label;
    QString type; // as sent
    int relationCount = 0;
    std::optional<double> confidence;
    std::optional<QDateTime> firstSeen;
    QJsonObject properties;

    // Reads one node map; `relationCounts` gives the relation ends per id. Values of another JSON kind
    // than expected count as absent.
    static GraphNode fromJson(const QJsonObject &json, const QHash<QString, int> &relationCounts);
};

// A time of the graph: an ISO-8601 text (its zone kept) or a number of seconds (up to 10^12) or
// milliseconds since the epoch as local time; none for anything else, 0 or below.
std::optional<QDateTime> parseGraphTime(const QJsonValue &value);

struct GraphRelation {
    QString from;
    QString to;
    QString type = QStringLiteral("related");

    static GraphRelation fromJson(const QJsonObject &json);
};

struct LayoutEdge {
    int source = 0;
    int target = 0;
    QString type;
};

struct GraphLayout {
    QList<GraphNode> nodes;
    // Unit square, x right, y down, for a canvas `aspect` times as wide as tall: drawn on a canvas of
    // that shape (x scaled by its width, y by its height) the layout keeps its proportions.
    QList<QPointF> positions;
    QList<LayoutEdge> edges;
    double aspect = 1;

    // Without any randomness (the same input gives the same positions), on a canvas `aspect` (clamped
    // to 0.25..4) times as wide as tall: the nodes with a relation among `nodes` by 150 iterations of
    // a Fruchterman-Reingold layout with a pull toward the centre, scaled to fill the canvas; the
    // others on rings around them (by type, then id); then every two centres at least kNodeSpacing
    // apart (in canvas heights) and every node at least 0.05 of the height inside the canvas's edges.
    // `nodes` is never empty and holds at most kMaxLaidOut entries.
    static GraphLayout compute(const QList<GraphNode> &nodes, const QList<GraphRelation> &relations,
                               double aspect = 1);
};

inline constexpr int kMaxLaidOut = 60;
inline constexpr double kNodeSpacing = 0.075;
inline constexpr int kIterations = 150;
inline constexpr int kMaxListed = 50;
inline constexpr int kMaxLabelled = 25;
inline constexpr double kHitRadius = 24.0;

// The deterministic hash of an id in the start positions (FNV-1a over the UTF-16 code units).
quint32 idHash(const QString &id);

// The screen's model of the two lists.
class GraphModel {
public:
    // The memo key of the lists: "<nodes>:<relations>:<first node id>:<first relation id>:<digest>",
    // the digest covering every id and every relation end, so new data with the same counts and first
    // ids is not mistaken for the old.
    static QString keyOf(const QJsonArray &nodes, const QJsonArray &relations);

    // Takes the lists when their key differs from the last one; true when the model changed.
    bool sync(const QJsonArray &nodes, const QJsonArray &relations);
    // The canvas shape the layout is made for (width over height, 1 until set); a different shape lays
    // the nodes out again. True when the layout changed.
    bool setAspect(double aspect);
    double aspect() const { return m_aspect; }
    // The same over lists of objects, as the hunting provider keeps them.
    bool syncObjects(const QList<QJsonObject> &nodes, const QList<QJsonObject> &relations);

    const QList<GraphNode> &nodes() const { return m_nodes; } // most relations first
    const QList<GraphRelation> &relations() const { return m_relations; }
    const std::optional<GraphLayout> &layout() const { return m_layout; }
    QString key() const { return m_key; }
    // The first node with `id`, or nullptr.
    const GraphNode *nodeById(const QString &id) const;
    // The relations naming `id` at either end, in list order.
    QList<GraphRelation> relationsOf(const QString &id) const;

private:
    QList<GraphNode> m_nodes;
    QList<GraphRelation> m_relations;
    std::optional<GraphLayout> m_layout;
    QString m_key;
    double m_aspect = 1;
};

// The index of the laid-out node nearest to `tap` (canvas coordinates, positions scaled by `canvas`)
// strictly within kHitRadius, the earlier on a tie; -1 when none is.
int hitTest(const GraphLayout &layout, const QPointF &tap, const QSizeF &canvas);

// The type vocabulary (types compared in lower case).
QColor nodeColour(const QString &type);
QString nodeIcon(const QString &type);
QString displayType(const QString &type);
// The disc radius of a node: 4 + 0.8 × min(relations, 12).
double nodeRadius(int relationCount);
// A label cut to 16 characters and "…" when longer than 18.
QString shortLabel(const QString &label);
// "Showing 60 of 70 entities (12 relationships)" or "12 entities, 30 relationships".
QString caption(const GraphModel &model);
// The distinct lower-cased types of the laid-out nodes, in layout order.
QStringList legendTypes(const GraphLayout &layout);
// Month, day and year without leading zeros, in the time's own zone: "3/7/2024".
QString monthDayYear(const QDateTime &time);
// A property value as text (texts as they are, other JSON values in compact JSON).
QString propertyText(const QJsonValue &value);
// The first `limit` properties of a node as key and text, in key order.
QList<std::pair<QString, QString>> propertyRows(const GraphNode &node, int limit = 12);

} // namespace kav::app::threatgraph
