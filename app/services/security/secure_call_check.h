#pragma once
// The device's posture for private calls: whether the screen is being recorded, an app reads the
// screen through accessibility, a proxy intercepts traffic, a user-installed certificate authority
// is present, the device is rooted or jailbroken, the app is tampered with, and which apps can use
// the microphone. On a phone everything comes from the native scan engine over the system channel;
// elsewhere nothing can be checked and no channel call is made. Channel failures become error items.
#include "services/security/vpn_proxy_detector.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace kav::app {

enum class CallCheckId {
    screenCapture,
    accessibilityServices,
    trafficProxy,
    hostileCerts,
    jailbreakRoot,
    appTampering,
    microphoneApps
};
enum class CallCheckStatus { clear, warning, info, unavailable, error };
enum class CallPostureVerdict { clean, warnings, cannotCheck };

QString callCheckTitle(CallCheckId id);

struct SecureCallCheckItem {
    CallCheckId id = CallCheckId::screenCapture;
    QString title;
    CallCheckStatus status = CallCheckStatus::unavailable;
    QString detail;
    QStringList findings;
    std::optional<QString> severity; // "high" or "medium" on warnings
    bool isHigh() const { return severity == QStringLiteral("high"); }
};

struct SecureCallPosture {
    QList<SecureCallCheckItem> items;

    int warningCount() const;
    bool anyRan() const;
    bool anyHighSeverity() const;
    CallPostureVerdict verdict() const;
};

class SecureCallCheck {
public:
    explicit SecureCallCheck(DetectorPlatform platform = VpnProxyDetector::currentPlatform());

    QCoro::Task<SecureCallPosture> run() const;

    // The label of a certificate record: its CN, else its subject or alias, else "Unknown certificate".
    static QString certificateLabel(const QVariantMap &certificate);

private:
    DetectorPlatform m_platform;
};

} // namespace kav::app
