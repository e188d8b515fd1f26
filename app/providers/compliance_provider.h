#pragma once
// The state behind the Compliance Reporting screen, held by the screen while it is shown: the
// frameworks, the reports (newest first) and the control catalogue, the Controls filter, and the
// busy flags of the load, the filtered reload and a report request. Notices for the screen's snack
// bar come through notice().
#include "models/api/compliance_models.h"
#include "providers/enterprise_loads.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

namespace kav::app {

class ComplianceProvider : public QObject {
    Q_OBJECT
public:
    explicit ComplianceProvider(QObject *parent = nullptr);

    // The three lists side by side (the controls for the current filter); does nothing while a load
    // runs. A 404 on any of them empties all three without an error; another failure becomes
    // error() and the lists keep what they held.
    QCoro::Task<> load();
    // Reloads the controls for `framework` (none: every framework); ignored for the filter already
    // chosen or while a filtered reload runs. A failure keeps the previous controls and the new
    // filter, with a notice.
    QCoro::Task<> selectFramework(std::optional<QString> framework);
    // Asks the backend for a report; the answer goes to the top of the reports. Ignored while one runs.
    QCoro::Task<> generateReport(QString framework);

    bool isLoading() const { return m_loading; }
    bool isGenerating() const { return m_generating; }
    bool isLoadingControls() const { return m_loadingControls; }
    const std::optional<QString> &error() const { return m_error; }
    const QList<ComplianceFramework> &frameworks() const { return m_frameworks; }
    const QList<ComplianceReport> &reports() const { return m_reports; }
    const QList<ComplianceControl> &controls() const { return m_controls; }
    const std::optional<QString> &selectedFramework() const { return m_selected; }

Q_SIGNALS:
    void changed();
    void notice(const QString &text, enterprise::NoticeTone tone);

private:
    bool m_loading = false;
    bool m_generating = false;
    bool m_loadingControls = false;
    std::optional<QString> m_error;
    QList<ComplianceFramework> m_frameworks;
    QList<ComplianceReport> m_reports;
    QList<ComplianceControl> m_controls;
    std::optional<QString> m_selected;
};

} // namespace kav::app
