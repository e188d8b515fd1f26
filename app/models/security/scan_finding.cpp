#include "models/security/scan_finding.h"

#include <algorithm>
#include <numeric>

namespace kav::app {

const QStringList &scanFindingKeys()
{
    static const QStringList keys{QStringLiteral("id"),           QStringLiteral("name"),
                                  QStringLiteral("description"),  QStringLiteral("severity"),
                                  QStringLiteral("type"),         QStringLiteral("path"),
                                  QStringLiteral("requiresRoot"), QStringLiteral("metadata")};
    return keys;
}

ScanFinding makeFinding(const QString &id, const QString &name, const QString &description,
                        const QString &severity, const QString &type, const QString &path, bool requiresRoot,
                        const QVariantMap &metadata)
{
    const QStringList &keys = scanFindingKeys();
    return ScanFinding{{keys[0], id},   {keys[1], name}, {keys[2], description},  {keys[3], severity},
                       {keys[4], type}, {keys[5], path}, {keys[6], requiresRoot}, {keys[7], metadata}};
}

QString findingText(const QVariantMap &finding, const QString &key)
{
    const QVariant value = finding.value(key);
    return value.isNull() ? QString() : value.toString();
}

int severityRank(const QString &severity)
{
    static const QStringList order{QStringLiteral("CRITICAL"), QStringLiteral("HIGH"),
                                   QStringLiteral("MEDIUM"), QStringLiteral("LOW"), QStringLiteral("INFO")};
    const qsizetype index = order.indexOf(severity.toUpper());
    return index < 0 ? int(order.size()) : int(index);
}

int severityRank(const QVariantMap &finding)
{
    return severityRank(findingText(finding, QStringLiteral("severity")));
}

QList<QVariantMap> sortedBySeverity(const QList<QVariantMap> &findings)
{
    QList<qsizetype> order(findings.size());
    std::iota(order.begin(), order.end(), 0);
    QList<int> ranks;
    ranks.reserve(findings.size());
    for (const QVariantMap &finding : findings)
        ranks << severityRank(finding);
    // Ties fall back to the position in the input, so any sort gives the same order.
    std::sort(order.begin(), order.end(), [&ranks](qsizetype a, qsizetype b) {
        return ranks[a] != ranks[b] ? ranks[a] < ranks[b] : a < b;
    });
    QList<QVariantMap> sorted;
    sorted.reserve(findings.size());
    for (qsizetype index : order)
        sorted << findings[index];
    return sorted;
}

QVariantMap mostSevere(const QList<QVariantMap> &findings)
{
    Q_ASSERT(!findings.isEmpty());
    return findings.isEmpty() ? QVariantMap() : sortedBySeverity(findings).first();
}

double DeviceScanProgress::fraction() const
{
    if (stageCount <= 0)
        return 0;
    const double value = double(done ? stageIndex + 1 : stageIndex) / stageCount;
    return std::clamp(value, 0.0, 1.0);
}

const QString DeviceScanUnavailableException::DefaultMessage = QStringLiteral(
    "Device scan engine is not available on this build: no scan stage could run (native channel "
    "\"com.kav.andor/system\" is not registered and the detection modules failed).");

DeviceScanUnavailableException::DeviceScanUnavailableException(const QString &message)
    : std::runtime_error(message.toStdString()), m_message(message)
{
}

DetectionUnsupportedException::DetectionUnsupportedException(const QString &message)
    : std::runtime_error((QStringLiteral("DetectionUnsupportedException: ") + message).toStdString()),
      m_message(message)
{
}

} // namespace kav::app
