#include "screens/enterprise/webhooks_screen.h"

#include "presentation/kit/form.h"
#include "presentation/kit/state_view.h"
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "providers/webhooks_provider.h"
#include "screens/enterprise/console_parts.h"
#include "widgets/settings/settings_widgets.h"

#include <QPointer>

namespace kav::app {

namespace {

QString typeIcon(const QString &type)
{
    const QString key = type.toLower();
    if (key == u"slack")
        return QStringLiteral("hashtag");
    if (key == u"teams")
        return QStringLiteral("users_group_rounded");
    if (key == u"discord")
        return QStringLiteral("chat_dots");
    if (key == u"pagerduty")
        return QStringLiteral("bell_bing");
    return QStringLiteral("link");
}

QWidget *health(const Webhook &webhook)
{
    QString iconName = QStringLiteral("question_circle");
    QString label = QStringLiteral("Unknown");
    Ink ink = Ink::muted;
    if (webhook.lastStatus == u"success") {
        iconName = QStringLiteral("check_circle");
        label = QStringLiteral("Healthy");
        ink = Ink::accent;
    } else if (!webhook.lastStatus.isEmpty()) {
        iconName = QStringLiteral("danger_circle");
        label = QStringLiteral("Failed");
        ink = Ink::danger;
    }
    return row(Gap::xxs, {icon(iconName, IconSize::small, ink), text(label, TextRole::label, ink)});
}

} // namespace

WebhooksScreen::WebhooksScreen(QWidget *parent)
    : FeatureScreen(QStringLiteral("WebhooksScreen"), parent), m_provider(new WebhooksProvider(this))
{
    GlassPage::Params params;
    QWidget *refreshButton = iconButton(
        QStringLiteral("refresh"), QStringLiteral("Refresh"), [this] { reload(); }, IconSize::medium);
    refreshButton->setObjectName(QStringLiteral("refreshWebhooks"));
    params.actions = {refreshButton};
    QWidget *add = floatingButton(QStringLiteral("add_circle"), QStringLiteral("Add Webhook"),
                                  [this] { showAddDialog(); });
    add->setObjectName(QStringLiteral("addWebhook"));
    params.floatingActionButton = add;
    setUpPage(QStringLiteral("Webhooks"), params);
    watch(*m_provider);
    connect(
        m_provider, &WebhooksProvider::notice, this,
        [this](const QString &text, enterprise::NoticeTone tone) { console::showNotice(this, text, tone); });
    refresh();
    startProvider(*m_provider, &WebhooksProvider::load, "WebhooksProvider.load");
}

void WebhooksScreen::reload()
{
    if (m_provider->isLoading())
        return;
    act(
        *m_provider, [](WebhooksProvider &p) { return p.load(); }, "WebhooksProvider.load");
}

void WebhooksScreen::render()
{
    Column &page = body();
    page.clear();
    if (m_provider->isLoading()) {
        page.add(console::loadingView());
        return;
    }
    if (m_provider->error()) {
        page.add(console::failedView(QStringLiteral("Failed to Load Webhooks"), *m_provider->error(),
                                     [this] { reload(); }));
        return;
    }
    if (m_provider->webhooks().isEmpty()) {
        auto *view = new StateView;
        view->showEmpty(QStringLiteral("link"), QStringLiteral("No Webhooks"),
                        QStringLiteral("Configure webhooks to receive threat notifications"),
                        {QStringLiteral("Add Webhook"), [this] { showAddDialog(); }});
        page.add(view);
        return;
    }
    page.add(statRow({{QStringLiteral("Active"), QString::number(m_provider->activeCount())},
                      {QStringLiteral("Total Sent"), secops::sentCountText(m_provider->totalSent())}}));
    page.add(sectionHeader(QStringLiteral("Configured Webhooks")));
    for (const Webhook &webhook : m_provider->webhooks())
        page.add(webhookCard(webhook));
    page.addStretch();
}

QWidget *WebhooksScreen::webhookCard(const Webhook &webhook)
{
    QPointer<WebhooksScreen> self(this);
    auto *toggle = new SettingsSwitch;
    toggle->setChecked(webhook.isEnabled);
    toggle->setEnabled(!webhook.id.isEmpty());
    toggle->setAccessibleName(QStringLiteral("Enable ") + webhook.name);
    const QString id = webhook.id;
    connect(toggle, &SettingsSwitch::clicked, this, [self, id](bool on) {
        if (self)
            self->act(
                *self->m_provider, [id, on](WebhooksProvider &p) { return p.setEnabled(id, on); },
                "WebhooksProvider.setEnabled");
    });
    QList<std::pair<QString, QColor>> events;
    for (const QString &event : webhook.events.mid(0, 3))
        events << std::pair{event, argb(Palette::lime)};
    QList<Item> items{
        row(Gap::md, {iconTile(typeIcon(webhook.type), webhook.isEnabled ? argb(Palette::lime) : mutedInk(),
                               IconSize::medium),
                      fill(console::titleBlock(webhook.name, webhook.type, 2)), toggle}),
        text(secops::maskedWebhookUrl(webhook.url), TextRole::mono, Ink::muted, Wrap::oneLine),
        row(Gap::md, {row(Gap::xxs, {icon(QStringLiteral("forward"), IconSize::small, Ink::muted),
                                     text(QStringLiteral("%1 sent").arg(webhook.sentCount), TextRole::label,
                                          Ink::muted)}),
                      health(webhook), stretch()})};
    if (!events.isEmpty())
        items << console::badgeFlow(events);
    GlassCard *tile =
        card(kav::app::column(Gap::sm, items), Gap::lg, [this, webhook] { showWebhook(webhook); });
    tile->setAccessibleName(webhook.name);
    return tile;
}

void WebhooksScreen::showWebhook(const Webhook &webhook)
{
    QList<std::pair<QString, QColor>> events;
    for (const QString &event : webhook.events)
        events << std::pair{event, argb(Palette::lime)};
    QList<QWidget *> items{
        text(webhook.name, TextRole::heading), console::badgeFlow({{webhook.type, argb(Palette::lime)}}),
        card(text(secops::maskedWebhookUrl(webhook.url), TextRole::mono), Gap::md),
        console::labelledValues(
            {{QStringLiteral("Status"),
              webhook.isEnabled ? QStringLiteral("Active") : QStringLiteral("Disabled")},
             {QStringLiteral("Last Status"),
              webhook.hasDelivered() ? webhook.lastStatus.toUpper() : QStringLiteral("Unknown")},
             {QStringLiteral("Total Sent"), QString::number(webhook.sentCount)}}),
        text(QStringLiteral("Events"), TextRole::title)};
    if (!events.isEmpty())
        items << console::badgeFlow(events);
    const QString id = webhook.id;
    QPointer<WebhooksScreen> self(this);
    auto inside = std::make_shared<QPointer<QWidget>>();
    TintButton *test =
        tintButton(QStringLiteral("Test"), QStringLiteral("forward"), Ink::accent, false,
                   console::closeSheetThen(inside, [self, id] {
                       if (self)
                           self->act(
                               *self->m_provider, [id](WebhooksProvider &p) { return p.test(id); },
                               "WebhooksProvider.test");
                   }));
    test->setObjectName(QStringLiteral("testWebhook"));
    TintButton *remove = tintButton(QStringLiteral("Delete"), QStringLiteral("trash_bin_minimalistic"),
                                    Ink::danger, false, console::closeSheetThen(inside, [self, id] {
                                        if (self)
                                            self->confirmDelete(id);
                                    }));
    remove->setObjectName(QStringLiteral("deleteWebhook"));
    test->setEnabled(!id.isEmpty());
    remove->setEnabled(!id.isEmpty());
    QWidget *buttons = row(Gap::md, {fill(test), fill(remove)});
    *inside = buttons;
    items << buttons;
    console::openSheet(this, items, 0.6, QStringLiteral("webhook_details"));
}

void WebhooksScreen::confirmDelete(const QString &webhookId)
{
    if (webhookId.isEmpty())
        return;
    QString name;
    for (const Webhook &webhook : m_provider->webhooks())
        if (webhook.id == webhookId)
            name = webhook.name;
    ConfirmSheetArgs args;
    args.title = QStringLiteral("Delete ") + name + u'?';
    args.message = QStringLiteral("The backend stops delivering events to this webhook.");
    args.confirmLabel = QStringLiteral("Delete");
    actOnConfirm(
        std::move(args), *m_provider, [id = webhookId](WebhooksProvider &p) { return p.remove(id); },
        "WebhooksProvider.remove");
}

void WebhooksScreen::showAddDialog()
{
    QPointer<WebhooksScreen> self(this);
    auto inside = std::make_shared<QPointer<QWidget>>();
    auto names = std::make_shared<std::pair<QPointer<FormField>, QPointer<FormField>>>();
    auto *form = new Form(
        QStringLiteral("Add"),
        [self, names]() -> QCoro::Task<> {
            const QString name = names->first ? names->first->value() : QString();
            const QString url = names->second ? names->second->value() : QString();
            if (self)
                self->act(
                    *self->m_provider, [name, url](WebhooksProvider &p) { return p.create(name, url); },
                    "WebhooksProvider.create");
            co_return;
        },
        [inside] {
            if (*inside)
                if (Navigator *navigator = Navigator::of(*inside))
                    navigator->pop();
        });
    form->setObjectName(QStringLiteral("addWebhookForm"));
    names->first = form->addField(new FormField(
        QStringLiteral("Name"), QStringLiteral("e.g., Slack Notifications"),
        [](const QString &value) { return value.isEmpty() ? QStringLiteral("Enter a name") : QString(); }));
    names->second = form->addField(
        new FormField(QStringLiteral("Webhook URL"), QStringLiteral("https://..."), [](const QString &value) {
            return secops::isWebhookUrl(value) ? QString() : QStringLiteral("Enter an https:// address");
        }));
    *inside = form;
    QWidget *content =
        kav::app::column(Gap::md, {text(QStringLiteral("Add Webhook"), TextRole::heading), form});
    console::openSheet(this, {content}, 0.6, QStringLiteral("add_webhook"));
}

} // namespace kav::app
