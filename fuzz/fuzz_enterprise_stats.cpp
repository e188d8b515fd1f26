// The enterprise counters reader on arbitrary answer texts. Properties beyond "no crash": it never
// fails (a value of a wrong kind only leaves its counter empty), what it read writes itself back to a
// form that reads to the same counters, a counter holds a number exactly when its key holds one that fits,
// and the number texts are a dash or digits.
#include "fuzz_support.h"

#include "models/api/enterprise_stats.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <cstddef>
#include <cstdint>

using namespace kav::app;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kav::fuzz::ensureApplication();
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!document.isObject())
        return 0;
    const QJsonObject answer = document.object();
    const EnterpriseStats stats = EnterpriseStats::fromJson(answer);
    kav::fuzz::check(EnterpriseStats::fromJson(stats.toJson()) == stats, "counters round trip");
    const QJsonValue devices = answer.value(QStringLiteral("mdm_devices"));
    kav::fuzz::check(!stats.mdmDevices || devices.isDouble(), "a counter only from a number");
    kav::fuzz::check(stats.mdmDevices || !devices.isDouble() || std::abs(devices.toDouble()) >= 9.2e18,
                     "a number that fits is a counter");
    static const QRegularExpression count(QStringLiteral("^(—|-?[0-9]+)$"));
    static const QRegularExpression score(QStringLiteral("^(—|-?[0-9]+\\.[0-9])$"));
    kav::fuzz::check(count.match(formatEnterpriseCount(stats.openFindings)).hasMatch(), "count text");
    const QString posture = formatEnterpriseScore(stats.averagePostureScore);
    kav::fuzz::check(score.match(posture).hasMatch() || posture.contains(u'e'), "score text");
    return 0;
}
