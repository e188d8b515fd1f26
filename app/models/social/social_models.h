#pragma once
// The records of social media monitoring: the supported platforms, a watched account (with its
// stored JSON form), the answer of a username presence scan and the outcome of monitoring one
// account, with the texts the monitor's screen shows for them.
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

namespace kav::app {

enum class SocialPlatform {
    facebook,
    instagram,
    twitter,
    linkedin,
    tiktok,
    snapchat,
    youtube,
    reddit,
    whatsapp,
    telegram
};

// Every platform, in the order above.
const QList<SocialPlatform> &socialPlatforms();
// The member's name ("twitter"): the stored form.
QString socialPlatformName(SocialPlatform platform);
// The member whose name equals `name` exactly, else nullopt.
std::optional<SocialPlatform> socialPlatformFromName(const QString &name);
QString socialPlatformDisplayName(SocialPlatform platform); // "Twitter/X"
QString socialPlatformDomain(SocialPlatform platform);      // "x.com"
// The platform's brand colour, 32-bit ARGB.
quint32 socialPlatformColor(SocialPlatform platform);
// "SocialPlatform.twitter".
QString toString(SocialPlatform platform);

// One watched account, kept on this device only.
struct SocialAccount {
    QString id; // platform name + "_" + username
    SocialPlatform platform = SocialPlatform::facebook;
    QString username; // exactly as entered
    std::optional<QString> displayName;
    std::optional<QString> profileUrl;
    bool isVerified = false;
    std::optional<QDateTime> lastChecked;

    // A new account: no display name, not verified, never checked.
    static SocialAccount create(SocialPlatform platform, const QString &username);
    // Every key, in the stored order; "last_checked" as local ISO-8601 text or null.
    QJsonObject toJson() const;
    // JsonTypeError / JsonFormatError for an object that cannot be read; an unknown platform is
    // facebook.
    static SocialAccount fromJson(const QJsonObject &json);
    SocialAccount withLastChecked(const QDateTime &time) const;
    bool operator==(const SocialAccount &) const = default;
};

enum class PresenceStatus { found, notFound, unknown };

// The line shown under a platform of a username scan.
QString presenceStatusLine(PresenceStatus status);
// Found first, then the platforms that could not be checked, then those without a profile.
int presenceRank(PresenceStatus status);

// One platform's line of a username scan.
struct UsernamePresence {
    QString platform; // as the backend names it
    QString url;      // the profile address that was checked
    PresenceStatus status = PresenceStatus::unknown;

    static UsernamePresence fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const UsernamePresence &) const = default;
};

// The answer of one username scan.
struct UsernameScanResult {
    QString username;
    QList<UsernamePresence> results; // answer order

    QList<UsernamePresence> found() const;
    int foundCount() const { return int(found().size()); }
    QList<UsernamePresence> unknown() const;
    // The entries by presenceRank, the answer's order kept within one status.
    QList<UsernamePresence> sortedForDisplay() const;
    // "Found on 2 of 3 platforms".
    QString summaryTitle() const;
    // "@jane", followed by " · 1 couldn't be checked" when some were not decided.
    QString summarySubtitle() const;

    static UsernameScanResult fromJson(const QJsonObject &json);
    QJsonObject toJson() const;
    bool operator==(const UsernameScanResult &) const = default;
};

// The outcome of monitoring one account.
struct MonitoringResult {
    // Whether the data-exposure check produced a list (even an empty one). No source of exposure
    // data is connected, so it never does.
    bool exposureCheckRan = false;
};

// An account that impersonates a watched one, and a piece of the user's data found exposed: what the
// impersonation and exposure checks would report. No check produces one while no analysis source is
// connected.
struct ImpersonationAlert {
    QString id;
    QString accountId;
    QString suspectUsername;
    QDateTime detectedAt;
};
struct DataExposure {
    QString id;
    QString accountId;
    QString dataType;
    QString source;
    QDateTime detectedAt;
};

// The status card's text for `accounts` saved accounts.
QString monitoringStatusText(int accounts);

// A link from the backend that may be opened: it parses and uses http or https with a host.
std::optional<QUrl> openableWebUrl(const QString &text);

} // namespace kav::app
