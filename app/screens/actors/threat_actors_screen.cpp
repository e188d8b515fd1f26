#include "screens/actors/threat_actors_screen.h"

#include "presentation/kit/form.h"
#include "presentation/kit/state_view.h"
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/sheet_panel.h"
#include "providers/threat_actors_provider.h"
#include "utils/number_format.h"

#include <QLineEdit>
#include <QPointer>

namespace kav::app {

namespace {

QWidget *detailLine(const QString &label, const QString &value)
{
    return row(Gap::md, {text(label, TextRole::small, Ink::muted), fill(text(value, TextRole::strong))});
}

QString motivationText(ActorMotivation motivation)
{
    return wireString(motivation);
}

// Three badges a row, so a long list never widens the sheet.
QWidget *badgeRow(const QStringList &labels, const QColor &colour)
{
    QList<Item> rows;
    for (qsizetype first = 0; first < labels.size(); first += 3) {
        QList<Item> items;
        for (const QString &label : labels.mid(first, 3))
            items << badge(label, colour);
        items << stretch();
        rows << row(Gap::sm, items);
    }
    return column(Gap::sm, rows);
}

} // namespace

ThreatActorsScreen::ThreatActorsScreen(QWidget *parent)
    : FeatureScreen(QStringLiteral("ThreatActorsScreen"), parent), m_provider(new ThreatActorsProvider(this))
{
    GlassPage::Params params;
    params.actions = {iconButton(QStringLiteral("magnifer"), QStringLiteral("Search Actors"),
                                 [this] { showSearchDialog(); }),
                      iconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"), [this] {
                          if (!m_provider->isLoading())
                              load();
                      })};
    setUpPage(QStringLiteral("Threat Actors"), params);
    watch(*m_provider);
    refresh();
    startProvider(*m_provider, &ThreatActorsProvider::load, "ThreatActorsProvider.load");
}

void ThreatActorsScreen::load()
{
    act(
        *m_provider, [](ThreatActorsProvider &p) { return p.load(); }, "ThreatActorsProvider.load");
}

void ThreatActorsScreen::render()
{
    Column &column = body();
    column.clear();
    const ThreatActorsProvider &p = *m_provider;
    if (p.isLoading() || p.error()) {
        auto *view = new StateView;
        if (p.isLoading())
            view->showLoading();
        else
            view->showError(
                *p.error(), [this] { load(); }, QStringLiteral("Error Loading Data"));
        column.add(view);
        return;
    }
    // The chips fill each line before wrapping, so the row never widens a narrow page.
    QList<QWidget *> chips;
    for (const QString &category : ThreatActorsProvider::categories()) {
        const bool chosen = category == p.category();
        TintButton *chip = tintButton(category, {}, chosen ? Ink::accent : Ink::muted, false,
                                      [this, category] { m_provider->setCategory(category); });
        chip->setCheckable(true);
        chip->setChecked(chosen);
        chips << chip;
    }
    column.add(flow(Gap::sm, chips));
    const QList<ThreatActor> visible = p.visibleActors();
    if (visible.isEmpty()) {
        auto *empty = new StateView;
        empty->showEmpty(QStringLiteral("user_block"), QStringLiteral("No Threat Actors"),
                         QStringLiteral("Threat actor profiles will appear here"));
        column.add(empty);
    }
    for (const ThreatActor &actor : visible)
        column.add(actorCard(actor));
    column.addStretch();
}

QWidget *ThreatActorsScreen::actorCard(const ThreatActor &actor)
{
    const QColor colour = ThreatActorsProvider::categoryColour(actor.type);
    const QColor sophistication = color(actor.sophisticationLevel);
    QList<Item> tagLine{badge(ThreatActorsProvider::categoryLabel(actor.type), colour)};
    if (actor.country)
        tagLine << text(*actor.country, TextRole::label, Ink::muted, Wrap::oneLine);
    tagLine << stretch();
    QList<Item> items{
        row(Gap::md,
            {iconTile(ThreatActorsProvider::categoryIcon(actor.type), colour, IconSize::medium),
             fill(column(Gap::xxs, {text(actor.name, TextRole::title, Ink::normal, Wrap::oneLine),
                                    row(Gap::sm, tagLine)})),
             column(Gap::xxs, {aligned(badge(wireString(actor.sophisticationLevel).toUpper(), sophistication),
                                       Qt::AlignRight),
                               text(countedNoun(actor.associatedCampaigns.size(), QStringLiteral("campaign")),
                                    TextRole::micro, Ink::faint, Wrap::oneLine)})})};
    if (actor.description)
        items << text(*actor.description, TextRole::small, Ink::muted);
    QList<Item> bottom;
    if (!actor.aliases.isEmpty())
        bottom << icon(QStringLiteral("tag"), IconSize::small, Ink::faint)
               << fill(text(actor.aliases.mid(0, 3).join(QStringLiteral(", ")), TextRole::caption, Ink::faint,
                            Wrap::oneLine));
    else
        bottom << stretch();
    if (actor.isActive)
        bottom << severityDot(argb(Palette::lime))
               << text(QStringLiteral("Active"), TextRole::micro, Ink::accent);
    items << row(Gap::xs, bottom);
    GlassCard *entry = card(column(Gap::sm, items), Gap::lg, [this, actor] { showActor(actor); });
    entry->setAccessibleName(actor.name);
    return entry;
}

