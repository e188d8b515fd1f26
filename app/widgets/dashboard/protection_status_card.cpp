#include "widgets/dashboard/protection_status_card.h"

#include "core/clock.h"
#include "presentation/icons/icon_set.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/kit.h"
#include "utils/number_format.h"
#include "utils/relative_time.h"
#include "widgets/dashboard/dashboard_parts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace kav::app {

namespace {

// One feature: a 40 x 40 disc with the icon over its label.
QWidget *featureChip(const QString &label, const QString &icon, const FeatureStatus &feature)
{
    const QColor color = featureStatusColor(feature);
    auto *chip = transparentWidget(QStringLiteral("featureChip_") + label);
    auto *column = new QVBoxLayout(chip);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::xs);
    auto *disc =
        new DashBox(DashBox::circle(AppColors::withOpacity(color, 0.2), AppColors::withOpacity(color, 0.5)));
    disc->setFixedSize(40, 40);
    auto *discLayout = new QVBoxLayout(disc);
    discLayout->setContentsMargins(0, 0, 0, 0);
    discLayout->addWidget(new DuotoneIcon(icon, 20, color), 0, Qt::AlignCenter);
    column->addWidget(disc, 0, Qt::AlignHCenter);
    auto *caption = new TextLabel(label, BrandText::body(TypeSize::caption, color));
    caption->setAlignment(Qt::AlignCenter);
    column->addWidget(caption);
    return chip;
}

} // namespace

double protectionCardScore(const std::optional<ProtectionOverview> &protection,
                           const std::optional<ProtectionStatus> &status)
{
    std::optional<bool> active;
    if (protection)
        active = protection->available;
    else if (status)
        active = status->isActive;
    if (!active || !*active)
        return -1;
    if (protection)
        return protection->score;
    if (status)
        return status->score;
    return 0;
}

QColor featureStatusColor(const FeatureStatus &feature)
{
    if (!feature.enabled)
        return argb(kDashboardGrey);
    return feature.healthy ? AppColors::accentInk() : AppColors::secondaryInk();
}

QColor healthGradeColor(const QString &grade)
{
    const QString upper = grade.toUpper();
    if (upper == u"A" || upper == u"B")
        return AppColors::accentInk();
    if (upper == u"C")
        return AppColors::amberInk();
    if (upper == u"D")
        return AppColors::secondaryInk();
    if (upper == u"F")
        return AppColors::errorInk();
    return argb(kDashboardGrey);
}

QString issuesFoundText(qsizetype count)
{
    return QString::number(count) + QStringLiteral(" issue") +
           (count >= 2 ? QStringLiteral("s") : QString()) + QStringLiteral(" found");
}

QList<HealthCheck> deviceHealthChecks(const DeviceHealthStatus &health)
{
    return {
        {QStringLiteral("Secure Screen Lock"), health.hasScreenLock},
        {QStringLiteral("Device Encrypted"), health.isEncrypted},
        {QStringLiteral("Security Patch"), health.hasLatestSecurityPatch},
        {QStringLiteral("Not Rooted"), !health.isRooted},
        {QStringLiteral("Dev Options Off"), !health.developerOptionsEnabled},
    };
}

// --- ProtectionScoreCircle

ProtectionScoreCircle::ProtectionScoreCircle(double score, const QColor &color, const QString &icon,
                                             QWidget *parent)
    : QWidget(parent), m_score(score), m_color(color), m_icon(icon)
{
    setObjectName(QStringLiteral("protectionScoreCircle"));
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(140, 140);
}

QString ProtectionScoreCircle::scoreText() const
{
    return formatScorePercent(m_score);
}

void ProtectionScoreCircle::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double stroke = 8;
    const QRectF ring = QRectF(rect()).adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2);

    // The track: the surface tone under a border-coloured ring.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Brand::surface2(), stroke));
    painter.drawEllipse(ring);
    painter.setPen(QPen(Brand::border(), stroke));
    painter.drawEllipse(ring);

    if (m_score >= 0) {
        const double fraction = std::clamp(m_score / 100.0, 0.0, 1.0);
        QPen arc(m_color, stroke);
        arc.setCapStyle(Qt::RoundCap);
        painter.setPen(arc);
        if (fraction >= 1.0)
            painter.drawEllipse(ring);
        else if (fraction > 0)
            painter.drawArc(ring, 90 * 16, int(std::lround(-fraction * 360 * 16)));
    }

    // The icon and the percentage, centred together.
    const TextStyle style = BrandText::heading(TypeSize::display, m_color);
    const QFont font = style.font();
    const QFontMetricsF metrics(font);
    const double iconSize = 32;
    const double gap = 4;
    const double textHeight = metrics.height();
    const double top = (height() - (iconSize + gap + textHeight)) / 2;
    painter.drawPixmap(QPointF((width() - iconSize) / 2, top),
                       IconSet::pixmap(m_icon, iconSize, m_color, devicePixelRatioF()));
    painter.setFont(font);
    painter.setPen(m_color);
    painter.drawText(QRectF(0, top + iconSize + gap, width(), textHeight), Qt::AlignCenter, scoreText());
}

