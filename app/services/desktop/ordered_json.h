#pragma once
// A JSON value whose objects keep their keys in insertion order (QJsonObject sorts them), for the
// stored and exported files whose key order is fixed.
#include "models/api/json_tokenizer.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace kav::app {

class OrderedJson {
public:
    enum class Kind { Null, Bool, Integer, Double, String, Array, Object };

    OrderedJson() = default; // null
    OrderedJson(std::nullptr_t) {}
    OrderedJson(bool value) : m_kind(Kind::Bool), m_integer(value ? 1 : 0) {}
    OrderedJson(int value) : m_kind(Kind::Integer), m_integer(value) {}
    OrderedJson(qint64 value) : m_kind(Kind::Integer), m_integer(value) {}
    OrderedJson(double value) : m_kind(Kind::Double), m_double(value) {}
    OrderedJson(const QString &value) : m_kind(Kind::String), m_string(value) {}
    OrderedJson(const char *) = delete; // say QStringLiteral

    static OrderedJson array();
    static OrderedJson object();
    // A QJsonValue as it stands (objects come in QJsonObject's key order).
    static OrderedJson fromJsonValue(const QJsonValue &value);
    // A JSON text with its objects' keys in the order written (a key written twice keeps its first
    // place and its last value); nullopt when the text is not JSON in `mode`.
    static std::optional<OrderedJson> parse(QByteArrayView text,
                                            JsonTokenizer::Mode mode = JsonTokenizer::Mode::strict);

    Kind kind() const { return m_kind; }

    // Objects: appends `key`, or replaces its value where it stands.
    OrderedJson &insert(const QString &key, OrderedJson value);
    // Objects: removes `key`; false when there was none.
    bool remove(const QString &key);
    // Objects: the value of `key`, or nullptr.
    const OrderedJson *find(const QString &key) const;
    OrderedJson *find(const QString &key);
    // Arrays: appends.
    OrderedJson &append(OrderedJson value);

    const QList<std::pair<QString, OrderedJson>> &members() const { return m_members; }
    const QList<OrderedJson> &elements() const { return m_elements; }

    // UTF-8 JSON text; `indented` puts one member per line, two spaces per level.
    QByteArray toJson(bool indented = true) const;
    QJsonValue toJsonValue() const;

private:
    void write(QByteArray &out, bool indented, int depth) const;

    Kind m_kind = Kind::Null;
    qint64 m_integer = 0;
    double m_double = 0;
    QString m_string;
    QList<OrderedJson> m_elements;
    QList<std::pair<QString, OrderedJson>> m_members;
};

} // namespace kav::app
