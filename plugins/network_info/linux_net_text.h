#pragma once
// Readers of the Linux network facts that arrive as text or numbers: /etc/resolv.conf, KDE's proxy
// settings, GNOME's gsettings values, NetworkManager's access-point flags and signal percentage, and
// the names of tunnel interfaces. Pure functions over their input; the plug-in does the reading.
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace kav::plugins::linux_net {

// The "nameserver" addresses of a resolv.conf text, in order, each once. Comments ("#" or ";" to the
// end of the line) are ignored, and so is a value that is not an IP address.
QStringList parseResolvConf(const QString &text);

// KDE's proxy settings: the [Proxy Settings] group of ~/.config/kioslaverc.
struct KdeProxySettings {
    int proxyType = 0; // 0 none, 1 manual, 2 configuration script, 3 automatic, 4 environment
    QString httpProxy;
    QString httpsProxy;
    QString socksProxy;
    QString proxyConfigScript;
    bool operator==(const KdeProxySettings &) const = default;
};
// The group's values; keys outside the group, and key suffixes such as "[$e]", are ignored. The last
// value of a repeated key wins, as in KDE's own reader.
KdeProxySettings parseKioslaverc(const QString &text);
// The settings written back as a kioslaverc text (parseKioslaverc reads it to the same settings).
QString kioslavercText(const KdeProxySettings &settings);
// The proxy these settings send traffic through: a manual proxy as "host:port" (KDE stores
// "host port" or "scheme://host port"), a configuration script's address, or "automatic" for
// automatic detection; nothing when no proxy is set or the environment is to be used (the module
// reads the environment itself).
std::optional<QString> kdeProxy(const KdeProxySettings &settings);

// One value printed by "gsettings get": a quoted string unquoted ('a' → a), anything else trimmed.
QString gsettingsValue(const QString &printed);

// NetworkManager's access-point security flags (NM80211ApFlags and NM80211ApSecurityFlags).
namespace ap_flags {
inline constexpr std::uint32_t privacy = 0x1;
inline constexpr std::uint32_t keyMgmtPsk = 0x100;
inline constexpr std::uint32_t keyMgmt8021x = 0x200;
inline constexpr std::uint32_t keyMgmtSae = 0x400;
inline constexpr std::uint32_t keyMgmtOwe = 0x800;
inline constexpr std::uint32_t keyMgmtOweTm = 0x1000;
inline constexpr std::uint32_t keyMgmtEapSuiteB192 = 0x2000;
} // namespace ap_flags

// The security name the Wi-Fi records carry ("WPA3", "WPA2-Enterprise", "WPA2-PSK", "WPA-Enterprise",
// "WPA-PSK", "OWE", "WEP", "Open") for an access point's Flags, WpaFlags and RsnFlags.
QString securityName(std::uint32_t flags, std::uint32_t wpaFlags, std::uint32_t rsnFlags);

// NetworkManager reports signal strength as a percentage; the records carry dBm. NetworkManager makes
// the percentage from the supplicant's dBm with a straight line from -100 dBm (0 %) to -40 dBm
// (100 %), clamping outside; this is that line run backwards, so the value comes back to what the
// radio reported (to a dB) and the signal bars keep their meaning. Out-of-range input is clamped.
int percentToDbm(int percent);

// Whether an interface name is a VPN tunnel's: tun*, tap*, wg*, ppp*, ipsec*.
bool isTunnelInterface(const QString &name);

} // namespace kav::plugins::linux_net