// --- ProtectionStatusCard

ProtectionStatusCard::ProtectionStatusCard(std::optional<ProtectionOverview> protection,
                                           std::optional<ProtectionStatus> status, bool isLoading,
                                           std::function<void()> onScanTap, QWidget *parent)
    : ProtectionStatusCard(
          protection, std::move(status), isLoading,
          {false, protection ? std::optional<QDateTime>(protection->lastScan) : std::nullopt, std::nullopt},
          std::move(onScanTap), parent)
{
}

ProtectionStatusCard::ProtectionStatusCard(std::optional<ProtectionOverview> protection,
                                           std::optional<ProtectionStatus> status, bool isLoading,
                                           ProtectionCardScan scan, std::function<void()> onScanTap,
                                           QWidget *parent)
    : GlassCard(nullptr, dashCardParams(), parent), m_score(protectionCardScore(protection, status))
{
    setObjectName(QStringLiteral("protectionStatusCard"));
    auto *content = transparentWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    if (isLoading) {
        column->addWidget(makeBusyBody(40));
    } else {
        const ProtectionVerdict verdict = ProtectionVerdict::fromScore(m_score);
        const QColor ink = verdict.ink();
        column->addWidget(new ProtectionScoreCircle(m_score, ink, protectionLevelIcon(verdict.level())), 0,
                          Qt::AlignHCenter);
        column->addSpacing(Space::lg);
        auto *label = new TextLabel(verdict.label(), BrandText::heading(TypeSize::heading, ink));
        label->setObjectName(QStringLiteral("protectionLabel"));
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
        if (scan.lastScan) {
            column->addSpacing(Space::xs);
            auto *lastScan = new TextLabel(QStringLiteral("Last scan: ") +
                                               formatTimeAgo(*scan.lastScan, Clock::instance().now()),
                                           BrandText::body(TypeSize::label, mutedInk()));
            lastScan->setObjectName(QStringLiteral("lastScanLabel"));
            lastScan->setAlignment(Qt::AlignCenter);
            column->addWidget(lastScan);
        }
        if (scan.result) {
            auto *result = new TextLabel(*scan.result, BrandText::body(TypeSize::label, mutedInk()));
            result->setObjectName(QStringLiteral("lastScanResultLabel"));
            result->setAlignment(Qt::AlignCenter);
            column->addWidget(result);
        }
        if (protection) {
            column->addSpacing(Space::xl);

            auto *features = transparentWidget(QStringLiteral("featureRow"));
            auto *row = new QHBoxLayout(features);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(Space::xs);
            const QList<std::tuple<QString, QString, FeatureStatus>> items{
                {QStringLiteral("SMS"), QStringLiteral("chat_dots"), protection->sms},
                {QStringLiteral("Web"), QStringLiteral("globus"), protection->web},
                {QStringLiteral("App"), QStringLiteral("smartphone"), protection->app},
                {QStringLiteral("Network"), QStringLiteral("wi_fi_router"), protection->network},
                {QStringLiteral("VPN"), QStringLiteral("key"), protection->vpn},
            };
            for (const auto &[name, icon, feature] : items)
                row->addWidget(featureChip(name, icon, feature), 1);
            column->addWidget(features);
        }
        column->addSpacing(Space::xl);
        auto *button =
            new DashButton(scan.running ? QStringLiteral("Scanning...") : QStringLiteral("Start Scan"),
                           QStringLiteral("magnifer"), {argb(Palette::lime), argb(Palette::nearBlack), 20},
                           std::move(onScanTap));
        button->setObjectName(QStringLiteral("startScanButton"));
        button->setEnabled(!scan.running);
        column->addWidget(button);
    }
    setChild(content);
}

