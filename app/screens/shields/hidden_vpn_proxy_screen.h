#pragma once
// "Hidden VPN & proxy": runs the VPN and proxy check when it opens and shows the verdict, the state of
// each signal, the VPN apps that could be responsible, what this platform cannot check, and a way to
// the system's VPN settings. "Check again" runs the check anew.
#include "services/security/vpn_proxy_detector.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

namespace kav::app {

class GlassPage;

class HiddenVpnProxyScreen : public QWidget {
    Q_OBJECT
public:
    // Over the platform this runs on and the process environment, or over `detector`.
    explicit HiddenVpnProxyScreen(std::optional<VpnProxyDetector> detector = std::nullopt,
                                  QWidget *parent = nullptr);

    static QString settingsHint();
    static QString headline(RerouteVerdict verdict);
    static QString icon(RerouteVerdict verdict);
    // The line under the headline, with the device's label in lower case.
    static QString subline(const VpnProxyStatus &status);
    // What the pill of a signal row reads.
    static QString pillText(TriState state, const QString &yesText);

    bool isChecking() const { return m_checking; }
    const std::optional<VpnProxyStatus> &status() const { return m_status; }
    bool showsHint() const { return m_hint; }

    QCoro::Task<> check();
    QCoro::Task<> openVpnSettings();

private:
    void render();
    QWidget *buildResult(const VpnProxyStatus &status);

    VpnProxyDetector m_detector;
    GlassPage *m_page;
    QWidget *m_holder;
    QWidget *m_current = nullptr;
    std::optional<VpnProxyStatus> m_status;
    bool m_checking = true;
    bool m_hint = false;
};

} // namespace kav::app
