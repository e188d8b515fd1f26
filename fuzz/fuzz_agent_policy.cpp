// Fuzzes the device agent's policy readers: the stored form read back after toJson() is the same
// policy (interval in whole minutes), and the backend form never paces location reports.
#include "fuzz_support.h"
#include "models/api/json_reader.h"
#include "models/device_security/agent_records.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdint>

using namespace kav::app;
using kav::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kav::fuzz::ensureApplication();
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!document.isObject())
        return 0;
    const QJsonObject json = document.object();

    const AgentPolicy backend = AgentPolicy::fromBackendJson(json);
    check(backend.locationReportInterval == AgentPolicy::kDefaultInterval, "backend interval is fixed");
    check(backend.significantChangeMeters == AgentPolicy::kDefaultChangeMeters, "backend distance is fixed");
    check(backend.enableRemoteLock == (json.value(QStringLiteral("enable_remote_lock")) == QJsonValue(true)),
          "a switch is on only for true");

    try {
        const AgentPolicy stored = AgentPolicy::fromLocalJson(json);
        check(stored.locationReportInterval.count() % 60 == 0, "whole minutes");
        const AgentPolicy again = AgentPolicy::fromLocalJson(stored.toJson());
        if (std::isnan(stored.significantChangeMeters))
            return 0;
        check(again == stored, "toJson then fromLocalJson gives the same policy");
        check(again.toJson() == stored.toJson(), "a stable stored form");
    } catch (const JsonTypeError &) {
        // Refused only for an interval or a distance of another type, or an interval out of range.
        const QJsonValue interval = json.value(QStringLiteral("location_report_interval_min"));
        const QJsonValue distance = json.value(QStringLiteral("significant_change_meters"));
        const bool intervalGiven = !interval.isUndefined() && !interval.isNull();
        const bool distanceWrong = !distance.isUndefined() && !distance.isNull() && !distance.isDouble();
        check(intervalGiven || distanceWrong, "refused for a wrong type or range only");
    }
    return 0;
}
