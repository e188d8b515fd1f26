#pragma once
// The kind of a backend indicator of compromise. (The feed cache's feed::IndicatorType is a
// different enumeration with other members.)
#include <QMetaType>
#include <QString>
#include <QStringView>

namespace kav::app {

enum class IndicatorType {
    domain,
    ipv4,
    ipv6,
    url,
    sha256,
    sha1,
    md5,
    email,
    phoneNumber,
    processName,
    bundleId,
    packageName,
    ssid,
    certificate,
    unknown,
};

// The member whose wire string equals `text` exactly (case matters); `unknown` when none does.
IndicatorType indicatorTypeFromString(QStringView text);
// The wire string: "domain", "ipv4", ..., "phone_number", "process_name", ..., "unknown".
QString wireString(IndicatorType type);
// The member's own name as screens show it: "domain", ..., "phoneNumber", ..., "unknown".
QString memberName(IndicatorType type);

} // namespace kav::app

Q_DECLARE_METATYPE(kav::app::IndicatorType)
