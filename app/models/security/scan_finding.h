#pragma once
// The shared vocabulary of the device scan: scan findings (string-keyed records), their severity order,
// the progress report of a running scan, the result a scan page hands back, and the two errors by
// which a whole scan or a single stage says it cannot run.
//
// A finding built here has the keys "id", "name", "description", "severity", "type", "path",
// "requiresRoot" and "metadata", in that order. Findings of the native engine carry whatever keys it
// sent, so every reader treats every key as optional.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

namespace kav::app {

// A finding record. QVariantMap keeps its keys sorted: whoever writes a finding out in its own order
// walks scanFindingKeys() first.
using ScanFinding = QVariantMap;

// The eight keys of a finding, in their order.
const QStringList &scanFindingKeys();

// A finding with the eight keys.
ScanFinding makeFinding(const QString &id, const QString &name, const QString &description,
                        const QString &severity, const QString &type, const QString &path, bool requiresRoot,
                        const QVariantMap &metadata);

// The value under `key` as text; a missing value is the empty text.
QString findingText(const QVariantMap &finding, const QString &key);

// "CRITICAL" 0, "HIGH" 1, "MEDIUM" 2, "LOW" 3, "INFO" 4 (compared upper-cased); anything else, and a
// missing severity, 5.
int severityRank(const QString &severity);
int severityRank(const QVariantMap &finding);

// The findings by ascending rank; equal ranks keep their order in `findings`.
QList<QVariantMap> sortedBySeverity(const QList<QVariantMap> &findings);

// The most severe of `findings` (not empty): the lowest rank, the earliest among equals.
QVariantMap mostSevere(const QList<QVariantMap> &findings);

// One report of a running scan: before a stage runs (`done` false) and after it ended (`done` true).
struct DeviceScanProgress {
    int stageIndex = 0;
    int stageCount = 0;
    QString stageName;
    bool done = false;
    int threatsSoFar = 0;
    // Only on the end report of a stage that did not run to completion.
    std::optional<QString> unavailableReason;

    // 0 without stages; else (stageIndex + 1 when done, else stageIndex) / stageCount, in 0..1.
    double fraction() const;
    bool operator==(const DeviceScanProgress &) const = default;
};

// What a scan page returns when the scan finished: the findings as the scan returned them, and the
// number of stages that ended (skipped and failed ones included).
struct ScanResult {
    QList<QVariantMap> threats;
    int checksRun = 0;
    // The names of the stages that ended without running to completion, in stage order. The results
    // sheet names them, so that a clean result is not read as covering them.
    QStringList notRun;

    // The share of the stages that ended which did run: 1 for a complete scan (and for one that
    // reported no stages), 0 when none ran.
    double ranShare() const
    {
        if (checksRun <= 0)
            return notRun.isEmpty() ? 1.0 : 0.0;
        const int ran = checksRun - int(notRun.size());
        return ran <= 0 ? 0.0 : double(ran) / checksRun;
    }
};

// No stage of a device scan could run. Its text is the message alone.
class DeviceScanUnavailableException : public std::runtime_error {
public:
    static const QString DefaultMessage;
    explicit DeviceScanUnavailableException(const QString &message = DefaultMessage);
    QString message() const { return m_message; }

private:
    QString m_message;
};

// The device cannot support a detection at all (as opposed to a detection that failed). Its text is
// "DetectionUnsupportedException: " and the message.
class DetectionUnsupportedException : public std::runtime_error {
public:
    explicit DetectionUnsupportedException(const QString &message);
    QString message() const { return m_message; }

private:
    QString m_message;
};

} // namespace kav::app
