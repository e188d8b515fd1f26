#include "widgets/dashboard/recent_alerts_widget.h"

#include "core/clock.h"
#include "presentation/kit/layout.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/duotone_icon.h"
#include "utils/relative_time.h"
#include "widgets/dashboard/dashboard_parts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace kav::app {

namespace {

// One alert row.
QWidget *alertTile(const RecentAlert &alert, std::function<void()> onTap)
{
    const QColor color = dashboardSeverityColor(alert.severity);
    auto *row = new DashTapRow(std::move(onTap));
    row->setObjectName(QStringLiteral("alertTile_") + alert.id);
    row->setAccessibleName(alert.title);
    row->setProperty("alertId", alert.id);
    row->setProperty("unread", !alert.isRead);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(Space::xs, Space::md, Space::xs, Space::md); // tall enough to tap
    layout->setSpacing(Space::md);

    auto *disc = new DashBox(DashBox::circle(AppColors::withOpacity(color, 0.2)));
    disc->setFixedSize(36, 36);
    auto *discLayout = new QVBoxLayout(disc);
    discLayout->setContentsMargins(0, 0, 0, 0);
    auto *icon = new DuotoneIcon(alertSeverityIcon(alert.severity), 18, color);
    icon->setObjectName(QStringLiteral("alertIcon"));
    discLayout->addWidget(icon, 0, Qt::AlignCenter);
    layout->addWidget(disc, 0, Qt::AlignTop);

    auto *middle = new QVBoxLayout;
    middle->setSpacing(Space::xxs);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(Space::xs);
    auto *title =
        new TextLabel(alert.title, BrandText::body(TypeSize::body, Brand::text(), alert.isRead ? 400 : 700));
    title->setObjectName(QStringLiteral("alertTitle"));
    titleRow->addWidget(title);
    if (!alert.isRead) {
        auto *dot = new DashBox(DashBox::circle(argb(Palette::pink)));
        dot->setObjectName(QStringLiteral("unreadDot"));
        dot->setFixedSize(8, 8);
        titleRow->addWidget(dot, 0, Qt::AlignVCenter);
    }
    titleRow->addStretch(1);
    middle->addLayout(titleRow);
    if (!alert.description.isEmpty())
        middle->addWidget(
            new TextLabel(alert.description, BrandText::body(TypeSize::label, AppColors::text2()), 2));
    auto *meta = new QHBoxLayout;
    meta->setSpacing(Space::sm);
    auto *category = new DashBox(DashBox::fill(Brand::surface2(), 8));
    category->setObjectName(QStringLiteral("alertCategory"));
    auto *categoryLayout = new QHBoxLayout(category);
    categoryLayout->setContentsMargins(Space::xs, Space::xxs, Space::xs, Space::xxs);
    categoryLayout->addWidget(
        new TextLabel(alert.category.toUpper(), BrandText::body(TypeSize::micro, AppColors::text2(), 500)));
    category->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed); // a long name is cut
    meta->addWidget(category);
    auto *age = new TextLabel(formatAlertAge(alert.createdAt, Clock::instance().now()),
                              BrandText::body(TypeSize::caption, Brand::text3()));
    age->setObjectName(QStringLiteral("alertAge"));
    meta->addWidget(age, 1);
    middle->addLayout(meta);
    layout->addLayout(middle, 1);

    layout->addWidget(new DuotoneIcon(QStringLiteral("alt_arrow_right"), 20, Brand::text3()), 0,
                      Qt::AlignVCenter);
    return row;
}

