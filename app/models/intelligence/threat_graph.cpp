#include "models/intelligence/threat_graph.h"

#include "core/iso_date_time.h"

#include <QJsonDocument>
#include <QLineF>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace kav::app::threatgraph {

namespace {

// A present text: a string value other than null.
std::optional<QString> textAt(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (value.isString())
        return value.toString();
    return std::nullopt;
}

QString firstText(const QJsonObject &json, const QString &first, const QString &second)
{
    if (const auto text = textAt(json, first))
        return *text;
    return textAt(json, second).value_or(QString());
}

// A JSON value written as text, as the memo key and the correlation indicators show it: "null" for a
// missing value.
QString keyText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (std::trunc(number) == number && std::fabs(number) < 9.0e15)
            return QString::number(qint64(number));
        return QString::number(number);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

// FNV-1a, 64 bits, over the UTF-16 code units of texts fed in turn (each followed by a separator).
class Digest {
public:
    void add(const QJsonValue &value)
    {
        if (value.isString()) {
            for (const QChar c : value.toString())
                mix(c.unicode());
        } else if (!value.isUndefined() && !value.isNull()) {
            for (const QChar c : keyText(value))
                mix(c.unicode());
        }
        mix(0xFFFF);
    }
    quint64 value() const { return m_hash; }

private:
    void mix(char16_t unit)
    {
        m_hash ^= unit;
        m_hash *= 1099511628211ULL;
    }
    quint64 m_hash = 14695981039346656037ULL;
};

QString firstIdText(const QJsonArray &list)
{
    if (list.isEmpty())
        return {};
    return keyText(list.first().toObject().value(QStringLiteral("id")));
}

} // namespace

std::optional<QDateTime> parseGraphTime(const QJsonValue &value)
{
    if (value.isString()) {
        const QString text = value.toString();
        const std::optional<IsoTime> parsed = parseIsoTime(text);
        if (!parsed)
            return std::nullopt;
        if (parsed->hasZone) {
            // The same instant in the zone the text named.
            const QDateTime inZone = QDateTime::fromString(text, Qt::ISODateWithMs);
            if (inZone.isValid() && inZone.toMSecsSinceEpoch() == parsed->local.toMSecsSinceEpoch())
                return inZone;
        }
        return parsed->local;
    }
    if (value.isDouble()) {
        const double number = std::trunc(value.toDouble());
        if (!std::isfinite(number) || number <= 0 || number > 8.64e15)
            return std::nullopt;
        const qint64 v = qint64(number);
        const qint64 millis = v <= 1000000000000LL ? v * 1000 : v;
        if (millis > 8640000000000000LL)
            return std::nullopt;
        return QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime);
    }
    return std::nullopt;
}

GraphNode GraphNode::fromJson(const QJsonObject &json, const QHash<QString, int> &relationCounts)
{
    GraphNode node;
    node.id = textAt(json, QStringLiteral("id")).value_or(QString());
    node.properties = json.value(QStringLiteral("properties")).toObject();
    if (const auto value = textAt(node.properties, QStringLiteral("value")))
        node.label = *value;
    else if (const auto name = textAt(node.properties, QStringLiteral("name")))
        node.label = *name;
    else
        node.label = textAt(json, QStringLiteral("label")).value_or(node.id);
    node.type = textAt(json, QStringLiteral("type"))
                    .value_or(textAt(json, QStringLiteral("label")).value_or(QStringLiteral("unknown")));
    node.relationCount = relationCounts.value(node.id, 0);
    const QJsonValue confidence = node.properties.value(QStringLiteral("confidence"));
    if (confidence.isDouble())
        node.confidence = confidence.toDouble();
    const QJsonValue firstSeen = node.properties.value(QStringLiteral("first_seen"));
    node.firstSeen = parseGraphTime(!firstSeen.isNull() && !firstSeen.isUndefined()
                                        ? firstSeen
                                        : node.properties.value(QStringLiteral("created_at")));
    return node;
}

