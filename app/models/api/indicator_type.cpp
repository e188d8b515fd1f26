#include "models/api/indicator_type.h"

#include <array>
#include <utility>

namespace kav::app {

namespace {
struct Names {
    IndicatorType type;
    const char16_t *wire;
    const char16_t *member;
};

// In declaration order: the order in which wire strings are matched.
constexpr std::array<Names, 15> kNames{{
    {IndicatorType::domain, u"domain", u"domain"},
    {IndicatorType::ipv4, u"ipv4", u"ipv4"},
    {IndicatorType::ipv6, u"ipv6", u"ipv6"},
    {IndicatorType::url, u"url", u"url"},
    {IndicatorType::sha256, u"sha256", u"sha256"},
    {IndicatorType::sha1, u"sha1", u"sha1"},
    {IndicatorType::md5, u"md5", u"md5"},
    {IndicatorType::email, u"email", u"email"},
    {IndicatorType::phoneNumber, u"phone_number", u"phoneNumber"},
    {IndicatorType::processName, u"process_name", u"processName"},
    {IndicatorType::bundleId, u"bundle_id", u"bundleId"},
    {IndicatorType::packageName, u"package_name", u"packageName"},
    {IndicatorType::ssid, u"ssid", u"ssid"},
    {IndicatorType::certificate, u"certificate", u"certificate"},
    {IndicatorType::unknown, u"unknown", u"unknown"},
}};

const Names &namesOf(IndicatorType type)
{
    for (const Names &names : kNames) {
        if (names.type == type)
            return names;
    }
    return kNames.back();
}
} // namespace

IndicatorType indicatorTypeFromString(QStringView text)
{
    for (const Names &names : kNames) {
        if (text == QStringView(names.wire))
            return names.type;
    }
    return IndicatorType::unknown;
}

QString wireString(IndicatorType type)
{
    return QString::fromUtf16(namesOf(type).wire);
}

QString memberName(IndicatorType type)
{
    return QString::fromUtf16(namesOf(type).member);
}

} // namespace kav::app
