#pragma once
// The state of the forensic analysis: runs full analyses on the backend, keeps the runs of this
// session (newest first, in memory only) and the counts of the backend's indicator database.
//
// No failure escapes: a failed run becomes a result carrying `error` (the history is left as it was),
// a failed load keeps the previous counts and records an error text. Every change ends with changed().
#include "models/api/forensic_models.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

namespace kav::app {

class ForensicsProvider : public QObject {
    Q_OBJECT
public:
    explicit ForensicsProvider(QObject *parent = nullptr);

    // Fetches the capabilities and the indicator counts together.
    QCoro::Task<> init();
    QCoro::Task<> loadCapabilities();
    QCoro::Task<> loadIOCStats();
    // Never fails: a failed run comes back with its error text.
    QCoro::Task<ForensicAnalysisResult> runFullAnalysis();
    void clearCurrentAnalysis();
    // Progress of an upload to the backend (byte counts): fills the bar up to 90 %.
    void onUploadProgress(qint64 sent, qint64 total);

    QList<ForensicAnalysisResult> analysisHistory() const { return m_history; }
    const std::optional<ForensicAnalysisResult> &currentAnalysis() const { return m_current; }
    const IOCStats &iocStats() const { return m_iocStats; }
    bool isAnalyzing() const { return m_analyzing; }
    double progress() const { return m_progress; }
    QString statusMessage() const { return m_statusMessage; }
    std::optional<QString> error() const { return m_error; }

    static QString platformName() { return QStringLiteral("windows"); }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<QString> deviceId();

    QList<ForensicAnalysisResult> m_history;
    std::optional<ForensicAnalysisResult> m_current;
    IOCStats m_iocStats;
    std::optional<QString> m_deviceId;
    bool m_analyzing = false;
    double m_progress = 0;
    QString m_statusMessage;
    std::optional<QString> m_error;
};

} // namespace kav::app
