#include "screens/enterprise/playbooks_screen.h"

#include "core/clock.h"
#include "presentation/kit/tint_button.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/sheet_panel.h"
#include "providers/playbooks_provider.h"
#include "screens/enterprise/console_parts.h"
#include "widgets/settings/settings_widgets.h"

namespace kav::app {

namespace {

QString actionIcon(const QString &action)
{
    const QString key = action.toLower();
    if (key == u"notify")
        return QStringLiteral("bell");
    if (key == u"block")
        return QStringLiteral("forbidden");
    if (key == u"isolate")
        return QStringLiteral("shield");
    if (key == u"scan")
        return QStringLiteral("magnifer");
    if (key == u"log")
        return QStringLiteral("document");
    return QStringLiteral("play");
}

struct StatusLook {
    QColor colour;
    QString icon;
    bool tinted;
};

StatusLook statusLook(const QString &status)
{
    if (status == u"success")
        return {argb(Palette::lime), QStringLiteral("check_circle"), false};
    if (status == u"running")
        return {argb(Palette::lime), QStringLiteral("play_circle"), false};
    return {argb(Palette::coralRed), QStringLiteral("danger_circle"), status == u"failed"};
}

} // namespace

PlaybooksScreen::PlaybooksScreen(QWidget *parent)
    : FeatureScreen(QStringLiteral("PlaybooksScreen"), parent), m_provider(new PlaybooksProvider(this))
{
    GlassTabPage::Options options;
    QWidget *create = iconButton(
        QStringLiteral("add_circle"), QStringLiteral("Create Playbook"), [this] { showCreateInfo(); },
        IconSize::medium);
    create->setObjectName(QStringLiteral("createPlaybook"));
    QWidget *refreshButton = iconButton(
        QStringLiteral("refresh"), QStringLiteral("Refresh"), [this] { reload(); }, IconSize::medium);
    refreshButton->setObjectName(QStringLiteral("refreshPlaybooks"));
    options.actions = {create, refreshButton};
    options.searchHint = QStringLiteral("Search playbooks...");
    setUpTabs(QStringLiteral("Playbooks"),
              {{QStringLiteral("Playbooks"), QStringLiteral("file")},
               {QStringLiteral("Executions"), QStringLiteral("chart")}},
              true, std::move(options));
    watch(*m_provider);
    connect(
        m_provider, &PlaybooksProvider::notice, this,
        [this](const QString &text, enterprise::NoticeTone tone) { console::showNotice(this, text, tone); });
    refresh();
    startProvider(*m_provider, &PlaybooksProvider::load, "PlaybooksProvider.load");
}

void PlaybooksScreen::reload()
{
    if (m_provider->isLoading())
        return;
    act(
        *m_provider, [](PlaybooksProvider &p) { return p.load(); }, "PlaybooksProvider.load");
}

void PlaybooksScreen::render()
{
    renderPlaybooks(tab(0));
    renderExecutions(tab(1));
}

bool PlaybooksScreen::renderState(Column &column)
{
    return console::addLoadState(column, *m_provider, QStringLiteral("Failed to Load Playbooks"),
                                 [this] { reload(); });
}

void PlaybooksScreen::renderPlaybooks(Column &column)
{
    column.clear();
    if (renderState(column))
        return;
    if (m_provider->playbooks().isEmpty()) {
        column.add(console::emptyView(QStringLiteral("play_circle"), QStringLiteral("No Playbooks"),
                                      QStringLiteral("Create automated response playbooks")));
        return;
    }
    column.add(statRow({{QStringLiteral("Active"), QString::number(m_provider->activeCount())},
                        {QStringLiteral("Executions"), QString::number(m_provider->executions().size())}}));
    QPointer<PlaybooksScreen> self(this);
    const QString query = searchText().trimmed();
    for (const Playbook &playbook : m_provider->playbooks()) {
        if (!query.isEmpty() && !playbook.name.contains(query, Qt::CaseInsensitive) &&
            !playbook.description.contains(query, Qt::CaseInsensitive) &&
            !playbook.trigger.contains(query, Qt::CaseInsensitive))
            continue;
        auto *toggle = new SettingsSwitch;
        toggle->setChecked(playbook.isEnabled);
        toggle->setEnabled(!playbook.id.isEmpty());
        toggle->setAccessibleName(QStringLiteral("Enable ") + playbook.name);
        const QString id = playbook.id;
        connect(toggle, &SettingsSwitch::clicked, this, [self, id](bool on) {
            if (self)
                self->act(
                    *self->m_provider, [id, on](PlaybooksProvider &p) { return p.setEnabled(id, on); },
                    "PlaybooksProvider.setEnabled");
        });
        GlassCard *tile = card(
            kav::app::column(
                Gap::sm,
                {row(Gap::md,
                     {iconTile(QStringLiteral("play_circle"),
                               playbook.isEnabled ? argb(Palette::lime) : mutedInk(), IconSize::medium),
                      fill(console::titleBlock(playbook.name,
                                               QStringLiteral("%1 steps").arg(playbook.steps.size()))),
                      toggle}),
                 text(playbook.description, TextRole::small, Ink::muted),
                 row(Gap::md,
                     {badge(QStringLiteral("Trigger: ") + playbook.trigger, argb(Palette::lime)), stretch(),
                      text(QStringLiteral("%1 runs").arg(playbook.executionCount), TextRole::caption,
                           Ink::muted)})}),
            Gap::lg, [this, playbook] { showPlaybook(playbook); });
        tile->setAccessibleName(playbook.name);
        column.add(tile);
    }
    column.addStretch();
}

void PlaybooksScreen::renderExecutions(Column &column)
{
    column.clear();
    if (renderState(column))
        return;
    if (m_provider->executions().isEmpty()) {
        column.add(console::emptyView(QStringLiteral("history"), QStringLiteral("No Executions"),
                                      QStringLiteral("Playbook executions will appear here")));
        return;
    }
    const QDateTime now = Clock::instance().now();
    const QString query = searchText().trimmed();
    for (const PlaybookExecution &run : m_provider->executions()) {
        if (!query.isEmpty() && !run.playbookName.contains(query, Qt::CaseInsensitive))
            continue;
        const StatusLook look = statusLook(run.status);
        column.add(card(
            kav::app::column(
                Gap::sm,
                {row(Gap::md, {iconTile(look.icon, look.colour, IconSize::medium),
                               fill(console::titleBlock(run.playbookName, run.triggeredBy, 2)),
                               aligned(badge(run.status.toUpper(), look.colour), Qt::AlignTop)}),
                 row(Gap::md,
                     {row(Gap::xxs,
                          {icon(QStringLiteral("stopwatch"), IconSize::small, Ink::muted),
                           text(QStringLiteral("%1s").arg(run.duration), TextRole::caption, Ink::muted)}),
                      row(Gap::xxs,
                          {icon(QStringLiteral("structure"), IconSize::small, Ink::muted),
                           text(QStringLiteral("%1/%2 steps").arg(run.stepsCompleted).arg(run.totalSteps),
                                TextRole::caption, Ink::muted)}),
                      stretch(),
                      text(secops::ageText(run.startedAt, now), TextRole::micro, Ink::muted,
                           Wrap::oneLine)})}),
            Gap::lg, {}, look.tinted ? look.colour : QColor()));
    }
    column.addStretch();
}

void PlaybooksScreen::showPlaybook(const Playbook &playbook)
{
    QList<QWidget *> items{
        text(playbook.name, TextRole::heading), text(playbook.description, TextRole::body, Ink::muted),
        console::labelledValues({{QStringLiteral("Trigger"), playbook.trigger},
                                 {QStringLiteral("Status"),
                                  playbook.isEnabled ? QStringLiteral("Active") : QStringLiteral("Disabled")},
                                 {QStringLiteral("Executions"), QString::number(playbook.executionCount)}}),
        text(QStringLiteral("Steps"), TextRole::title)};
    for (qsizetype i = 0; i < playbook.steps.size(); ++i) {
        const PlaybookStep &step = playbook.steps.at(i);
        items << card(row(Gap::md, {badge(QString::number(i + 1), AppColors::accentInk()),
                                    fill(console::titleBlock(step.name, step.action, 2)),
                                    icon(actionIcon(step.action), IconSize::medium, Ink::muted)}),
                      Gap::md);
    }
    const QString id = playbook.id;
    QPointer<PlaybooksScreen> self(this);
    auto inside = std::make_shared<QPointer<QWidget>>();
    TintButton *run = filledButton(QStringLiteral("Run Now"),
                                   console::closeSheetThen(inside,
                                                           [self, id] {
                                                               if (self)
                                                                   self->confirmRun(id);
                                                           }),
                                   Ink::fixed(argb(Palette::lime)), Ink::fixed(argb(Palette::nearBlack)),
                                   TextRole::strong, true);
    *inside = run;
    run->setLeadingIcon(QStringLiteral("play"));
    run->setObjectName(QStringLiteral("runPlaybook"));
    run->setEnabled(!id.isEmpty());
    items << run;
    console::openSheet(this, items, 0.7, QStringLiteral("playbook_details"));
}

void PlaybooksScreen::confirmRun(const QString &playbookId)
{
    const std::optional<Playbook> playbook = m_provider->playbook(playbookId);
    if (playbookId.isEmpty() || !playbook)
        return;
    ConfirmSheetArgs args;
    args.title = QStringLiteral("Run ") + playbook->name + u'?';
    args.message = QStringLiteral("The backend carries out its %1 steps now.").arg(playbook->steps.size());
    args.confirmLabel = QStringLiteral("Run Now");
    args.destructive = false;
    actOnConfirm(
        std::move(args), *m_provider, [id = playbookId](PlaybooksProvider &p) { return p.execute(id); },
        "PlaybooksProvider.execute");
}

void PlaybooksScreen::showCreateInfo()
{
    SheetPanelArgs args;
    args.title = QStringLiteral("Create Playbook");
    args.body =
        text(QStringLiteral("In-app playbook authoring is not available yet. Playbooks configured on the "
                            "server appear here automatically."),
             TextRole::body, Ink::muted);
    args.primaryLabel = QStringLiteral("Close");
    console::openDialog(this, new SheetPanel(std::move(args)), QStringLiteral("create_playbook"));
}

} // namespace kav::app
