// The analytics page's reading of its four period answers on arbitrary answer texts: the object's
// "threats", "alerts", "geo" and "detections" members stand for the four answers. Properties beyond
// "no crash": a value of an unexpected kind counts as absent rather than failing; the page always has
// its four metrics (six exactly when the alert answer carries a total that fits), its three quality
// figures and five distribution bars, at most three origins; every share reads as a whole number and
// "%", every quality figure as "n/a" or a value with its unit.
#include "fuzz_support.h"

#include "core/clock.h"
#include "providers/analytics_provider.h"
#include "providers/dashboard_provider.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <cmath>
#include <cstddef>
#include <cstdint>

using namespace kav::app;

namespace {

std::optional<QJsonObject> member(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isObject() ? std::optional(value.toObject()) : std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kav::fuzz::ensureApplication();
    static ManualClock clock;
    static ScopedClock scoped(clock);
    static DashboardProvider *dashboard = new DashboardProvider; // holds nothing: never refreshed

    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!document.isObject())
        return 0;
    const QJsonObject object = document.object();
    const AnalyticsAnswers answers{member(object, "threats"), member(object, "alerts"), member(object, "geo"),
                                   member(object, "detections")};
    const OverviewFigures figures = AnalyticsProvider::overviewOf(answers, *dashboard, clock.now());

    const QJsonValue total =
        answers.alerts ? answers.alerts->value(QStringLiteral("total_alerts")) : QJsonValue();
    const bool alertRow = total.isDouble() && std::abs(total.toDouble()) < 9.2e18;
    kav::fuzz::check(figures.metrics.size() == (alertRow ? 6 : 4), "metric count");
    kav::fuzz::check(figures.quality.size() == 3 && figures.threatMix.size() == 5, "fixed figures");
    const qsizetype countries =
        answers.geo ? answers.geo->value(QStringLiteral("countries")).toArray().size() : qsizetype(0);
    kav::fuzz::check(figures.origins.size() == std::min<qsizetype>(3, countries), "origins");
    kav::fuzz::check(figures.activity.isEmpty(), "no activity without the dashboard's data");

    static const QRegularExpression share(QStringLiteral("^-?[0-9]+%$"));
    for (const ShareFigure &bar : figures.threatMix + figures.origins)
        kav::fuzz::check(share.match(bar.percentText()).hasMatch(), "share text");
    static const QRegularExpression quality(QStringLiteral("^(n/a|-?[0-9]+(\\.[0-9])?[%m])$"));
    for (const MetricFigure &figure : figures.quality)
        kav::fuzz::check(quality.match(figure.value).hasMatch() || figure.value.contains(u'e'),
                         "quality text");
    return 0;
}
