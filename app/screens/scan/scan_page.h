#pragma once
// The page every device scan is shown on. It is handed a runner and calls it once; while the scan runs
// it shows a dial and what its view makes of the progress reports, then the outcome. A finished scan
// closes the page kCloseDelay later with its ScanResult (while the page is still the top route); a
// scan that could not run shows the state view's "unavailable" state with the reason, and a Close
// button, until the user closes the page (no result). Closing early drops the scan's outcome; the scan
// itself goes on.
//
// A page configures its frame (a glass page with a title, or a bare page whose header holds a close
// button and the page's changing title), its dial and its failure texts, and renders the part under
// the dial from its own view of the scan (scan_progress_views.h).
#include "models/security/scan_finding.h"
#include "presentation/kit/feature_screen.h"
#include "presentation/widgets/brand_button.h"
#include "screens/scan/scan_dial.h"
#include "services/security/device_scan_service.h"

#include <QCoro/QCoroTask>
#include <QMetaType>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kav::app {

class BrandTextLabel;
class Navigator;
class StateView;

using DeviceScanRunner = std::function<QCoro::Task<QList<QVariantMap>>(DeviceScanService::ProgressCallback)>;

class ScanPage : public FeatureScreen {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kCloseDelay{800};

    struct Config {
        QString objectName;
        // A glass page with this title and a back button; empty: a bare page whose header holds a
        // close button and headerTitle().
        QString pageTitle;
        // The title of the unavailable state ("" for the state view's own).
        QString failureTitle;
        ScanDial::Look look;
        // The widget in the middle of the dial (taken over), e.g. the percentage; nullptr for none.
        QWidget *dialCentre = nullptr;
        // The room above the dial.
        Gap dialTop = Gap::none;
        // Whether the dial stays up beside the reason of a scan that could not run.
        bool dialOnFailure = false;
        BrandButtonVariant closeVariant = BrandButtonVariant::secondary;
        bool closeFullWidth = false;
        // The gap between the parts of the page's column.
        Gap gap = Gap::md;
    };

    // Pushes `page` on the navigator of `context` as `route` and completes with the result it closes
    // with (none when it was left early or its scan could not run).
    static QCoro::Task<std::optional<ScanResult>> open(QWidget *context, ScanPage *page,
                                                       const QString &route);

    ScanDial *dial() const { return m_dial; }
    StateView *stateView() const { return m_state; }

protected:
    explicit ScanPage(Config config, QWidget *parent = nullptr);

    // Runs the scan behind the page; called once by the page's constructor, when its view exists.
    void start(DeviceScanRunner runner);

    // The page's view of the scan: its reports, its findings, its failure and the result it closes
    // with. Each call is followed by a render.
    virtual void onProgress(const DeviceScanProgress &progress) = 0;
    virtual void onComplete(QList<QVariantMap> findings) = 0;
    virtual void onFail(const QString &message) = 0;
    virtual ScanResult result() const = 0;
    // The reason while the scan could not run; none otherwise.
    virtual std::optional<QString> failure() const = 0;
    // The title of a bare page's header.
    virtual QString headerTitle() const { return {}; }
    // Sets the dial for the scan's state (not called while it is hidden).
    virtual void renderDial(ScanDial &dial) = 0;
    // What shows under the dial while the scan runs or after it finished.
    virtual QWidget *renderStatus() = 0;

    void render() final;
    void closeWithoutResult();
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<> run(DeviceScanRunner runner);

    Config m_config;
    QPointer<Navigator> m_navigator;
    BrandTextLabel *m_headerTitle = nullptr;
    ScanDial *m_dial = nullptr;
    StateView *m_state = nullptr;
    QWidget *m_close = nullptr;
    std::unique_ptr<Column> m_bareColumn;
    Column *m_column = nullptr;
};

} // namespace kav::app

Q_DECLARE_METATYPE(kav::app::ScanResult)
