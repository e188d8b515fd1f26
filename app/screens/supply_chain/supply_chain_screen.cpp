#include "screens/supply_chain/supply_chain_screen.h"

#include "core/async.h"
#include "presentation/icons/icon_set.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_badge.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/haptics.h"
#include "presentation/widgets/icon_boxes.h"
#include "presentation/widgets/kit.h"
#include "providers/supply_chain_provider.h"
#include "widgets/security/security_parts.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kav::app {

namespace {

const QColor kCritical = QColor::fromRgba(Palette::coralRed);
const QColor kTracker = QColor::fromRgba(Palette::pink);
const QColor kHighRisk = QColor::fromRgba(Palette::deepRed);

QWidget *scrollingColumn(QVBoxLayout *&column)
{
    auto *content = new QWidget;
    column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    return makePageScroll(content, QMargins(16, 12, 16, 96));
}

QWidget *busy()
{
    auto *bar = new QProgressBar;
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(120, 4);
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 48, 0, 48);
    column->addWidget(bar, 0, Qt::AlignCenter);
    return box;
}

QWidget *figureTile(const QString &label, int figure, const QColor &color)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setSpacing(2);
    auto *value = new BrandTextLabel(QString::number(figure), BrandText::heading(24, color));
    value->setAlignment(Qt::AlignCenter);
    column->addWidget(value);
    auto *name = new BrandTextLabel(label, BrandText::body(11, mutedInk()));
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    auto *tile = new GlassContainer(box);
    tile->setTintColor(AppColors::withOpacity(color, 0.10));
    tile->setBorderRadius(14);
    tile->setPadding(QMargins(8, 10, 8, 10));
    return tile;
}

QWidget *libraryCard(const ThirdPartyLibrary &library, const QColor &tint, const QString &icon)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setSpacing(12);
    line->addWidget(new GlassSvgIconBox(icon, tint, 40, 20));
    auto *texts = new QVBoxLayout;
    texts->addWidget(new BrandTextLabel(library.name, BrandText::title()));
    texts->addWidget(new BrandTextLabel(library.packagePrefix, BrandText::mono(11, mutedInk())));
    line->addLayout(texts, 1);
    return new GlassCard(row);
}

} // namespace

QString SupplyChainScreen::alertBannerText(int alerts)
{
    return QStringLiteral("%1 critical vulnerability alert%2").arg(alerts).arg(alerts == 1 ? "" : "s");
}

SupplyChainScreen::SupplyChainScreen(SupplyChainProvider &provider, QWidget *parent)
    : QWidget(parent), m_provider(provider)
{
    setObjectName(QStringLiteral("SupplyChainScreen"));
    auto *header = new QWidget;
    m_header = new QVBoxLayout(header);
    m_header->setContentsMargins(16, 8, 16, 0);
    m_header->setSpacing(10);
    QList<GlassTab> tabs{
        {QStringLiteral("CVEs"), QStringLiteral("danger_triangle"), scrollingColumn(m_cves)},
        {QStringLiteral("Trackers"), QStringLiteral("magnifer"), scrollingColumn(m_trackers)},
        {QStringLiteral("Libraries"), QStringLiteral("chart"), scrollingColumn(m_libraries)}};
    GlassTabPage::Options options;
    options.searchHint = QStringLiteral("Search vulnerabilities...");
    QToolButton *refreshAction = iconAction(QStringLiteral("refresh"), 22, QStringLiteral("Scan Apps"));
    connect(refreshAction, &QToolButton::clicked, this, &SupplyChainScreen::startScan);
    options.actions = {refreshAction};
    options.header = header;
    auto *fab = new QToolButton;
    fab->setObjectName(QStringLiteral("scanAppsButton"));
    fab->setIcon(
        QIcon(IconSet::pixmap(QStringLiteral("magnifer"), 26, QColor::fromRgba(Palette::nearBlack), 2.0)));
    fab->setIconSize(QSize(26, 26));
    fab->setFixedSize(56, 56);
    fab->setToolTip(QStringLiteral("Scan Apps"));
    fab->setAccessibleName(QStringLiteral("Scan Apps"));
    fab->setFocusPolicy(Qt::StrongFocus);
    fab->setCursor(Qt::PointingHandCursor);
    fab->setStyleSheet(QStringLiteral("QToolButton{background:#C6FF3D;border:none;border-radius:16px}"
                                      "QToolButton:focus{border:2px solid #08080A}"));
    connect(fab, &QToolButton::clicked, this, &SupplyChainScreen::startScan);
    options.floatingActionButton = fab;
    m_page = new GlassTabPage(QStringLiteral("Supply Chain Monitor"), std::move(tabs), true,
                              std::move(options), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);

    connect(&m_provider, &SupplyChainProvider::changed, this, [this] {
        if (!m_refreshPending) {
            m_refreshPending = true;
            QTimer::singleShot(0, this, [this] {
                m_refreshPending = false;
                refresh();
            });
        }
    });
    refresh();
    QPointer<SupplyChainProvider> holder(&m_provider);
    QTimer::singleShot(0, this, [holder] {
        if (holder)
            startDetached(holder->initialize(), "SupplyChainProvider.initialize");
    });
}

