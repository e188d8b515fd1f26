#include "services/security/remediation.h"

#include "models/security/scan_finding.h"
#include "platform/system_channel.h"

namespace kav::app {

std::optional<QString> Remediation::packageOf(const QVariantMap &finding)
{
    const QVariant metadata = finding.value(QStringLiteral("metadata"));
    if (metadata.typeId() == QMetaType::QVariantMap) {
        const QVariant package = metadata.toMap().value(QStringLiteral("package"));
        if (package.typeId() == QMetaType::QString && !package.toString().isEmpty())
            return package.toString();
    }
    const QVariant path = finding.value(QStringLiteral("path"));
    if (path.typeId() == QMetaType::QString) {
        const QString text = path.toString();
        if (text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('/')))
            return text;
    }
    return std::nullopt;
}

RemediationKind Remediation::kindFor(const QVariantMap &finding)
{
    const QString type = findingText(finding, QStringLiteral("type")).toLower();
    const QString path = findingText(finding, QStringLiteral("path")).toLower();
    const QString name = findingText(finding, QStringLiteral("name")).toLower();
    if ((type == QLatin1String("malware") || type == QLatin1String("app_risk")) && packageOf(finding))
        return RemediationKind::appInfo;
    if (type == QLatin1String("network"))
        return RemediationKind::vpnSettings;
    if (path == QLatin1String("vpn") || name.contains(QLatin1String("vpn")))
        return RemediationKind::vpnSettings;
    return RemediationKind::guidanceOnly;
}

QCoro::Task<bool> Remediation::fix(QVariantMap finding)
{
    try {
        switch (kindFor(finding)) {
        case RemediationKind::appInfo:
            co_return co_await SystemChannel::openAppDetails(*packageOf(finding));
        case RemediationKind::vpnSettings:
            co_return co_await SystemChannel::openVpnSettings();
        case RemediationKind::guidanceOnly:
            break;
        }
    } catch (const SystemChannelError &error) {
        // No handler, a platform error, or no clear answer: nothing opened.
        Q_UNUSED(error)
    }
    co_return false;
}

QString Remediation::hintFor(RemediationKind kind)
{
    if (kind == RemediationKind::guidanceOnly)
        return QStringLiteral("Open the Protect tab to review and resolve this.");
    return QStringLiteral("Couldn't open the system screen \u2014 resolve it manually in Settings.");
}

} // namespace kav::app
