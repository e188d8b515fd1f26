#pragma once
// The records that cross the account service boundary: the signed-in user, a registered passkey and
// the results of the sign-in calls. Readers are tolerant of missing keys and strict about types: a
// present value of another JSON type throws JsonTypeError (json_reader.h), a missing e-mail
// JsonFormatError.
#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <stdexcept>

namespace kav::app {

struct User {
    QString id; // any JSON value as text; "null" when absent
    std::optional<QString> uuid;
    QString email;
    std::optional<QString> username;
    std::optional<QString> displayName;
    std::optional<QString> firstName; // the "profile" object's value wins over the top level's
    std::optional<QString> lastName;
    std::optional<QString> country;
    std::optional<QString> language;
    std::optional<QString> role;
    bool active = true; // "active", else "enabled"
    bool emailVerified = false;
    std::optional<QDateTime> createdAt; // "created_at", else "createdAt"; unparsable text: none
    std::optional<QDateTime> updatedAt;
    std::optional<QDateTime> lastLoginAt;

    static User fromJson(const QJsonObject &json);
    // Reading the written object back gives an equal record.
    QJsonObject toJson() const;
    // "User(id: <id>, email: <email>, role: <role>)"
    QString toString() const;

    bool operator==(const User &) const = default;
};

struct AuthResponse {
    User user;
    QString toString() const { return QStringLiteral("AuthResponse(user: ") + user.email + u')'; }
};

// A magic link was requested; nothing in the answer is read.
struct MagicLinkResult {};

struct PasskeyInfo {
    qint64 id = 0;                      // a JSON number truncated; 0 when absent
    QString name;                       // trimmed; "Passkey" when absent or blank
    std::optional<QDateTime> createdAt; // local time; none when absent, not text or unparsable
    std::optional<QDateTime> lastUsedAt;
    bool backupState = false; // synced to a cloud account

    static PasskeyInfo fromJson(const QJsonObject &json);
    // The fields as the account service sends them (dates as ISO-8601 text with their offset).
    QJsonObject toJson() const;

    bool operator==(const PasskeyInfo &) const = default;
};

// The account asks for the authenticator code before it signs in. Not an account service failure.
class TwoFactorRequiredException : public std::exception {
public:
    QString message() const { return QStringLiteral("Two-factor authentication required"); }
    const char *what() const noexcept override { return "Two-factor authentication required"; }
};

} // namespace kav::app
