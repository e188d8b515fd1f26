#pragma once
// Start-up measurement: when the environment variable KAV_REPORT_FIRST_FRAME is set, the first time
// the main window is on screen (exposed, painted and flushed) one line goes to standard output:
//     first-frame-epoch-ms <milliseconds since the epoch>
// Off by default; bench/startup/startup_ratio.sh reads it.
class QWidget;

namespace kav::host {

inline constexpr char kReportFirstFrameVariable[] = "KAV_REPORT_FIRST_FRAME";

// Watches `window` (a top-level widget about to be shown) when the variable is set; at most once
// per process.
void ReportFirstFrameOf(QWidget *window);

} // namespace kav::host