GraphRelation GraphRelation::fromJson(const QJsonObject &json)
{
    GraphRelation relation;
    relation.from = firstText(json, QStringLiteral("from"), QStringLiteral("source_id"));
    relation.to = firstText(json, QStringLiteral("to"), QStringLiteral("target_id"));
    const QString type = firstText(json, QStringLiteral("type"), QStringLiteral("relation_type"));
    if (textAt(json, QStringLiteral("type")) || textAt(json, QStringLiteral("relation_type")))
        relation.type = type;
    return relation;
}

quint32 idHash(const QString &id)
{
    quint32 hash = 2166136261u;
    for (const QChar c : id) {
        hash ^= c.unicode();
        hash *= 16777619u;
    }
    return hash;
}

namespace {

// Layout units: the box is `aspect` wide and 1 tall.
constexpr double kMargin = 0.05;
constexpr double kRingGap = 1.6; // ring to ring and ring to cluster, in node spacings

// Force-directed placement of the connected nodes `members` (indexes into x and y): Fruchterman-Reingold
// from a ring of start positions, with a pull toward the centre whose contours are ellipses of the
// box's shape, so that every component stays with the rest and the cluster takes the box's shape.
void placeCluster(const QList<GraphNode> &nodes, const std::vector<int> &members,
                  const std::vector<std::pair<int, int>> &edges, double aspect, std::vector<double> &x,
                  std::vector<double> &y)
{
    const size_t n = members.size();
    for (size_t i = 0; i < n; ++i) {
        const double angle = (double(i) * 2 * std::numbers::pi) / double(n);
        const double radius = double(idHash(nodes.at(members[i]).id) % 1000) / 1000.0 * 0.1 + 0.35;
        x[size_t(members[i])] = std::cos(angle) * radius * aspect + aspect / 2;
        y[size_t(members[i])] = std::sin(angle) * radius + 0.5;
    }
    if (n < 2)
        return;
    const double k = std::sqrt(aspect / double(n));
    const double gravity = 1.0;
    double t = 0.1;
    std::vector<double> px(n), py(n), dx(n), dy(n);
    for (size_t i = 0; i < n; ++i) {
        px[i] = x[size_t(members[i])];
        py[i] = y[size_t(members[i])];
    }
    for (int iteration = 0; iteration < kIterations; ++iteration) {
        for (size_t i = 0; i < n; ++i) {
            // The pull toward the centre: gravity × the distance, x measured in box widths.
            dx[i] = -gravity * (px[i] - aspect / 2) / aspect;
            dy[i] = -gravity * (py[i] - 0.5);
        }
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = i + 1; j < n; ++j) {
                double ddx = px[i] - px[j];
                double ddy = py[i] - py[j];
                double dist = std::hypot(ddx, ddy);
                if (dist < 1e-6) {
                    ddx = (double(i) - double(j)) * 0.0001;
                    ddy = (double(j) - double(i)) * 0.0001;
                    dist = std::hypot(ddx, ddy);
                }
                const double force = (k * k) / dist;
                dx[i] += ddx / dist * force;
                dy[i] += ddy / dist * force;
                dx[j] -= ddx / dist * force;
                dy[j] -= ddy / dist * force;
            }
        }
        for (const auto &[s, e] : edges) {
            const double ddx = px[size_t(s)] - px[size_t(e)];
            const double ddy = py[size_t(s)] - py[size_t(e)];
            const double dist = std::max(std::hypot(ddx, ddy), 1e-6);
            const double force = dist * dist / k;
            dx[size_t(s)] -= ddx / dist * force;
            dy[size_t(s)] -= ddy / dist * force;
            dx[size_t(e)] += ddx / dist * force;
            dy[size_t(e)] += ddy / dist * force;
        }
        for (size_t i = 0; i < n; ++i) {
            const double length = std::hypot(dx[i], dy[i]);
            if (length < 1e-9)
                continue;
            const double step = std::min(length, t);
            px[i] += dx[i] / length * step;
            py[i] += dy[i] / length * step;
        }
        t *= 0.96;
    }
    for (size_t i = 0; i < n; ++i) {
        x[size_t(members[i])] = px[i];
        y[size_t(members[i])] = py[i];
    }
}

