#include "screens/app_security/app_security_screen.h"

#include "presentation/kit/color_box.h"
#include "presentation/kit/drop_down.h"
#include "presentation/kit/state_view.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/victim_safety_notice.h"
#include "providers/app_security_provider.h"
#include "widgets/home/home_card_parts.h"

#include <QPointer>

#include <cmath>

namespace kav::app {

namespace {

constexpr int kMaxPerSection = 5;
constexpr int kGradeBarWidth = 30;
constexpr int kGradeBarHeight = 60;

QWidget *tinted(QWidget *child, const QColor &tint)
{
    auto *panel = new GlassContainer(child);
    panel->setTintColor(tint);
    panel->setPadding(QMargins(Space::md, Space::md, Space::md, Space::md));
    return panel;
}

QWidget *appCard(const AnalyzedApp &app)
{
    return card(row(Gap::md,
                    {fill(column(Gap::xxs, {text(app.name, TextRole::title),
                                            text(app.packageName, TextRole::label, Ink::muted)})),
                     badge(app.privacyGrade, argb(AppSecurityProvider::privacyGradeColor(app.privacyGrade))),
                     text(QString::number(app.riskScore), TextRole::pageTitle, Ink::normal, Wrap::oneLine)}));
}

QWidget *riskSection(const QString &iconName, const QColor &colour, const QString &title, int count)
{
    return padded(row(Gap::sm, {icon(iconName, IconSize::medium, Ink::fixed(colour)),
                                fill(text(title, TextRole::title)), badge(QString::number(count), colour)}),
                  {Gap::none, Gap::sm, Gap::none, Gap::none});
}

// A tinted line: an icon and a text in one ink.
QWidget *notice(const QString &iconName, const QString &line, TextRole role, const QColor &ink, double tint)
{
    return tinted(row(Gap::sm, {icon(iconName, IconSize::medium, Ink::fixed(ink)),
                                fill(text(line, role, Ink::fixed(ink)))}),
                  AppColors::withOpacity(ink, tint));
}

QWidget *statTile(const QString &label, const QString &iconName, const QColor &colour, int value)
{
    auto *panel = new GlassContainer(
        column(Gap::xxs, {icon(iconName, IconSize::medium, Ink::fixed(colour)),
                          text(QString::number(value), TextRole::pageTitle, Ink::fixed(colour)),
                          text(label, TextRole::caption, Ink::muted)}));
    panel->setTintColor(AppColors::withAlpha(colour, 20));
    panel->setPadding(QMargins(Space::md, Space::sm, Space::md, Space::sm));
    panel->setBorderRadius(14);
    return panel;
}

// A grade's bar: the share of apps with that grade, filled from the bottom of a fixed box.
QWidget *gradeBar(const QColor &colour, double share)
{
    auto *box = new QWidget;
    box->setFixedSize(kGradeBarWidth, kGradeBarHeight);
    const int height = int(kGradeBarHeight * share);
    auto *fill = new ColorBox([colour] { return AppColors::withAlpha(colour, 178); }, 4, box);
    fill->setGeometry(0, kGradeBarHeight - height, kGradeBarWidth, height);
    return box;
}

} // namespace

QString AppSecurityScreen::malwareBannerText(int count)
{
    return QStringLiteral("%1 malware app%2 detected!").arg(count).arg(count >= 2 ? "s" : "");
}

AppSecurityScreen::AppSecurityScreen(AppSecurityProvider &provider, QWidget *parent)
    : FeatureScreen(QStringLiteral("AppSecurityScreen"), parent), m_provider(provider)
{
    GlassTabPage::Options options;
    options.searchHint = QStringLiteral("Search apps...");
    options.actions = {new QuickExitAction};
    setUpTabs(QStringLiteral("App Security"),
              {{QStringLiteral("Apps"), QStringLiteral("widget")},
               {QStringLiteral("Risks"), QStringLiteral("danger_triangle")},
               {QStringLiteral("Stats"), QStringLiteral("chart")}},
              true, std::move(options));
    watch(m_provider);
    refresh();
}

DropDown *AppSecurityScreen::sortDropDown() const
{
    return m_sort.data();
}

void AppSecurityScreen::render()
{
    renderApps(tab(0));
    renderRisks(tab(1));
    renderStats(tab(2));
}

// The sort order as the kit's drop-down, showing the provider's order; a choice goes to the provider
// (the page renders again after the current event, so the drop-down is never deleted while it acts).
QWidget *AppSecurityScreen::sortRow()
{
    auto *sort = new DropDown;
    sort->setObjectName(QStringLiteral("sortApps"));
    sort->setAccessibleName(QStringLiteral("Sort apps"));
    for (AppSortOption option : {AppSortOption::name, AppSortOption::riskScore, AppSortOption::installDate,
                                 AppSortOption::privacyGrade})
        sort->addItem(appSortOptionLabel(option), int(option));
    sort->setCurrentIndex(sort->findData(int(m_provider.sortOption())));
    QPointer<AppSecurityProvider> holder(&m_provider);
    connect(sort, &QComboBox::activated, this, [holder, sort](int index) {
        if (holder)
            holder->setSortOption(AppSortOption(sort->itemData(index).toInt()));
    });
    m_sort = sort;
    return row(Gap::sm,
               {fill(text(QStringLiteral("Sort apps"), TextRole::label, Ink::muted, Wrap::oneLine)), sort});
}

QWidget *AppSecurityScreen::scanCard()
{
    if (m_provider.isScanning())
        return card(column(
            Gap::sm, {text(QStringLiteral("Scanning Apps..."), TextRole::title),
                      text(QStringLiteral("%1% complete").arg(std::lround(m_provider.scanProgress() * 100)),
                           TextRole::label, Ink::muted),
                      progressBar(m_provider.scanProgress())}));
    auto *scan = new BrandButton(
        QStringLiteral("Scan"),
        [this] {
            act(
                m_provider, [](AppSecurityProvider &p) { return p.scanAllApps(); },
                "AppSecurityProvider.scanAllApps");
        },
        BrandButtonVariant::primary, false);
    scan->setObjectName(QStringLiteral("scanAppsButton"));
    scan->setAccessibleName(QStringLiteral("Scan"));
    return card(
        row(Gap::md, {fill(column(Gap::xxs, {text(QStringLiteral("App Security Scan"), TextRole::title),
                                             text(QStringLiteral("Analyze installed apps for risks"),
                                                  TextRole::label, Ink::muted)})),
                      scan}));
}

// The filters at their whole width, wrapping onto a further line in a narrow window.
QWidget *AppSecurityScreen::filterChips()
{
    auto *chips = new WrapRow(px(Gap::sm), px(Gap::sm));
    QPointer<AppSecurityProvider> holder(&m_provider);
    for (AppFilterOption option :
         {AppFilterOption::all, AppFilterOption::highRisk, AppFilterOption::sideloaded,
          AppFilterOption::hasTrackers, AppFilterOption::dangerousPermissions}) {
        const bool selected = option == m_provider.filterOption();
        const QString label = appFilterOptionLabel(option);
        GlassCard *chip =
            card(text(label, TextRole::label, selected ? Ink::accent : Ink::muted, Wrap::oneLine), Gap::sm,
                 [holder, option] {
                     if (holder)
                         holder->setFilterOption(option);
                 });
        chip->setAccessibleName(label);
        chip->setProperty("selected", selected);
        chips->addWidget(chip);
    }
    return chips;
}

void AppSecurityScreen::renderApps(Column &column)
{
    column.clear();
    if (const std::optional<QString> reason = m_provider.unavailableReason()) {
        auto *view = new StateView;
        view->setObjectName(QStringLiteral("appsStatus"));
        view->showUnavailable(*reason);
        column.add(view);
        column.addStretch();
        return;
    }
    column.add(scanCard());
    column.add(filterChips());
    column.add(sortRow());
    if (m_provider.isLoading()) {
        auto *view = new StateView;
        view->showLoading();
        column.add(view);
    } else {
        const QList<AnalyzedApp> apps = m_provider.filteredAndSortedApps();
        for (const AnalyzedApp &app : apps)
            column.add(appCard(app));
        if (apps.isEmpty()) {
            auto *empty = new StateView;
            empty->showEmpty(QStringLiteral("smartphone"), QStringLiteral("No apps found"),
                             QStringLiteral("No user-installed apps were found on this device."));
            column.add(empty);
        }
    }
    column.addStretch();
}

void AppSecurityScreen::renderRisks(Column &column)
{
    column.clear();
    if (const std::optional<QString> reason = m_provider.unavailableReason()) {
        auto *view = new StateView;
        view->showUnavailable(*reason);
        column.add(view);
        column.addStretch();
        return;
    }
    const QList<AnalyzedApp> high = m_provider.highRiskApps();
    if (high.isEmpty()) {
        column.add(notice(QStringLiteral("check_circle"), QStringLiteral("No high risk apps detected"),
                          TextRole::strong, AppColors::accentInk(), 0.10));
    } else {
        column.add(riskSection(QStringLiteral("danger_triangle"), AppColors::errorInk(),
                               QStringLiteral("High Risk Apps"), int(high.size())));
        for (qsizetype i = 0; i < std::min<qsizetype>(kMaxPerSection, high.size()); ++i)
            column.add(appCard(high.at(i)));
    }
    const QList<AnalyzedApp> sideloaded = m_provider.sideloadedApps();
    if (!sideloaded.isEmpty()) {
        column.add(riskSection(QStringLiteral("download_minimalistic"), AppColors::secondaryInk(),
                               QStringLiteral("Sideloaded Apps"), int(sideloaded.size())));
        column.add(notice(QStringLiteral("info_circle"),
                          QStringLiteral("These apps were installed outside official app stores"),
                          TextRole::label, AppColors::secondaryInk(), 0.10));
        for (qsizetype i = 0; i < std::min<qsizetype>(kMaxPerSection, sideloaded.size()); ++i)
            column.add(appCard(sideloaded.at(i)));
    }
    const QList<AnalyzedApp> trackers = m_provider.appsWithTrackers();
    if (!trackers.isEmpty()) {
        column.add(riskSection(QStringLiteral("eye"), argb(Palette::lilac),
                               QStringLiteral("Apps with Trackers"), int(trackers.size())));
        for (qsizetype i = 0; i < std::min<qsizetype>(kMaxPerSection, trackers.size()); ++i)
            column.add(appCard(trackers.at(i)));
    }
    column.addStretch();
}

void AppSecurityScreen::renderStats(Column &column)
{
    column.clear();
    if (const std::optional<QString> reason = m_provider.unavailableReason()) {
        auto *view = new StateView;
        view->showUnavailable(*reason);
        column.add(view);
        column.addStretch();
        return;
    }
    const AppSecurityStats &stats = m_provider.stats();
    const struct {
        const char *label;
        const char *icon;
        QColor color;
        int value;
    } tiles[] = {
        {"Total Apps", "smartphone", AppColors::accentInk(), stats.totalApps},
        {"Analyzed", "magnifer", AppColors::secondaryInk(), stats.analyzedApps},
        {"High Risk", "danger_triangle", AppColors::errorInk(), stats.highRiskApps},
        {"Sideloaded", "file_download", AppColors::amberInk(), stats.sideloadedApps},
        {"Trackers", "radar", argb(Palette::lilac), stats.appsWithTrackers},
        {"Dangerous", "shield_check", AppColors::errorInk(), stats.appsWithDangerousPermissions},
    };
    QList<Item> overview{text(QStringLiteral("Security Overview"), TextRole::pageTitle)};
    for (int line = 0; line < 3; ++line) {
        QList<Item> pair;
        for (int i = 0; i < 2; ++i) {
            const auto &t = tiles[line * 2 + i];
            pair << fill(
                statTile(QString::fromLatin1(t.label), QString::fromLatin1(t.icon), t.color, t.value));
        }
        overview << row(Gap::sm, pair);
    }
    if (stats.malwareApps > 0)
        overview << notice(QStringLiteral("bug"), malwareBannerText(stats.malwareApps), TextRole::strong,
                           AppColors::errorInk(), 0.12);
    column.add(card(kav::app::column(Gap::sm, overview)));

    // Grade distribution.
    QList<Item> grades{text(QStringLiteral("Privacy Grade Distribution"), TextRole::title)};
    const QList<AnalyzedApp> apps = m_provider.allApps();
    if (apps.isEmpty()) {
        grades << text(QStringLiteral("Scan apps to see grade distribution"), TextRole::small, Ink::muted);
    } else {
        QList<Item> cells;
        for (const QString &grade : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                     QStringLiteral("D"), QStringLiteral("F")}) {
            // "A+" and "B+" count with their letter, "E" with "F".
            const auto count = std::count_if(apps.begin(), apps.end(), [&grade](const AnalyzedApp &app) {
                const QString g = app.privacyGrade.toUpper();
                const QString letter = g.left(1) == QLatin1String("E") ? QStringLiteral("F") : g.left(1);
                return letter == grade;
            });
            const QColor colour = argb(AppSecurityProvider::privacyGradeColor(grade));
            cells << fill(kav::app::column(
                Gap::xxs, {aligned(gradeBar(colour, double(count) / double(apps.size())), Qt::AlignHCenter),
                           centredText(grade, TextRole::strong, Ink::fixed(colour)),
                           centredText(QString::number(count), TextRole::label, Ink::muted)}));
        }
        grades << row(Gap::sm, cells);
    }
    column.add(card(kav::app::column(Gap::sm, grades)));

