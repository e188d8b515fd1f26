#include "services/api/api_error.h"

namespace kav::app {

ApiError::ApiError(QString message, std::optional<int> statusCode, std::optional<QString> code,
                   std::optional<QJsonObject> details)
    : m_statusCode(statusCode), m_message(std::move(message)), m_code(std::move(code)),
      m_details(std::move(details)), m_what(toString().toUtf8())
{
}

QString ApiError::toString() const
{
    const QString status = m_statusCode ? QString::number(*m_statusCode) : QStringLiteral("null");
    return QStringLiteral("ApiError(") + status + QStringLiteral("): ") + m_message;
}

namespace {

// A member of the error body that must be a string when present; JSON null counts as absent.
std::optional<QString> optionalString(const QJsonObject &body, const QString &key)
{
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        throw JsonTypeError(QStringLiteral("Error body member \"%1\" is not a string").arg(key));
    return value.toString();
}

} // namespace

ApiError ApiError::fromClientError(const HttpFailure &failure)
{
    const auto &response = failure.response();
    if (response && response->body && response->body->isObject()) {
        const QJsonObject body = response->body->toObject();
        const auto message = optionalString(body, QStringLiteral("message"));
        const auto error = optionalString(body, QStringLiteral("error"));
        const auto code = optionalString(body, QStringLiteral("code"));
        std::optional<QJsonObject> details;
        const QJsonValue detailsValue = body.value(QStringLiteral("details"));
        if (detailsValue.isObject())
            details = detailsValue.toObject();
        else if (!detailsValue.isUndefined() && !detailsValue.isNull())
            throw JsonTypeError(QStringLiteral("Error body member \"details\" is not an object"));

        QString text;
        if (message)
            text = *message;
        else if (error)
            text = *error;
        else if (!failure.message().isNull())
            text = failure.message();
        else
            text = QStringLiteral("Unknown error");
        return ApiError(text, response->statusCode, code, details);
    }

    switch (failure.kind()) {
    case HttpFailureKind::ConnectionTimeout:
    case HttpFailureKind::SendTimeout:
    case HttpFailureKind::ReceiveTimeout:
        return ApiError(QStringLiteral("Connection timed out. Please check your internet connection."),
                        std::nullopt, Timeout);
    case HttpFailureKind::Cancelled:
        return ApiError(QStringLiteral("Request was cancelled."), std::nullopt, Cancelled);
    case HttpFailureKind::ConnectionError:
        return ApiError(QStringLiteral("Unable to connect to server. Please check your internet connection."),
                        std::nullopt, ConnectionError);
    case HttpFailureKind::ResponseTooLarge:
        return ApiError(failure.message(), std::nullopt, ResponseTooLarge);
    case HttpFailureKind::BadCertificate:
    case HttpFailureKind::BadResponse:
    case HttpFailureKind::Unknown:
        break;
    }
    std::optional<int> status;
    if (response)
        status = response->statusCode;
    const QString text =
        failure.message().isNull() ? QStringLiteral("An unexpected error occurred.") : failure.message();
    return ApiError(text, status, Unknown);
}

} // namespace kav::app
