#include "services/security/scan_progress_views.h"

#include "platform/system_channel.h"
#include "utils/number_format.h"

#include <QHash>

#include <cmath>

namespace kav::app {

QString scanUnavailableMessage()
{
    return QStringLiteral(
               "Device scan engine is not available on this build: no scan stage could run (native "
               "channel \"%1\" is not registered and the detection modules failed).")
        .arg(QString::fromLatin1(SystemChannel::kName));
}

QString scanFailedMessage(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const DeviceScanUnavailableException &) {
        return scanUnavailableMessage();
    } catch (const std::exception &e) {
        return QStringLiteral("Scan failed: ") + QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Scan failed: unknown error");
    }
}

// --- ScanningView

QString ScanningView::friendlyStage(const QString &stageName)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("Network connections"), QStringLiteral("Inspecting network connections")},
        {QStringLiteral("Running processes"), QStringLiteral("Checking active apps")},
        {QStringLiteral("File system"), QStringLiteral("Scanning files")},
        {QStringLiteral("App databases"), QStringLiteral("Checking app data")},
        {QStringLiteral("Memory"), QStringLiteral("Inspecting device memory")},
        {QStringLiteral("Behavioral analysis"), QStringLiteral("Watching for suspicious activity")},
        {QStringLiteral("Certificate analysis"), QStringLiteral("Testing for network interception")},
        {QStringLiteral("Permission abuse"), QStringLiteral("Auditing app permissions")},
        {QStringLiteral("Accessibility abuse"), QStringLiteral("Scanning for spyware & stalkerware")},
        {QStringLiteral("Keylogger detection"), QStringLiteral("Checking for keyloggers")},
        {QStringLiteral("Location stalkers"), QStringLiteral("Checking for location tracking")},
    };
    return labels.value(stageName, stageName);
}

void ScanningView::onProgress(const DeviceScanProgress &progress)
{
    m_stageCount = progress.stageCount;
    m_currentStage = progress.stageName;
    m_findingsSoFar = progress.threatsSoFar;
    if (progress.done) {
        m_stagesCompleted = progress.stageIndex + 1;
        if (progress.unavailableReason) {
            m_unavailable.append(friendlyStage(progress.stageName));
            m_notRun.append(progress.stageName);
        }
    }
    m_progress = progress.fraction();
}

void ScanningView::complete(QList<QVariantMap> findings)
{
    m_complete = true;
    m_progress = 1.0;
    m_findings = std::move(findings);
}

void ScanningView::fail(const QString &message)
{
    m_failed = true;
    m_message = message;
}

ScanningView::Phase ScanningView::phase() const
{
    if (m_failed)
        return Phase::unavailable;
    return m_complete ? Phase::complete : Phase::running;
}

QString ScanningView::title() const
{
    switch (phase()) {
    case Phase::unavailable:
        return QStringLiteral("Scan Unavailable");
    case Phase::complete:
        return QStringLiteral("Scan Complete");
    case Phase::running:
        break;
    }
    return QStringLiteral("Scanning...");
}

QString ScanningView::percentText() const
{
    return QString::number(int(std::trunc(progress() * 100))) + QLatin1Char('%');
}

QString ScanningView::stagesText() const
{
    if (m_stageCount <= 0)
        return {};
    return QStringLiteral("%1 of %2 scan stages completed").arg(m_stagesCompleted).arg(m_stageCount);
}

QString ScanningView::foundSoFarText() const
{
    if (m_findingsSoFar <= 0)
        return {};
    return countedNoun(m_findingsSoFar, QStringLiteral("threat")) + QStringLiteral(" found so far");
}

QString ScanningView::currentStageLabel() const
{
    return m_currentStage.isEmpty() ? QString() : friendlyStage(m_currentStage);
}

QString ScanningView::completeLine() const
{
    if (!m_findings.isEmpty())
        return countedNoun(m_findings.size(), QStringLiteral("threat")) + QStringLiteral(" found");
    if (!m_unavailable.isEmpty())
        return QStringLiteral("No threats found in the checks we ran");
    return QStringLiteral("You're protected \u2014 no threats found");
}

QString ScanningView::unavailableStagesLine() const
{
    if (m_unavailable.isEmpty())
        return {};
    return QStringLiteral("Some checks aren't available on this device:\n") +
           m_unavailable.join(QStringLiteral(", "));
}

// --- PrivacyCheckView

const QStringList &PrivacyCheckView::initialStages()
{
    static const QStringList stages{
        QStringLiteral("Network connections"),
        QStringLiteral("Running processes"),
        QStringLiteral("File system"),
        QStringLiteral("App databases"),
        QStringLiteral("Memory"),
        QStringLiteral("Certificate analysis"),
        QStringLiteral("Permission abuse"),
        QStringLiteral("Accessibility abuse"),
        QStringLiteral("Keylogger detection"),
        QStringLiteral("Location stalkers"),
        QStringLiteral("App malware scan"),
    };
    return stages;
}

