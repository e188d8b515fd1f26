#include "services/desktop/ordered_json.h"

#include "models/api/json_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kav::app {

namespace {

void writeString(QByteArray &out, const QString &text)
{
    out += '"';
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[byte >> 4];
                out += hex[byte & 0xf];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void newline(QByteArray &out, bool indented, int depth)
{
    if (!indented)
        return;
    out += '\n';
    out += QByteArray(depth * 2, ' ');
}

// The value whose first token `first` was just read; nullopt when the text fails inside it.
std::optional<OrderedJson> parseValue(JsonTokenizer &tokens, JsonToken first)
{
    switch (first) {
    case JsonToken::null:
        return OrderedJson();
    case JsonToken::trueValue:
        return OrderedJson(true);
    case JsonToken::falseValue:
        return OrderedJson(false);
    case JsonToken::string:
        return OrderedJson(tokens.string().decoded());
    case JsonToken::number: {
        const QByteArray text = tokens.number().toByteArray();
        bool ok = false;
        if (!tokens.numberIsReal()) {
            const qint64 integer = text.toLongLong(&ok);
            if (ok)
                return OrderedJson(integer);
        }
        return OrderedJson(text.toDouble());
    }
    case JsonToken::beginArray: {
        OrderedJson array = OrderedJson::array();
        for (JsonToken token = tokens.next(); token != JsonToken::endArray; token = tokens.next()) {
            auto element = parseValue(tokens, token);
            if (!element)
                return std::nullopt;
            array.append(std::move(*element));
        }
        return array;
    }
    case JsonToken::beginObject: {
        OrderedJson object = OrderedJson::object();
        for (JsonToken token = tokens.next(); token != JsonToken::endObject; token = tokens.next()) {
            if (token != JsonToken::key)
                return std::nullopt;
            const QString key = tokens.string().decoded();
            auto member = parseValue(tokens, tokens.next());
            if (!member)
                return std::nullopt;
            object.insert(key, std::move(*member));
        }
        return object;
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<OrderedJson> OrderedJson::parse(QByteArrayView text, JsonTokenizer::Mode mode)
{
    JsonTokenizer tokens(text, mode);
    auto value = parseValue(tokens, tokens.next());
    if (!value || tokens.next() != JsonToken::end)
        return std::nullopt;
    return value;
}

OrderedJson OrderedJson::array()
{
    OrderedJson value;
    value.m_kind = Kind::Array;
    return value;
}

OrderedJson OrderedJson::object()
{
    OrderedJson value;
    value.m_kind = Kind::Object;
    return value;
}

OrderedJson OrderedJson::fromJsonValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return OrderedJson(value.toBool());
    case QJsonValue::Double: {
        // A whole number within a double's exact integers is written as an integer; the range is
        // checked before any cast (the cast of 1e99 would be undefined).
        const double number = value.toDouble();
        const auto whole = json::toInteger<qint64>(number);
        if (whole && static_cast<double>(*whole) == number && qAbs(number) < 9.0e15)
            return OrderedJson(*whole);
        return OrderedJson(number);
    }
    case QJsonValue::String:
        return OrderedJson(value.toString());
    case QJsonValue::Array: {
        OrderedJson result = array();
        for (const QJsonValue &element : value.toArray())
            result.append(fromJsonValue(element));
        return result;
    }
    case QJsonValue::Object: {
        OrderedJson result = object();
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            result.insert(it.key(), fromJsonValue(it.value()));
        return result;
    }
    default:
        return OrderedJson();
    }
}

OrderedJson &OrderedJson::insert(const QString &key, OrderedJson value)
{
    m_kind = Kind::Object;
    for (auto &member : m_members) {
        if (member.first == key) {
            member.second = std::move(value);
            return *this;
        }
    }
    m_members.append({key, std::move(value)});
    return *this;
}

bool OrderedJson::remove(const QString &key)
{
    return m_members.removeIf([&key](const auto &member) { return member.first == key; }) > 0;
}

const OrderedJson *OrderedJson::find(const QString &key) const
{
    for (const auto &member : m_members)
        if (member.first == key)
            return &member.second;
    return nullptr;
}

OrderedJson *OrderedJson::find(const QString &key)
{
    for (auto &member : m_members)
        if (member.first == key)
            return &member.second;
    return nullptr;
}

OrderedJson &OrderedJson::append(OrderedJson value)
{
    m_kind = Kind::Array;
    m_elements.append(std::move(value));
    return *this;
}

QByteArray OrderedJson::toJson(bool indented) const
{
    QByteArray out;
    write(out, indented, 0);
    if (indented)
        out += '\n';
    return out;
}

void OrderedJson::write(QByteArray &out, bool indented, int depth) const
{
    switch (m_kind) {
    case Kind::Null:
        out += "null";
        break;
    case Kind::Bool:
        out += m_integer ? "true" : "false";
        break;
    case Kind::Integer:
        out += QByteArray::number(m_integer);
        break;
    case Kind::Double: {
        // QJsonDocument's number text (shortest form that reads back; non-finite numbers as null).
        const QByteArray wrapped = QJsonDocument(QJsonArray{m_double}).toJson(QJsonDocument::Compact);
        out += wrapped.mid(1, wrapped.size() - 2);
        break;
    }
    case Kind::String:
        writeString(out, m_string);
        break;
    case Kind::Array:
        out += '[';
        for (qsizetype i = 0; i < m_elements.size(); ++i) {
            if (i > 0)
                out += ',';
            newline(out, indented, depth + 1);
            m_elements.at(i).write(out, indented, depth + 1);
        }
        if (!m_elements.isEmpty())
            newline(out, indented, depth);
        out += ']';
        break;
    case Kind::Object:
        out += '{';
        for (qsizetype i = 0; i < m_members.size(); ++i) {
            if (i > 0)
                out += ',';
            newline(out, indented, depth + 1);
            writeString(out, m_members.at(i).first);
            out += indented ? ": " : ":";
            m_members.at(i).second.write(out, indented, depth + 1);
        }
        if (!m_members.isEmpty())
            newline(out, indented, depth);
        out += '}';
        break;
    }
}

QJsonValue OrderedJson::toJsonValue() const
{
    switch (m_kind) {
    case Kind::Null:
        return QJsonValue(QJsonValue::Null);
    case Kind::Bool:
        return m_integer != 0;
    case Kind::Integer:
        return m_integer;
    case Kind::Double:
        return m_double;
    case Kind::String:
        return m_string;
    case Kind::Array: {
        QJsonArray array;
        for (const OrderedJson &element : m_elements)
            array.append(element.toJsonValue());
        return array;
    }
    case Kind::Object: {
        QJsonObject object;
        for (const auto &member : m_members)
            object.insert(member.first, member.second.toJsonValue());
        return object;
    }
    }
    return {};
}

} // namespace kav::app
