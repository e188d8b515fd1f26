#pragma once
// The message inbox as the SMS protection screens see it: one received message with its verdict,
// the inbox figures, the inbox filter and order, and the state of the platform's inbox pipeline.
#include "models/api/message_models.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kav::app {

struct SmsMessage {
    QString id; // empty when the platform gave none
    QString sender;
    QString content;
    QDateTime timestamp; // local time
    bool isRead = false;
    std::optional<SmsAnalysisResult> analysisResult;
    bool isAnalyzing = false;

    // The given values replace the old ones; omitted ones stay (a verdict cannot be cleared here).
    SmsMessage copyWith(std::optional<SmsAnalysisResult> result, std::optional<bool> analyzing = std::nullopt,
                        std::optional<bool> read = std::nullopt) const;
    // The same message without a verdict and not being analysed.
    SmsMessage withoutVerdict() const;
    bool hasThreats() const { return analysisResult && !analysisResult->threats.isEmpty(); }
};

struct SmsStats {
    int totalMessages = 0;
    int analyzedMessages = 0;
    int threatsDetected = 0; // over the whole analysis history
    int criticalThreats = 0;
    int highThreats = 0;
    int blockedSenders = 0;
    bool operator==(const SmsStats &) const = default;
};

enum class SmsFilter { all, safe, suspicious, dangerous, unanalyzed };
QString label(SmsFilter filter);
bool passes(SmsFilter filter, const SmsMessage &message);

enum class SmsSort { dateDesc };

enum class SmsPlatformStatus { unknown, ready, permissionRequired, unsupported, error };

} // namespace kav::app