void SupplyChainScreen::startScan()
{
    Haptics::mediumImpact();
    if (!m_provider.isScanning())
        startDetached(m_provider.scanAllApps(), "SupplyChainProvider.scanAllApps");
}

void SupplyChainScreen::refresh()
{
    buildHeader();
    buildTabs();
}

void SupplyChainScreen::buildHeader()
{
    clearLayout(m_header);
    if (m_provider.isLoading())
        return;
    const QList<Vulnerability> alerts = m_provider.criticalAlerts();
    if (!alerts.isEmpty()) {
        auto *banner = new QWidget;
        auto *column = new QVBoxLayout(banner);
        column->setSpacing(6);
        auto *top = new QHBoxLayout;
        top->addWidget(iconLabel(QStringLiteral("danger_circle"), 20, kCritical));
        top->addWidget(
            new BrandTextLabel(alertBannerText(int(alerts.size())), BrandText::body(14, kCritical, 700)), 1);
        column->addLayout(top);
        for (qsizetype i = 0; i < std::min<qsizetype>(3, alerts.size()); ++i)
            column->addWidget(
                new BrandTextLabel(alerts.at(i).id + QStringLiteral(" \u00b7 ") + alerts.at(i).libraryName,
                                   BrandText::body(12, surfaceInk())));
        if (alerts.size() > 3)
            column->addWidget(
                new BrandTextLabel(QStringLiteral("+%1 more in the CVEs tab").arg(alerts.size() - 3),
                                   BrandText::body(12, mutedInk())));
        auto *panel = new GlassContainer(banner);
        panel->setTintColor(AppColors::withOpacity(kCritical, 0.10));
        panel->setPadding(QMargins(14, 12, 14, 12));
        m_header->addWidget(panel);
    }
    if (m_provider.isScanning()) {
        auto *card = new QWidget;
        auto *column = new QVBoxLayout(card);
        auto *top = new QHBoxLayout;
        auto *spinner = new QProgressBar;
        spinner->setRange(0, 0);
        spinner->setTextVisible(false);
        spinner->setFixedSize(24, 4);
        top->addWidget(spinner);
        auto *status = new BrandTextLabel(m_provider.statusMessage(), BrandText::body(13, mutedInk()));
        top->addWidget(status, 1);
        column->addLayout(top);
        auto *bar = new QProgressBar;
        bar->setRange(0, 1000);
        bar->setValue(int(m_provider.progress() * 1000));
        bar->setTextVisible(false);
        bar->setFixedHeight(6);
        bar->setStyleSheet(QStringLiteral("QProgressBar{background:%1;border:none;border-radius:3px}"
                                          "QProgressBar::chunk{background:%2;border-radius:3px}")
                               .arg(AppColors::withOpacity(surfaceInk(), 0.04).name(QColor::HexArgb),
                                    AppColors::accentInk().name()));
        column->addWidget(bar);
        m_header->addWidget(new GlassCard(card));
        return;
    }
    auto *summary = new QWidget;
    auto *column = new QVBoxLayout(summary);
    column->setSpacing(10);
    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(new GlassSvgIconBox(QStringLiteral("verified_check"), AppColors::accentInk(), 56, 28));
    auto *texts = new QVBoxLayout;
    const int vulnerabilities = m_provider.totalVulnerabilities();
    texts->addWidget(
        new BrandTextLabel(vulnerabilities == 0 ? QStringLiteral("No Vulnerabilities")
                                                : QStringLiteral("%1 Vulnerabilit%2")
                                                      .arg(vulnerabilities)
                                                      .arg(vulnerabilities == 1 ? "y" : "ies"),
                           BrandText::title({vulnerabilities == 0 ? AppColors::accentInk() : kCritical})));
    texts->addWidget(new BrandTextLabel(QStringLiteral("%1 apps scanned").arg(m_provider.totalAppsScanned()),
                                        BrandText::body(13, mutedInk())));
    top->addLayout(texts, 1);
    column->addLayout(top);
    auto *figures = new QHBoxLayout;
    figures->addWidget(
        figureTile(QStringLiteral("Critical"), m_provider.criticalVulnerabilities(), kCritical), 1);
    figures->addWidget(figureTile(QStringLiteral("Trackers"), m_provider.totalTrackers(), kTracker), 1);
    figures->addWidget(
        figureTile(QStringLiteral("High Risk"), int(m_provider.highRiskLibraries().size()), kHighRisk), 1);
    column->addLayout(figures);
    m_header->addWidget(new GlassCard(summary));
}

