#pragma once

namespace kav::host {

inline constexpr const char *kProductName = "kavandor";
inline constexpr const char *kProductVersion = "1.0.0+7"; // file and product version

} // namespace kav::host
