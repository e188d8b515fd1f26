#include "models/exposure/darkweb_models.h"

#include "core/iso_date_time.h"
#include "models/api/json_reader.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>

namespace kav::app::darkweb {

namespace {

struct TypeInfo {
    AssetType type;
    const char *name;
    const char *label;
};

constexpr TypeInfo kTypes[] = {
    {AssetType::email, "email", "Email"},          {AssetType::phone, "phone", "Phone"},
    {AssetType::password, "password", "Password"}, {AssetType::domain, "domain", "Domain"},
    {AssetType::username, "username", "Username"},
};

const TypeInfo &info(AssetType type)
{
    for (const TypeInfo &entry : kTypes)
        if (entry.type == type)
            return entry;
    return kTypes[0];
}

} // namespace

const QList<AssetType> &allAssetTypes()
{
    static const QList<AssetType> types{AssetType::email, AssetType::phone, AssetType::password,
                                        AssetType::domain, AssetType::username};
    return types;
}

QString assetTypeName(AssetType type)
{
    return QString::fromLatin1(info(type).name);
}

QString assetTypeLabel(AssetType type)
{
    return QString::fromLatin1(info(type).label);
}

AssetType assetTypeFromName(const QString &name, AssetType fallback)
{
    for (const TypeInfo &entry : kTypes)
        if (name == QLatin1String(entry.name))
            return entry.type;
    return fallback;
}

QString MonitoredAsset::displayValue() const
{
    if (maskedValue)
        return *maskedValue;
    switch (type) {
    case AssetType::email: {
        const QStringList parts = value.split(QLatin1Char('@'));
        if (parts.size() == 2 && parts.at(0).size() > 2)
            return parts.at(0).left(2) + QStringLiteral("***@") + parts.at(1);
        return value;
    }
    case AssetType::phone:
        return value.size() > 4 ? QStringLiteral("***") + value.right(4) : value;
    case AssetType::password:
        return QString(8, QChar(0x2022));
    case AssetType::domain:
    case AssetType::username:
        return value;
    }
    return value;
}

QJsonObject MonitoredAsset::toJson() const
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("type"), assetTypeName(type));
    json.insert(QStringLiteral("value"), type == AssetType::password ? QString() : value);
    if (maskedValue)
        json.insert(QStringLiteral("masked_value"), *maskedValue);
    json.insert(QStringLiteral("added_at"), toIsoString(addedAt));
    if (lastChecked)
        json.insert(QStringLiteral("last_checked"), toIsoString(*lastChecked));
    json.insert(QStringLiteral("breach_count"), breachCount);
    json.insert(QStringLiteral("is_monitoring"), isMonitoring);
    return json;
}

MonitoredAsset MonitoredAsset::fromJson(const QJsonObject &json)
{
    MonitoredAsset asset;
    asset.id = json::requiredString(json, QStringLiteral("id"));
    asset.type = assetTypeFromName(json::string(json, QStringLiteral("type")));
    asset.value = json::requiredString(json, QStringLiteral("value"));
    if (asset.type == AssetType::password)
        asset.value.clear();
    asset.maskedValue = json::optString(json, QStringLiteral("masked_value"));
    asset.addedAt = json::requiredDateTime(json, QStringLiteral("added_at"));
    if (const auto checked = json::optString(json, QStringLiteral("last_checked"))) {
        const auto parsed = parseIsoDateTime(*checked);
        if (!parsed)
            throw JsonFormatError(QStringLiteral("Unreadable date-time under \"last_checked\": ") + *checked);
        asset.lastChecked = *parsed;
    }
    asset.breachCount = json::integer(json, QStringLiteral("breach_count"), 0);
    asset.isMonitoring = json::boolean(json, QStringLiteral("is_monitoring"), true);
    return asset;
}

AssetCacheRead readAssetCache(const QByteArray &text)
{
    AssetCacheRead read;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError) {
        read.failure = error.errorString();
        return read;
    }
    if (!document.isArray()) {
        read.failure = QStringLiteral("the asset cache is not a JSON array");
        return read;
    }
    for (const QJsonValue &element : document.array()) {
        try {
            if (!element.isObject())
                throw JsonTypeError(QStringLiteral("asset cache entry is a ") + json::typeName(element) +
                                    QStringLiteral(", not an object"));
            read.assets.append(MonitoredAsset::fromJson(element.toObject()));
        } catch (const std::exception &failure) {
            read.skipped.append(QString::fromUtf8(failure.what()));
        }
    }
    return read;
}

QByteArray writeAssetCache(const QList<MonitoredAsset> &assets)
{
    QJsonArray array;
    for (const MonitoredAsset &asset : assets)
        array.append(asset.toJson());
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QString passwordHashPrefix(const QString &password)
{
    const QByteArray digest = QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha1);
    return QString::fromLatin1(digest.toHex().left(5)).toUpper();
}

QString emailInputError(const QString &text)
{
    static const QRegularExpression address(
        QStringLiteral("^[A-Za-z0-9_.\\-]+@([A-Za-z0-9_\\-]+\\.)+[A-Za-z0-9_\\-]{2,4}$"));
    if (text.isEmpty())
        return QStringLiteral("Please enter an email");
    if (!address.match(text).hasMatch())
        return QStringLiteral("Please enter a valid email");
    return {};
}

QString compactCount(qint64 count)
{
    if (count >= 1'000'000'000)
        return QString::number(double(count) / 1e9, 'f', 1) + QLatin1Char('B');
    if (count >= 1'000'000)
        return QString::number(double(count) / 1e6, 'f', 1) + QLatin1Char('M');
    if (count >= 1'000)
        return QString::number(double(count) / 1e3, 'f', 1) + QLatin1Char('K');
    return QString::number(count);
}

QString breachDateText(const QDate &date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QString dataClassIcon(const QString &dataClass)
{
    const QString lower = dataClass.toLower();
    const struct {
        std::initializer_list<const char *> words;
        const char *icon;
    } rules[] = {
        {{"password"}, "password"},     {{"email"}, "letter"},
        {{"phone"}, "smartphone"},      {{"name"}, "user"},
        {{"address"}, "home"},          {{"credit", "card"}, "card"},
        {{"social", "ssn"}, "user_id"}, {{"bank", "financial"}, "wallet"},
        {{"ip"}, "wi_fi_router_round"}, {{"date", "birth"}, "gift"},
    };
    for (const auto &rule : rules)
        for (const char *word : rule.words)
            if (lower.contains(QLatin1String(word)))
                return QString::fromLatin1(rule.icon);
    return QStringLiteral("database");
}

QString alertAge(const QDateTime &detected, const QDateTime &now)
{
    const qint64 seconds = detected.secsTo(now);
    const qint64 days = seconds / 86400;
    if (days > 30)
        return QString::number(days / 30) + QStringLiteral(" months ago");
    if (days >= 1)
        return QString::number(days) + QStringLiteral(" days ago");
    const qint64 hours = seconds / 3600;
    if (hours >= 1)
        return QString::number(hours) + QStringLiteral(" hours ago");
    const qint64 minutes = seconds / 60;
    if (minutes < 1)
        return QStringLiteral("Just now");
    return QString::number(minutes) + QStringLiteral(" minutes ago");
}

QString lastCheckedText(const QDateTime &checked, const QDateTime &now)
{
    const qint64 days = checked.secsTo(now) / 86400;
    if (days == 0)
        return QStringLiteral("Today");
    if (days == 1)
        return QStringLiteral("Yesterday");
    const QDate date = checked.date();
    return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year());
}

} // namespace kav::app::darkweb
