#pragma once
// The dashboard's protection card (score ring, verdict, last scan, the five protected features and
// "Start Scan") and its device-health card (grade, five security checks, the reported issues). Both
// are built once from plain inputs; the page makes new ones when its data changes.
#include "models/api/dashboard_models.h"
#include "presentation/theme/protection_verdict.h"
#include "presentation/widgets/glass_card.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace kav::app {

// The score the protection card shows: with an active protection (the overview's available flag
// when there is an overview, else the status's isActive) the overview's score, else the status's,
// else 0; -1 (not assessed) when protection is inactive or nothing is known.
double protectionCardScore(const std::optional<ProtectionOverview> &protection,
                           const std::optional<ProtectionStatus> &status);
// Accent when enabled and healthy, the secondary ink when enabled but failing, grey when disabled.
QColor featureStatusColor(const FeatureStatus &feature);
// The grade pill's colour, by the upper-cased grade: A/B accent, C amber, D secondary, F error,
// anything else grey.
QColor healthGradeColor(const QString &grade);
// "1 issue found", "4 issues found".
QString issuesFoundText(qsizetype count);

struct HealthCheck {
    QString label;
    bool passes = false;
};
// The five checks in display order.
QList<HealthCheck> deviceHealthChecks(const DeviceHealthStatus &health);

// The 140 x 140 ring: a track, the arc filled to score / 100 (empty for a negative score), the icon
// and the score as a whole percentage ("—" when negative).
class ProtectionScoreCircle : public QWidget {
    Q_OBJECT
public:
    ProtectionScoreCircle(double score, const QColor &color, const QString &icon, QWidget *parent = nullptr);

    double score() const { return m_score; }
    QColor color() const { return m_color; }
    QString iconName() const { return m_icon; }
    QString scoreText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_score;
    QColor m_color;
    QString m_icon;
};

// The card's scan line: whether the dashboard's scan runs now, the last scan's time (none: no line)
// and what the latest scan found (none: no line).
struct ProtectionCardScan {
    bool running = false;
    std::optional<QDateTime> lastScan;
    std::optional<QString> result;
};

class ProtectionStatusCard : public GlassCard {
    Q_OBJECT
public:
    // The last scan of the overview, when there is one, and no scan running.
    ProtectionStatusCard(std::optional<ProtectionOverview> protection, std::optional<ProtectionStatus> status,
                         bool isLoading, std::function<void()> onScanTap, QWidget *parent = nullptr);
    // While the scan runs, "Start Scan" reads "Scanning..." and takes no taps.
    ProtectionStatusCard(std::optional<ProtectionOverview> protection, std::optional<ProtectionStatus> status,
                         bool isLoading, ProtectionCardScan scan, std::function<void()> onScanTap,
                         QWidget *parent = nullptr);

    // What the card shows (also while busy, computed from the inputs).
    double score() const { return m_score; }
    ProtectionVerdict verdict() const { return ProtectionVerdict::fromScore(m_score); }

private:
    double m_score;
};

class DeviceHealthCard : public GlassCard {
    Q_OBJECT
public:
    DeviceHealthCard(std::optional<DeviceHealthStatus> health, bool isLoading, QWidget *parent = nullptr);
};

} // namespace kav::app
