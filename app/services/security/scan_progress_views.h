#pragma once
// What the two scan pages show of a running device scan, apart from the widgets that draw it: the
// scanning page (a scanner disc with the current stage) and the privacy check (one row per stage).
// Each takes the scan's progress reports, then its end (the findings) or its failure.
#include "models/security/scan_finding.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <exception>
#include <optional>

namespace kav::app {

// The failure texts both pages show.
QString scanUnavailableMessage();
QString scanFailedMessage(const std::exception_ptr &error);

class ScanningView {
public:
    enum class Phase { running, complete, unavailable };

    // "Checking active apps" for "Running processes"; unknown names unchanged.
    static QString friendlyStage(const QString &stageName);

    void onProgress(const DeviceScanProgress &progress);
    void complete(QList<QVariantMap> findings);
    void fail(const QString &message);

    Phase phase() const;
    double progress() const { return m_complete ? 1.0 : m_progress; }
    int stagesCompleted() const { return m_stagesCompleted; }
    int stageCount() const { return m_stageCount; }
    const QStringList &unavailableStages() const { return m_unavailable; }
    const QList<QVariantMap> &findings() const { return m_findings; }
    QString message() const { return m_message; }
    // The findings, the stages that ended and the names of those that did not run to completion.
    ScanResult result() const { return {m_findings, m_stagesCompleted, m_notRun}; }

    QString title() const;                 // "Scanning...", "Scan Complete", "Scan Unavailable"
    QString percentText() const;           // truncated: 10 of 11 stages is "90%"
    QString stagesText() const;            // "3 of 11 scan stages completed"; empty without stages
    QString foundSoFarText() const;        // "2 threats found so far"; empty without findings
    QString currentStageLabel() const;     // the friendly label of the latest stage
    QString completeLine() const;          // the line of the complete panel
    QString unavailableStagesLine() const; // the amber line of the complete panel; empty when all ran

private:
    double m_progress = 0;
    QString m_currentStage;
    int m_stagesCompleted = 0;
    int m_stageCount = 0;
    int m_findingsSoFar = 0;
    QStringList m_unavailable; // friendly labels, for this page
    QStringList m_notRun;      // stage names, for the results sheet
    bool m_complete = false;
    bool m_failed = false;
    QString m_message;
    QList<QVariantMap> m_findings;
};

class PrivacyCheckView {
public:
    enum class RowState { waiting, running, done, unavailable };
    struct Row {
        QString stageName;
        QString label;
        RowState state = RowState::waiting;
        bool started = false;
        std::optional<int> findingsAtStart;
        int found = 0;
    };

    // The stages of the device scan, in its order.
    static const QStringList &initialStages();
    // The table's label; else the trimmed name with every word capitalised; "Device check" when blank.
    static QString friendlyLabel(const QString &stageName);

    PrivacyCheckView();

    void onProgress(const DeviceScanProgress &progress);
    void complete(QList<QVariantMap> findings);
    void fail(const QString &message);

    const QList<Row> &rows() const { return m_rows; }
    bool isComplete() const { return m_complete; }
    bool isFailed() const { return m_failed; }
    QString message() const { return m_message; }
    int stagesCompleted() const { return m_stagesCompleted; }
    // The findings, the stages that ended and the names of those that did not run to completion.
    ScanResult result() const { return {m_findings, m_stagesCompleted, m_notRun}; }

    double fraction() const;
    QString percentText() const;    // rounded: 10 of 11 stages is "91%"
    QString heading() const;        // "Running your privacy check", "Check complete"
    QString doneText() const;       // "3 of 11 checks done"; empty without stages
    QString foundSoFarText() const; // "2 found so far"; empty without findings
    int queuedCount() const;
    QString queuedText() const; // "4 more checks queued"; empty when nothing is queued

private:
    QList<Row> m_rows;
    int m_stagesCompleted = 0;
    int m_stageCount = 0;
    int m_findingsSoFar = 0;
    bool m_firstReportSeen = false;
    bool m_rowsRebuilt = false;
    QStringList m_notRun;
    bool m_complete = false;
    bool m_failed = false;
    QString m_message;
    QList<QVariantMap> m_findings;
};

} // namespace kav::app
