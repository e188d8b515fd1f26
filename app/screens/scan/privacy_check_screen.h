#pragma once
// The privacy check: runs one device scan on a scan page (scan_page.h) as a check list (a ring with
// the percentage, then one row per stage moving from waiting to running to done or "couldn't run",
// with what each stage found), then closes with its result; a check that could not run shows the
// reason until the user closes the page.
#include "screens/scan/scan_page.h"
#include "services/security/scan_progress_views.h"

namespace kav::app {

class PrivacyCheckScreen : public ScanPage {
    Q_OBJECT
public:
    explicit PrivacyCheckScreen(DeviceScanRunner runner, QWidget *parent = nullptr);

    // Pushes the page on the navigator of `context` and completes with its result.
    static QCoro::Task<std::optional<ScanResult>> open(QWidget *context, DeviceScanRunner runner);

    const PrivacyCheckView &view() const { return m_view; }

protected:
    void onProgress(const DeviceScanProgress &progress) override { m_view.onProgress(progress); }
    void onComplete(QList<QVariantMap> findings) override { m_view.complete(std::move(findings)); }
    void onFail(const QString &message) override { m_view.fail(message); }
    ScanResult result() const override { return m_view.result(); }
    std::optional<QString> failure() const override;
    void renderDial(ScanDial &dial) override;
    QWidget *renderStatus() override;

private:
    PrivacyCheckScreen(DeviceScanRunner runner, BrandTextLabel *percent, QWidget *parent);

    PrivacyCheckView m_view;
    BrandTextLabel *m_percent;
};

} // namespace kav::app
