#include "services/security/secure_call_check.h"

#include "platform/system_channel.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <array>
#include <variant>

namespace kav::app {
namespace {

const QString kOwnPackage = QStringLiteral("com.kav.andor");

// One channel read: the data, or why it could not be read.
template<typename T> struct Fetch {
    std::optional<T> data;
    QString reason;
};

QString reasonOf(const SystemChannelError &error)
{
    if (error.failure() == SystemFailure::missingHandler)
        return QStringLiteral("the device-check bridge is not part of this build");
    return error.message().isEmpty() ? error.code() : error.message();
}

template<typename T> QCoro::Task<Fetch<T>> fetch(QCoro::Task<T> read)
{
    Fetch<T> result;
    try {
        result.data = co_await std::move(read);
    } catch (const SystemChannelError &error) {
        result.reason = reasonOf(error);
    } catch (const std::exception &error) {
        result.reason = QString::fromUtf8(error.what());
    }
    co_return result;
}

SecureCallCheckItem make(CallCheckId id, CallCheckStatus status, QString detail, QStringList findings = {},
                         std::optional<QString> severity = std::nullopt)
{
    return {id, callCheckTitle(id), status, std::move(detail), std::move(findings), std::move(severity)};
}

SecureCallCheckItem errorItem(CallCheckId id, const QString &reason)
{
    return make(id, CallCheckStatus::error, QStringLiteral("Couldn't run this check: ") + reason);
}

QString displayName(const QVariantMap &record)
{
    const QVariant name = record.value(QStringLiteral("appName"));
    return name.isNull() ? record.value(QStringLiteral("packageName")).toString() : name.toString();
}

bool idStartsWith(const QVariantMap &finding, const char *prefix)
{
    const QVariant id = finding.value(QStringLiteral("id"));
    return !id.isNull() && id.toString().startsWith(QLatin1String(prefix));
}

SecureCallCheckItem rootItem(const Fetch<SystemAccess> &root, bool ios)
{
    if (!root.data)
        return errorItem(CallCheckId::jailbreakRoot, root.reason);
    if (root.data->hasRoot)
        return make(
            CallCheckId::jailbreakRoot, CallCheckStatus::warning,
            QStringLiteral("Your device appears to be ") +
                (ios ? QStringLiteral("jailbroken") : QStringLiteral("rooted")) +
                QStringLiteral(
                    ". This removes the sandbox that stops other apps from reading your data, including "
                    "your calls."),
            {}, QStringLiteral("high"));
    return make(CallCheckId::jailbreakRoot, CallCheckStatus::clear,
                ios ? QStringLiteral("Your iPhone is not jailbroken.")
                    : QStringLiteral("Your device is not rooted."));
}

} // namespace

QString callCheckTitle(CallCheckId id)
{
    static const std::array<const char *, 7> titles{
        "Screen recording or mirroring",   "Screen-reading accessibility", "Network traffic interception",
        "Untrusted security certificates", "Jailbreak or root access",     "App tampering",
        "Apps that can use the microphone"};
    return QString::fromLatin1(titles[static_cast<std::size_t>(id)]);
}

int SecureCallPosture::warningCount() const
{
    return int(std::count_if(items.cbegin(), items.cend(), [](const SecureCallCheckItem &item) {
        return item.status == CallCheckStatus::warning;
    }));
}

bool SecureCallPosture::anyRan() const
{
    return std::any_of(items.cbegin(), items.cend(), [](const SecureCallCheckItem &item) {
        return item.status == CallCheckStatus::clear || item.status == CallCheckStatus::warning ||
               item.status == CallCheckStatus::info;
    });
}

bool SecureCallPosture::anyHighSeverity() const
{
    return std::any_of(items.cbegin(), items.cend(), [](const SecureCallCheckItem &item) {
        return item.status == CallCheckStatus::warning && item.isHigh();
    });
}

CallPostureVerdict SecureCallPosture::verdict() const
{
    if (warningCount() > 0)
        return CallPostureVerdict::warnings;
    return anyRan() ? CallPostureVerdict::clean : CallPostureVerdict::cannotCheck;
}

SecureCallCheck::SecureCallCheck(DetectorPlatform platform) : m_platform(platform) {}

QString SecureCallCheck::certificateLabel(const QVariantMap &certificate)
{
    QString text = QStringLiteral("Unknown certificate");
    for (const char *key : {"subjectDN", "subject", "alias"}) {
        const QVariant value = certificate.value(QLatin1String(key));
        if (!value.isNull()) {
            text = value.toString();
            break;
        }
    }
    static const QRegularExpression cn(QStringLiteral("CN=([^,]+)"));
    const QRegularExpressionMatch match = cn.match(text);
    return match.hasMatch() ? match.captured(1).trimmed() : text;
}

QCoro::Task<SecureCallPosture> SecureCallCheck::run() const
{
    SecureCallPosture posture;
    using Id = CallCheckId;
    using S = CallCheckStatus;
    if (m_platform == DetectorPlatform::android) {
        const auto services = co_await fetch(SystemChannel::getEnabledAccessibilityServices());
        const auto certificates = co_await fetch(SystemChannel::getInstalledCertificates());
        const auto apps = co_await fetch(SystemChannel::getInstalledApps());
        const auto root = co_await fetch(SystemChannel::checkRootAccess());
        posture.items << make(
            Id::screenCapture, S::unavailable,
            QStringLiteral("Android doesn't let an app tell whether the whole screen is being captured, "
                           "so this can only be checked on iPhone."));
        if (!services.data) {
            posture.items << errorItem(Id::accessibilityServices, services.reason);
        } else {
            QStringList names;
            for (const QVariantMap &service : *services.data) {
                const QString package = service.value(QStringLiteral("packageName")).toString();
                if (package.isEmpty() || package == kOwnPackage ||
                    package.startsWith(QLatin1String("com.android.")) ||
                    package.startsWith(QLatin1String("com.google.android.")))
                    continue;
                const QString name = displayName(service);
                if (!names.contains(name))
                    names << name;
            }
            posture.items
                << (names.isEmpty()
                        ? make(Id::accessibilityServices, S::clear,
                               QStringLiteral("No third-party accessibility services are enabled."))
                        : make(Id::accessibilityServices, S::warning,
                               QStringLiteral(
                                   "An app is using Accessibility, which can read everything on your "
                                   "screen — including during a call. Turn it off if you don't "
                                   "recognise it."),
                               names, QStringLiteral("high")));
        }
        posture.items << make(
            Id::trafficProxy, S::unavailable,
            QStringLiteral("Kavandor can't read the system proxy on Android — the certificate check below "
                           "covers HTTPS interception."));
        if (!certificates.data) {
            posture.items << errorItem(Id::hostileCerts, certificates.reason);
        } else {
            QStringList labels;
            for (const QVariantMap &certificate : *certificates.data)
                if (certificate.value(QStringLiteral("isUserInstalled")) == QVariant(true))
                    labels << certificateLabel(certificate);
            posture.items
                << (labels.isEmpty()
                        ? make(Id::hostileCerts, S::clear,
                               QStringLiteral("No user-installed certificate authorities found."))
                        : make(Id::hostileCerts, S::warning,
                               QStringLiteral(
                                   "A user-installed certificate authority can let its owner decrypt "
                                   "your HTTPS traffic. If your workplace manages this phone this can "
                                   "be expected — otherwise remove it in Settings > Security."),
                               labels, QStringLiteral("high")));
        }
        posture.items << rootItem(root, false);
        posture.items << make(
            Id::appTampering, S::unavailable,
            QStringLiteral("This runtime tamper check is iPhone-only; on Android the root check above "
                           "covers device integrity."));
        if (!apps.data) {
            posture.items << errorItem(Id::microphoneApps, apps.reason);
        } else {
            QStringList names;
            for (const QVariantMap &app : *apps.data) {
                if (app.value(QStringLiteral("isSystemApp")) == QVariant(true))
                    continue;
                const QVariant permissions = app.value(QStringLiteral("permissions"));
                if (permissions.typeId() != QMetaType::QVariantList)
                    continue;
                const QVariantList list = permissions.toList();
                if (std::any_of(list.cbegin(), list.cend(), [](const QVariant &permission) {
                        return permission.toString().contains(QLatin1String("RECORD_AUDIO"));
                    }))
                    names << displayName(app);
            }
            std::sort(names.begin(), names.end());
            const qsizetype n = names.size();
            posture.items << (n == 0
                                  ? make(Id::microphoneApps, S::clear,
                                         QStringLiteral("No installed apps request microphone access."))
                                  : make(Id::microphoneApps, S::info,
                                         QString::number(n) + QStringLiteral(" app") + (n == 1 ? "" : "s") +
                                             QStringLiteral(
                                                 " can use the microphone. This is normal for calls, "
                                                 "messaging and voice apps — review anything you don't "
                                                 "recognise."),
                                         names));
        }
        co_return posture;
    }
    if (m_platform == DetectorPlatform::ios) {
        const auto processes = co_await fetch(SystemChannel::runScan(NativeScan::processes));
        const auto network = co_await fetch(SystemChannel::runScan(NativeScan::network));
        const auto memory = co_await fetch(SystemChannel::runScan(NativeScan::memory));
        const auto root = co_await fetch(SystemChannel::checkRootAccess());
        if (!processes.data) {
            posture.items << errorItem(Id::screenCapture, processes.reason);
        } else {
            const bool capturing =
                std::any_of(processes.data->cbegin(), processes.data->cend(),
                            [](const QVariantMap &f) { return idStartsWith(f, "proc_screencapture_"); });
            posture.items << (capturing
                                  ? make(Id::screenCapture, S::warning,
                                         QStringLiteral(
                                             "Your screen is being recorded or mirrored right now. "
                                             "Anything on screen during a call can be seen. If you did "
                                             "not start a recording or AirPlay session, stop it before "
                                             "you talk."),
                                         {}, QStringLiteral("medium"))
                                  : make(Id::screenCapture, S::clear,
                                         QStringLiteral("No screen recording or mirroring is active.")));
        }
        posture.items << make(
            Id::accessibilityServices, S::unavailable,
            QStringLiteral("iOS has no screen-reading accessibility services that an app can enumerate, "
                           "so there is nothing to check on iPhone."));
        if (!network.data) {
            posture.items << errorItem(Id::trafficProxy, network.reason);
        } else {
            QStringList found;
            for (const QVariantMap &finding : *network.data) {
                if (!idStartsWith(finding, "net_proxy_"))
                    continue;
                const QString path = finding.value(QStringLiteral("path")).toString();
                const QString name = finding.value(QStringLiteral("name")).toString();
                found << (!finding.value(QStringLiteral("path")).isNull()   ? path
                          : !finding.value(QStringLiteral("name")).isNull() ? name
                                                                            : QStringLiteral("proxy"));
            }
            posture.items << (found.isEmpty()
                                  ? make(Id::trafficProxy, S::clear,
                                         QStringLiteral("No interception proxy is configured."))
                                  : make(
                                        Id::trafficProxy, S::warning,
                                        QStringLiteral("A proxy is routing this device's web traffic and "
                                                       "could intercept it. If you did not set it up, remove "
                                                       "it in Settings."),
                                        found, QStringLiteral("medium")));
        }
        posture.items << make(
            Id::hostileCerts, S::unavailable,
            QStringLiteral("iOS doesn't let apps read the certificate store, so this can't be checked on "
                           "iPhone."));
        posture.items << rootItem(root, true);
        if (!processes.data && !memory.data) {
            posture.items << errorItem(Id::appTampering, processes.reason);
        } else {
            QStringList found;
            const auto add = [&found](const QVariantMap &finding) {
                const QVariant name = finding.value(QStringLiteral("name"));
                const QVariant type = finding.value(QStringLiteral("type"));
                found << (!name.isNull()   ? name.toString()
                          : !type.isNull() ? type.toString()
                                           : QStringLiteral("tampering"));
            };
            if (processes.data)
                for (const QVariantMap &finding : *processes.data)
                    if (idStartsWith(finding, "proc_inject_"))
                        add(finding);
            if (memory.data)
                for (const QVariantMap &finding : *memory.data)
                    if (idStartsWith(finding, "mem_debugger_") || idStartsWith(finding, "mem_dyld_"))
                        add(finding);
            posture.items << (found.isEmpty()
                                  ? make(Id::appTampering, S::clear,
                                         QStringLiteral("No code injection or debugger detected."))
                                  : make(
                                        Id::appTampering, S::warning,
                                        QStringLiteral("Code injection or a debugger is attached to this app "
                                                       "— a sign the device is compromised or the app was "
                                                       "tampered with."),
                                        found, QStringLiteral("high")));
        }
        posture.items << make(
            Id::microphoneApps, S::unavailable,
            QStringLiteral("iOS doesn't let apps list other apps. Review microphone access in Settings > "
                           "Privacy & Security > Microphone."));
        co_return posture;
    }
    for (int i = 0; i <= int(CallCheckId::microphoneApps); ++i)
        posture.items << make(
            static_cast<CallCheckId>(i), S::unavailable,
            QStringLiteral("This device check runs on iPhone and Android, not on this platform."));
    co_return posture;
}

} // namespace kav::app