// Scales the nodes `members` uniformly about their box's centre and moves them to the box's centre so
// that the farthest lies on the ellipse of semi-axes (a × reach, b × reach) when `elliptic`, or so
// that they fill the rectangle of half-sizes (a, b) otherwise.
void fitInto(const std::vector<int> &members, double aspect, double a, double b, double reach, bool elliptic,
             std::vector<double> &x, std::vector<double> &y)
{
    if (members.empty())
        return;
    double left = x[size_t(members[0])], right = left, top = y[size_t(members[0])], bottom = top;
    for (const int m : members) {
        left = std::min(left, x[size_t(m)]);
        right = std::max(right, x[size_t(m)]);
        top = std::min(top, y[size_t(m)]);
        bottom = std::max(bottom, y[size_t(m)]);
    }
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    double extent = 0; // the farthest node in units of the target shape
    for (const int m : members) {
        const double ex = (x[size_t(m)] - cx) / a, ey = (y[size_t(m)] - cy) / b;
        extent =
            std::max(extent, elliptic ? std::hypot(ex, ey) / reach : std::max(std::abs(ex), std::abs(ey)));
    }
    const double scale = extent > 1e-9 ? 1 / extent : 0;
    for (const int m : members) {
        x[size_t(m)] = aspect / 2 + (x[size_t(m)] - cx) * scale;
        y[size_t(m)] = 0.5 + (y[size_t(m)] - cy) * scale;
    }
}

// The length of the ellipse of semi-axes a and b (Ramanujan's approximation).
double ellipseLength(double a, double b)
{
    return std::numbers::pi * (3 * (a + b) - std::sqrt((3 * a + b) * (a + 3 * b)));
}

// Puts `count` points on the ellipse of semi-axes a and b around (cx, cy) at equal arc lengths,
// clockwise from the top, each `turn` of a step further on.
QList<QPointF> onEllipse(qsizetype count, double cx, double cy, double a, double b, double turn)
{
    constexpr int kSamples = 720;
    std::vector<double> along(kSamples + 1, 0.0);
    const auto at = [&](int sample) {
        const double angle = -std::numbers::pi / 2 + 2 * std::numbers::pi * sample / kSamples;
        return QPointF(cx + a * std::cos(angle), cy + b * std::sin(angle));
    };
    for (int s = 1; s <= kSamples; ++s)
        along[size_t(s)] = along[size_t(s - 1)] + QLineF(at(s - 1), at(s)).length();
    QList<QPointF> points;
    points.reserve(count);
    int sample = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const double wanted = along.back() * (double(i) + turn) / double(count);
        while (sample < kSamples && along[size_t(sample + 1)] < wanted)
            ++sample;
        points.append(at(sample));
    }
    return points;
}

// Pushes apart every two nodes closer than kNodeSpacing, in passes until none is (or a pass limit),
// keeping every node inside the box's margin.
void separate(double aspect, std::vector<double> &x, std::vector<double> &y)
{
    const size_t n = x.size();
    const double right = aspect - kMargin, bottom = 1 - kMargin;
    const auto keepIn = [&](size_t i) {
        x[i] = std::clamp(x[i], kMargin, right);
        y[i] = std::clamp(y[i], kMargin, bottom);
    };
    for (int pass = 0; pass < 80; ++pass) {
        bool moved = false;
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = i + 1; j < n; ++j) {
                double dx = x[j] - x[i];
                double dy = y[j] - y[i];
                double dist = std::hypot(dx, dy);
                if (dist >= kNodeSpacing)
                    continue;
                if (dist < 1e-9) { // one on the other: apart in a direction of their own
                    const double angle = double((i * 7 + j * 13) % 360) * std::numbers::pi / 180;
                    dx = std::cos(angle);
                    dy = std::sin(angle);
                    dist = 1;
                } else {
                    dx /= dist;
                    dy /= dist;
                }
                const double push = (kNodeSpacing - std::min(dist, kNodeSpacing)) / 2 + 1e-6;
                x[i] -= dx * push;
                y[i] -= dy * push;
                x[j] += dx * push;
                y[j] += dy * push;
                keepIn(i);
                keepIn(j);
                moved = true;
            }
        }
        if (!moved)
            break;
    }
}

} // namespace

