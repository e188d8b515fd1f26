#pragma once
// The scanner's ten stored settings. Only `autoStartup` (scan when the desktop security screen
// opens) and `hashVerify` (the file-hash stage) change behaviour; the rest are kept for the settings
// page. Every user loads the record afresh, so a change applies at their next load.
#include <QString>

namespace kav::app {

struct DesktopScanConfig {
    bool autoStartup = true;
    int intervalHours = 24;
    bool launchAgents = true;
    bool launchDaemons = true;
    bool loginItems = true;
    bool kernelExt = true;
    bool browserExt = true;
    bool cron = true;
    bool deep = false;
    bool hashVerify = true;

    static inline const QString kAutoStartupKey = QStringLiteral("desktop_scan_auto_startup");
    static inline const QString kIntervalHoursKey = QStringLiteral("desktop_scan_interval_hours");
    static inline const QString kLaunchAgentsKey = QStringLiteral("desktop_scan_launch_agents");
    static inline const QString kLaunchDaemonsKey = QStringLiteral("desktop_scan_launch_daemons");
    static inline const QString kLoginItemsKey = QStringLiteral("desktop_scan_login_items");
    static inline const QString kKernelExtKey = QStringLiteral("desktop_scan_kernel_ext");
    static inline const QString kBrowserExtKey = QStringLiteral("desktop_scan_browser_ext");
    static inline const QString kCronKey = QStringLiteral("desktop_scan_cron");
    static inline const QString kDeepKey = QStringLiteral("desktop_scan_deep");
    static inline const QString kHashVerifyKey = QStringLiteral("desktop_scan_hash_verify");

    // Each field from the preference store, or its default when the key is missing. When anything
    // fails (a key holding another type, say) the whole record is the defaults.
    static DesktopScanConfig load();
    // Writes the ten keys in field order; false when a write failed (not reported further).
    bool save() const;

    bool operator==(const DesktopScanConfig &) const = default;
};

} // namespace kav::app
