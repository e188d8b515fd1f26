#include "models/social/social_models.h"

#include "core/iso_date_time.h"
#include "models/api/json_reader.h"

#include <QJsonArray>

#include <algorithm>
#include <array>

namespace kav::app {

namespace {

struct PlatformInfo {
    SocialPlatform platform;
    const char *name;
    const char *displayName;
    const char *domain;
    quint32 color;
};

constexpr std::array<PlatformInfo, 10> kPlatforms{{
    {SocialPlatform::facebook, "facebook", "Facebook", "facebook.com", 0xFF1877F2},
    {SocialPlatform::instagram, "instagram", "Instagram", "instagram.com", 0xFFE1306C},
    {SocialPlatform::twitter, "twitter", "Twitter/X", "x.com", 0xFF1DA1F2},
    {SocialPlatform::linkedin, "linkedin", "LinkedIn", "linkedin.com", 0xFF0A66C2},
    {SocialPlatform::tiktok, "tiktok", "TikTok", "tiktok.com", 0xFF000000},
    {SocialPlatform::snapchat, "snapchat", "Snapchat", "snapchat.com", 0xFFFFFC00},
    {SocialPlatform::youtube, "youtube", "YouTube", "youtube.com", 0xFFFF0000},
    {SocialPlatform::reddit, "reddit", "Reddit", "reddit.com", 0xFFFF4500},
    {SocialPlatform::whatsapp, "whatsapp", "WhatsApp", "whatsapp.com", 0xFF25D366},
    {SocialPlatform::telegram, "telegram", "Telegram", "telegram.org", 0xFF0088CC},
}};

const PlatformInfo &info(SocialPlatform platform)
{
    return kPlatforms.at(std::size_t(platform));
}

// A text or null under `key`; a missing key counts as null. Another type throws JsonTypeError.
std::optional<QString> textOrNull(const QJsonObject &json, const QString &key)
{
    return json::optString(json, key);
}

// A text that must be there.
QString requiredText(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        throw JsonFormatError(QStringLiteral("Missing required key \"%1\"").arg(key));
    if (!value.isString())
        throw JsonTypeError(QStringLiteral("%1: expected a string, got %2").arg(key, json::typeName(value)));
    return value.toString();
}

// A text under `key`, the empty text when missing or null; another type throws JsonTypeError.
QString textOrEmpty(const QJsonObject &json, const QString &key)
{
    return json::optString(json, key).value_or(QString());
}

PresenceStatus presenceFromWire(const std::optional<QString> &word)
{
    if (word == u"found")
        return PresenceStatus::found;
    if (word == u"not_found")
        return PresenceStatus::notFound;
    return PresenceStatus::unknown;
}

QString presenceWire(PresenceStatus status)
{
    switch (status) {
    case PresenceStatus::found:
        return QStringLiteral("found");
    case PresenceStatus::notFound:
        return QStringLiteral("not_found");
    case PresenceStatus::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

} // namespace

const QList<SocialPlatform> &socialPlatforms()
{
    static const QList<SocialPlatform> all = [] {
        QList<SocialPlatform> list;
        for (const PlatformInfo &entry : kPlatforms)
            list.append(entry.platform);
        return list;
    }();
    return all;
}

QString socialPlatformName(SocialPlatform platform)
{
    return QString::fromLatin1(info(platform).name);
}

std::optional<SocialPlatform> socialPlatformFromName(const QString &name)
{
    for (const PlatformInfo &entry : kPlatforms)
        if (name == QLatin1String(entry.name))
            return entry.platform;
    return std::nullopt;
}

QString socialPlatformDisplayName(SocialPlatform platform)
{
    return QString::fromUtf8(info(platform).displayName);
}

QString socialPlatformDomain(SocialPlatform platform)
{
    return QString::fromLatin1(info(platform).domain);
}

quint32 socialPlatformColor(SocialPlatform platform)
{
    return info(platform).color;
}

QString toString(SocialPlatform platform)
{
    return QStringLiteral("SocialPlatform.") + socialPlatformName(platform);
}

SocialAccount SocialAccount::create(SocialPlatform platform, const QString &username)
{
    SocialAccount account;
    account.id = socialPlatformName(platform) + u'_' + username;
    account.platform = platform;
    account.username = username;
    account.profileUrl = QStringLiteral("https://") + socialPlatformDomain(platform) + u'/' + username;
    return account;
}

QJsonObject SocialAccount::toJson() const
{
    const auto orNull = [](const std::optional<QString> &text) {
        return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
    };
    return {{QStringLiteral("id"), id},
            {QStringLiteral("platform"), socialPlatformName(platform)},
            {QStringLiteral("username"), username},
            {QStringLiteral("display_name"), orNull(displayName)},
            {QStringLiteral("profile_url"), orNull(profileUrl)},
            {QStringLiteral("is_verified"), isVerified},
            {QStringLiteral("last_checked"),
             lastChecked ? QJsonValue(toIsoString(*lastChecked)) : QJsonValue(QJsonValue::Null)}};
}

SocialAccount SocialAccount::fromJson(const QJsonObject &json)
{
    SocialAccount account;
    account.id = requiredText(json, QStringLiteral("id"));
    account.username = requiredText(json, QStringLiteral("username"));
    account.displayName = textOrNull(json, QStringLiteral("display_name"));
    account.profileUrl = textOrNull(json, QStringLiteral("profile_url"));
    const QJsonValue platform = json.value(QStringLiteral("platform"));
    account.platform = socialPlatformFromName(platform.isString() ? platform.toString() : QString())
                           .value_or(SocialPlatform::facebook);
    account.isVerified = json::optBool(json, QStringLiteral("is_verified")).value_or(false);
    const auto checked = textOrNull(json, QStringLiteral("last_checked"));
    if (checked) {
        const auto time = parseIsoDateTime(*checked);
        if (!time)
            throw JsonFormatError(QStringLiteral("last_checked: not a date-time: \"%1\"").arg(*checked));
        account.lastChecked = *time;
    }
    return account;
}

SocialAccount SocialAccount::withLastChecked(const QDateTime &time) const
{
    SocialAccount copy = *this;
    copy.lastChecked = time;
    return copy;
}

QString presenceStatusLine(PresenceStatus status)
{
    switch (status) {
    case PresenceStatus::found:
        return QStringLiteral("Profile found — tap to open");
    case PresenceStatus::notFound:
        return QStringLiteral("No public profile");
    case PresenceStatus::unknown:
        break;
    }
    return QStringLiteral("Couldn't check (blocked or unreachable)");
}

int presenceRank(PresenceStatus status)
{
    switch (status) {
    case PresenceStatus::found:
        return 0;
    case PresenceStatus::unknown:
        return 1;
    case PresenceStatus::notFound:
        break;
    }
    return 2;
}

UsernamePresence UsernamePresence::fromJson(const QJsonObject &json)
{
    UsernamePresence presence;
    presence.platform = textOrEmpty(json, QStringLiteral("platform"));
    presence.url = textOrEmpty(json, QStringLiteral("url"));
    presence.status = presenceFromWire(json::optString(json, QStringLiteral("status")));
    return presence;
}

QJsonObject UsernamePresence::toJson() const
{
    return {{QStringLiteral("platform"), platform},
            {QStringLiteral("url"), url},
            {QStringLiteral("status"), presenceWire(status)}};
}

QList<UsernamePresence> UsernameScanResult::found() const
{
    QList<UsernamePresence> list;
    std::copy_if(results.cbegin(), results.cend(), std::back_inserter(list),
                 [](const UsernamePresence &entry) { return entry.status == PresenceStatus::found; });
    return list;
}

QList<UsernamePresence> UsernameScanResult::unknown() const
{
    QList<UsernamePresence> list;
    std::copy_if(results.cbegin(), results.cend(), std::back_inserter(list),
                 [](const UsernamePresence &entry) { return entry.status == PresenceStatus::unknown; });
    return list;
}

QList<UsernamePresence> UsernameScanResult::sortedForDisplay() const
{
    QList<UsernamePresence> list = results;
    std::stable_sort(list.begin(), list.end(), [](const UsernamePresence &a, const UsernamePresence &b) {
        return presenceRank(a.status) < presenceRank(b.status);
    });
    return list;
}

QString UsernameScanResult::summaryTitle() const
{
    return QStringLiteral("Found on %1 of %2 platform%3")
        .arg(foundCount())
        .arg(results.size())
        .arg(results.size() == 1 ? QString() : QStringLiteral("s"));
}

QString UsernameScanResult::summarySubtitle() const
{
    QString text = u'@' + username;
    const qsizetype undecided = unknown().size();
    if (undecided > 0)
        text += QStringLiteral(" · %1 couldn't be checked").arg(undecided);
    return text;
}

UsernameScanResult UsernameScanResult::fromJson(const QJsonObject &json)
{
    UsernameScanResult result;
    result.username = textOrEmpty(json, QStringLiteral("username"));
    const QJsonValue entries = json.value(QStringLiteral("results"));
    if (entries.isArray())
        for (const auto &entry : entries.toArray())
            if (entry.isObject())
                result.results.append(UsernamePresence::fromJson(entry.toObject()));
    return result;
}

QJsonObject UsernameScanResult::toJson() const
{
    QJsonArray entries;
    for (const UsernamePresence &entry : results)
        entries.append(entry.toJson());
    return {{QStringLiteral("username"), username}, {QStringLiteral("results"), entries}};
}

QString monitoringStatusText(int accounts)
{
    if (accounts <= 0)
        return QStringLiteral(
            "No live analysis backend, so accounts can't be checked for impersonation, privacy or exposure.");
    return QStringLiteral(
               "%1 account%2 saved on this device. No live analysis backend, so they have not been "
               "checked.")
        .arg(accounts)
        .arg(accounts == 1 ? QString() : QStringLiteral("s"));
}

std::optional<QUrl> openableWebUrl(const QString &text)
{
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return std::nullopt;
    return url;
}

} // namespace kav::app
