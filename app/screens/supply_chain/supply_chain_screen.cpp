#include "screens/supply_chain/supply_chain_screen.h"

#include "presentation/kit/state_view.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/haptics.h"
#include "presentation/widgets/icon_boxes.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/spinner.h"
#include "providers/supply_chain_provider.h"

#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>

namespace kav::app {

namespace {

constexpr qsizetype kBannerLines = 3;

// Whether any of `fields` holds the search text (every entry while there is none).
bool matches(const QString &search, std::initializer_list<QString> fields)
{
    if (search.isEmpty())
        return true;
    return std::any_of(fields.begin(), fields.end(), [&search](const QString &field) {
        return field.contains(search, Qt::CaseInsensitive);
    });
}

QWidget *stateView(const std::function<void(StateView &)> &show)
{
    auto *view = new StateView;
    show(*view);
    return view;
}

// What a tab shows when the search hides all of its entries.
QWidget *noMatches(const QString &search)
{
    return stateView([&search](StateView &view) {
        view.showEmpty(QStringLiteral("magnifer"), QStringLiteral("No Matches"),
                       QStringLiteral("Nothing here matches \u201c%1\u201d").arg(search));
    });
}

QWidget *figureTile(const QString &label, int figure, const QColor &colour)
{
    auto *tile = new GlassContainer(
        column(Gap::xxs, {centredText(QString::number(figure), TextRole::heading, Ink::fixed(colour)),
                          centredText(label, TextRole::caption, Ink::muted)}));
    tile->setTintColor(AppColors::withOpacity(colour, 0.10));
    tile->setBorderRadius(14);
    tile->setPadding(QMargins(Space::sm, Space::sm, Space::sm, Space::sm));
    return tile;
}

QWidget *libraryCard(const ThirdPartyLibrary &library, const QColor &tint, const QString &iconName)
{
    return card(
        row(Gap::md, {iconTile(iconName, tint, IconSize::medium),
                      fill(column(Gap::xxs, {text(library.name, TextRole::title),
                                             text(library.packagePrefix, TextRole::mono, Ink::muted)}))}));
}

} // namespace

QString SupplyChainScreen::alertBannerText(int alerts)
{
    return QStringLiteral("%1 critical vulnerability alert%2").arg(alerts).arg(alerts == 1 ? "" : "s");
}

SupplyChainScreen::SupplyChainScreen(SupplyChainProvider &provider, QWidget *parent)
    : FeatureScreen(QStringLiteral("SupplyChainScreen"), parent), m_provider(provider)
{
    auto *header = new QWidget;
    m_header = new QVBoxLayout(header);
    m_header->setContentsMargins(Space::lg, Space::sm, Space::lg, 0);
    m_header->setSpacing(Space::md);
    GlassTabPage::Options options;
    options.searchHint = QStringLiteral("Search vulnerabilities...");
    options.actions = {iconButton(
        QStringLiteral("refresh"), QStringLiteral("Scan Apps"), [this] { startScan(); }, IconSize::large)};
    options.header = header;
    setUpTabs(QStringLiteral("Supply Chain Monitor"),
              {{QStringLiteral("CVEs"), QStringLiteral("danger_triangle")},
               {QStringLiteral("Trackers"), QStringLiteral("magnifer")},
               {QStringLiteral("Libraries"), QStringLiteral("chart")}},
              true, std::move(options));
    watch(m_provider);
    refresh();
    startProvider(m_provider, &SupplyChainProvider::initialize, "SupplyChainProvider.initialize");
}

void SupplyChainScreen::startScan()
{
    Haptics::mediumImpact();
    if (!m_provider.isScanning())
        act(
            m_provider, [](SupplyChainProvider &p) { return p.scanAllApps(); },
            "SupplyChainProvider.scanAllApps");
}

void SupplyChainScreen::render()
{
    renderHeader();
    for (int index = 0; index < 3; ++index)
        tab(index).clear();
    if (m_provider.isLoading()) {
        for (int index = 0; index < 3; ++index)
            tab(index).add(stateView([](StateView &view) { view.showLoading(); }));
        return;
    }
    if (const std::optional<QString> reason = m_provider.unavailableReason()) {
        for (int index = 0; index < 3; ++index) {
            tab(index).add(stateView([&reason](StateView &view) { view.showUnavailable(*reason); }));
            tab(index).addStretch();
        }
        return;
    }
    renderCves(tab(0));
    renderTrackers(tab(1));
    renderLibraries(tab(2));
}

void SupplyChainScreen::renderHeader()
{
    kav::app::clear(m_header);
    if (m_provider.isLoading())
        return;
    const QList<Vulnerability> alerts = m_provider.criticalAlerts();
    if (!alerts.isEmpty()) {
        QList<Item> lines{row(Gap::sm, {icon(QStringLiteral("danger_circle"), IconSize::medium,
                                             Ink::fixed(argb(Palette::coralRed))),
                                        fill(text(alertBannerText(int(alerts.size())), TextRole::strong,
                                                  Ink::fixed(argb(Palette::coralRed))))})};
        for (qsizetype i = 0; i < std::min(kBannerLines, alerts.size()); ++i)
            lines << text(alerts.at(i).id + QStringLiteral(" \u00b7 ") + alerts.at(i).libraryName,
                          TextRole::label);
        if (alerts.size() > kBannerLines)
            lines << text(QStringLiteral("+%1 more in the CVEs tab").arg(alerts.size() - kBannerLines),
                          TextRole::label, Ink::muted);
        auto *panel = new GlassContainer(column(Gap::xs, lines));
        panel->setTintColor(AppColors::withOpacity(argb(Palette::coralRed), 0.10));
        panel->setPadding(QMargins(Space::md, Space::md, Space::md, Space::md));
        m_header->addWidget(panel);
    }
    if (m_provider.isScanning()) {
        m_header->addWidget(card(column(
            Gap::sm, {row(Gap::sm, {new Spinner(iconPx(IconSize::large), 3),
                                    fill(text(m_provider.statusMessage(), TextRole::small, Ink::muted))}),
                      progressBar(m_provider.progress())})));
        return;
    }
    if (m_provider.unavailableReason())
        return; // nothing was scanned: no summary of zeros
    const int vulnerabilities = m_provider.totalVulnerabilities();
    const QString headline = vulnerabilities == 0 ? QStringLiteral("No Vulnerabilities")
                                                  : QStringLiteral("%1 Vulnerabilit%2")
                                                        .arg(vulnerabilities)
                                                        .arg(vulnerabilities == 1 ? "y" : "ies");
    QWidget *top = row(
        Gap::md, {iconTile(QStringLiteral("verified_check"), AppColors::accentInk(), IconSize::xlarge),
                  fill(column(Gap::xxs,
                              {text(headline, TextRole::title,
                                    vulnerabilities == 0 ? Ink::accent : Ink::fixed(argb(Palette::coralRed))),
                               text(QStringLiteral("%1 apps scanned").arg(m_provider.totalAppsScanned()),
                                    TextRole::small, Ink::muted)}))});
    QWidget *figures =
        row(Gap::sm,
            {fill(figureTile(QStringLiteral("Critical"), m_provider.criticalVulnerabilities(),
                             argb(Palette::coralRed))),
             fill(figureTile(QStringLiteral("Trackers"), m_provider.totalTrackers(), argb(Palette::pink))),
             fill(figureTile(QStringLiteral("High Risk"), int(m_provider.highRiskLibraries().size()),
                             argb(Palette::deepRed)))});
    m_header->addWidget(card(column(Gap::md, {top, figures})));
}

void SupplyChainScreen::renderCves(Column &column)
{
    const QString search = searchText().trimmed();
    QList<Vulnerability> vulnerabilities = m_provider.allVulnerabilities();
    vulnerabilities.removeIf([&search](const Vulnerability &v) {
        return !matches(search, {v.id, v.libraryName, v.description, v.severity});
    });
    if (vulnerabilities.isEmpty() && !search.isEmpty())
        column.add(noMatches(search));
    else if (vulnerabilities.isEmpty())
        column.add(stateView([](StateView &view) {
            view.showEmpty(QStringLiteral("verified_check"), QStringLiteral("No Vulnerabilities"),
                           QStringLiteral("No known vulnerabilities found in your apps"));
        }));
    for (const Vulnerability &v : vulnerabilities)
        column.add(card(kav::app::column(
            Gap::xs,
            {row(Gap::sm, {fill(text(v.id, TextRole::title)),
                           badge(v.severity.toUpper(), v.severity == QLatin1String("critical")
                                                           ? argb(Palette::coralRed)
                                                           : argb(Palette::deepRed))}),
             text(v.libraryName, TextRole::label, Ink::muted), text(v.description, TextRole::small)})));
    column.addStretch();
}

void SupplyChainScreen::renderTrackers(Column &column)
{
    const QString search = searchText().trimmed();
    QList<ThirdPartyLibrary> trackers = m_provider.trackers();
    trackers.removeIf([&search](const ThirdPartyLibrary &library) {
        return !matches(search,
                        {library.name, library.packagePrefix, libraryCategoryLabel(library.category)});
    });
    if (trackers.isEmpty() && !search.isEmpty())
        column.add(noMatches(search));
    else if (trackers.isEmpty())
        column.add(stateView([](StateView &view) {
            view.showEmpty(QStringLiteral("eye_closed"), QStringLiteral("No Trackers Found"),
                           QStringLiteral("No tracking libraries detected in your apps"));
        }));
    QMap<int, QList<ThirdPartyLibrary>> byCategory;
    for (const ThirdPartyLibrary &library : trackers)
        byCategory[int(library.category)].append(library);
    for (auto it = byCategory.begin(); it != byCategory.end(); ++it) {
        const auto category = LibraryCategory(it.key());
        QList<Item> group{row(
            Gap::sm, {icon(libraryCategoryIcon(category), IconSize::medium, Ink::fixed(argb(Palette::pink))),
                      fill(text(libraryCategoryLabel(category), TextRole::title)),
                      badge(QString::number(it->size()), argb(Palette::pink))})};
        for (const ThirdPartyLibrary &library : *it)
            group << libraryCard(library, argb(Palette::pink), QStringLiteral("radar"));
        column.add(padded(kav::app::column(Gap::md, group), {Gap::none, Gap::none, Gap::none, Gap::md}));
    }
    column.addStretch();
}

void SupplyChainScreen::renderLibraries(Column &column)
{
    const QString search = searchText().trimmed();
    QMap<QString, QList<ThirdPartyLibrary>> categories = m_provider.libraryCategories();
    for (auto it = categories.begin(); it != categories.end();) {
        const QString category = it.key();
        it->removeIf([&search, &category](const ThirdPartyLibrary &library) {
            return !matches(search, {library.name, library.packagePrefix, category});
        });
        it = it->isEmpty() ? categories.erase(it) : std::next(it);
    }
    if (categories.isEmpty() && !search.isEmpty())
        column.add(noMatches(search));
    else if (categories.isEmpty())
        column.add(stateView([](StateView &view) {
            view.showEmpty(QStringLiteral("file_text"), QStringLiteral("No Libraries Found"),
                           QStringLiteral("Scan your apps to see detected libraries"));
        }));
    for (auto it = categories.begin(); it != categories.end(); ++it) {
        QList<Item> items{row(Gap::sm, {fill(text(it.key(), TextRole::title)),
                                        badge(QString::number(it->size()), AppColors::accentInk())})};
        for (const ThirdPartyLibrary &library : *it)
            items << text(library.name, TextRole::small, Ink::muted);
        column.add(card(kav::app::column(Gap::xs, items)));
    }
    column.addStretch();
}

} // namespace kav::app
