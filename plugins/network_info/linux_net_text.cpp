#include "network_info/linux_net_text.h"

#include <QHostAddress>
#include <QRegularExpression>

#include <algorithm>

namespace kav::plugins::linux_net {

namespace {

QString withoutComment(QString line)
{
    const qsizetype hash = line.indexOf(u'#');
    const qsizetype semicolon = line.indexOf(u';');
    qsizetype cut = -1;
    if (hash >= 0)
        cut = hash;
    if (semicolon >= 0 && (cut < 0 || semicolon < cut))
        cut = semicolon;
    if (cut >= 0)
        line.truncate(cut);
    return line;
}

// "host port", "scheme://host port", "host:port" or "scheme://host:port" as "host:port" (or "host").
QString kdeProxyAddress(const QString &value)
{
    QString text = value.trimmed();
    if (const qsizetype scheme = text.indexOf(QLatin1String("://")); scheme >= 0)
        text = text.mid(scheme + 3);
    const QStringList parts = text.split(u' ', Qt::SkipEmptyParts);
    if (parts.size() >= 2)
        return parts.first() + u':' + parts.at(1);
    return parts.value(0);
}

} // namespace

QStringList parseResolvConf(const QString &text)
{
    QStringList servers;
    for (const QString &rawLine : text.split(u'\n')) {
        const QStringList words = withoutComment(rawLine).simplified().split(u' ', Qt::SkipEmptyParts);
        if (words.size() < 2 || words.first() != QLatin1String("nameserver"))
            continue;
        QHostAddress address;
        if (!address.setAddress(words.at(1)))
            continue;
        const QString server = address.toString();
        if (!servers.contains(server))
            servers << server;
    }
    return servers;
}

KdeProxySettings parseKioslaverc(const QString &text)
{
    KdeProxySettings settings;
    bool inGroup = false;
    for (const QString &rawLine : text.split(u'\n')) {
        const QString line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            inGroup = line == QLatin1String("[Proxy Settings]");
            continue;
        }
        if (!inGroup)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals <= 0)
            continue;
        QString key = line.left(equals).trimmed();
        if (const qsizetype bracket = key.indexOf(u'['); bracket >= 0)
            key.truncate(bracket);
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("ProxyType")) {
            bool ok = false;
            const int type = value.toInt(&ok);
            settings.proxyType = ok ? type : 0;
        } else if (key == QLatin1String("httpProxy")) {
            settings.httpProxy = value;
        } else if (key == QLatin1String("httpsProxy")) {
            settings.httpsProxy = value;
        } else if (key == QLatin1String("socksProxy")) {
            settings.socksProxy = value;
        } else if (key == QLatin1String("Proxy Config Script")) {
            settings.proxyConfigScript = value;
        }
    }
    return settings;
}

QString kioslavercText(const KdeProxySettings &settings)
{
    return QStringLiteral("[Proxy Settings]\nProxyType=%1\nhttpProxy=%2\nhttpsProxy=%3\nsocksProxy=%4\n"
                          "Proxy Config Script=%5\n")
        .arg(QString::number(settings.proxyType), settings.httpProxy, settings.httpsProxy,
             settings.socksProxy, settings.proxyConfigScript);
}

std::optional<QString> kdeProxy(const KdeProxySettings &settings)
{
    switch (settings.proxyType) {
    case 1:
        for (const QString *value : {&settings.httpsProxy, &settings.httpProxy, &settings.socksProxy}) {
            const QString address = kdeProxyAddress(*value);
            if (!address.isEmpty())
                return address;
        }
        return std::nullopt;
    case 2:
        if (settings.proxyConfigScript.trimmed().isEmpty())
            return std::nullopt;
        return settings.proxyConfigScript.trimmed();
    case 3:
        return QStringLiteral("automatic");
    default:
        return std::nullopt;
    }
}

QString gsettingsValue(const QString &printed)
{
    QString value = printed.trimmed();
    if (value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\''))
        value = value.mid(1, value.size() - 2).replace(QLatin1String("\\'"), QLatin1String("'"));
    return value;
}

QString securityName(std::uint32_t flags, std::uint32_t wpaFlags, std::uint32_t rsnFlags)
{
    using namespace ap_flags;
    if (rsnFlags & (keyMgmtSae | keyMgmtEapSuiteB192))
        return QStringLiteral("WPA3");
    if (rsnFlags & keyMgmt8021x)
        return QStringLiteral("WPA2-Enterprise");
    if (rsnFlags & keyMgmtPsk)
        return QStringLiteral("WPA2-PSK");
    if (wpaFlags & keyMgmt8021x)
        return QStringLiteral("WPA-Enterprise");
    if (wpaFlags & keyMgmtPsk)
        return QStringLiteral("WPA-PSK");
    if (rsnFlags & (keyMgmtOwe | keyMgmtOweTm))
        return QStringLiteral("OWE");
    if (flags & privacy)
        return QStringLiteral("WEP");
    return QStringLiteral("Open");
}

int percentToDbm(int percent)
{
    const int clamped = std::clamp(percent, 0, 100);
    return -100 + (clamped * 60 + 50) / 100;
}

bool isTunnelInterface(const QString &name)
{
    static const QRegularExpression tunnel(QStringLiteral("^(tun|tap|wg|ppp|ipsec)"));
    return tunnel.match(name).hasMatch();
}

} // namespace kav::plugins::linux_net