QString PrivacyCheckView::friendlyLabel(const QString &stageName)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("Network connections"), QStringLiteral("Inspecting network connections")},
        {QStringLiteral("Running processes"), QStringLiteral("Checking active apps")},
        {QStringLiteral("File system"), QStringLiteral("Scanning files")},
        {QStringLiteral("App databases"), QStringLiteral("Checking app data")},
        {QStringLiteral("Memory"), QStringLiteral("Inspecting device memory")},
        {QStringLiteral("Certificate analysis"), QStringLiteral("Testing for network interception")},
        {QStringLiteral("Permission abuse"), QStringLiteral("Auditing app permissions")},
        {QStringLiteral("Accessibility abuse"), QStringLiteral("Scanning for spyware & stalkerware")},
        {QStringLiteral("Keylogger detection"), QStringLiteral("Checking for keyloggers")},
        {QStringLiteral("Location stalkers"), QStringLiteral("Checking for location tracking")},
        {QStringLiteral("App malware scan"), QStringLiteral("Scanning your apps for malware")},
    };
    const auto it = labels.constFind(stageName);
    if (it != labels.constEnd())
        return *it;
    const QString trimmed = stageName.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("Device check");
    QStringList words = trimmed.split(QLatin1Char(' '));
    for (QString &word : words) {
        if (!word.isEmpty())
            word[0] = word.at(0).toUpper();
    }
    return words.join(QLatin1Char(' '));
}

PrivacyCheckView::PrivacyCheckView()
{
    for (const QString &stage : initialStages())
        m_rows.append(Row{stage, friendlyLabel(stage)});
}

void PrivacyCheckView::onProgress(const DeviceScanProgress &progress)
{
    if (!m_firstReportSeen) {
        m_firstReportSeen = true;
        if (progress.stageCount != m_rows.size()) {
            m_rowsRebuilt = true;
            m_rows.removeIf([](const Row &row) { return !row.started; });
        }
    }
    m_stageCount = progress.stageCount;
    m_findingsSoFar = progress.threatsSoFar;
    Row *row = nullptr;
    for (Row &candidate : m_rows) {
        if (candidate.stageName == progress.stageName) {
            row = &candidate;
            break;
        }
    }
    if (!row) {
        m_rows.append(Row{progress.stageName, friendlyLabel(progress.stageName)});
        row = &m_rows.last();
    }
    row->started = true;
    if (progress.done) {
        m_stagesCompleted = progress.stageIndex + 1;
        row->state = progress.unavailableReason ? RowState::unavailable : RowState::done;
        if (progress.unavailableReason)
            m_notRun.append(progress.stageName);
        if (row->findingsAtStart) {
            const int added = progress.threatsSoFar - *row->findingsAtStart;
            row->found = added < 1 ? 0 : added;
        }
    } else {
        row->state = RowState::running;
        row->findingsAtStart = progress.threatsSoFar;
    }
}

void PrivacyCheckView::complete(QList<QVariantMap> findings)
{
    m_complete = true;
    m_findings = std::move(findings);
    m_rows.removeIf([](const Row &row) { return !row.started; });
}

void PrivacyCheckView::fail(const QString &message)
{
    m_failed = true;
    m_message = message;
}

double PrivacyCheckView::fraction() const
{
    if (m_complete)
        return 1.0;
    if (m_stageCount == 0)
        return 0.0;
    return double(m_stagesCompleted) / double(m_stageCount);
}

QString PrivacyCheckView::percentText() const
{
    return QString::number(int(std::floor(fraction() * 100 + 0.5))) + QLatin1Char('%');
}

QString PrivacyCheckView::heading() const
{
    return m_complete ? QStringLiteral("Check complete") : QStringLiteral("Running your privacy check");
}

QString PrivacyCheckView::doneText() const
{
    if (m_stageCount < 1)
        return {};
    return QStringLiteral("%1 of %2 checks done").arg(m_stagesCompleted).arg(m_stageCount);
}

QString PrivacyCheckView::foundSoFarText() const
{
    if (m_findingsSoFar <= 0)
        return {};
    return QString::number(m_findingsSoFar) + QStringLiteral(" found so far");
}

int PrivacyCheckView::queuedCount() const
{
    if (!m_rowsRebuilt || m_stageCount == 0 || m_complete)
        return 0;
    const auto started =
        std::count_if(m_rows.begin(), m_rows.end(), [](const Row &row) { return row.started; });
    const int queued = m_stageCount - int(started);
    return queued < 1 ? 0 : queued;
}

QString PrivacyCheckView::queuedText() const
{
    const int queued = queuedCount();
    if (queued == 0)
        return {};
    return QStringLiteral("%1 more %2 queued").arg(queued).arg(queued == 1 ? "check" : "checks");
}

} // namespace kav::app
