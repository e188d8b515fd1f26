#include "providers/forensics_provider.h"

#include "core/clock.h"
#include "core/error_text.h"
#include "services/api/kavandor_api_client.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <exception>

namespace kav::app {

ForensicsProvider::ForensicsProvider(QObject *parent) : QObject(parent)
{
    m_iocStats.lastUpdated = Clock::instance().now();
}

QCoro::Task<> ForensicsProvider::init()
{
    QCoro::Task<> capabilities = loadCapabilities();
    QCoro::Task<> stats = loadIOCStats();
    co_await capabilities;
    co_await stats;
}

QCoro::Task<> ForensicsProvider::loadCapabilities()
{
    QPointer<ForensicsProvider> self(this);
    std::exception_ptr failure;
    try {
        co_await KavandorApiClient::instance().getForensicCapabilities();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        m_error = QStringLiteral("Failed to load capabilities: ") + errorText(failure);
        qDebug().noquote() << QStringLiteral("ForensicsProvider: ") + *m_error;
    }
    emit changed();
}

QCoro::Task<> ForensicsProvider::loadIOCStats()
{
    QPointer<ForensicsProvider> self(this);
    emit changed();
    std::exception_ptr failure;
    try {
        const QJsonObject answer = co_await KavandorApiClient::instance().getIOCStats();
        const IOCStats stats = parseIOCStats(answer, Clock::instance().now());
        if (self)
            m_iocStats = stats;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        m_error = QStringLiteral("Failed to load IOC statistics: ") + errorText(failure);
        qDebug().noquote() << QStringLiteral("ForensicsProvider: ") + *m_error;
    }
    emit changed();
}

QCoro::Task<ForensicAnalysisResult> ForensicsProvider::runFullAnalysis()
{
    QPointer<ForensicsProvider> self(this);
    const ForensicAnalysisType type = ForensicAnalysisType::fullScan;
    m_analyzing = true;
    m_progress = 0;
    m_statusMessage = QStringLiteral("Running ") + forensicAnalysisTypeName(type) + QStringLiteral("...");
    emit changed();

    const QDateTime startedAt = Clock::instance().now();
    const QString localId = QString::number(startedAt.toMSecsSinceEpoch());
    ForensicAnalysisResult placeholder;
    placeholder.id = localId;
    placeholder.type = type;
    placeholder.startedAt = startedAt;
    m_current = placeholder;
    emit changed();

    std::exception_ptr failure;
    ForensicAnalysisResult result;
    try {
        QJsonObject body;
        body.insert(QStringLiteral("device_id"), co_await deviceId());
        body.insert(QStringLiteral("platform"), platformName());
        body.insert(QStringLiteral("include_timeline"), true);
        const QJsonObject answer = co_await KavandorApiClient::instance().runFullForensicAnalysis(body);
        result = parseForensicAnalysis(answer, type, localId, startedAt, Clock::instance().now());
    } catch (...) {
        failure = std::current_exception();
    }

    if (failure) {
        result = placeholder;
        result.completedAt = Clock::instance().now();
        result.error = errorText(failure);
        if (self) {
            m_current = result;
            m_error = QStringLiteral("Analysis failed: ") + *result.error;
            m_analyzing = false;
            qDebug().noquote() << QStringLiteral("ForensicsProvider: ") + *m_error;
            emit changed();
        }
        co_return result;
    }
    if (self) {
        m_current = result;
        m_history.prepend(result);
        m_analyzing = false;
        m_progress = 1.0;
        m_statusMessage = QStringLiteral("Analysis complete");
        emit changed();
    }
    co_return result;
}

void ForensicsProvider::clearCurrentAnalysis()
{
    m_current.reset();
    m_progress = 0;
    m_statusMessage.clear();
    emit changed();
}

void ForensicsProvider::onUploadProgress(qint64 sent, qint64 total)
{
    if (total <= 0)
        return;
    const double value = std::clamp(double(sent) / double(total) * 0.9, 0.0, 0.9);
    if (std::abs(value - m_progress) < 0.01 && sent != total)
        return;
    m_progress = value;
    if (sent < total) {
        m_statusMessage =
            QStringLiteral("Uploading... %1%").arg(std::lround(double(sent) / double(total) * 100));
    } else {
        m_statusMessage = QStringLiteral("Upload complete \u2014 analyzing on server...");
    }
    emit changed();
}

QCoro::Task<QString> ForensicsProvider::deviceId()
{
    // This platform has no installation identifier to offer; the empty text is sent.
    if (!m_deviceId || m_deviceId->isEmpty())
        m_deviceId = QString();
    co_return *m_deviceId;
}

} // namespace kav::app
