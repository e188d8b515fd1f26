// Fuzzes the readers of the backend's forensic analysis and indicator statistics answers.
#include "models/api/forensic_models.h"
#include "models/api/json_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace kav::app;

namespace {

void require(bool condition, const char *what)
{
    if (!condition) {
        std::fprintf(stderr, "property violated: %s\n", what);
        std::abort();
    }
}

qsizetype objectEntries(const QJsonObject &answer, const char *key)
{
    const QJsonValue value = answer.value(QLatin1String(key));
    qsizetype count = 0;
    if (value.isArray()) {
        for (const QJsonValue &entry : value.toArray())
            count += entry.isObject() ? 1 : 0;
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!document.isObject())
        return 0;
    const QJsonObject answer = document.object();
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(1767225600000);
    try {
        const ForensicAnalysisResult result =
            parseForensicAnalysis(answer, ForensicAnalysisType::fullScan, QStringLiteral("local"), now, now);
        // One finding per object among the anomalies and the detected threats, nothing else.
        require(result.findings.size() ==
                    objectEntries(answer, "anomalies") + objectEntries(answer, "detected_threats"),
                "one finding per object entry");
        require(result.detectedThreats.size() == objectEntries(answer, "detected_threats"), "threat count");
        require(!result.id.isEmpty() || answer.value(QLatin1String("id")).isString(), "an identifier");
        for (const ForensicFinding &finding : result.findings) {
            if (finding.severity == FindingSeverity::critical || finding.severity == FindingSeverity::high)
                require(result.hasThreat(), "a severe finding is a threat");
        }
    } catch (const JsonTypeError &) {
    } catch (const JsonFormatError &) {
        require(!answer.contains(QLatin1String("anomalies")) ||
                    answer.value(QLatin1String("anomalies")).isNull(),
                "a format error only without anomalies");
    }
    try {
        const IOCStats stats = parseIOCStats(answer, now);
        require(stats.lastUpdated == now, "retrieval time");
    } catch (const JsonTypeError &) {
    } catch (const JsonFormatError &) {
    }
    return 0;
}
