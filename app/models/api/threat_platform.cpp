#include "models/api/threat_platform.h"

namespace kav::app {

ThreatPlatform threatPlatformFromString(QStringView text)
{
    if (text == u"android")
        return ThreatPlatform::android;
    if (text == u"ios")
        return ThreatPlatform::ios;
    if (text == u"both")
        return ThreatPlatform::both;
    return ThreatPlatform::unknown;
}

QString wireString(ThreatPlatform platform)
{
    switch (platform) {
    case ThreatPlatform::android:
        return QStringLiteral("android");
    case ThreatPlatform::ios:
        return QStringLiteral("ios");
    case ThreatPlatform::both:
        return QStringLiteral("both");
    case ThreatPlatform::unknown:
        break;
    }
    return QStringLiteral("unknown");
}

} // namespace kav::app
