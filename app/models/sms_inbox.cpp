#include "models/sms_inbox.h"

namespace kav::app {

SmsMessage SmsMessage::copyWith(std::optional<SmsAnalysisResult> result, std::optional<bool> analyzing,
                                std::optional<bool> read) const
{
    SmsMessage copy = *this;
    if (result)
        copy.analysisResult = std::move(result);
    if (analyzing)
        copy.isAnalyzing = *analyzing;
    if (read)
        copy.isRead = *read;
    return copy;
}

SmsMessage SmsMessage::withoutVerdict() const
{
    return SmsMessage{id, sender, content, timestamp, isRead, std::nullopt, false};
}

QString label(SmsFilter filter)
{
    switch (filter) {
    case SmsFilter::all:
        return QStringLiteral("All");
    case SmsFilter::safe:
        return QStringLiteral("Safe");
    case SmsFilter::suspicious:
        return QStringLiteral("Suspicious");
    case SmsFilter::dangerous:
        return QStringLiteral("Dangerous");
    case SmsFilter::unanalyzed:
        break;
    }
    return QStringLiteral("Unanalyzed");
}

bool passes(SmsFilter filter, const SmsMessage &message)
{
    const auto &verdict = message.analysisResult;
    switch (filter) {
    case SmsFilter::all:
        return true;
    case SmsFilter::safe:
        return verdict && verdict->threatLevel == SmsThreatLevel::safe;
    case SmsFilter::suspicious:
        return verdict && verdict->threatLevel == SmsThreatLevel::suspicious;
    case SmsFilter::dangerous:
        return verdict && (verdict->threatLevel == SmsThreatLevel::dangerous ||
                           verdict->threatLevel == SmsThreatLevel::critical);
    case SmsFilter::unanalyzed:
        break;
    }
    return !verdict;
}

} // namespace kav::app
