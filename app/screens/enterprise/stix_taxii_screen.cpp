#include "screens/enterprise/stix_taxii_screen.h"

#include "core/clock.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "screens/enterprise/console_parts.h"

namespace kav::app {

namespace {

std::pair<QColor, QString> typeLook(const QString &type)
{
    const QString key = type.toLower();
    if (key == u"indicator")
        return {argb(Palette::pink), QStringLiteral("danger_triangle")};
    if (key == u"malware")
        return {argb(Palette::coralRed), QStringLiteral("bug")};
    if (key == u"threat-actor")
        return {argb(Palette::lilac), QStringLiteral("user")};
    if (key == u"campaign")
        return {argb(Palette::periwinkle), QStringLiteral("flag")};
    if (key == u"attack-pattern")
        return {argb(Palette::deepRed), QStringLiteral("structure")};
    if (key == u"vulnerability")
        return {AppColors::secondaryInk(), QStringLiteral("shield")};
    if (key == u"tool")
        return {argb(Palette::grey), QStringLiteral("wrench")};
    if (key == u"identity")
        return {AppColors::accentInk(), QStringLiteral("user_circle")};
    return {AppColors::accentInk(), QStringLiteral("widget_5")};
}

std::optional<QDateTime> localTime(const std::optional<IsoTime> &time)
{
    if (!time)
        return std::nullopt;
    return time->local;
}

QWidget *smallFigure(const QString &iconName, const QString &value, const QString &label)
{
    return row(Gap::xxs, {icon(iconName, IconSize::small, Ink::muted), text(value, TextRole::caption),
                          text(label, TextRole::micro, Ink::muted, Wrap::oneLine)});
}

} // namespace

StixTaxiiScreen::StixTaxiiScreen(QWidget *parent)
    : FeatureScreen(QStringLiteral("StixTaxiiScreen"), parent), m_provider(new TaxiiProvider(this))
{
    GlassTabPage::Options options;
    QWidget *refreshButton = iconButton(
        QStringLiteral("refresh"), QStringLiteral("Refresh"), [this] { reload(); }, IconSize::medium);
    refreshButton->setObjectName(QStringLiteral("refreshTaxii"));
    options.actions = {refreshButton};
    setUpTabs(QStringLiteral("STIX/TAXII 2.1"),
              {{QStringLiteral("Servers"), QStringLiteral("server")},
               {QStringLiteral("Collections"), QStringLiteral("file")},
               {QStringLiteral("Objects"), QStringLiteral("shield")}},
              false, std::move(options));
    watch(*m_provider);
    refresh();
    startProvider(*m_provider, &TaxiiProvider::load, "TaxiiProvider.load");
}

void StixTaxiiScreen::reload()
{
    if (m_provider->isLoading())
        return;
    act(
        *m_provider, [](TaxiiProvider &p) { return p.load(); }, "TaxiiProvider.load");
}

void StixTaxiiScreen::render()
{
    renderServers(tab(0));
    renderCollections(tab(1));
    renderObjects(tab(2));
}

bool StixTaxiiScreen::renderState(Column &column)
{
    return console::addLoadState(column, *m_provider, QStringLiteral("Failed to Load Data"),
                                 [this] { reload(); });
}

void StixTaxiiScreen::renderServers(Column &column)
{
    column.clear();
    if (renderState(column))
        return;
    column.add(
        card(row(Gap::md, {iconTile(QStringLiteral("info_circle"), argb(Palette::lime), IconSize::medium),
                           fill(console::titleBlock(QStringLiteral("TAXII 2.1 Protocol"),
                                                    QStringLiteral("Trusted Automated Exchange of "
                                                                   "Intelligence Information"),
                                                    2))})));
    column.add(statRow({{QStringLiteral("Servers"), QString::number(m_provider->servers().size())},
                        {QStringLiteral("Connected"), QString::number(m_provider->connectedServers())},
                        {QStringLiteral("Collections"), QString::number(m_provider->collections().size()),
                         Ink::fixed(argb(Palette::lilac))}}));
    column.add(sectionHeader(QStringLiteral("TAXII Servers")));
    if (m_provider->servers().isEmpty()) {
        column.add(console::emptyView(QStringLiteral("inbox"), QStringLiteral("No Servers"),
                                      QStringLiteral("No TAXII servers are available from the backend")));
        return;
    }
    const QDateTime now = Clock::instance().now();
    for (const TaxiiProvider::Server &entry : m_provider->servers()) {
        const TaxiiServer &server = entry.server;
        const QColor status = server.isConnected ? argb(Palette::lime) : argb(Palette::coralRed);
        GlassCard *tile = card(
            kav::app::column(
                Gap::sm,
                {row(Gap::md, {iconTile(QStringLiteral("server_square"), status, IconSize::medium),
                               fill(console::titleBlock(server.title, server.description, 2)),
                               aligned(badge(server.isConnected ? QStringLiteral("Connected")
                                                                : QStringLiteral("Disconnected"),
                                             status),
                                       Qt::AlignTop)}),
                 text(server.discoveryUrl, TextRole::mono, Ink::muted, Wrap::oneLine),
                 row(Gap::md,
                     {smallFigure(QStringLiteral("folder"), QString::number(server.collectionCount),
                                  QStringLiteral("Collections")),
                      smallFigure(QStringLiteral("refresh"), secops::ageText(entry.lastSync, now),
                                  QStringLiteral("Last Sync")),
                      stretch(), badge(QStringLiteral("TAXII ") + server.version, argb(Palette::lime))})}),
            Gap::lg, [this, entry] { showServer(entry); });
        tile->setAccessibleName(server.title);
        column.add(tile);
    }
    column.addStretch();
}

void StixTaxiiScreen::showServer(const TaxiiProvider::Server &entry)
{
    const TaxiiServer &server = entry.server;
    QList<QWidget *> items{
        row(Gap::md, {iconTile(QStringLiteral("server_square"), argb(Palette::lime)),
                      fill(text(server.title, TextRole::heading)),
                      badge(QStringLiteral("TAXII ") + server.version, argb(Palette::lime))})};
    if (!server.description.isEmpty())
        items << text(server.description, TextRole::body, Ink::muted);
    items << console::labelledValues(
        {{QStringLiteral("Status"),
          server.isConnected ? QStringLiteral("Connected") : QStringLiteral("Disconnected")},
         {QStringLiteral("Discovery URL"), server.discoveryUrl},
         {QStringLiteral("Collections"), QString::number(server.collectionCount)},
         {QStringLiteral("Last Sync"), secops::ageText(entry.lastSync, Clock::instance().now())}});
    console::openSheet(this, items, 0.6, QStringLiteral("taxii_server"));
}

void StixTaxiiScreen::renderCollections(Column &column)
{
    column.clear();
    if (renderState(column))
        return;
    if (m_provider->collections().isEmpty()) {
        column.add(console::emptyView(QStringLiteral("inbox"), QStringLiteral("No Collections"),
                                      QStringLiteral("The TAXII server exposes no collections")));
        return;
    }
    for (const TaxiiCollection &collection : m_provider->collections()) {
        QList<Item> access;
        if (collection.canRead)
            access << badge(QStringLiteral("Read"), argb(Palette::lime));
        if (collection.canWrite)
            access << badge(QStringLiteral("Write"), argb(Palette::lime));
        access << stretch()
               << text(QStringLiteral("Server: ") + collection.serverName, TextRole::micro, Ink::muted,
                       Wrap::oneLine);
        QList<std::pair<QString, QColor>> media;
        for (const QString &type : collection.mediaTypes.mid(0, 3))
            media << std::pair{taxii::mediaTypeTail(type), mutedInk()};
        QList<Item> items{
            row(Gap::md, {iconTile(QStringLiteral("folder"),
                                   collection.canRead ? argb(Palette::lime) : mutedInk(), IconSize::medium),
                          fill(console::titleBlock(collection.title, collection.description)),
                          kav::app::column(Gap::none,
                                           {aligned(text(QString::number(collection.objectCount),
                                                         TextRole::title, Ink::normal, Wrap::oneLine),
                                                    Qt::AlignRight),
                                            text(QStringLiteral("objects"), TextRole::micro, Ink::muted)})}),
            row(Gap::xs, access)};
        if (!media.isEmpty())
            items << console::badgeFlow(media);
        column.add(card(kav::app::column(Gap::sm, items)));
    }
    column.addStretch();
}

void StixTaxiiScreen::renderObjects(Column &column)
{
    column.clear();
    if (renderState(column))
        return;
    const auto counts = m_provider->typeCounts();
    if (!counts.isEmpty()) {
        QList<Item> line;
        for (const auto &[type, count] : counts) {
            const auto [colour, iconName] = typeLook(type);
            QString label = type;
            label.replace(u'-', u' ');
            line << kav::app::column(
                Gap::none, {aligned(icon(iconName, IconSize::medium, Ink::fixed(colour)), Qt::AlignHCenter),
                            aligned(text(QString::number(count), TextRole::strong), Qt::AlignHCenter),
                            centredText(label, TextRole::micro, Ink::muted)});
            if (line.size() == 5) {
                column.add(row(Gap::md, line));
                line.clear();
            }
        }
        if (!line.isEmpty()) {
            line << stretch();
            column.add(row(Gap::md, line));
        }
    }
    if (m_provider->walkCut())
        column.add(text(QStringLiteral("Showing the first %1 objects of each of the first %2 collections.")
                            .arg(TaxiiProvider::kMaxObjects)
                            .arg(TaxiiProvider::kMaxCollections),
                        TextRole::caption, Ink::muted));
    column.add(sectionHeader(QStringLiteral("Recent STIX Objects")));
    if (m_provider->objects().isEmpty()) {
        column.add(console::emptyView(QStringLiteral("inbox"), QStringLiteral("No Objects"),
                                      QStringLiteral("Sync collections to view STIX objects")));
        return;
    }
    const QDateTime now = Clock::instance().now();
    for (const TaxiiProvider::Object &entry : m_provider->objects().mid(0, 10)) {
        const StixObject &object = entry.object;
        const auto [colour, iconName] = typeLook(object.type);
        QList<Item> middle{
            text(object.name.value_or(object.id), TextRole::title, Ink::normal, Wrap::oneLine),
            row(Gap::xs,
                {badge(object.type, colour),
                 text(QStringLiteral("v") + object.specVersion, TextRole::micro, Ink::muted), stretch()})};
        if (object.description)
            middle << text(*object.description, TextRole::caption, Ink::muted, Wrap::oneLine);
        GlassCard *tile = card(row(Gap::md, {iconTile(iconName, colour, IconSize::medium),
                                             fill(kav::app::column(Gap::xxs, middle)),
                                             aligned(text(secops::ageText(localTime(entry.created), now),
                                                          TextRole::micro, Ink::muted, Wrap::oneLine),
                                                     Qt::AlignTop)}),
                               Gap::lg, [this, entry] { showObject(entry); });
        tile->setAccessibleName(object.name.value_or(object.id));
        column.add(tile);
    }
    column.addStretch();
}

void StixTaxiiScreen::showObject(const TaxiiProvider::Object &entry)
{
    const StixObject &object = entry.object;
    const auto [colour, iconName] = typeLook(object.type);
    QList<QWidget *> items{
        row(Gap::md, {iconTile(iconName, colour),
                      fill(text(object.name.value_or(QStringLiteral("STIX Object")), TextRole::heading)),
                      badge(object.type, colour)})};
    if (object.description)
        items << text(*object.description, TextRole::body, Ink::muted);
    QWidget *id = text(QStringLiteral("ID: ") + object.id, TextRole::mono, Ink::muted);
    id->setObjectName(QStringLiteral("stixObjectId"));
    if (auto *label = qobject_cast<BrandTextLabel *>(id))
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    items << card(id);
    items << console::labelledValues({{QStringLiteral("Spec Version"), object.specVersion},
                                      {QStringLiteral("Created"), taxii::dateText(entry.created)},
                                      {QStringLiteral("Modified"), taxii::dateText(entry.modified)}});
    console::openSheet(this, items, 0.6, QStringLiteral("stix_object"));
}

} // namespace kav::app
