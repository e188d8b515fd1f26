#pragma once
// The backend client's error type and the mapping of HTTP-client failures onto it.
#include "models/api/json_reader.h" // JsonTypeError
#include "services/api/http_types.h"

#include <QJsonObject>
#include <QString>

#include <exception>
#include <optional>
#include <stdexcept>

namespace kav::app {

class ApiError : public std::exception {
public:
    // Codes the client produces itself.
    static inline const QString Timeout = QStringLiteral("TIMEOUT");
    static inline const QString Cancelled = QStringLiteral("CANCELLED");
    static inline const QString ConnectionError = QStringLiteral("CONNECTION_ERROR");
    static inline const QString Unknown = QStringLiteral("UNKNOWN");
    static inline const QString NoDeviceId = QStringLiteral("NO_DEVICE_ID");
    static inline const QString BadResponse = QStringLiteral("BAD_RESPONSE");
    static inline const QString InvalidArgument = QStringLiteral("INVALID_ARGUMENT");
    static inline const QString UnsupportedPlatform = QStringLiteral("UNSUPPORTED_PLATFORM");
    // The client was used before KavandorApiClient::init finished.
    static inline const QString NotInitialized = QStringLiteral("NOT_INITIALIZED");
    // The answer was larger than the client accepts (ApiHttpClient::MaxResponseBytes).
    static inline const QString ResponseTooLarge = QStringLiteral("RESPONSE_TOO_LARGE");

    explicit ApiError(QString message, std::optional<int> statusCode = std::nullopt,
                      std::optional<QString> code = std::nullopt,
                      std::optional<QJsonObject> details = std::nullopt);

    const std::optional<int> &statusCode() const { return m_statusCode; }
    const QString &message() const { return m_message; }
    const std::optional<QString> &code() const { return m_code; }
    const std::optional<QJsonObject> &details() const { return m_details; }

    // "ApiError(<status or null>): <message>"
    QString toString() const;
    const char *what() const noexcept override { return m_what.constData(); }

    // Maps a failure of the HTTP client. Throws JsonTypeError when the error body holds
    // "message", "error" or "code" that is not a string, or "details" that is not an object.
    static ApiError fromClientError(const HttpFailure &failure);

private:
    std::optional<int> m_statusCode;
    QString m_message;
    std::optional<QString> m_code;
    std::optional<QJsonObject> m_details;
    QByteArray m_what;
};

} // namespace kav::app
