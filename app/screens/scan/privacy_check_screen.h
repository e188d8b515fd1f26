#pragma once
// The privacy check: runs one device scan as a check list (a ring with the percentage, then one row
// per stage moving from waiting to running to done or "couldn't run", with what each stage found).
// A finished check closes the page 800 ms later with its ScanResult; a check that could not run shows
// the reason until the user closes the page (no result). Leaving early drops the outcome.
#include "screens/scanning_screen.h"
#include "services/security/scan_progress_views.h"

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace kav::app {

class Navigator;

class BrandTextLabel;
class GlassPage;
class ScanDial;

class PrivacyCheckScreen : public QWidget {
    Q_OBJECT
public:
    explicit PrivacyCheckScreen(DeviceScanRunner runner, QWidget *parent = nullptr);

    // Pushes the page on the navigator of `context` and completes with its result.
    static QCoro::Task<std::optional<ScanResult>> open(QWidget *context, DeviceScanRunner runner);

    const PrivacyCheckView &view() const { return m_view; }
    GlassPage *page() const { return m_page; }
    ScanDial *dial() const { return m_dial; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QPointer<Navigator> m_navigator;
    QCoro::Task<> run(DeviceScanRunner runner);
    void refresh();
    void rebuildRows();
    void closeWithoutResult();

    PrivacyCheckView m_view;
    GlassPage *m_page = nullptr;
    QWidget *m_checkView = nullptr;
    QWidget *m_failureView = nullptr;
    ScanDial *m_dial = nullptr;
    BrandTextLabel *m_percent = nullptr;
    BrandTextLabel *m_heading = nullptr;
    BrandTextLabel *m_done = nullptr;
    BrandTextLabel *m_found = nullptr;
    QWidget *m_rowsHost = nullptr;
    QVBoxLayout *m_rows = nullptr;
    BrandTextLabel *m_message = nullptr;
};

} // namespace kav::app