    // Risk breakdown.
    QList<Item> risk{text(QStringLiteral("Risk Breakdown"), TextRole::title)};
    const int total = stats.highRiskApps + stats.mediumRiskApps + stats.lowRiskApps;
    if (total == 0) {
        risk << text(QStringLiteral("Scan apps to see risk breakdown"), TextRole::small, Ink::muted);
    } else {
        const struct {
            const char *label;
            int count;
            QColor color;
        } rows[] = {{"High Risk", stats.highRiskApps, AppColors::errorInk()},
                    {"Medium Risk", stats.mediumRiskApps, AppColors::amberInk()},
                    {"Low Risk", stats.lowRiskApps, AppColors::accentInk()}};
        for (const auto &r : rows) {
            QWidget *label = text(QString::fromLatin1(r.label), TextRole::label, Ink::muted, Wrap::oneLine);
            label->setFixedWidth(80);
            QWidget *count =
                text(QString::number(r.count), TextRole::strong, Ink::fixed(r.color), Wrap::oneLine);
            count->setFixedWidth(30);
            risk << row(
                Gap::sm,
                {label, fill(progressBar(double(r.count) / double(total), Ink::fixed(r.color))), count});
        }
    }
    column.add(card(kav::app::column(Gap::sm, risk)));
    column.addStretch();
}

} // namespace kav::app
