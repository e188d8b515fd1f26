#include "platform/missing_channel.h"

#include "platform/browser_channel.h"
#include "platform/firewall_channel.h"
#include "platform/system_channel.h"
#include "platform/wifi_channel.h"

#include <cstring>

namespace kav::app {

QString missingChannelReason(const char *channelName)
{
    struct Entry {
        const char *channel;
        const char *reason;
    };
    static constexpr Entry kReasons[] = {
        {FirewallChannel::kName, "Per-app connection blocking does not run here, because this version of "
                                 "the app has no firewall engine for this system."},
        {FirewallChannel::kContentFilter, "Content filtering does not run here, because this version of the "
                                          "app has no content filter for this system."},
        {SystemChannel::kName, "On-device scanning does not run here, because this version of the app has "
                               "no scan engine for this system."},
        {WifiChannel::kName, "Wi-Fi details cannot be read here, because this version of the app has no "
                             "Wi-Fi component for this system."},
        {BrowserChannel::kName, "Browser history cannot be read here, because this version of the app has "
                                "no browser component for this system."},
    };
    if (channelName) {
        for (const Entry &entry : kReasons) {
            if (std::strcmp(entry.channel, channelName) == 0)
                return QString::fromUtf8(entry.reason);
        }
    }
    return QStringLiteral("This feature does not run here, because this version of the app lacks a "
                          "component it needs on this system.");
}

} // namespace kav::app
