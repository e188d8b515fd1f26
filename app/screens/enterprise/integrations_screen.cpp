#include "screens/enterprise/integrations_screen.h"

#include "presentation/kit/tint_button.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "providers/integrations_provider.h"
#include "screens/enterprise/console_parts.h"

#include <QPointer>

namespace kav::app {

namespace {

QString typeIcon(const QString &type)
{
    const QString key = type.toLower();
    if (key == u"messaging")
        return QStringLiteral("chat_line");
    if (key == u"siem")
        return QStringLiteral("shield_check");
    if (key == u"ticketing")
        return QStringLiteral("ticket");
    if (key == u"cloud")
        return QStringLiteral("cloud_storage");
    if (key == u"email")
        return QStringLiteral("letter");
    if (key == u"analytics")
        return QStringLiteral("chart_square");
    return QStringLiteral("usb");
}

} // namespace

IntegrationsScreen::IntegrationsScreen(QWidget *parent)
    : FeatureScreen(QStringLiteral("IntegrationsScreen"), parent), m_provider(new IntegrationsProvider(this))
{
    GlassPage::Params params;
    QWidget *refreshButton = iconButton(
        QStringLiteral("refresh"), QStringLiteral("Refresh"), [this] { reload(); }, IconSize::medium);
    refreshButton->setObjectName(QStringLiteral("refreshIntegrations"));
    params.actions = {refreshButton};
    setUpPage(QStringLiteral("Integrations"), params);
    watch(*m_provider);
    connect(
        m_provider, &IntegrationsProvider::notice, this,
        [this](const QString &text, enterprise::NoticeTone tone) { console::showNotice(this, text, tone); });
    refresh();
    startProvider(*m_provider, &IntegrationsProvider::load, "IntegrationsProvider.load");
}

void IntegrationsScreen::reload()
{
    if (m_provider->isLoading())
        return;
    act(
        *m_provider, [](IntegrationsProvider &p) { return p.load(); }, "IntegrationsProvider.load");
}

void IntegrationsScreen::connectIntegration(const QString &id)
{
    act(
        *m_provider, [id](IntegrationsProvider &p) { return p.setConnected(id, true); },
        "IntegrationsProvider.setConnected");
}

void IntegrationsScreen::render()
{
    Column &page = body();
    page.clear();
    if (m_provider->isLoading()) {
        page.add(console::loadingView());
        return;
    }
    if (m_provider->error()) {
        page.add(console::failedView(QStringLiteral("Error Loading Integrations"), *m_provider->error(),
                                     [this] { reload(); }));
        return;
    }
    const QList<Integration> &all = m_provider->integrations();
    page.add(statRow({{QStringLiteral("Connected"), QString::number(m_provider->connectedCount())},
                      {QStringLiteral("Available"), QString::number(all.size())}}));
    if (m_provider->connectedCount() > 0) {
        page.add(sectionHeader(QStringLiteral("Connected")));
        for (const Integration &integration : all)
            if (integration.isConnected)
                page.add(integrationCard(integration));
    }
    page.add(sectionHeader(QStringLiteral("Available Integrations")));
    for (const Integration &integration : all)
        if (!integration.isConnected)
            page.add(integrationCard(integration));
    page.addStretch();
}

QWidget *IntegrationsScreen::integrationCard(const Integration &integration)
{
    QWidget *trailing = nullptr;
    if (integration.isConnected) {
        trailing = badge(QStringLiteral("Connected"), argb(Palette::lime));
    } else {
        const QString id = integration.id;
        TintButton *connectButton = tintButton(QStringLiteral("Connect"), {}, Ink::accent, false,
                                               [this, id] { connectIntegration(id); });
        connectButton->setAccessibleName(QStringLiteral("Connect ") + integration.name);
        connectButton->setEnabled(!id.isEmpty());
        trailing = connectButton;
    }
    GlassCard *tile =
        card(row(Gap::md, {iconTile(typeIcon(integration.type), argb(integration.colour)),
                           fill(console::titleBlock(integration.name, integration.description)), trailing}),
             Gap::lg, [this, integration] { showIntegration(integration); });
    tile->setAccessibleName(integration.name);
    return tile;
}

void IntegrationsScreen::showIntegration(const Integration &integration)
{
    QList<QWidget *> items{
        row(Gap::md, {iconTile(typeIcon(integration.type), argb(integration.colour), IconSize::xlarge),
                      fill(kav::app::column(
                          Gap::xs, {text(integration.name, TextRole::heading),
                                    aligned(integration.isConnected
                                                ? badge(QStringLiteral("Connected"), argb(Palette::lime))
                                                : badge(QStringLiteral("Not Connected"), mutedInk()),
                                            Qt::AlignLeft)}))}),
        text(integration.description, TextRole::body), text(QStringLiteral("Features"), TextRole::title)};
    for (const QString &feature : integration.features)
        items << console::checkedLine(feature);
    const QString id = integration.id;
    QPointer<IntegrationsScreen> self(this);
    auto inside = std::make_shared<QPointer<QWidget>>();
    TintButton *action = nullptr;
    if (integration.isConnected) {
        action = tintButton(QStringLiteral("Disconnect"), QStringLiteral("link"), Ink::danger, false,
                            console::closeSheetThen(inside, [self, id] {
                                if (self)
                                    self->confirmDisconnect(id);
                            }));
        action->setObjectName(QStringLiteral("disconnectIntegration"));
    } else {
        action = filledButton(QStringLiteral("Connect"),
                              console::closeSheetThen(inside,
                                                      [self, id] {
                                                          if (self)
                                                              self->connectIntegration(id);
                                                      }),
                              Ink::fixed(argb(Palette::lime)), Ink::fixed(argb(Palette::nearBlack)),
                              TextRole::strong, true);
        action->setLeadingIcon(QStringLiteral("link"));
        action->setObjectName(QStringLiteral("connectIntegration"));
    }
    action->setEnabled(!id.isEmpty());
    *inside = action;
    items << action;
    console::openSheet(this, items, 0.6, QStringLiteral("integration_details"));
}

void IntegrationsScreen::confirmDisconnect(const QString &integrationId)
{
    if (integrationId.isEmpty())
        return;
    QString name;
    for (const Integration &integration : m_provider->integrations())
        if (integration.id == integrationId)
            name = integration.name;
    ConfirmSheetArgs args;
    args.title = QStringLiteral("Disconnect ") + name + u'?';
    args.message = QStringLiteral("The backend stops exchanging data with this service.");
    args.confirmLabel = QStringLiteral("Disconnect");
    actOnConfirm(
        std::move(args), *m_provider,
        [id = integrationId](IntegrationsProvider &p) { return p.setConnected(id, false); },
        "IntegrationsProvider.setConnected");
}

} // namespace kav::app
