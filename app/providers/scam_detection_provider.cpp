#include "providers/scam_detection_provider.h"

#include "core/clock.h"
#include "models/api/json_reader.h"
#include "services/api/api_error.h"
#include "services/api/kavandor_api_client.h"

#include <QDebug>
#include <QJsonArray>
#include <QPointer>

#include <exception>

namespace kav::app {

namespace {

// The error's description: an ApiError's message, otherwise the error's own text.
QString describe(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiError &apiError) {
        return apiError.message();
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

// The backend could not be reached at all: no HTTP answer, a time-out or no connection.
bool isOffline(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiError &apiError) {
        return !apiError.statusCode() &&
               (apiError.code() == ApiError::Timeout || apiError.code() == ApiError::ConnectionError);
    } catch (...) {
        return false;
    }
}

std::optional<int> statusOf(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ApiError &apiError) {
        return apiError.statusCode();
    } catch (...) {
        return std::nullopt;
    }
}

QString formatMessage(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const JsonFormatError &format) {
        return format.message();
    } catch (...) {
        return {};
    }
}

bool isFormatError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const JsonFormatError &) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

ScamDetectionProvider::ScamDetectionProvider(QObject *parent) : QObject(parent) {}

ScamDetectionProvider::~ScamDetectionProvider() = default;

QCoro::Task<> ScamDetectionProvider::init()
{
    co_await loadPatterns();
}

const ScamAnalysisResult *ScamDetectionProvider::resultFor(ScamContentType type, const QString &content) const
{
    if (!m_lastResult || m_lastResult->contentType != type || m_lastResult->content != content)
        return nullptr;
    return &*m_lastResult;
}

void ScamDetectionProvider::record(const ScamAnalysisResult &result)
{
    m_lastResult = result;
    m_history.prepend(result);
    ++m_totalScanned;
    if (result.isScam)
        ++m_scamsDetected;
    m_isAnalyzing = false;
    Q_EMIT changed();
}

void ScamDetectionProvider::fail(const QString &text)
{
    m_error = text;
    m_isAnalyzing = false;
    Q_EMIT changed();
}

QCoro::Task<std::optional<ScamAnalysisResult>>
ScamDetectionProvider::analyzeContent(QString content, ScamContentType type,
                                      std::optional<QString> displayName)
{
    m_isAnalyzing = true;
    m_error.reset();
    Q_EMIT changed();
    QJsonObject request{{QStringLiteral("content"), content},
                        {QStringLiteral("content_type"), wireString(type)}};
    if (type == ScamContentType::url)
        request.insert(QStringLiteral("url"), content);
    if (type == ScamContentType::phone)
        request.insert(QStringLiteral("phone_number"), content);
    // The provider may be gone when the answer comes: then the caller alone gets the verdict.
    QPointer<ScamDetectionProvider> self(this);
    std::exception_ptr failure;
    try {
        const QJsonObject answer = co_await KavandorApiClient::instance().analyzeScam(request);
        ScamAnalysisResult result = ScamAnalysisResult::fromJson(answer, content, type);
        result.displayName = displayName;
        if (self)
            record(result);
        co_return result;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return std::nullopt;
    if (isFormatError(failure)) {
        fail(QStringLiteral("Failed to parse analysis response: ") + formatMessage(failure));
        co_return std::nullopt;
    }
    if (isOffline(failure) && (type == ScamContentType::image || type == ScamContentType::voice)) {
        // The keyword check would only read the Base64 text and call every file safe.
        fail(OfflineMediaText);
        co_return std::nullopt;
    }
    if (isOffline(failure)) {
        const ScamAnalysisResult result =
            ScamAnalysisResult::offlineCheck(content, type, Clock::instance().now());
        record(result);
        co_return result;
    }
    fail(QStringLiteral("Analysis failed: ") + describe(failure));
    co_return std::nullopt;
}

QCoro::Task<std::optional<ScamAnalysisResult>> ScamDetectionProvider::analyzeText(QString text)
{
    co_return co_await analyzeContent(text, ScamContentType::text);
}

QCoro::Task<std::optional<ScamAnalysisResult>> ScamDetectionProvider::analyzeUrl(QString url)
{
    co_return co_await analyzeContent(url, ScamContentType::url);
}

QCoro::Task<std::optional<PhoneReputation>> ScamDetectionProvider::checkPhone(QString phoneNumber)
{
    m_isAnalyzing = true;
    m_error.reset();
    Q_EMIT changed();
    QPointer<ScamDetectionProvider> self(this);
    std::exception_ptr failure;
    try {
        const QJsonObject answer = co_await KavandorApiClient::instance().getPhoneReputation(phoneNumber);
        const PhoneReputation reputation = PhoneReputation::fromJson(answer);
        if (self) {
            m_isAnalyzing = false;
            Q_EMIT changed();
        }
        co_return reputation;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return std::nullopt;
    if (isFormatError(failure))
        fail(QStringLiteral("Failed to parse phone reputation: ") + formatMessage(failure));
    else
        fail(QStringLiteral("Failed to check phone: ") + describe(failure));
    co_return std::nullopt;
}

QCoro::Task<> ScamDetectionProvider::loadPatterns()
{
    m_isLoadingPatterns = true;
    Q_EMIT changed();
    QPointer<ScamDetectionProvider> self(this);
    std::exception_ptr failure;
    try {
        const QJsonArray list = co_await KavandorApiClient::instance().getScamPatterns();
        QList<ScamPattern> patterns;
        for (const QJsonValue &item : list)
            patterns.append(ScamPattern::fromJson(item.toObject()));
        if (!self)
            co_return;
        m_patterns = patterns;
        m_error.reset();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        const auto status = statusOf(failure);
        if (isFormatError(failure)) {
            m_error = QStringLiteral("Failed to parse scam patterns: ") + formatMessage(failure);
        } else if (status == 404 || status == 501 || status == 503) {
            m_error.reset();
        } else {
            m_error = QStringLiteral("Failed to load scam patterns: ") + describe(failure);
        }
        qDebug().noquote() << QStringLiteral("ScamDetectionProvider: pattern catalogue not loaded: ") +
                                  describe(failure);
    }
    m_isLoadingPatterns = false;
    Q_EMIT changed();
}

void ScamDetectionProvider::clearError()
{
    m_error.reset();
    Q_EMIT changed();
}

void ScamDetectionProvider::clearHistory()
{
    m_history.clear();
    Q_EMIT changed();
}

} // namespace kav::app
