#pragma once
// Process-wide configuration of the backend client, and the check of a user-supplied backend
// address.
#include <QString>

#include <optional>

namespace kav::app {

struct ApiConfig {
    static constexpr int DefaultTimeoutMs = 30000;

    // Scheme and host of the backend, no path and no trailing slash.
    static inline QString baseUrl = QStringLiteral(KAV_DEFAULT_API_BASE_URL);
    static inline int connectTimeout = DefaultTimeoutMs; // milliseconds
    static inline int receiveTimeout = DefaultTimeoutMs;
    static inline int sendTimeout = DefaultTimeoutMs;

    static QString builtInBaseUrl() { return QStringLiteral(KAV_DEFAULT_API_BASE_URL); }
    // Back to the built-in values.
    static void reset();
};

enum class BackendUrlKind {
    Http,      // REST base: https, or http on a loopback host
    WebSocket, // stream address: wss, or ws on a loopback host
};

// Checks a user-supplied backend address (surrounding white space is ignored). Returns the trimmed
// text when it may be used, otherwise nullopt: empty, unparsable or without a scheme (silently),
// or with a scheme other than the secure one on a host that is not loopback (with a log line).
std::optional<QString> acceptedBackendUrl(const QString &text, BackendUrlKind kind = BackendUrlKind::Http);

// True for "localhost" (and names under it) and loopback IP addresses.
bool isLoopbackHost(const QString &host);

} // namespace kav::app
