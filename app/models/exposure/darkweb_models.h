#pragma once
// The dark-web monitor's own records: the kinds of monitored asset, one registered asset with its
// stored form in the asset cache, the counters of the statistics view, and the small rules the
// monitor's screens and provider share (the password's hash prefix, the e-mail form, compact counts,
// data-class icons). The identity protection feature has records of the same names in
// models/exposure/identity_records.h; the two live in separate namespaces.
#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kav::app::darkweb {

enum class AssetType { email, phone, password, domain, username };

// Every kind, in declaration order.
const QList<AssetType> &allAssetTypes();
// The wire and stored name ("email", ...).
QString assetTypeName(AssetType type);
// The label shown by the screens ("Email", ...).
QString assetTypeLabel(AssetType type);
// The member of that name; `fallback` for any other text.
AssetType assetTypeFromName(const QString &name, AssetType fallback = AssetType::email);

// One asset registered for monitoring with the backend.
struct MonitoredAsset {
    QString id;
    AssetType type = AssetType::email;
    QString value; // exactly as entered
    std::optional<QString> maskedValue;
    QDateTime addedAt;
    std::optional<QDateTime> lastChecked;
    qint64 breachCount = 0;
    bool isMonitoring = true;

    // The text shown for the asset: the backend's masked form, else a mask by kind.
    QString displayValue() const;

    // The asset cache's object: keys id, type, value, masked_value (when present), added_at,
    // last_checked (when present), breach_count, is_monitoring. A password asset's value is never
    // written: its cached value is "".
    QJsonObject toJson() const;
    // Reads one cache object: "id", "value" and "added_at" (strict ISO-8601) are required, a present
    // "last_checked" must be readable; throws JsonFormatError / JsonTypeError otherwise.
    static MonitoredAsset fromJson(const QJsonObject &json);
    bool operator==(const MonitoredAsset &) const = default;
};

// What reading the asset cache gave: the assets that could be read, and one text per element that
// could not (a text that is not a JSON array gives `failure` and no assets).
struct AssetCacheRead {
    QList<MonitoredAsset> assets;
    QStringList skipped;
    std::optional<QString> failure;
};
AssetCacheRead readAssetCache(const QByteArray &text);
// The cache text of `assets` (a JSON array of their toJson objects, in order).
QByteArray writeAssetCache(const QList<MonitoredAsset> &assets);

// The counters of the statistics view.
struct DarkWebStats {
    int totalAssets = 0;
    int totalAlerts = 0;
    int criticalAlerts = 0;
    int highAlerts = 0;
    int unreadAlerts = 0;
    bool operator==(const DarkWebStats &) const = default;
};

// The first five hexadecimal digits, in upper case, of the SHA-1 digest of the password's UTF-8
// bytes exactly as typed: all that leaves the device of a checked password.
QString passwordHashPrefix(const QString &password);

// The e-mail check form's message for `text` ("" when it may be checked): "Please enter an email"
// for an empty field, "Please enter a valid email" for one that is not an address.
QString emailInputError(const QString &text);

// A count in compact form: 999, 1.5K, 2.5M, 2.5B (one decimal, never moved up to the next unit).
QString compactCount(qint64 count);
// A breach date as year-MM-dd.
QString breachDateText(const QDate &date);

// The icon of a data class ("Passwords", "Email addresses", ...), from the first word of a fixed list
// that the lower-cased name contains; "database" when none does.
QString dataClassIcon(const QString &dataClass);

// The age of an alert detected at `detected`, seen at `now`: "Just now", "5 minutes ago",
// "3 hours ago", "2 days ago", "1 months ago".
QString alertAge(const QDateTime &detected, const QDateTime &now);
// The "Last checked: " date of an asset: "Today", "Yesterday" or month/day/year without zeros.
QString lastCheckedText(const QDateTime &checked, const QDateTime &now);

} // namespace kav::app::darkweb
