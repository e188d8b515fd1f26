// The scam verdict reader on arbitrary JSON. Properties: a bad answer is refused with a JSON error
// (never a crash or another exception); a read verdict carries a known risk label, no blank
// recommendation taken from a "recommendation" text, and scores that mirror each other when the answer
// gave only one.
#include "models/api/json_reader.h"
#include "models/api/scam_models.h"

#include <QByteArray>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kav::app;
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!document.isObject())
        return 0;
    const QJsonObject json = document.object();
    ScamAnalysisResult result;
    try {
        result = ScamAnalysisResult::fromJson(json, QStringLiteral("content"), ScamContentType::text);
    } catch (const JsonFormatError &) {
        return 0;
    } catch (const JsonTypeError &) {
        return 0;
    }
    static const QStringList labels{"Critical", "High", "Medium", "Low", "Safe"};
    if (!labels.contains(result.riskLevel()))
        std::abort();
    if (!json.value(QStringLiteral("safety_tips")).isArray())
        for (const QString &line : result.recommendations)
            if (line.trimmed().isEmpty())
                std::abort();
    const bool both =
        json.contains(QStringLiteral("risk_score")) && json.contains(QStringLiteral("confidence"));
    if (!both && !(result.confidence == result.riskScore || result.confidence != result.confidence))
        std::abort();
    return 0;
}
