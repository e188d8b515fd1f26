#include "screens/app_security/app_security_screen.h"

#include "core/async.h"
#include "presentation/icons/icon_set.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_badge.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/victim_safety_notice.h"
#include "providers/app_security_provider.h"
#include "widgets/security/security_parts.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace kav::app {

namespace {

const QColor kTrackerInk = QColor::fromRgba(Palette::lilac);

QWidget *scrollingColumn(QVBoxLayout *&column)
{
    auto *content = new QWidget;
    column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    return makePageScroll(content, QMargins(16, 12, 16, 96));
}

QProgressBar *bar(double value, const QColor &fill, int height = 6)
{
    auto *bar = new QProgressBar;
    bar->setRange(0, 1000);
    bar->setValue(int(std::clamp(value, 0.0, 1.0) * 1000));
    bar->setTextVisible(false);
    bar->setFixedHeight(height);
    bar->setStyleSheet(QStringLiteral("QProgressBar{background:%1;border:none;border-radius:%3px}"
                                      "QProgressBar::chunk{background:%2;border-radius:%3px}")
                           .arg(AppColors::withOpacity(surfaceInk(), 0.04).name(QColor::HexArgb), fill.name())
                           .arg(height / 2));
    return bar;
}

QWidget *appCard(const AnalyzedApp &app)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    auto *texts = new QVBoxLayout;
    texts->addWidget(new BrandTextLabel(app.name, BrandText::title()));
    texts->addWidget(new BrandTextLabel(app.packageName, BrandText::body(12, mutedInk())));
    line->addLayout(texts, 1);
    line->addWidget(new GlassBadge(
        app.privacyGrade, QColor::fromRgba(AppSecurityProvider::privacyGradeColor(app.privacyGrade))));
    line->addWidget(new BrandTextLabel(QString::number(app.riskScore), BrandText::heading(18)));
    return new GlassCard(row);
}

QWidget *sectionHeader(const QString &icon, const QColor &color, const QString &title, int count)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 8, 0, 0);
    line->addWidget(iconLabel(icon, 20, color));
    line->addWidget(new BrandTextLabel(title, BrandText::title()), 1);
    line->addWidget(new GlassBadge(QString::number(count), color));
    return row;
}

QWidget *tinted(QWidget *child, const QColor &tint)
{
    auto *panel = new GlassContainer(child);
    panel->setTintColor(tint);
    panel->setPadding(QMargins(14, 12, 14, 12));
    return panel;
}

} // namespace

QString AppSecurityScreen::malwareBannerText(int count)
{
    return QStringLiteral("%1 malware app%2 detected!").arg(count).arg(count >= 2 ? "s" : "");
}

