#pragma once
// The state behind the analytics screen: the four analytics answers of the chosen period (threats,
// alerts, geography, detections), read one after another, each failure making only its own answer
// absent and adding one part to the load's error text; and the figures of its three tabs, worked out
// from those answers and the application's DashboardProvider.
//
// The screen owns its instance; loads are not serialised (the load that ends last decides), and a
// result that arrives after the screen is gone is dropped.
#include "models/api/indicator_type.h"
#include "models/api/severity_level.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace kav::app {

class DashboardProvider;

// The time ranges of the period menu, in order: "24h", "7d", "30d", "90d".
struct TimeRange {
    QString code;
    QString label;
};
const QList<TimeRange> &analyticsTimeRanges();
// The label of `code`; "Last 7 Days" for any other code.
QString analyticsTimeRangeLabel(const QString &code);

// How a figure is coloured: a fixed colour (the same in both themes), or one of the theme's inks.
enum class FigureInk { fixed, accent, error, secondary, muted };
struct FigureColour {
    FigureInk ink = FigureInk::fixed;
    QColor fixed;
    static FigureColour of(QRgb argb) { return {FigureInk::fixed, QColor::fromRgba(argb)}; }
    static FigureColour theme(FigureInk ink) { return {ink, {}}; }
    bool operator==(const FigureColour &) const = default;
};

struct MetricFigure {
    QString label;
    QString value;
    QString icon;
    FigureColour colour;
};

// A bar of a distribution: the fraction as given (the text is not limited to 0..100, the drawn bar
// is), its text the fraction times 100 truncated, followed by "%".
struct ShareFigure {
    QString label;
    FigureColour colour;
    double fraction = 0;
    QString percentText() const;
};

struct ActivityFigure {
    QString icon;
    QString title;
    QString subtitle;
    QColor colour; // the severity's colour
    QString time;
};

struct OverviewFigures {
    QList<MetricFigure> metrics;    // four, six with the alert metrics
    QList<MetricFigure> quality;    // detection rate, false positives, MTTA ("n/a" muted when absent)
    QList<ShareFigure> threatMix;   // five bars
    QList<ShareFigure> origins;     // up to three; none without countries
    QList<ActivityFigure> activity; // up to four; none: "No recent activity"
};

struct CountFigure {
    QString label;
    qint64 count = 0;
    QString icon;
    QColor colour;
};

struct ThreatsFigures {
    qint64 active = 0;
    QList<CountFigure> types;                       // five
    QList<CountFigure> severities;                  // four
    QList<std::pair<QString, qint64>> distribution; // URLs, Domains, IP Addresses, Other (percent)
};

struct ModuleFigure {
    QString title;
    bool enabled = false;
    QString subtitle;
    QString icon;
};

struct ProtectionFigures {
    int score = 0; // rounded, halves away from zero
    enum Tier { excellent, good, poor } tier = poor;
    QString message;
    QList<ModuleFigure> modules;    // five
    QList<MetricFigure> quickStats; // Blocked, Safe, High Risk, Score
};

// The four answers of a period; an answer that failed is absent.
struct AnalyticsAnswers {
    std::optional<QJsonObject> threats;
    std::optional<QJsonObject> alerts;
    std::optional<QJsonObject> geo;
    std::optional<QJsonObject> detections;
};

// The icon of an alert's category or an event's type.
QString activityIcon(const QString &type);

class AnalyticsProvider : public QObject {
    Q_OBJECT
public:
    explicit AnalyticsProvider(QObject *parent = nullptr);

    QString timeRange() const { return m_timeRange; }
    // Sets the range and loads again (also for the range already chosen).
    QCoro::Task<> setTimeRange(QString code);
    QCoro::Task<> loadAnalytics();
    // Asks the backend for a report of the chosen period; the snack bar's text and whether it
    // succeeded.
    QCoro::Task<std::pair<bool, QString>> createReport(QString reportType, QString format);

    bool isLoading() const { return m_loading > 0; }
    std::optional<QString> error() const { return m_error; }
    const AnalyticsAnswers &answers() const { return m_answers; }
    const std::optional<QJsonObject> &threatAnalytics() const { return m_answers.threats; }
    const std::optional<QJsonObject> &alertMetrics() const { return m_answers.alerts; }
    const std::optional<QJsonObject> &geoDistribution() const { return m_answers.geo; }
    const std::optional<QJsonObject> &detectionMetrics() const { return m_answers.detections; }

    OverviewFigures overview(const DashboardProvider &dashboard, const QDateTime &now) const
    {
        return overviewOf(m_answers, dashboard, now);
    }
    // The Overview tab from `answers`, whatever they hold: a value of another kind than a key
    // expects counts as absent.
    static OverviewFigures overviewOf(const AnalyticsAnswers &answers, const DashboardProvider &dashboard,
                                      const QDateTime &now);
    static ThreatsFigures threats(const DashboardProvider &dashboard);
    static ProtectionFigures protection(const DashboardProvider &dashboard);

Q_SIGNALS:
    void changed();

private:
    QString m_timeRange = QStringLiteral("7d");
    int m_loading = 0; // loads running
    std::optional<QString> m_error;
    AnalyticsAnswers m_answers;
};

} // namespace kav::app
