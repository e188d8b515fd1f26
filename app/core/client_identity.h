#pragma once
// How this client names itself to the backend and to the user.

namespace kav::app {

// The application version, from the project version the build defines.
inline constexpr const char *kAppVersion = KAV_APP_VERSION;

// The "X-Platform" header of every backend request and of the realtime stream. The backend keys its
// feature set and answer formats on the client family, and this client family is known to it as
// "android"; another value makes it refuse or reshape the answers.
inline constexpr const char *kBackendPlatform = "android";

} // namespace kav::app