void SupplyChainScreen::buildTabs()
{
    clearLayout(m_cves);
    clearLayout(m_trackers);
    clearLayout(m_libraries);
    if (m_provider.isLoading()) {
        m_cves->addWidget(busy());
        m_trackers->addWidget(busy());
        m_libraries->addWidget(busy());
        return;
    }
    const QList<Vulnerability> vulnerabilities = m_provider.allVulnerabilities();
    if (vulnerabilities.isEmpty()) {
        m_cves->addWidget(emptyState(QStringLiteral("verified_check"), QStringLiteral("No Vulnerabilities"),
                                     QStringLiteral("No known vulnerabilities found in your apps"),
                                     AppColors::accentInk()));
    }
    for (const Vulnerability &v : vulnerabilities) {
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        auto *top = new QHBoxLayout;
        top->addWidget(new BrandTextLabel(v.id, BrandText::title()), 1);
        top->addWidget(new GlassBadge(v.severity.toUpper(),
                                      v.severity == QLatin1String("critical") ? kCritical : kHighRisk));
        column->addLayout(top);
        column->addWidget(new BrandTextLabel(v.libraryName, BrandText::body(12, mutedInk())));
        auto *description = new BrandTextLabel(v.description, BrandText::body(13, surfaceInk()));
        description->setWordWrap(true);
        column->addWidget(description);
        m_cves->addWidget(new GlassCard(box));
    }
    m_cves->addStretch();

    const QList<ThirdPartyLibrary> trackers = m_provider.trackers();
    if (trackers.isEmpty()) {
        m_trackers->addWidget(emptyState(QStringLiteral("eye_closed"), QStringLiteral("No Trackers Found"),
                                         QStringLiteral("No tracking libraries detected in your apps"),
                                         AppColors::accentInk()));
    }
    QMap<int, QList<ThirdPartyLibrary>> byCategory;
    for (const ThirdPartyLibrary &library : trackers)
        byCategory[int(library.category)].append(library);
    for (auto it = byCategory.begin(); it != byCategory.end(); ++it) {
        const auto category = LibraryCategory(it.key());
        auto *head = new QHBoxLayout;
        head->addWidget(iconLabel(libraryCategoryIcon(category), 18, kTracker));
        head->addWidget(new BrandTextLabel(libraryCategoryLabel(category), BrandText::heading(16)), 1);
        head->addWidget(new GlassBadge(QString::number(it->size()), kTracker));
        m_trackers->addLayout(head);
        for (const ThirdPartyLibrary &library : *it)
            m_trackers->addWidget(libraryCard(library, kTracker, QStringLiteral("radar")));
        m_trackers->addSpacing(24);
    }
    m_trackers->addStretch();

    const auto &categories = m_provider.libraryCategories();
    if (categories.isEmpty()) {
        m_libraries->addWidget(emptyState(QStringLiteral("file_text"), QStringLiteral("No Libraries Found"),
                                          QStringLiteral("Scan your apps to see detected libraries"),
                                          mutedInk()));
    }
    for (auto it = categories.begin(); it != categories.end(); ++it) {
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        auto *head = new QHBoxLayout;
        head->addWidget(new BrandTextLabel(it.key(), BrandText::title()), 1);
        head->addWidget(new GlassBadge(QString::number(it->size()), AppColors::accentInk()));
        column->addLayout(head);
        for (const ThirdPartyLibrary &library : *it)
            column->addWidget(new BrandTextLabel(library.name, BrandText::body(13, mutedInk())));
        m_libraries->addWidget(new GlassCard(box));
    }
    m_libraries->addStretch();
}

} // namespace kav::app