void ThreatActorsScreen::showActor(const ThreatActor &actor)
{
    const QColor colour = ThreatActorsProvider::categoryColour(actor.type);
    QList<Item> badges{badge(ThreatActorsProvider::categoryLabel(actor.type), colour)};
    if (actor.isActive)
        badges << badge(QStringLiteral("Active"), AppColors::accentInk());
    badges << stretch();
    QList<Item> details{
        detailLine(QStringLiteral("Sophistication"), wireString(actor.sophisticationLevel).toUpper()),
        detailLine(QStringLiteral("Campaigns"),
                   QStringLiteral("%1 known").arg(actor.associatedCampaigns.size()))};
    if (actor.country)
        details << detailLine(QStringLiteral("Origin"), *actor.country);
    if (actor.firstSeen)
        details << detailLine(QStringLiteral("First Seen"),
                              ThreatActorsProvider::formatMonthYear(*actor.firstSeen));
    if (actor.lastSeen)
        details << detailLine(QStringLiteral("Last Seen"),
                              ThreatActorsProvider::formatMonthYear(*actor.lastSeen));
    details << detailLine(QStringLiteral("Indicators"), QString::number(actor.indicatorCount));
    QList<Item> items{
        row(Gap::md, {iconTile(ThreatActorsProvider::categoryIcon(actor.type), colour),
                      fill(column(Gap::xs, {text(actor.name, TextRole::heading), row(Gap::sm, badges)}))})};
    if (actor.description)
        items << text(*actor.description, TextRole::body, Ink::muted);
    items << card(column(Gap::sm, details));
    QStringList motivations;
    for (ActorMotivation motivation : actor.motivations)
        motivations << motivationText(motivation);
    const struct {
        const char *heading;
        QStringList entries;
        QColor colour;
    } sections[] = {{"Also Known As", actor.aliases, mutedInk()},
                    {"Motivations", motivations, argb(Palette::lilac)},
                    {"Targeted Industries", actor.targetedIndustries, argb(Palette::pink)},
                    {"MITRE ATT&CK TTPs", actor.mitreTechniques, AppColors::accentInk()},
                    {"Known Tools", actor.tools, AppColors::errorInk()}};
    for (const auto &section : sections)
        if (!section.entries.isEmpty())
            items << text(QString::fromUtf8(section.heading), TextRole::title)
                  << badgeRow(section.entries, section.colour);
    Column list(Gap::md, {}, false);
    list.add(column(Gap::md, items));
    list.addStretch();
    QWidget *sheet = padded(list.widget(), {Gap::xl, Gap::lg, Gap::xl, Gap::xl});
    startDetached(
        [](QPointer<ThreatActorsScreen> self, QWidget *content) -> QCoro::Task<> {
            if (self)
                co_await showAppSheet(self, content, 0.75, QStringLiteral("actor_details"));
            else
                delete content;
        }(QPointer<ThreatActorsScreen>(this), sheet),
        "ThreatActorsScreen.showActor");
}

void ThreatActorsScreen::showSearchDialog()
{
    auto *field = new FormField(QString(), QStringLiteral("Enter actor name or alias..."));
    field->setValue(m_provider->searchQuery());
    QPointer<ThreatActorsScreen> self(this);
    QPointer<FormField> input(field);
    connect(field->edit(), &QLineEdit::returnPressed, field, [self, input] {
        if (!self || !input)
            return;
        self->m_provider->setSearchQuery(input->value());
        if (Navigator *navigator = Navigator::of(input))
            navigator->pop();
    });
    SheetPanelArgs args;
    args.title = QStringLiteral("Search Actors");
    args.body = field;
    args.primaryLabel = QStringLiteral("Search");
    args.secondaryLabel = QStringLiteral("Cancel");
    auto typed = std::make_shared<QString>(m_provider->searchQuery());
    connect(field->edit(), &QLineEdit::textChanged, field, [typed](const QString &value) { *typed = value; });
    args.onPrimary = [self, typed] {
        if (self)
            self->m_provider->setSearchQuery(*typed);
    };
    startDetached(
        [](QPointer<ThreatActorsScreen> screen, SheetPanel *panel) -> QCoro::Task<> {
            if (screen)
                co_await showAppDialog(screen, panel, QStringLiteral("actor_search"));
            else
                delete panel;
        }(self, new SheetPanel(std::move(args))),
        "ThreatActorsScreen.showSearchDialog");
}

} // namespace kav::app
