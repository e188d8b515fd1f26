#include "models/api/json_number_types.h"

#include "models/api/json_tokenizer.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <vector>

namespace kav::app {

struct JsonNumberTypes::Tree {
    // A container holding a real number token somewhere below it; a real number token itself is no
    // node but the place kReal.
    struct Node {
        bool array = false; // its edges are array elements (else object members)
        int first = 0;      // its edges: edges[first, first + count)
        int count = 0;
    };
    // A member or element below a node. Members are kept in text order from the node's first real
    // on, each later member too (child -1 when it holds no real), so a repeated key's last
    // occurrence is the last edge with that key; elements only where they hold reals, by index.
    struct Edge {
        int child = -1;
        int at = 0;   // a member's key: its bytes in `text`; an element: its index
        int size = 0; // the key's length; for an escaped key -1 - its number in `escapedKeys`
    };
    static constexpr int kReal = -2;
    static constexpr int kLargeObject = 16;

    QByteArray text; // the scanned text, shared: keys are views of it
    std::vector<Node> nodes;
    std::vector<Edge> edges; // each node's edges side by side
    std::vector<QString> escapedKeys;
    QHash<int, QHash<QString, int>> largeObjects; // members by key for objects with many members
    int root = -1;

    QString keyOf(const Edge &edge) const
    {
        if (edge.size < 0)
            return escapedKeys[size_t(-1 - edge.size)];
        return QString::fromUtf8(text.constData() + edge.at, edge.size);
    }
    int member(int node, const QString &key) const;
    int element(int node, qsizetype index) const;
};

int JsonNumberTypes::Tree::member(int node, const QString &key) const
{
    const Node &at = nodes[size_t(node)];
    if (at.count > kLargeObject)
        return largeObjects.value(node).value(key, -1);
    const QByteArray utf8 = key.toUtf8();
    for (int i = at.first + at.count - 1; i >= at.first; --i) {
        const Edge &edge = edges[size_t(i)];
        const bool same = edge.size < 0
                              ? escapedKeys[size_t(-1 - edge.size)] == key
                              : QByteArrayView(text.constData() + edge.at, edge.size) == QByteArrayView(utf8);
        if (same)
            return edge.child;
    }
    return -1;
}

int JsonNumberTypes::Tree::element(int node, qsizetype index) const
{
    const Node &at = nodes[size_t(node)];
    const auto begin = edges.begin() + at.first;
    const auto end = begin + at.count;
    const auto found = std::lower_bound(begin, end, index,
                                        [](const Edge &edge, qsizetype wanted) { return edge.at < wanted; });
    return found != end && found->at == index ? found->child : -1;
}

namespace {

// One open container of the walk. It becomes a node only when a real turns up below it.
struct Open {
    bool isObject = false;
    int node = -1;
    std::size_t firstEdge = 0; // where its edges start on the walk's edge stack
    int keyAt = 0;             // the member being read (see Tree::Edge)
    int keySize = 0;
    int index = 0; // the element being read
};

// Walks the tokens of a JSON text and records where the number tokens written with a fraction or
// an exponent are. Each token is handled once; only places holding reals (and the members after
// the first real of an object) cost a record, and keys stay views of the text until looked up, so
// time and memory stay proportional to the text. A container's edges wait on a stack while it is
// open (its children's come and go above them) and move to the tree side by side when it closes.
bool scanNumbers(JsonNumberTypes::Tree &tree)
{
    using Tree = JsonNumberTypes::Tree;
    JsonTokenizer tokens(tree.text);
    std::vector<Open> open;
    std::vector<Tree::Edge> waiting;
    // Files the value just read (its place, or -1 when no real lies in it) under its container.
    auto place = [&](int node) {
        if (open.empty()) {
            tree.root = node;
            return;
        }
        Open &parent = open.back();
        if (parent.isObject) {
            if (node != -1 && parent.node < 0) {
                parent.node = int(tree.nodes.size());
                tree.nodes.push_back(Tree::Node{false, 0, 0});
            }
            if (parent.node >= 0)
                waiting.push_back(Tree::Edge{node, parent.keyAt, parent.keySize});
        } else {
            if (node != -1) {
                if (parent.node < 0) {
                    parent.node = int(tree.nodes.size());
                    tree.nodes.push_back(Tree::Node{true, 0, 0});
                }
                waiting.push_back(Tree::Edge{node, parent.index, 0});
            }
            ++parent.index;
        }
    };
    for (;;) {
        const JsonToken token = tokens.next();
        switch (token) {
        case JsonToken::beginObject:
        case JsonToken::beginArray:
            open.push_back(Open{token == JsonToken::beginObject, -1, waiting.size()});
            break;
        case JsonToken::endObject:
        case JsonToken::endArray: {
            const Open closed = open.back();
            open.pop_back();
            if (closed.node >= 0) {
                Tree::Node &node = tree.nodes[size_t(closed.node)];
                node.first = int(tree.edges.size());
                node.count = int(waiting.size() - closed.firstEdge);
                tree.edges.insert(tree.edges.end(), waiting.begin() + qsizetype(closed.firstEdge),
                                  waiting.end());
                waiting.resize(closed.firstEdge);
            }
            place(closed.node);
            break;
        }
        case JsonToken::key: {
            const JsonStringBytes &key = tokens.string();
            Open &object = open.back();
            if (key.escaped) {
                object.keySize = -1 - int(tree.escapedKeys.size());
                tree.escapedKeys.push_back(key.decoded());
            } else {
                object.keyAt = int(key.data - tree.text.constData());
                object.keySize = int(key.size);
            }
            break;
        }
        case JsonToken::number:
            place(tokens.numberIsReal() ? Tree::kReal : -1);
            break;
        case JsonToken::string:
        case JsonToken::trueValue:
        case JsonToken::falseValue:
        case JsonToken::null:
            place(-1);
            break;
        case JsonToken::end:
            return true;
        case JsonToken::error:
            return false;
        }
    }
}

// Indexes the members of large objects by key (the last occurrence of a key counts).
void indexLargeObjects(JsonNumberTypes::Tree &tree)
{
    for (int n = 0; n < int(tree.nodes.size()); ++n) {
        const auto &node = tree.nodes[size_t(n)];
        if (node.array || node.count <= JsonNumberTypes::Tree::kLargeObject)
            continue;
        QHash<QString, int> &members = tree.largeObjects[n];
        members.reserve(node.count);
        for (int i = node.first; i < node.first + node.count; ++i)
            members.insert(tree.keyOf(tree.edges[size_t(i)]), tree.edges[size_t(i)].child);
    }
}

} // namespace

JsonNumberTypes JsonNumberTypes::scan(const QByteArray &json)
{
    // Offsets and indexes are kept as int: a text beyond that is no backend answer.
    if (json.size() > std::numeric_limits<int>::max())
        return {};
    auto tree = std::make_shared<Tree>();
    tree->text = json;
    if (!scanNumbers(*tree))
        return {};
    indexLargeObjects(*tree);
    JsonNumberTypes result;
    result.m_node = tree->root;
    result.m_tree = std::move(tree);
    return result;
}

JsonNumberTypes JsonNumberTypes::member(const QString &key) const
{
    JsonNumberTypes view;
    view.m_tree = m_tree;
    if (!m_tree || m_node < 0) // nothing, or a real number: no members
        return view;
    const Tree::Node &node = m_tree->nodes[size_t(m_node)];
    if (node.array) {
        // A key written as an index names an element, as a JSON Pointer token does.
        bool isIndex = false;
        const qsizetype index = key.toLongLong(&isIndex);
        if (isIndex && index >= 0 && QString::number(index) == key)
            view.m_node = m_tree->element(m_node, index);
        return view;
    }
    view.m_node = m_tree->member(m_node, key);
    return view;
}

JsonNumberTypes JsonNumberTypes::element(qsizetype index) const
{
    JsonNumberTypes view;
    view.m_tree = m_tree;
    if (m_tree && m_node >= 0 && m_tree->nodes[size_t(m_node)].array)
        view.m_node = m_tree->element(m_node, index);
    return view;
}

bool JsonNumberTypes::isReal() const
{
    return m_tree && m_node == Tree::kReal;
}

bool JsonNumberTypes::isReal(const QString &key) const
{
    return member(key).isReal();
}

namespace json {

std::optional<qint64> optExactInt(const QJsonObject &object, const QString &key,
                                  const JsonNumberTypes &numbers)
{
    const auto value = present(object, key);
    if (value && value->isDouble() && numbers.isReal(key))
        throw JsonTypeError(QStringLiteral("%1: expected an integer, got a real number").arg(key));
    return optInt(object, key);
}

} // namespace json
} // namespace kav::app
