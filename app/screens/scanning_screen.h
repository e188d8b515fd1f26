#pragma once
// The scanning page: runs one device scan on a scan page (scan_page.h) and shows it happening (a
// scanner dial, the percentage, the stages done, the findings so far and the current stage), then the
// outcome: the complete panel with the stages that could not run, or the reason the scan could not run.
// Its header holds a close button and the phase ("Scanning...", "Scan Complete", "Scan Unavailable").
#include "screens/scan/scan_page.h"
#include "services/security/scan_progress_views.h"

namespace kav::app {

class ScanningScreen : public ScanPage {
    Q_OBJECT
public:
    explicit ScanningScreen(DeviceScanRunner runner, QWidget *parent = nullptr);

    // Pushes the page on the navigator of `context` and completes with its result.
    static QCoro::Task<std::optional<ScanResult>> open(QWidget *context, DeviceScanRunner runner);

    const ScanningView &view() const { return m_view; }

protected:
    void onProgress(const DeviceScanProgress &progress) override { m_view.onProgress(progress); }
    void onComplete(QList<QVariantMap> findings) override { m_view.complete(std::move(findings)); }
    void onFail(const QString &message) override { m_view.fail(message); }
    ScanResult result() const override { return m_view.result(); }
    std::optional<QString> failure() const override;
    QString headerTitle() const override { return m_view.title(); }
    void renderDial(ScanDial &dial) override;
    QWidget *renderStatus() override;

private:
    ScanningView m_view;
};

} // namespace kav::app
