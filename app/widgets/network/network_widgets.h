#pragma once
// The network cards of the network security screen: the joined network, one row per nearby network,
// one card per threat, the statistics, and the two parts the network cards share (the security level
// chip and the signal bars). They hold no state and act only through the callbacks they are given.
// Names reported by the radio are shown as plain text.
#include "models/network/wifi_dns_models.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

namespace kav::app {

class GlassContainer;

// The fixed colour, label and icon of a security level (the same in both themes).
QColor wifiSecurityColor(WifiSecurityLevel level);
QString wifiSecurityIcon(WifiSecurityLevel level);
// The ink of a signal tone in the current theme.
QColor signalToneColor(SignalTone tone);
// The icon of a threat type ("shield_check" for any type without its own).
QString networkThreatIcon(const QString &type);
// The error ink for severity "critical" or "high" (exactly), else the amber ink.
QColor networkThreatColor(const QString &severity);

class WifiSecurityBadge : public QWidget {
    Q_OBJECT
public:
    WifiSecurityBadge(WifiSecurityLevel level, bool compact, QWidget *parent = nullptr);
    WifiSecurityLevel level() const { return m_level; }
    QString label() const { return wifiSecurityLevelLabel(m_level); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;
    WifiSecurityLevel m_level;
    bool m_compact;
};

class SignalStrengthIndicator : public QWidget {
    Q_OBJECT
public:
    explicit SignalStrengthIndicator(int rssi, QWidget *parent = nullptr);
    const SignalReading &reading() const { return m_reading; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont() const;
    SignalReading m_reading;
};

// A nearby network; activating it (click, Space or Enter) runs onTap.
class WifiNetworkCard : public QWidget {
    Q_OBJECT
public:
    WifiNetworkCard(const WifiNetwork &network, std::function<void()> onTap, QWidget *parent = nullptr);
    const WifiNetwork &network() const { return m_network; }
    GlassContainer *container() const { return m_container; }

private:
    WifiNetwork m_network;
    GlassContainer *m_container;
};

class NetworkThreatCard : public QWidget {
    Q_OBJECT
public:
    NetworkThreatCard(const NetworkThreat &threat, std::function<void()> onDismiss,
                      QWidget *parent = nullptr);
    QWidget *dismissButton() const { return m_dismiss; }

private:
    QWidget *m_dismiss;
};

class NetworkStatsCard : public QWidget {
    Q_OBJECT
public:
    explicit NetworkStatsCard(const NetworkSecurityStats &stats, QWidget *parent = nullptr);
};

class CurrentNetworkCard : public QWidget {
    Q_OBJECT
public:
    // Without a network: "Not Connected", or, when `wifiUnavailable` (no native Wi-Fi component), a
    // plain statement that the connection could not be read at all.
    explicit CurrentNetworkCard(const std::optional<WifiNetwork> &network, bool wifiUnavailable = false,
                                QWidget *parent = nullptr);
};

} // namespace kav::app