GraphLayout GraphLayout::compute(const QList<GraphNode> &nodes, const QList<GraphRelation> &relations,
                                 double aspect)
{
    GraphLayout layout;
    layout.nodes = nodes;
    layout.aspect = std::isfinite(aspect) ? std::clamp(aspect, 0.25, 4.0) : 1.0;
    aspect = layout.aspect;
    const qsizetype n = nodes.size();
    QHash<QString, int> index;
    for (qsizetype i = 0; i < n; ++i)
        index.insert(nodes.at(i).id, int(i));
    for (const GraphRelation &relation : relations) {
        const auto from = index.constFind(relation.from);
        const auto to = index.constFind(relation.to);
        if (from != index.constEnd() && to != index.constEnd() && *from != *to)
            layout.edges.append({*from, *to, relation.type});
    }

    const size_t count = static_cast<size_t>(n);
    std::vector<double> x(count, aspect / 2), y(count, 0.5);
    if (n >= 2) {
        // Nodes with a relation among the laid-out ones form the cluster; the others stand apart on
        // rings around it, by type and then id, instead of being pushed to the edges.
        std::vector<int> degree(count, 0);
        for (const LayoutEdge &edge : std::as_const(layout.edges)) {
            ++degree[size_t(edge.source)];
            ++degree[size_t(edge.target)];
        }
        std::vector<int> cluster, loose;
        std::vector<int> local(count, -1);
        for (qsizetype i = 0; i < n; ++i) {
            if (degree[size_t(i)] > 0) {
                local[size_t(i)] = int(cluster.size());
                cluster.push_back(int(i));
            } else {
                loose.push_back(int(i));
            }
        }
        std::vector<std::pair<int, int>> edges;
        edges.reserve(size_t(layout.edges.size()));
        for (const LayoutEdge &edge : std::as_const(layout.edges))
            edges.emplace_back(local[size_t(edge.source)], local[size_t(edge.target)]);
        placeCluster(nodes, cluster, edges, aspect, x, y);

        const double a = aspect / 2 - kMargin, b = 0.5 - kMargin;
        const double ringStep = kRingGap * kNodeSpacing / std::min(a, b);
        double reach = 1; // the part of the ellipse (a, b) left to the cluster
        if (!loose.empty()) {
            std::sort(loose.begin(), loose.end(), [&nodes](int l, int r) {
                const QString lt = nodes.at(l).type.toLower(), rt = nodes.at(r).type.toLower();
                return lt != rt ? lt < rt : nodes.at(l).id < nodes.at(r).id;
            });
            size_t placed = 0;
            for (int ring = 0; placed < loose.size() && reach > ringStep; ++ring) {
                const double length = ellipseLength(a * reach, b * reach);
                const size_t room = std::max<size_t>(1, size_t(length / kNodeSpacing));
                // The inner rings take what the outer ones leave, evenly.
                const size_t here = std::min(room, loose.size() - placed);
                const QList<QPointF> points =
                    onEllipse(qsizetype(here), aspect / 2, 0.5, a * reach, b * reach, ring % 2 ? 0.5 : 0.0);
                for (size_t i = 0; i < here; ++i) {
                    x[size_t(loose[placed + i])] = points.at(qsizetype(i)).x();
                    y[size_t(loose[placed + i])] = points.at(qsizetype(i)).y();
                }
                placed += here;
                reach -= ringStep;
            }
            for (; placed < loose.size(); ++placed) { // more than the rings hold: to the centre
                x[size_t(loose[placed])] = aspect / 2;
                y[size_t(loose[placed])] = 0.5;
            }
        }
        if (loose.empty())
            fitInto(cluster, aspect, a, b, 1, false, x, y);
        else
            fitInto(cluster, aspect, a, b, std::max(reach, ringStep), true, x, y);
        separate(aspect, x, y);
        for (size_t i = 0; i < count; ++i) {
            x[i] = std::clamp(x[i], kMargin, aspect - kMargin);
            y[i] = std::clamp(y[i], kMargin, 1 - kMargin);
        }
    }
    layout.positions.reserve(n);
    for (qsizetype i = 0; i < n; ++i)
        layout.positions.append(QPointF(x[size_t(i)] / aspect, y[size_t(i)]));
    return layout;
}

