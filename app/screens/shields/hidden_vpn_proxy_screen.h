#pragma once
// "Hidden VPN & proxy": runs the VPN and proxy check when it opens and shows the verdict, the state of
// each signal, the VPN apps that could be responsible, what this platform cannot check, and a way to
// the system's VPN settings. "Check again" runs the check anew.
#include "presentation/kit/feature_screen.h"
#include "services/security/vpn_proxy_detector.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kav::app {

class HiddenVpnProxyScreen : public FeatureScreen {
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

    // True while a check runs and until the screen shows its result.
    bool isChecking() const { return m_checking || m_resultPending; }
    const std::optional<VpnProxyStatus> &status() const { return m_status; }
    bool showsHint() const { return m_hint; }

    QCoro::Task<> check();
    QCoro::Task<> openVpnSettings();

protected:
    void render() override;

private:
    void buildResult(Column &page, const VpnProxyStatus &status);

    VpnProxyDetector m_detector;
    std::optional<VpnProxyStatus> m_status;
    bool m_checking = true;
    bool m_resultPending = false; // a result came that render() has not shown yet
    bool m_hint = false;
};

} // namespace kav::app