AppSecurityScreen::AppSecurityScreen(AppSecurityProvider &provider, QWidget *parent)
    : QWidget(parent), m_provider(provider)
{
    setObjectName(QStringLiteral("AppSecurityScreen"));
    QList<GlassTab> tabs{
        {QStringLiteral("Apps"), QStringLiteral("widget"), scrollingColumn(m_apps)},
        {QStringLiteral("Risks"), QStringLiteral("danger_triangle"), scrollingColumn(m_risks)},
        {QStringLiteral("Stats"), QStringLiteral("chart"), scrollingColumn(m_stats)}};
    GlassTabPage::Options options;
    options.searchHint = QStringLiteral("Search apps...");
    auto *sort = iconAction(QStringLiteral("sort_vertical"), 24, QStringLiteral("Sort apps"));
    m_sortMenu = new QMenu(this);
    sort->setMenu(m_sortMenu);
    sort->setPopupMode(QToolButton::InstantPopup);
    options.actions = {new QuickExitAction, sort};
    m_page =
        new GlassTabPage(QStringLiteral("App Security"), std::move(tabs), true, std::move(options), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    connect(&m_provider, &AppSecurityProvider::changed, this, [this] {
        if (!m_refreshPending) {
            m_refreshPending = true;
            QTimer::singleShot(0, this, [this] {
                m_refreshPending = false;
                refresh();
            });
        }
    });
    refresh();
}

void AppSecurityScreen::refresh()
{
    buildSortMenu();
    buildApps();
    buildRisks();
    buildStats();
}

void AppSecurityScreen::buildSortMenu()
{
    m_sortMenu->clear();
    for (AppSortOption option : {AppSortOption::name, AppSortOption::riskScore, AppSortOption::installDate,
                                 AppSortOption::privacyGrade}) {
        const bool current = option == m_provider.sortOption();
        QPixmap mark(QSize(36, 36));
        mark.fill(Qt::transparent);
        if (current)
            mark = IconSet::pixmap(QStringLiteral("check_circle"), 18, AppColors::accentInk(), 2.0);
        QAction *action = m_sortMenu->addAction(QIcon(mark), appSortOptionLabel(option));
        action->setCheckable(true);
        action->setChecked(current);
        QPointer<AppSecurityProvider> holder(&m_provider);
        connect(action, &QAction::triggered, this, [holder, option] {
            if (holder)
                holder->setSortOption(option);
        });
    }
}

void AppSecurityScreen::buildApps()
{
    clearLayout(m_apps);
    QPointer<AppSecurityProvider> holder(&m_provider);

    // The scan card.
    auto *scan = new QWidget;
    auto *scanColumn = new QVBoxLayout(scan);
    auto *top = new QHBoxLayout;
    auto *texts = new QVBoxLayout;
    if (m_provider.isScanning()) {
        texts->addWidget(new BrandTextLabel(QStringLiteral("Scanning Apps..."), BrandText::title()));
        texts->addWidget(new BrandTextLabel(
            QStringLiteral("%1% complete").arg(std::lround(m_provider.scanProgress() * 100)),
            BrandText::body(12, mutedInk())));
        top->addLayout(texts, 1);
        scanColumn->addLayout(top);
        scanColumn->addWidget(bar(m_provider.scanProgress(), AppColors::accentInk(), 4));
    } else {
        texts->addWidget(new BrandTextLabel(QStringLiteral("App Security Scan"), BrandText::title()));
        texts->addWidget(new BrandTextLabel(QStringLiteral("Analyze installed apps for risks"),
                                            BrandText::body(12, mutedInk())));
        top->addLayout(texts, 1);
        auto *button = new QPushButton(
            QIcon(IconSet::pixmap(QStringLiteral("play"), 18, QColor::fromRgba(Palette::nearBlack), 2.0)),
            QStringLiteral("Scan"));
        button->setObjectName(QStringLiteral("scanAppsButton"));
        button->setCursor(Qt::PointingHandCursor);
        button->setFocusPolicy(Qt::StrongFocus);
        button->setStyleSheet(QStringLiteral("QPushButton{background:#C6FF3D;color:#08080A;border:none;"
                                             "border-radius:12px;padding:8px 16px;font-weight:600}"
                                             "QPushButton:focus{border:2px solid #08080A}"));
        connect(button, &QPushButton::clicked, this, [holder] {
            if (holder)
                startDetached(holder->scanAllApps(), "AppSecurityProvider.scanAllApps");
        });
        top->addWidget(button);
        scanColumn->addLayout(top);
    }
    m_apps->addWidget(new GlassCard(scan));

    // The filter chips.
    auto *chips = new QWidget;
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    for (AppFilterOption option :
         {AppFilterOption::all, AppFilterOption::highRisk, AppFilterOption::sideloaded,
          AppFilterOption::hasTrackers, AppFilterOption::dangerousPermissions}) {
        const bool selected = option == m_provider.filterOption();
        auto *chip = new QPushButton(appFilterOptionLabel(option));
        chip->setCheckable(true);
        chip->setChecked(selected);
        chip->setFocusPolicy(Qt::StrongFocus);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(
            QStringLiteral("QPushButton{font-size:12px;color:%1;background:%2;border:1px solid %3;"
                           "border-radius:14px;padding:5px 12px}")
                .arg((selected ? AppColors::accentInk() : mutedInk()).name(),
                     selected ? AppColors::accentPill().name(QColor::HexArgb) : QStringLiteral("transparent"),
                     AppColors::withOpacity(mutedInk(), 0.3).name(QColor::HexArgb)));
        connect(chip, &QPushButton::clicked, this, [holder, option] {
            if (holder)
                holder->setFilterOption(option);
        });
        chipRow->addWidget(chip);
    }
    chipRow->addStretch();
    auto *chipScroll = new QScrollArea;
    chipScroll->setWidget(chips);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Scrolled by wheel or by moving the focus along the chips.
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setFixedHeight(40);
    // The chips are the Tab stops, not the strip that holds them.
    chipScroll->setFocusPolicy(Qt::NoFocus);
    chipScroll->setStyleSheet(QStringLiteral("background:transparent"));
    m_apps->addWidget(chipScroll);

    if (m_provider.isLoading()) {
        auto *spinner = new QProgressBar;
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(120, 4);
        m_apps->addWidget(spinner, 0, Qt::AlignCenter);
    } else {
        const QList<AnalyzedApp> apps = m_provider.filteredAndSortedApps();
        for (const AnalyzedApp &app : apps)
            m_apps->addWidget(appCard(app));
        if (apps.isEmpty()) {
            auto *empty = new QWidget;
            auto *column = new QVBoxLayout(empty);
            column->setContentsMargins(24, 40, 24, 40);
            column->addWidget(
                iconLabel(QStringLiteral("smartphone"), 64, AppColors::withOpacity(surfaceInk(), 0.12)), 0,
                Qt::AlignHCenter);
            auto *title =
                new BrandTextLabel(QStringLiteral("No apps found"), BrandText::body(16, mutedInk()));
            title->setAlignment(Qt::AlignCenter);
            column->addWidget(title);
            auto *status = new BrandTextLabel(m_provider.statusMessage().value_or(QStringLiteral(
                                                  "No user-installed apps were found on this device.")),
                                              BrandText::body(14, AppColors::withOpacity(mutedInk(), 0.7)));
            status->setObjectName(QStringLiteral("appsStatus"));
            status->setAlignment(Qt::AlignCenter);
            status->setWordWrap(true);
            column->addWidget(status);
            m_apps->addWidget(empty);
        }
    }
    m_apps->addStretch();
}

void AppSecurityScreen::buildRisks()
{
    clearLayout(m_risks);
    const QList<AnalyzedApp> high = m_provider.highRiskApps();
    if (high.isEmpty()) {
        auto *row = new QWidget;
        auto *line = new QHBoxLayout(row);
        line->addWidget(
            iconLabel(QStringLiteral("check_circle"), 24, AppColors::withAlpha(AppColors::accentInk(), 178)));
        line->addWidget(new BrandTextLabel(QStringLiteral("No high risk apps detected"),
                                           BrandText::body(14, AppColors::accentInk(), 500)),
                        1);
        m_risks->addWidget(tinted(row, AppColors::withOpacity(AppColors::accentInk(), 0.10)));
    } else {
        m_risks->addWidget(sectionHeader(QStringLiteral("danger_triangle"), AppColors::errorInk(),
                                         QStringLiteral("High Risk Apps"), int(high.size())));
        for (qsizetype i = 0; i < std::min<qsizetype>(5, high.size()); ++i)
            m_risks->addWidget(appCard(high.at(i)));
    }
    const QList<AnalyzedApp> sideloaded = m_provider.sideloadedApps();
    if (!sideloaded.isEmpty()) {
        m_risks->addWidget(sectionHeader(QStringLiteral("download_minimalistic"), AppColors::secondaryInk(),
                                         QStringLiteral("Sideloaded Apps"), int(sideloaded.size())));
        auto *note = new QWidget;
        auto *line = new QHBoxLayout(note);
        line->addWidget(iconLabel(QStringLiteral("info_circle"), 18, AppColors::secondaryInk()));
        line->addWidget(
            new BrandTextLabel(QStringLiteral("These apps were installed outside official app stores"),
                               BrandText::body(12, AppColors::secondaryInk())),
            1);
        m_risks->addWidget(tinted(note, AppColors::withOpacity(AppColors::secondaryInk(), 0.10)));
        for (qsizetype i = 0; i < std::min<qsizetype>(5, sideloaded.size()); ++i)
            m_risks->addWidget(appCard(sideloaded.at(i)));
    }
    const QList<AnalyzedApp> trackers = m_provider.appsWithTrackers();
    if (!trackers.isEmpty()) {
        m_risks->addWidget(sectionHeader(QStringLiteral("eye"), kTrackerInk,
                                         QStringLiteral("Apps with Trackers"), int(trackers.size())));
        for (qsizetype i = 0; i < std::min<qsizetype>(5, trackers.size()); ++i)
            m_risks->addWidget(appCard(trackers.at(i)));
    }
    m_risks->addStretch();
}

void AppSecurityScreen::buildStats()
{
    clearLayout(m_stats);
    const AppSecurityStats &stats = m_provider.stats();
    auto *overview = new QWidget;
    auto *column = new QVBoxLayout(overview);
    column->setSpacing(10);
    column->addWidget(new BrandTextLabel(QStringLiteral("Security Overview"), BrandText::heading(18)));
    auto tile = [](const QString &label, const QString &icon, const QColor &color, int value) {
        auto *box = new QWidget;
        auto *line = new QVBoxLayout(box);
        line->setSpacing(2);
        line->addWidget(iconLabel(icon, 20, color));
        line->addWidget(new BrandTextLabel(QString::number(value), BrandText::heading(18, color)));
        line->addWidget(new BrandTextLabel(label, BrandText::body(11, mutedInk())));
        auto *panel = new GlassContainer(box);
        panel->setTintColor(AppColors::withAlpha(color, 20));
        panel->setPadding(QMargins(12, 10, 12, 10));
        panel->setBorderRadius(14);
        return panel;
    };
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
        {"Trackers", "radar", kTrackerInk, stats.appsWithTrackers},
        {"Dangerous", "shield_check", AppColors::errorInk(), stats.appsWithDangerousPermissions},
    };
    for (int row = 0; row < 3; ++row) {
        auto *pair = new QHBoxLayout;
        for (int i = 0; i < 2; ++i) {
            const auto &t = tiles[row * 2 + i];
            pair->addWidget(tile(QString::fromLatin1(t.label), QString::fromLatin1(t.icon), t.color, t.value),
                            1);
        }
        column->addLayout(pair);
    }
    if (stats.malwareApps > 0) {
        auto *banner = new QWidget;
        auto *line = new QHBoxLayout(banner);
        line->addWidget(iconLabel(QStringLiteral("bug"), 20, AppColors::errorInk()));
        line->addWidget(new BrandTextLabel(malwareBannerText(stats.malwareApps),
                                           BrandText::body(14, AppColors::errorInk(), 500)),
                        1);
        column->addWidget(tinted(banner, AppColors::withOpacity(AppColors::errorInk(), 0.12)));
    }
    m_stats->addWidget(new GlassCard(overview));

    // Grade distribution.
    auto *grades = new QWidget;
    auto *gradeColumn = new QVBoxLayout(grades);
    gradeColumn->addWidget(
        new BrandTextLabel(QStringLiteral("Privacy Grade Distribution"), BrandText::title()));
    const QList<AnalyzedApp> apps = m_provider.allApps();
    if (apps.isEmpty()) {
        gradeColumn->addWidget(new BrandTextLabel(QStringLiteral("Scan apps to see grade distribution"),
                                                  BrandText::body(13, mutedInk())));
    } else {
        auto *columns = new QHBoxLayout;
        for (const QString &grade : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                     QStringLiteral("D"), QStringLiteral("F")}) {
            // "A+" and "B+" count with their letter, "E" with "F".
            const auto count = std::count_if(apps.begin(), apps.end(), [&grade](const AnalyzedApp &app) {
                const QString g = app.privacyGrade.toUpper();
                const QString letter = g.left(1) == QLatin1String("E") ? QStringLiteral("F") : g.left(1);
                return letter == grade;
            });
            const QColor color = QColor::fromRgba(AppSecurityProvider::privacyGradeColor(grade));
            auto *cell = new QVBoxLayout;
            auto *barBox = new QWidget;
            barBox->setFixedSize(30, 60);
            auto *fill = new QWidget(barBox);
            const int h = int(60.0 * double(count) / double(apps.size()));
            fill->setGeometry(0, 60 - h, 30, h);
            fill->setStyleSheet(QStringLiteral("background:%1;border-radius:4px")
                                    .arg(AppColors::withAlpha(color, 178).name(QColor::HexArgb)));
            cell->addWidget(barBox, 0, Qt::AlignHCenter);
            auto *letter = new BrandTextLabel(grade, BrandText::body(13, color, 700));
            letter->setAlignment(Qt::AlignCenter);
            cell->addWidget(letter);
            auto *n = new BrandTextLabel(QString::number(count), BrandText::body(12, mutedInk()));
            n->setAlignment(Qt::AlignCenter);
            cell->addWidget(n);
            columns->addLayout(cell, 1);
        }
        gradeColumn->addLayout(columns);
    }
    m_stats->addWidget(new GlassCard(grades));

    // Risk breakdown.
    auto *risk = new QWidget;
    auto *riskColumn = new QVBoxLayout(risk);
    riskColumn->addWidget(new BrandTextLabel(QStringLiteral("Risk Breakdown"), BrandText::title()));
    const int total = stats.highRiskApps + stats.mediumRiskApps + stats.lowRiskApps;
    if (total == 0) {
        riskColumn->addWidget(new BrandTextLabel(QStringLiteral("Scan apps to see risk breakdown"),
                                                 BrandText::body(13, mutedInk())));
    } else {
        const struct {
            const char *label;
            int count;
            QColor color;
        } rows[] = {{"High Risk", stats.highRiskApps, AppColors::errorInk()},
                    {"Medium Risk", stats.mediumRiskApps, AppColors::amberInk()},
                    {"Low Risk", stats.lowRiskApps, AppColors::accentInk()}};
        for (const auto &r : rows) {
            auto *line = new QHBoxLayout;
            auto *label = new BrandTextLabel(QString::fromLatin1(r.label), BrandText::body(12, mutedInk()));
            label->setFixedWidth(80);
            line->addWidget(label);
            line->addWidget(bar(double(r.count) / double(total), r.color, 8), 1);
            auto *count = new BrandTextLabel(QString::number(r.count), BrandText::body(13, r.color, 700));
            count->setFixedWidth(30);
            count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            line->addWidget(count);
            riskColumn->addLayout(line);
        }
    }
    m_stats->addWidget(new GlassCard(risk));
    m_stats->addStretch();
}

} // namespace kav::app