// One live event row; tapping it does nothing.
QWidget *eventTile(const ThreatEvent &event)
{
    const QColor color = dashboardSeverityColor(event.severity);
    auto *row = new DashTapRow([] {});
    row->setObjectName(QStringLiteral("eventTile"));
    row->setAccessibleName(event.type + QStringLiteral(": ") + event.value);
    row->setProperty("eventValue", event.value);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(Space::xs, Space::sm, Space::xs, Space::sm);
    layout->setSpacing(Space::md);

    auto *bar = new DashBox(DashBox::fill(color, 8));
    bar->setObjectName(QStringLiteral("severityBar"));
    bar->setFixedSize(4, 32);
    layout->addWidget(bar);

    auto *middle = new QVBoxLayout;
    middle->setSpacing(Space::xxs);
    auto *type = new TextLabel(event.type, BrandText::body(TypeSize::small, Brand::text(), 500));
    type->setObjectName(QStringLiteral("eventType"));
    middle->addWidget(type);
    auto *value = new TextLabel(event.value, BrandText::mono(TypeSize::caption));
    value->setObjectName(QStringLiteral("eventValue"));
    middle->addWidget(value);
    layout->addLayout(middle, 1);

    auto *right = new QVBoxLayout;
    right->setSpacing(Space::xs);
    QWidget *badge = kav::app::badge(wireString(event.severity).toUpper(), color);
    badge->setObjectName(QStringLiteral("severityBadge"));
    right->addWidget(badge, 0, Qt::AlignRight);
    auto *age = new TextLabel(formatEventAge(event.timestamp, Clock::instance().now()),
                              BrandText::body(TypeSize::caption, Brand::text3()));
    age->setObjectName(QStringLiteral("eventAge"));
    age->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    right->addWidget(age);
    layout->addLayout(right);
    return row;
}

// The bell tile; with unread alerts it turns red and carries a dot on the bell's top right corner.
QWidget *bellTile(bool hasUnread)
{
    auto *tile =
        dashHeaderTile(QStringLiteral("bell"), hasUnread ? argb(Palette::coralRed) : argb(Palette::pink),
                       hasUnread ? AppColors::errorInk() : AppColors::secondaryInk());
    tile->setObjectName(QStringLiteral("bellTile"));
    if (hasUnread) {
        // The bell sits at (8, 8) to (28, 28); the dot reaches 2 pixels beyond its top and right edges.
        auto *dot = new DashBox(DashBox::circle(argb(Palette::coralRed)), tile);
        dot->setObjectName(QStringLiteral("bellDot"));
        dot->setGeometry(20, 6, 10, 10);
        dot->raise();
    }
    return tile;
}

} // namespace

qsizetype unreadAlertCount(const QList<RecentAlert> &alerts)
{
    return std::count_if(alerts.cbegin(), alerts.cend(),
                         [](const RecentAlert &alert) { return !alert.isRead; });
}

QString alertSeverityIcon(SeverityLevel level)
{
    if (level == SeverityLevel::critical)
        return QStringLiteral("danger_circle");
    if (level == SeverityLevel::high)
        return QStringLiteral("danger_triangle");
    return QStringLiteral("info_circle");
}

RecentAlertsWidget::RecentAlertsWidget(std::optional<QList<RecentAlert>> loaded, bool isLoading,
                                       std::function<void(const QString &)> onAlertTap, QWidget *parent)
    : GlassCard(nullptr, dashCardParams(), parent)
{
    const QList<RecentAlert> alerts = loaded.value_or(QList<RecentAlert>{});
    setObjectName(QStringLiteral("recentAlertsWidget"));
    auto *content = transparentWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const qsizetype unread = unreadAlertCount(alerts);
    auto *header = new QHBoxLayout;
    header->setSpacing(Space::md);
    header->addWidget(bellTile(unread > 0));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(Space::xxs);
    titles->addWidget(new TextLabel(QStringLiteral("Recent Alerts"), BrandText::title()));
    if (unread > 0) {
        auto *unreadLine = new TextLabel(QString::number(unread) + QStringLiteral(" unread"),
                                         BrandText::body(TypeSize::caption, AppColors::errorInk()));
        unreadLine->setObjectName(QStringLiteral("unreadCount"));
        titles->addWidget(unreadLine);
    }
    header->addLayout(titles, 1);
    column->addLayout(header);
    column->addSpacing(Space::md);

    if (isLoading) {
        column->addWidget(makeBusyBody(16));
    } else if (!loaded) {
        column->addWidget(makeNoticeBody(QStringLiteral("cloud_storage"), 40, Brand::text3(),
                                         {{QStringLiteral("Unable to load alerts"),
                                           BrandText::body(TypeSize::body, AppColors::text2())}}));
    } else if (!alerts.isEmpty()) {
        for (const RecentAlert &alert : alerts.first(std::min<qsizetype>(kShownAlerts, alerts.size()))) {
            const QString id = alert.id;
            column->addWidget(alertTile(alert, [onAlertTap, id] {
                if (onAlertTap)
                    onAlertTap(id);
            }));
        }
    } else {
        column->addWidget(makeNoticeBody(
            QStringLiteral("check_circle"), 48, AppColors::accentInk(),
            {{QStringLiteral("No recent alerts"), BrandText::body(TypeSize::body, AppColors::text2())},
             {QStringLiteral("Your device is secure"),
              BrandText::body(TypeSize::label, AppColors::accentInk())}}));
    }
    setChild(content);
}

