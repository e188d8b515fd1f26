#pragma once
// The one place that turns "nothing on this host serves a native channel" into words for the user.
// The channel's name and the engine's message are developer detail: callers write them to the debug
// log and show only this sentence.
#include <QString>

namespace kav::app {

// One plain sentence: what does not run here and why. Never names the channel.
QString missingChannelReason(const char *channelName);

} // namespace kav::app
