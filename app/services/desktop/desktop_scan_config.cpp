#include "services/desktop/desktop_scan_config.h"

#include "core/preference_store.h"

#include <exception>
#include <limits>

namespace kav::app {

DesktopScanConfig DesktopScanConfig::load()
{
    const DesktopScanConfig defaults;
    try {
        const PreferenceStore &store = PreferenceStore::instance();
        DesktopScanConfig config;
        config.autoStartup = store.boolOr(kAutoStartupKey, defaults.autoStartup);
        const qint64 hours = store.intOr(kIntervalHoursKey, defaults.intervalHours);
        if (hours < std::numeric_limits<int>::min() || hours > std::numeric_limits<int>::max())
            return defaults;
        config.intervalHours = static_cast<int>(hours);
        config.launchAgents = store.boolOr(kLaunchAgentsKey, defaults.launchAgents);
        config.launchDaemons = store.boolOr(kLaunchDaemonsKey, defaults.launchDaemons);
        config.loginItems = store.boolOr(kLoginItemsKey, defaults.loginItems);
        config.kernelExt = store.boolOr(kKernelExtKey, defaults.kernelExt);
        config.browserExt = store.boolOr(kBrowserExtKey, defaults.browserExt);
        config.cron = store.boolOr(kCronKey, defaults.cron);
        config.deep = store.boolOr(kDeepKey, defaults.deep);
        config.hashVerify = store.boolOr(kHashVerifyKey, defaults.hashVerify);
        return config;
    } catch (const std::exception &) {
        return defaults;
    }
}

bool DesktopScanConfig::save() const
{
    PreferenceStore &store = PreferenceStore::instance();
    // The record is written once, whole: never half of a change when the write fails.
    PreferenceStore::Batch batch = store.batch();
    bool ok = store.setBool(kAutoStartupKey, autoStartup);
    ok = store.setInt(kIntervalHoursKey, intervalHours) && ok;
    ok = store.setBool(kLaunchAgentsKey, launchAgents) && ok;
    ok = store.setBool(kLaunchDaemonsKey, launchDaemons) && ok;
    ok = store.setBool(kLoginItemsKey, loginItems) && ok;
    ok = store.setBool(kKernelExtKey, kernelExt) && ok;
    ok = store.setBool(kBrowserExtKey, browserExt) && ok;
    ok = store.setBool(kCronKey, cron) && ok;
    ok = store.setBool(kDeepKey, deep) && ok;
    ok = store.setBool(kHashVerifyKey, hashVerify) && ok;
    return batch.commit() && ok;
}

} // namespace kav::app
