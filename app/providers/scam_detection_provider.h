#pragma once
// The state behind the scam detection screen: asks the backend whether a text, link, picture, voice
// recording or phone number is a scam, falls back to an on-device keyword check when the backend
// cannot be reached at all (the result is marked offline), and keeps the results of this run (newest
// first), two counters, the backend's catalogue of scam patterns and one error text. Nothing is stored.
#include "models/api/scam_models.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>

#include <optional>

namespace kav::app {

class ScamDetectionProvider : public QObject {
    Q_OBJECT
public:
    static inline const QString OfflineMediaText = QStringLiteral(
        "Analysis failed: we couldn't reach our servers, and offline analysis covers text only.");

    explicit ScamDetectionProvider(QObject *parent = nullptr);
    ~ScamDetectionProvider() override;

    QCoro::Task<> init();
    // Never throws: a failure ends in error() and an empty result.
    // `displayName` names a picked file (image and voice content travel as Base64 text). Without the
    // backend, only text and links get the on-device check: it cannot judge pictures or recordings.
    QCoro::Task<std::optional<ScamAnalysisResult>>
    analyzeContent(QString content, ScamContentType type, std::optional<QString> displayName = std::nullopt);
    QCoro::Task<std::optional<ScamAnalysisResult>> analyzeText(QString text);
    QCoro::Task<std::optional<ScamAnalysisResult>> analyzeUrl(QString url);
    QCoro::Task<std::optional<PhoneReputation>> checkPhone(QString phoneNumber);
    QCoro::Task<> loadPatterns();
    void clearError();
    void clearHistory();

    const QList<ScamAnalysisResult> &analysisHistory() const { return m_history; }
    const QList<ScamPattern> &patterns() const { return m_patterns; }
    const std::optional<ScamAnalysisResult> &lastResult() const { return m_lastResult; }
    // The last verdict when it was given for `content` of `type` (a picked file's content is its
    // Base64 text), else nullptr: a verdict is never shown beside another text or content type.
    const ScamAnalysisResult *resultFor(ScamContentType type, const QString &content) const;
    bool isAnalyzing() const { return m_isAnalyzing; }
    bool isLoadingPatterns() const { return m_isLoadingPatterns; }
    const std::optional<QString> &error() const { return m_error; }
    int totalScanned() const { return m_totalScanned; }
    int scamsDetected() const { return m_scamsDetected; }

Q_SIGNALS:
    void changed();

private:
    void record(const ScamAnalysisResult &result);
    void fail(const QString &text);

    QList<ScamAnalysisResult> m_history;
    QList<ScamPattern> m_patterns;
    std::optional<ScamAnalysisResult> m_lastResult;
    bool m_isAnalyzing = false;
    bool m_isLoadingPatterns = false;
    std::optional<QString> m_error;
    int m_totalScanned = 0;
    int m_scamsDetected = 0;
};

} // namespace kav::app
