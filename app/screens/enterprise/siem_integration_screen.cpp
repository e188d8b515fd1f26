#include "screens/enterprise/siem_integration_screen.h"

#include "core/clock.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "providers/siem_provider.h"
#include "screens/enterprise/console_parts.h"
#include "widgets/settings/settings_widgets.h"

namespace kav::app {

namespace {

QColor severityColour(const QString &severity)
{
    const QString key = severity.toLower();
    if (key == u"critical")
        return argb(Palette::deepRed);
    if (key == u"high")
        return argb(Palette::coralRed);
    if (key == u"medium")
        return argb(Palette::pink);
    return argb(Palette::grey);
}

std::pair<QString, QColor> forwardingStatus(const SiemAlert &alert)
{
    if (alert.forwarded)
        return {QStringLiteral("Forwarded"), argb(Palette::lime)};
    if (!alert.forwardError)
        return {QStringLiteral("Pending"), argb(Palette::pink)};
    return {QStringLiteral("Failed"), argb(Palette::coralRed)};
}

QWidget *smallFigure(const QString &iconName, const QString &value, const QString &label)
{
    return row(Gap::xxs, {icon(iconName, IconSize::small, Ink::muted), text(value, TextRole::caption),
                          text(label, TextRole::micro, Ink::muted, Wrap::oneLine)});
}

} // namespace

SiemIntegrationScreen::SiemIntegrationScreen(QWidget *parent)
    : FeatureScreen(QStringLiteral("SiemIntegrationScreen"), parent), m_provider(new SiemProvider(this))
{
    GlassTabPage::Options options;
    QWidget *refreshButton = iconButton(
        QStringLiteral("refresh"), QStringLiteral("Refresh"), [this] { reload(); }, IconSize::medium);
    refreshButton->setObjectName(QStringLiteral("refreshSiem"));
    options.actions = {refreshButton};
    setUpTabs(QStringLiteral("SIEM Integration"),
              {{QStringLiteral("Connections"), QStringLiteral("server")},
               {QStringLiteral("Forwarders"), QStringLiteral("cloud_storage")},
               {QStringLiteral("Alerts"), QStringLiteral("shield")}},
              false, std::move(options));
    watch(*m_provider);
    refresh();
    startProvider(*m_provider, &SiemProvider::load, "SiemProvider.load");
}

void SiemIntegrationScreen::reload()
{
    if (m_provider->isLoading())
        return;
    act(
        *m_provider, [](SiemProvider &p) { return p.load(); }, "SiemProvider.load");
}

void SiemIntegrationScreen::render()
{
    renderConnections(tab(0));
    renderForwarders(tab(1));
    renderAlerts(tab(2));
}

bool SiemIntegrationScreen::renderState(Column &column)
{
    return console::addLoadState(column, *m_provider, QStringLiteral("Failed to Load Data"),
                                 [this] { reload(); });
}

void SiemIntegrationScreen::renderConnections(Column &column)
{
    column.clear();
    if (renderState(column))
        return;
    column.add(statRow({{QStringLiteral("Connected"), QString::number(m_provider->connectedCount())},
                        {QStringLiteral("Events/min"), secops::compactCount(m_provider->eventsPerMinute())},
                        {QStringLiteral("Errors"), QString::number(m_provider->errorCount()), Ink::danger}}));
    column.add(sectionHeader(QStringLiteral("Supported Platforms")));
    QList<Item> platforms;
    for (const secops::SiemPlatform &platform : secops::supportedSiemPlatforms()) {
        const QColor brand = argb(platform.colour);
        platforms << fill(kav::app::column(
            Gap::xxs, {aligned(icon(platform.icon, IconSize::large,
                                    Ink::custom([brand] { return AppColors::glyphInk(brand); })),
                               Qt::AlignHCenter),
                       centredText(platform.name, TextRole::micro, Ink::muted)}));
    }
    column.add(row(Gap::xs, platforms));
    column.add(sectionHeader(QStringLiteral("Active Connections")));
    if (m_provider->connections().isEmpty()) {
        column.add(console::emptyView(QStringLiteral("inbox"), QStringLiteral("No Connections"),
                                      QStringLiteral("No SIEM integrations are configured on the server")));
        return;
    }
    const QDateTime now = Clock::instance().now();
    for (const SiemConnection &connection : m_provider->connections()) {
        const QColor status = connection.isConnected ? argb(Palette::lime) : argb(Palette::coralRed);
        GlassCard *tile = card(
            kav::app::column(
                Gap::sm,
                {row(Gap::md,
                     {iconTile(secops::siemIcon(connection.type), status, IconSize::medium),
                      fill(console::titleBlock(connection.name, connection.type)),
                      kav::app::column(
                          Gap::xxs, {aligned(badge(connection.isConnected ? QStringLiteral("Connected")
                                                                          : QStringLiteral("Disconnected"),
                                                   status),
                                             Qt::AlignRight),
                                     text(QString::number(connection.eventsPerMinute) +
                                              QStringLiteral(" events/min"),
                                          TextRole::micro, Ink::muted, Wrap::oneLine)})}),
                 text(connection.endpoint, TextRole::mono, Ink::muted, Wrap::oneLine),
                 row(Gap::md,
                     {smallFigure(QStringLiteral("upload_minimalistic"),
                                  QString::number(connection.eventsSent), QStringLiteral("Sent")),
                      smallFigure(QStringLiteral("danger_circle"), QString::number(connection.errors),
                                  QStringLiteral("Errors")),
                      smallFigure(QStringLiteral("clock_circle"), secops::ageText(connection.lastSync, now),
                                  QStringLiteral("Last Sync")),
                      stretch()})}),
            Gap::lg, [this, connection] { showConnection(connection); });
        tile->setAccessibleName(connection.name);
        column.add(tile);
    }
    column.addStretch();
}

void SiemIntegrationScreen::showConnection(const SiemConnection &connection)
{
    const QDateTime now = Clock::instance().now();
    QList<QWidget *> items{
        row(Gap::md,
            {iconTile(secops::siemIcon(connection.type), argb(Palette::lime)),
             fill(text(connection.name, TextRole::heading)), badge(connection.type, argb(Palette::lime))}),
        console::labelledValues(
            {{QStringLiteral("Status"),
              connection.isConnected ? QStringLiteral("Connected") : QStringLiteral("Disconnected")},
             {QStringLiteral("Endpoint"), connection.endpoint},
             {QStringLiteral("Events/min"), QString::number(connection.eventsPerMinute)},
             {QStringLiteral("Total Sent"), QString::number(connection.eventsSent)},
             {QStringLiteral("Errors"), QString::number(connection.errors)},
             {QStringLiteral("Last Sync"), secops::ageText(connection.lastSync, now)}})};
    console::openSheet(this, items, 0.6, QStringLiteral("siem_connection"));
}

void SiemIntegrationScreen::renderForwarders(Column &column)
{
    column.clear();
    if (renderState(column))
        return;
    column.add(sectionHeader(QStringLiteral("Active Forwarders")));
    if (m_provider->forwarders().isEmpty()) {
        column.add(console::emptyView(QStringLiteral("inbox"), QStringLiteral("No Forwarders"),
                                      QStringLiteral("No event forwarders are configured on the server")));
        return;
    }
    for (const EventForwarder &forwarder : m_provider->forwarders()) {
        auto *toggle = new SettingsSwitch;
        toggle->setChecked(forwarder.isEnabled);
        toggle->setEnabled(false); // shown, not switched: forwarders are set up on the server
        toggle->setAccessibleName(forwarder.name);
        QList<std::pair<QString, QColor>> types;
        for (const QString &type : forwarder.eventTypes)
            types << std::pair{type, argb(Palette::lime)};
        QList<Item> items{
            row(Gap::md,
                {iconTile(QStringLiteral("plain"), forwarder.isEnabled ? argb(Palette::lime) : mutedInk(),
                          IconSize::medium),
                 fill(console::titleBlock(forwarder.name, QStringLiteral("To: ") + forwarder.destination)),
                 toggle})};
        if (!types.isEmpty())
            items << console::badgeFlow(types);
        items << row(Gap::md,
                     {text(QStringLiteral("Format: ") + forwarder.format, TextRole::caption, Ink::muted),
                      text(QStringLiteral("Batch: ") + QString::number(forwarder.batchSize),
                           TextRole::caption, Ink::muted),
                      stretch()});
        column.add(card(kav::app::column(Gap::sm, items)));
    }
    column.addStretch();
}

void SiemIntegrationScreen::renderAlerts(Column &column)
{
    column.clear();
    if (renderState(column))
        return;
    column.add(
        statRow({{QStringLiteral("Total"), QString::number(m_provider->alerts().size())},
                 {QStringLiteral("Critical"), QString::number(m_provider->criticalAlerts()), Ink::danger},
                 {QStringLiteral("Forwarded"), QString::number(m_provider->forwardedAlerts())}}));
    column.add(sectionHeader(QStringLiteral("SIEM Alerts")));
    if (m_provider->alerts().isEmpty()) {
        column.add(console::emptyView(
            QStringLiteral("inbox"), QStringLiteral("No Alerts"),
            QStringLiteral("No security events have flowed through the SIEM event path yet")));
        return;
    }
    const QDateTime now = Clock::instance().now();
    for (const SiemAlert &alert : m_provider->alerts()) {
        const QColor colour = severityColour(alert.severity);
        const auto [statusText, statusColour] = forwardingStatus(alert);
        QList<Item> middle{text(alert.title, TextRole::title, Ink::normal, Wrap::oneLine)};
        if (!alert.source.isEmpty())
            middle << text(alert.source, TextRole::label, Ink::muted, Wrap::oneLine);
        if (!alert.description.isEmpty())
            middle << text(alert.description, TextRole::caption, Ink::muted, Wrap::oneLine);
        QList<Item> items{row(
            Gap::md, {aligned(iconTile(QStringLiteral("bell_bing"), colour, IconSize::medium), Qt::AlignTop),
                      fill(kav::app::column(Gap::xxs, middle)),
                      kav::app::column(Gap::xxs, {aligned(badge(secops::capitalized(alert.severity), colour),
                                                          Qt::AlignRight),
                                                  aligned(badge(statusText, statusColour), Qt::AlignRight),
                                                  aligned(text(secops::ageText(alert.createdAt, now),
                                                               TextRole::micro, Ink::muted, Wrap::oneLine),
                                                          Qt::AlignRight)})})};
        if (alert.forwardError)
            items << text(QStringLiteral("Forward error: ") + *alert.forwardError, TextRole::caption,
                          Ink::danger);
        column.add(
            card(kav::app::column(Gap::sm, items), Gap::lg, {}, alert.forwardError ? colour : QColor()));
    }
    column.addStretch();
}

} // namespace kav::app