RealtimeEventsWidget::RealtimeEventsWidget(QList<ThreatEvent> events, bool isConnected,
                                           std::function<void()> onConnect, QWidget *parent)
    : GlassCard(nullptr, dashCardParams(), parent)
{
    setObjectName(QStringLiteral("realtimeEventsWidget"));
    auto *content = transparentWidget();
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    const QColor grey = argb(kDashboardGrey);
    auto *header = new QHBoxLayout;
    header->setSpacing(Space::md);
    auto *tile = dashHeaderTile(QStringLiteral("wi_fi_router"), isConnected ? argb(Palette::lime) : grey,
                                isConnected ? AppColors::accentInk() : grey);
    tile->setObjectName(QStringLiteral("feedTile"));
    header->addWidget(tile);
    header->addWidget(new TextLabel(QStringLiteral("Live Threat Feed"), BrandText::title()), 1);

    const QColor pillColor = isConnected ? argb(Palette::lime) : grey;
    auto *status = new DashBox(DashBox::fill(AppColors::withOpacity(pillColor, 0.2), 12));
    status->setObjectName(QStringLiteral("feedStatusPill"));
    status->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *statusLayout = new QHBoxLayout(status);
    statusLayout->setContentsMargins(Space::sm, Space::xs, Space::sm, Space::xs);
    statusLayout->setSpacing(Space::xs);
    auto *dot = new DashBox(DashBox::circle(pillColor));
    dot->setFixedSize(6, 6);
    statusLayout->addWidget(dot, 0, Qt::AlignVCenter);
    auto *statusText =
        new TextLabel(isConnected ? QStringLiteral("Live") : QStringLiteral("Offline"),
                      BrandText::body(TypeSize::caption, isConnected ? AppColors::accentInk() : grey));
    statusText->setObjectName(QStringLiteral("feedStatusText"));
    statusLayout->addWidget(statusText);
    header->addWidget(status);
    column->addLayout(header);
    column->addSpacing(Space::md);

    if (!isConnected) {
        auto *empty = makeNoticeBody(QStringLiteral("cloud_storage"), 48, Brand::text3(),
                                     {{QStringLiteral("Not connected to threat stream"),
                                       BrandText::body(TypeSize::body, AppColors::text2())}});
        empty->setObjectName(QStringLiteral("feedDisconnected"));
        auto *connect = new DashButton(QStringLiteral("Connect"), QStringLiteral("link"),
                                       {QColor(), AppColors::secondaryInk(), 18}, std::move(onConnect));
        connect->setObjectName(QStringLiteral("feedConnectButton"));
        connect->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        connect->setFixedWidth(connect->sizeHint().width());
        static_cast<QVBoxLayout *>(empty->layout())->addSpacing(Space::xs);
        static_cast<QVBoxLayout *>(empty->layout())->addWidget(connect, 0, Qt::AlignHCenter);
        column->addWidget(empty);
    } else if (events.isEmpty()) {
        auto *empty = makeNoticeBody(QStringLiteral("stopwatch"), 48, Brand::text3(),
                                     {{QStringLiteral("Waiting for threat events..."),
                                       BrandText::body(TypeSize::body, AppColors::text2())}});
        empty->setObjectName(QStringLiteral("feedWaiting"));
        column->addWidget(empty);
    } else {
        for (const ThreatEvent &event : events.first(std::min<qsizetype>(kShownEvents, events.size())))
            column->addWidget(eventTile(event));
    }
    setChild(content);
}

} // namespace kav::app