QString GraphModel::keyOf(const QJsonArray &nodes, const QJsonArray &relations)
{
    Digest digest;
    for (const QJsonValue &value : nodes) {
        const QJsonObject node = value.toObject();
        digest.add(node.value(QStringLiteral("id")));
        digest.add(node.value(QStringLiteral("type")));
        digest.add(node.value(QStringLiteral("label")));
    }
    for (const QJsonValue &value : relations) {
        const QJsonObject relation = value.toObject();
        digest.add(relation.value(QStringLiteral("id")));
        digest.add(relation.value(QStringLiteral("from")));
        digest.add(relation.value(QStringLiteral("source_id")));
        digest.add(relation.value(QStringLiteral("to")));
        digest.add(relation.value(QStringLiteral("target_id")));
        digest.add(relation.value(QStringLiteral("type")));
    }
    return QStringLiteral("%1:%2:%3:%4:%5")
        .arg(nodes.size())
        .arg(relations.size())
        .arg(firstIdText(nodes), firstIdText(relations))
        .arg(digest.value(), 16, 16, QLatin1Char('0'));
}

bool GraphModel::sync(const QJsonArray &nodes, const QJsonArray &relations)
{
    const QString key = keyOf(nodes, relations);
    if (key == m_key)
        return false;
    m_key = key;

    QList<GraphRelation> kept;
    kept.reserve(relations.size());
    QHash<QString, int> counts;
    for (const QJsonValue &value : relations) {
        GraphRelation relation = GraphRelation::fromJson(value.toObject());
        if (relation.from.isEmpty() || relation.to.isEmpty())
            continue;
        ++counts[relation.from];
        ++counts[relation.to];
        kept.append(std::move(relation));
    }
    QList<GraphNode> read;
    read.reserve(nodes.size());
    for (const QJsonValue &value : nodes) {
        GraphNode node = GraphNode::fromJson(value.toObject(), counts);
        if (!node.id.isEmpty())
            read.append(std::move(node));
    }
    std::stable_sort(read.begin(), read.end(), [](const GraphNode &a, const GraphNode &b) {
        return a.relationCount > b.relationCount;
    });
    m_nodes = std::move(read);
    m_relations = std::move(kept);
    if (m_nodes.isEmpty())
        m_layout.reset();
    else
        m_layout = GraphLayout::compute(m_nodes.mid(0, kMaxLaidOut), m_relations, m_aspect);
    return true;
}

bool GraphModel::setAspect(double aspect)
{
    if (!std::isfinite(aspect) || aspect <= 0 || aspect == m_aspect)
        return false;
    m_aspect = aspect;
    if (m_nodes.isEmpty())
        return false;
    m_layout = GraphLayout::compute(m_nodes.mid(0, kMaxLaidOut), m_relations, m_aspect);
    return true;
}

bool GraphModel::syncObjects(const QList<QJsonObject> &nodes, const QList<QJsonObject> &relations)
{
    const auto array = [](const QList<QJsonObject> &objects) {
        QJsonArray out;
        for (const QJsonObject &object : objects)
            out.append(object);
        return out;
    };
    return sync(array(nodes), array(relations));
}

const GraphNode *GraphModel::nodeById(const QString &id) const
{
    for (const GraphNode &node : m_nodes)
        if (node.id == id)
            return &node;
    return nullptr;
}

