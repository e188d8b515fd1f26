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
                                 "the app has no firewall engine."},
        {FirewallChannel::kContentFilter, "Content filtering does not run here, because this version of the "
                                          "app has no content filter."},
        {SystemChannel::kName, "On-device scanning does not run here, because this version of the app has "
                               "no scan engine."},
        {WifiChannel::kName, "Wi-Fi details cannot be read here, because this version of the app has no "
                             "Wi-Fi component."},
        {BrowserChannel::kName, "Browser history cannot be read here, because this version of the app has "
                                "no browser component."},
    };
    if (channelName) {
        for (const Entry &entry : kReasons) {
            if (std::strcmp(entry.channel, channelName) == 0)
                return QString::fromUtf8(entry.reason);
        }
    }
    return QStringLiteral("This feature does not run here, because this version of the app lacks a "
                          "component it needs.");
}

} // namespace kav::app
