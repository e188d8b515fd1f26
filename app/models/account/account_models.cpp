#include "models/account/account_models.h"

#include "core/iso_date_time.h"
#include "models/api/json_reader.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace kav::app {

namespace {

// A date from text (ISO-8601); anything else, or text that is no date, gives none.
std::optional<QDateTime> lenientDate(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    std::optional<QDateTime> parsed = parseIsoDateTime(value.toString());
    if (parsed && !parsed->isValid())
        return std::nullopt;
    return parsed;
}

std::optional<QDateTime> firstDate(const QJsonObject &object, const QString &snake, const QString &camel)
{
    if (std::optional<QDateTime> date = lenientDate(object, snake))
        return date;
    return lenientDate(object, camel);
}

// The value as text: a string as it is, a number as its digits, anything else as its JSON text;
// absent or null: "null".
QString anyAsText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        if (const std::optional<qint64> whole = json::toInteger<qint64>(number);
            whole && double(*whole) == number)
            return QString::number(*whole);
        return QString::number(number, 'g', 17);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
        return QStringLiteral("null");
    }
}

QJsonValue orNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QJsonValue dateOrNull(const std::optional<QDateTime> &date)
{
    return date ? QJsonValue(toIsoStringWithOffset(*date)) : QJsonValue(QJsonValue::Null);
}

} // namespace

User User::fromJson(const QJsonObject &json)
{
    User user;
    user.id = anyAsText(json.value(QStringLiteral("id")));
    user.uuid = json::optString(json, QStringLiteral("uuid"));
    user.email = json::requiredString(json, QStringLiteral("email"));
    user.username = json::optString(json, QStringLiteral("username"));
    user.displayName = json::optString(json, QStringLiteral("display_name"));
    const std::optional<QJsonObject> profile = json::optObject(json, QStringLiteral("profile"));
    const auto profileFirst = [&](const QString &key) {
        std::optional<QString> top = json::optString(json, key);
        if (profile)
            if (std::optional<QString> inner = json::optString(*profile, key))
                return inner;
        return top;
    };
    user.firstName = profileFirst(QStringLiteral("first_name"));
    user.lastName = profileFirst(QStringLiteral("last_name"));
    user.country = profileFirst(QStringLiteral("country"));
    user.language = profileFirst(QStringLiteral("language"));
    user.role = json::optString(json, QStringLiteral("role"));
    const std::optional<bool> active = json::optBool(json, QStringLiteral("active"));
    const std::optional<bool> enabled = json::optBool(json, QStringLiteral("enabled"));
    user.active = active ? *active : enabled.value_or(true);
    user.emailVerified = json::boolean(json, QStringLiteral("email_verified"));
    user.createdAt = firstDate(json, QStringLiteral("created_at"), QStringLiteral("createdAt"));
    user.updatedAt = firstDate(json, QStringLiteral("updated_at"), QStringLiteral("updatedAt"));
    user.lastLoginAt = firstDate(json, QStringLiteral("last_login_at"), QStringLiteral("lastLoginAt"));
    return user;
}

QJsonObject User::toJson() const
{
    QJsonObject profile{{QStringLiteral("first_name"), orNull(firstName)},
                        {QStringLiteral("last_name"), orNull(lastName)},
                        {QStringLiteral("country"), orNull(country)},
                        {QStringLiteral("language"), orNull(language)}};
    return QJsonObject{
        {QStringLiteral("id"), id == QLatin1String("null") ? QJsonValue(QJsonValue::Null) : QJsonValue(id)},
        {QStringLiteral("uuid"), orNull(uuid)},
        {QStringLiteral("email"), email},
        {QStringLiteral("username"), orNull(username)},
        {QStringLiteral("display_name"), orNull(displayName)},
        {QStringLiteral("role"), orNull(role)},
        {QStringLiteral("country"), orNull(country)},
        {QStringLiteral("active"), active},
        {QStringLiteral("email_verified"), emailVerified},
        {QStringLiteral("profile"), profile},
        {QStringLiteral("created_at"), dateOrNull(createdAt)},
        {QStringLiteral("updated_at"), dateOrNull(updatedAt)},
        {QStringLiteral("last_login_at"), dateOrNull(lastLoginAt)}};
}

QString User::toString() const
{
    return QStringLiteral("User(id: ") + id + QStringLiteral(", email: ") + email +
           QStringLiteral(", role: ") + role.value_or(QStringLiteral("null")) + u')';
}

PasskeyInfo PasskeyInfo::fromJson(const QJsonObject &json)
{
    PasskeyInfo info;
    if (const std::optional<double> id = json::optNumber(json, QStringLiteral("id")))
        info.id = json::toInteger<qint64>(*id).value_or(0);
    const QString name = json::string(json, QStringLiteral("name")).trimmed();
    info.name = name.isEmpty() ? QStringLiteral("Passkey") : name;
    info.createdAt = lenientDate(json, QStringLiteral("created_at"));
    info.lastUsedAt = lenientDate(json, QStringLiteral("last_used_at"));
    info.backupState = json::boolean(json, QStringLiteral("backup_state"));
    return info;
}

QJsonObject PasskeyInfo::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("name"), name},
                       {QStringLiteral("created_at"), dateOrNull(createdAt)},
                       {QStringLiteral("last_used_at"), dateOrNull(lastUsedAt)},
                       {QStringLiteral("backup_state"), backupState}};
}

} // namespace kav::app
