#include "models/api/json_number_types.h"

#include "models/api/json_tokenizer.h"

#include <QHash>

#include <vector>

namespace kav::app {

struct JsonNumberTypes::Tree {
    struct Node {
        bool real = false;              // the place is a real number token
        QHash<QString, int> members;    // object members holding reals (last occurrence of a key)
        QHash<qsizetype, int> elements; // array elements holding reals
    };
    std::vector<Node> nodes;
    int root = -1;
};

namespace {

// One open container of the walk: the places below it that hold reals.
struct Open {
    bool isObject = false;
    QHash<QString, int> members;    // by key; the last occurrence of a repeated key counts
    QHash<qsizetype, int> elements; // by index
    QString key;                    // the member being read
    qsizetype index = 0;            // the element being read
};

// Walks the tokens of a JSON text and records where the number tokens written with a fraction or
// an exponent are. Each token is handled once, and each recorded place costs one node, so time and
// memory stay proportional to the text.
bool scanNumbers(const QByteArray &text, JsonNumberTypes::Tree &tree)
{
    JsonTokenizer tokens(text);
    std::vector<Open> open;
    // Files the value just read (its node, or -1 when no real lies in it) under its container.
    auto place = [&](int node) {
        if (open.empty()) {
            tree.root = node;
            return;
        }
        Open &parent = open.back();
        if (parent.isObject) {
            if (node >= 0)
                parent.members.insert(parent.key, node);
            else if (!parent.members.isEmpty())
                parent.members.remove(parent.key);
        } else {
            if (node >= 0)
                parent.elements.insert(parent.index, node);
            ++parent.index;
        }
    };
    auto newNode = [&] {
        tree.nodes.emplace_back();
        return int(tree.nodes.size() - 1);
    };
    for (;;) {
        const JsonToken token = tokens.next();
        switch (token) {
        case JsonToken::beginObject:
        case JsonToken::beginArray:
            open.emplace_back();
            open.back().isObject = token == JsonToken::beginObject;
            break;
        case JsonToken::endObject:
        case JsonToken::endArray: {
            Open closed = std::move(open.back());
            open.pop_back();
            int node = -1;
            if (!closed.members.isEmpty() || !closed.elements.isEmpty()) {
                node = newNode();
                tree.nodes[size_t(node)].members = std::move(closed.members);
                tree.nodes[size_t(node)].elements = std::move(closed.elements);
            }
            place(node);
            break;
        }
        case JsonToken::key:
            open.back().key = tokens.string().decoded();
            break;
        case JsonToken::number: {
            int node = -1;
            if (tokens.numberIsReal()) {
                node = newNode();
                tree.nodes[size_t(node)].real = true;
            }
            place(node);
            break;
        }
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

} // namespace

JsonNumberTypes JsonNumberTypes::scan(const QByteArray &json)
{
    auto tree = std::make_shared<Tree>();
    if (!scanNumbers(json, *tree))
        return {};
    JsonNumberTypes result;
    result.m_node = tree->root;
    result.m_tree = std::move(tree);
    return result;
}

JsonNumberTypes JsonNumberTypes::member(const QString &key) const
{
    JsonNumberTypes view;
    view.m_tree = m_tree;
    if (!m_tree || m_node < 0)
        return view;
    const Tree::Node &node = m_tree->nodes[size_t(m_node)];
    if (!node.elements.isEmpty()) {
        // A key written as an index names an element, as a JSON Pointer token does.
        bool isIndex = false;
        const qsizetype index = key.toLongLong(&isIndex);
        if (isIndex && index >= 0 && QString::number(index) == key)
            view.m_node = node.elements.value(index, -1);
        return view;
    }
    view.m_node = node.members.value(key, -1);
    return view;
}

JsonNumberTypes JsonNumberTypes::element(qsizetype index) const
{
    JsonNumberTypes view;
    view.m_tree = m_tree;
    if (m_tree && m_node >= 0)
        view.m_node = m_tree->nodes[size_t(m_node)].elements.value(index, -1);
    return view;
}

bool JsonNumberTypes::isReal() const
{
    return m_tree && m_node >= 0 && m_tree->nodes[size_t(m_node)].real;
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