QList<GraphRelation> GraphModel::relationsOf(const QString &id) const
{
    QList<GraphRelation> found;
    for (const GraphRelation &relation : m_relations)
        if (relation.from == id || relation.to == id)
            found.append(relation);
    return found;
}

int hitTest(const GraphLayout &layout, const QPointF &tap, const QSizeF &canvas)
{
    int best = -1;
    double bestDistance = kHitRadius;
    for (qsizetype i = 0; i < layout.positions.size(); ++i) {
        const QPointF centre(layout.positions.at(i).x() * canvas.width(),
                             layout.positions.at(i).y() * canvas.height());
        const double distance = QLineF(centre, tap).length();
        if (distance < bestDistance) {
            best = int(i);
            bestDistance = distance;
        }
    }
    return best;
}

QColor nodeColour(const QString &type)
{
    const QString lower = type.toLower();
    if (lower == u"indicator")
        return QColor::fromRgba(0xFFFF5C6C);
    if (lower == u"campaign")
        return QColor::fromRgba(0xFFFF3DA6);
    if (lower == u"actor" || lower == u"threatactor")
        return QColor::fromRgba(0xFFC79BD6);
    if (lower == u"malware")
        return QColor::fromRgba(0xFF53D2D8);
    if (lower == u"tool")
        return QColor::fromRgba(0xFF7FE6A8);
    return QColor::fromRgba(0xFFC6FF3D);
}

QString nodeIcon(const QString &type)
{
    const QString lower = type.toLower();
    if (lower == u"indicator")
        return QStringLiteral("danger_triangle");
    if (lower == u"campaign")
        return QStringLiteral("flag");
    if (lower == u"actor" || lower == u"threatactor")
        return QStringLiteral("user_block");
    if (lower == u"malware")
        return QStringLiteral("bug");
    if (lower == u"tool")
        return QStringLiteral("settings");
    return QStringLiteral("target");
}

QString displayType(const QString &type)
{
    const QString lower = type.toLower();
    if (lower == u"indicator")
        return QStringLiteral("Indicator");
    if (lower == u"campaign")
        return QStringLiteral("Campaign");
    if (lower == u"actor" || lower == u"threatactor")
        return QStringLiteral("Actor");
    if (lower == u"malware")
        return QStringLiteral("Malware");
    if (lower == u"tool")
        return QStringLiteral("Tool");
    // Any other type reads like its neighbours in the legend: its first letter upper-cased.
    return type.isEmpty() ? type : type.at(0).toUpper() + type.mid(1);
}

double nodeRadius(int relationCount)
{
    return std::clamp(4.0 + 0.8 * std::min(relationCount, 12), 4.0, 14.0);
}

QString shortLabel(const QString &label)
{
    if (label.size() > 18)
        return label.left(16) + QChar(0x2026);
    return label;
}

QString caption(const GraphModel &model)
{
    const qsizetype shown = model.layout() ? model.layout()->nodes.size() : 0;
    const qsizetype all = model.nodes().size();
    const qsizetype relations = model.relations().size();
    if (shown < all)
        return QStringLiteral("Showing %1 of %2 entities (%3 relationships)")
            .arg(shown)
            .arg(all)
            .arg(relations);
    return QStringLiteral("%1 entities, %2 relationships").arg(all).arg(relations);
}

QStringList legendTypes(const GraphLayout &layout)
{
    QStringList types;
    for (const GraphNode &node : layout.nodes) {
        const QString lower = node.type.toLower();
        if (!types.contains(lower))
            types.append(lower);
    }
    return types;
}

QString monthDayYear(const QDateTime &time)
{
    const QDate date = time.date();
    return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year());
}

QString propertyText(const QJsonValue &value)
{
    return keyText(value);
}

QList<std::pair<QString, QString>> propertyRows(const GraphNode &node, int limit)
{
    QList<std::pair<QString, QString>> rows;
    for (auto it = node.properties.constBegin(); it != node.properties.constEnd() && rows.size() < limit;
         ++it)
        rows.append({it.key(), keyText(it.value())});
    return rows;
}

} // namespace kav::app::threatgraph
