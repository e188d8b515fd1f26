#include "models/api/json_number_types.h"

#include "models/api/json_escapes.h"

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

// A recursive-descent walk over JSON text that records where the number tokens written with a
// fraction or an exponent are. Any syntax fault ends the walk unsuccessfully. Every byte is looked
// at a bounded number of times, and each recorded place costs one node.
class NumberScanner {
public:
    using Tree = JsonNumberTypes::Tree;

    explicit NumberScanner(const QByteArray &text) : m_text(text) {}

    bool run(Tree &tree)
    {
        if (m_text.startsWith("\xEF\xBB\xBF"))
            m_pos = 3;
        skipSpace();
        int root = -1;
        if (!value(0, root))
            return false;
        skipSpace();
        if (m_pos != m_text.size())
            return false;
        m_tree.root = root;
        tree = std::move(m_tree);
        return true;
    }

private:
    static constexpr int MaxDepth = 1024;

    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text.at(m_pos); }

    void skipSpace()
    {
        while (!atEnd()) {
            const char c = m_text.at(m_pos);
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++m_pos;
        }
    }

    bool literal(const char *word)
    {
        const qsizetype length = qsizetype(qstrlen(word));
        if (m_text.size() - m_pos < length || qstrncmp(m_text.constData() + m_pos, word, length) != 0)
            return false;
        m_pos += length;
        return true;
    }

    int newNode()
    {
        m_tree.nodes.emplace_back();
        return int(m_tree.nodes.size() - 1);
    }

    // Reads one value; `node` becomes its node, or -1 when no real number lies in it.
    bool value(int depth, int &node)
    {
        node = -1;
        if (depth > MaxDepth)
            return false;
        switch (peek()) {
        case '{':
            return object(depth + 1, node);
        case '[':
            return array(depth + 1, node);
        case '"':
            return skipString();
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            return number(node);
        }
    }

    bool object(int depth, int &node)
    {
        ++m_pos; // '{'
        skipSpace();
        if (peek() == '}') {
            ++m_pos;
            return true;
        }
        QHash<QString, int> members;
        for (;;) {
            QString key;
            if (peek() != '"' || !string(key))
                return false;
            skipSpace();
            if (peek() != ':')
                return false;
            ++m_pos;
            skipSpace();
            int child = -1;
            if (!value(depth, child))
                return false;
            // The last occurrence of a repeated key counts, as in QJsonDocument.
            if (child >= 0)
                members.insert(key, child);
            else if (!members.isEmpty())
                members.remove(key);
            skipSpace();
            if (peek() == ',') {
                ++m_pos;
                skipSpace();
                continue;
            }
            if (peek() != '}')
                return false;
            ++m_pos;
            if (!members.isEmpty()) {
                node = newNode();
                m_tree.nodes[size_t(node)].members = std::move(members);
            }
            return true;
        }
    }

    bool array(int depth, int &node)
    {
        ++m_pos; // '['
        skipSpace();
        if (peek() == ']') {
            ++m_pos;
            return true;
        }
        QHash<qsizetype, int> elements;
        for (qsizetype index = 0;; ++index) {
            int child = -1;
            if (!value(depth, child))
                return false;
            if (child >= 0)
                elements.insert(index, child);
            skipSpace();
            if (peek() == ',') {
                ++m_pos;
                skipSpace();
                continue;
            }
            if (peek() != ']')
                return false;
            ++m_pos;
            if (!elements.isEmpty()) {
                node = newNode();
                m_tree.nodes[size_t(node)].elements = std::move(elements);
            }
            return true;
        }
    }

    // Checks a string value without decoding it.
    bool skipString()
    {
        ++m_pos; // opening quote
        while (!atEnd()) {
            const char c = m_text.at(m_pos++);
            if (c == '"')
                return true;
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\')
                continue;
            if (atEnd())
                return false;
            const char escape = m_text.at(m_pos++);
            if (jsonEscapedChar(escape))
                continue;
            if (escape != 'u' || m_pos + 4 > m_text.size() || jsonHexUnit(m_text.constData() + m_pos) < 0)
                return false;
            m_pos += 4;
        }
        return false;
    }

    bool string(QString &out)
    {
        ++m_pos; // opening quote
        qsizetype runStart = m_pos;
        auto flush = [&] { out += QString::fromUtf8(m_text.constData() + runStart, m_pos - runStart); };
        while (!atEnd()) {
            const char c = m_text.at(m_pos);
            if (c == '"') {
                flush();
                ++m_pos;
                return true;
            }
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\') {
                ++m_pos;
                continue;
            }
            flush();
            ++m_pos;
            if (atEnd())
                return false;
            const char escape = m_text.at(m_pos++);
            if (const std::optional<char16_t> character = jsonEscapedChar(escape)) {
                out += QChar(*character);
            } else {
                if (escape != 'u' || m_pos + 4 > m_text.size())
                    return false;
                const int code = jsonHexUnit(m_text.constData() + m_pos);
                if (code < 0)
                    return false;
                m_pos += 4;
                out += QChar(char16_t(code)); // surrogate halves pair up in UTF-16
            }
            runStart = m_pos;
        }
        return false;
    }

    bool digits()
    {
        const qsizetype start = m_pos;
        while (!atEnd() && m_text.at(m_pos) >= '0' && m_text.at(m_pos) <= '9')
            ++m_pos;
        return m_pos > start;
    }

    bool number(int &node)
    {
        if (peek() == '-')
            ++m_pos;
        if (!digits())
            return false;
        bool real = false;
        if (peek() == '.') {
            ++m_pos;
            if (!digits())
                return false;
            real = true;
        }
        if (peek() == 'e' || peek() == 'E') {
            ++m_pos;
            if (peek() == '+' || peek() == '-')
                ++m_pos;
            if (!digits())
                return false;
            real = true;
        }
        if (real) {
            node = newNode();
            m_tree.nodes[size_t(node)].real = true;
        }
        return true;
    }

    const QByteArray &m_text;
    qsizetype m_pos = 0;
    Tree m_tree;
};

} // namespace

JsonNumberTypes JsonNumberTypes::scan(const QByteArray &json)
{
    auto tree = std::make_shared<Tree>();
    NumberScanner scanner(json);
    if (!scanner.run(*tree))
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