// --- DeviceHealthCard

DeviceHealthCard::DeviceHealthCard(std::optional<DeviceHealthStatus> health, bool isLoading, QWidget *parent)
    : GlassCard(nullptr, dashCardParams(), parent)
{
    setObjectName(QStringLiteral("deviceHealthCard"));
    const QColor muted = mutedInk();
    auto *content = transparentWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    auto *header = new QHBoxLayout;
    header->setSpacing(Space::md);
    const bool good = !health || health->score >= 80;
    auto *tile =
        dashHeaderTile(QStringLiteral("smartphone"), good ? argb(Palette::lime) : argb(Palette::pink),
                       good ? AppColors::accentInk() : AppColors::secondaryInk());
    tile->setObjectName(QStringLiteral("deviceHealthTile"));
    header->addWidget(tile);
    header->addWidget(new TextLabel(QStringLiteral("Device Health"), BrandText::title()), 1);
    if (health) {
        const QColor gradeColor = healthGradeColor(health->grade);
        auto *pill = new DashBox(DashBox::fill(AppColors::withOpacity(gradeColor, 0.2), 12));
        pill->setObjectName(QStringLiteral("gradePill"));
        auto *pillLayout = new QHBoxLayout(pill);
        pillLayout->setContentsMargins(Space::md, Space::xs, Space::md, Space::xs);
        auto *grade = new TextLabel(health->grade, BrandText::body(TypeSize::body, gradeColor, 700));
        grade->setObjectName(QStringLiteral("gradeText"));
        grade->setAlignment(Qt::AlignCenter);
        pillLayout->addWidget(grade);
        header->addWidget(pill);
    }
    column->addLayout(header);
    column->addSpacing(Space::lg);

    if (isLoading) {
        column->addWidget(makeBusyBody(24));
    } else if (!health) {
        column->addWidget(makeNoticeBody(
            QStringLiteral("question_circle"), 40, muted,
            {{QStringLiteral("Health status unavailable"), BrandText::body(TypeSize::body, muted)}}));
    } else {
        const QColor error = AppTheme::of(AppColors::uiBrightness()).scheme.error;
        for (const HealthCheck &check : deviceHealthChecks(*health)) {
            auto *rowWidget = transparentWidget(QStringLiteral("healthCheck"));
            rowWidget->setProperty("passes", check.passes);
            auto *row = new QHBoxLayout(rowWidget);
            row->setContentsMargins(0, Space::xs, 0, Space::xs);
            row->setSpacing(Space::sm);
            row->addWidget(new DuotoneIcon(
                check.passes ? QStringLiteral("check_circle") : QStringLiteral("close_circle"), 18,
                check.passes ? AppColors::accentInk() : AppColors::errorInk()));
            row->addWidget(
                new TextLabel(check.label, BrandText::body(TypeSize::small, check.passes ? muted : error)),
                1);
            column->addWidget(rowWidget);
        }
        if (health->hasIssues()) {
            column->addSpacing(Space::md);
            auto *box = new DashBox(DashBox::fill(AppColors::withOpacity(argb(Palette::pink), 0.1), 8));
            box->setObjectName(QStringLiteral("issuesBox"));
            auto *boxLayout = new QVBoxLayout(box);
            boxLayout->setContentsMargins(Space::md, Space::md, Space::md, Space::md);
            boxLayout->setSpacing(Space::xs);
            auto *title = new QHBoxLayout;
            title->setSpacing(Space::sm);
            title->addWidget(new DuotoneIcon(QStringLiteral("info_circle"), 16, AppColors::secondaryInk()));
            auto *count = new TextLabel(issuesFoundText(health->issues.size()),
                                        BrandText::body(TypeSize::small, AppColors::secondaryInk(), 500));
            count->setObjectName(QStringLiteral("issuesCount"));
            title->addWidget(count, 1);
            boxLayout->addLayout(title);
            for (const QString &issue : health->issues.first(std::min<qsizetype>(3, health->issues.size()))) {
                auto *line =
                    new TextLabel(QStringLiteral("• ") + issue, BrandText::body(TypeSize::label, muted), 2);
                line->setObjectName(QStringLiteral("issueLine"));
                line->setContentsMargins(Space::xxl, 0, 0, 0);
                boxLayout->addWidget(line);
            }
            column->addWidget(box);
        }
    }
    setChild(content);
}

} // namespace kav::app
