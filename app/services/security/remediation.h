#pragma once
// Resolving a finding means opening the operating system's screen where the user can act on it: the
// app's details page for a malicious or risky app, the VPN settings for a network or VPN finding. Other
// findings are guidance only. The screens are opened by the native component over the system channel.
#include <QCoro/QCoroTask>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace kav::app {

enum class RemediationKind { appInfo, vpnSettings, guidanceOnly };

class Remediation {
public:
    // The app a finding is about: its metadata's non-empty "package", else a "path" with a dot and no
    // slash.
    static std::optional<QString> packageOf(const QVariantMap &finding);
    static RemediationKind kindFor(const QVariantMap &finding);

    // Opens the screen that fits the finding; true when it opened. A missing handler or a platform
    // error gives false; only an unexpected error reaches the caller.
    QCoro::Task<bool> fix(QVariantMap finding);

    // The hint shown when a fix did not open anything.
    static QString hintFor(RemediationKind kind);
};

} // namespace kav::app
