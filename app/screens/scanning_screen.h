#pragma once
// The scanning page: runs one device scan and shows it happening (a scanner dial, the percentage,
// the stages done, the findings so far and the current stage), then the outcome. It is handed a
// runner and calls it once. A finished scan closes the page 800 ms later with its ScanResult; a scan
// that could not run keeps the page open with the reason until the user closes it (no result).
// Closing early drops the scan's outcome; the scan itself goes on.
#include "models/security/scan_finding.h"
#include "services/security/device_scan_service.h"
#include "services/security/scan_progress_views.h"

#include <QCoro/QCoroTask>
#include <QMetaType>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;

namespace kav::app {

class Navigator;

class BrandTextLabel;
class ScanDial;

using DeviceScanRunner = std::function<QCoro::Task<QList<QVariantMap>>(DeviceScanService::ProgressCallback)>;

// What a scan page does with the scan it runs (runScanPage).
struct ScanPageSteps {
    std::function<void(const DeviceScanProgress &)> progress;
    std::function<void(const QString &message)> fail;
    std::function<void(QList<QVariantMap> findings)> complete;
    std::function<ScanResult()> result;
};

// Pushes a scan page on the navigator of `context` and completes with the result it closes with.
QCoro::Task<std::optional<ScanResult>> pushScanPage(QWidget *context, QWidget *page, const QString &route);

// Runs the scan behind `page`: progress, a failure's message and the findings go to `steps` while the
// page lives; after the close delay the page closes with its result while it is still the top route.
QCoro::Task<> runScanPage(QWidget *page, DeviceScanRunner runner, ScanPageSteps steps);

class ScanningScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kCloseDelay{800};

    explicit ScanningScreen(DeviceScanRunner runner, QWidget *parent = nullptr);

    // Pushes the page on the navigator of `context` and completes with its result.
    static QCoro::Task<std::optional<ScanResult>> open(QWidget *context, DeviceScanRunner runner);

    const ScanningView &view() const { return m_view; }
    QToolButton *closeButton() const { return m_close; }
    ScanDial *dial() const { return m_dial; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QPointer<Navigator> m_navigator;
    QCoro::Task<> run(DeviceScanRunner runner);
    void refresh();
    void closeWithoutResult();

    ScanningView m_view;
    QToolButton *m_close = nullptr;
    BrandTextLabel *m_title = nullptr;
    ScanDial *m_dial = nullptr;
    QWidget *m_progressBlock = nullptr;
    BrandTextLabel *m_percent = nullptr;
    BrandTextLabel *m_stages = nullptr;
    BrandTextLabel *m_found = nullptr;
    QWidget *m_failurePanel = nullptr;
    BrandTextLabel *m_failureText = nullptr;
    QWidget *m_completePanel = nullptr;
    BrandTextLabel *m_completeLine = nullptr;
    BrandTextLabel *m_unavailableLine = nullptr;
    BrandTextLabel *m_stageLabel = nullptr;
    BrandTextLabel *m_stageNote = nullptr;
};

} // namespace kav::app

Q_DECLARE_METATYPE(kav::app::ScanResult)
