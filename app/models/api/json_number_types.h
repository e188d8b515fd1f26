#pragma once
// Whether the numbers of a JSON text were written as integers ("3") or as reals ("3.0", "3e0").
// QJsonDocument keeps no trace of that (3.0 reads back as the integer 3), so a reader that must
// refuse a real where an integer belongs scans the answer's bytes with JsonNumberTypes and reads
// the parsed value through a view of the same place.
#include "models/api/json_reader.h"

#include <QByteArray>
#include <QJsonArray>
#include <QString>

#include <memory>
#include <optional>

namespace kav::app {

class JsonNumberTypes {
public:
    // Knows nothing: every number counts as written the way it reads (an integral value as an
    // integer).
    JsonNumberTypes() = default;

    // Scans a whole JSON text. Text that is not valid JSON gives an instance that knows nothing.
    // Where an object repeats a key, the last occurrence counts (as in QJsonDocument).
    static JsonNumberTypes scan(const QByteArray &json);

    // True when the text was scanned (as opposed to the default instance).
    bool isKnown() const { return m_tree != nullptr; }

    // Views of the member `key` of the viewed object and of the element `index` of the viewed array.
    JsonNumberTypes member(const QString &key) const;
    JsonNumberTypes element(qsizetype index) const;

    // Whether the viewed value itself, or the member `key` of the viewed object, is a number token
    // written with a fraction or an exponent.
    bool isReal() const;
    bool isReal(const QString &key) const;

    struct Tree;

private:
    // Only the places that hold a real number token, or contain one, are kept, each once: the
    // memory stays proportional to the text and a view is a node number, not a path.
    std::shared_ptr<const Tree> m_tree;
    int m_node = -1; // the viewed container in m_tree, -1 when nothing real lies at or below it,
                     // or a real number token (Tree::kReal)
};

// A JSON list taken from an answer, with the number kinds of the answer's text viewed at the list.
struct JsonListWithNumbers {
    QJsonArray items;
    JsonNumberTypes numbers; // numbers.element(i) views items[i]
};

namespace json {

// An integer field that refuses reals: a number written without fraction or exponent, nullopt when
// missing or null. A real (3.0 included, when `numbers` saw the text), a fractional or out-of-range
// number and any other JSON type throw JsonTypeError naming the key.
std::optional<qint64> optExactInt(const QJsonObject &object, const QString &key,
                                  const JsonNumberTypes &numbers);

} // namespace json
} // namespace kav::app
