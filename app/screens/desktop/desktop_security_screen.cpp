#include "screens/desktop/desktop_security_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "platform/url_launcher.h"
#include "presentation/icons/icon_set.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/kit/state_view.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/app_sheet.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_badge.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/glass_section_header.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/icon_boxes.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/pressable.h"
#include "presentation/widgets/sheet_panel.h"
#include "screens/desktop/code_signing_tab.h"
#include "screens/desktop/desktop_parts.h"
#include "screens/desktop/firewall_tab.h"
#include "services/desktop/desktop_scan_config.h"
#include "services/desktop/tool_runner.h"
#include "services/desktop/windows_host.h"

#include <QDebug>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>

namespace kav::app {

namespace {

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Out of the page at once: until the deferred delete runs, a replaced card would still
            // sit over its successor and take its clicks.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout *child = item->layout())
            clearLayout(child);
        delete item;
    }
}

BrandTextLabel *text(const QString &content, const TextStyle &style, bool wrap = false)
{
    auto *label = new BrandTextLabel(content, style);
    label->setWordWrap(wrap);
    // A rich-text label takes the mouse release of a click that began on it, so a tappable card
    // around it never saw its taps; only a selectable label (see below) takes the mouse.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A one-line label that gives way to its neighbours instead of widening the card (long paths).
BrandTextLabel *squeezable(BrandTextLabel *label)
{
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(1);
    return label;
}

TextStyle muted(double size)
{
    return BrandText::body(size, mutedInk());
}

QWidget *iconButton(const QString &icon, const QString &tooltip, std::function<QColor()> ink, double size,
                    std::function<void()> onClick)
{
    const bool enabled = bool(onClick);
    auto *button = new IconButton(icon, size, std::move(ink), std::move(onClick));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setEnabled(enabled);
    return button;
}

QWidget *row(std::initializer_list<QWidget *> widgets, int stretchAt = -1, int spacing = 12)
{
    auto *holder = new QWidget;
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    int index = 0;
    for (QWidget *widget : widgets)
        layout->addWidget(widget, index++ == stretchAt ? 1 : 0);
    return holder;
}

QWidget *column(std::initializer_list<QWidget *> widgets, int spacing = 2)
{
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *widget : widgets)
        if (widget)
            layout->addWidget(widget);
    return holder;
}

GlassCard *card(QWidget *child, std::optional<QColor> tint = std::nullopt, bool margin = true,
                std::function<void()> onTap = {})
{
    GlassCard::Params params;
    params.tintColor = tint;
    params.onTap = std::move(onTap);
    if (!margin)
        params.margin = {};
    return new GlassCard(child, params);
}

QWidget *spinner()
{
    auto *bar = new QProgressBar;
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(24, 6);
    return bar;
}

QWidget *gap(int height)
{
    auto *spacer = new QWidget;
    spacer->setFixedHeight(height);
    return spacer;
}

QWidget *statCard(const QString &label, int value, const QColor &color)
{
    GlassContainer::Params params;
    params.padding = {16, 16, 16, 16};
    return new GlassContainer(
        column({text(QString::number(value), BrandText::heading(28, color)), gap(4), text(label, muted(12))}),
        params);
}

// Centres the icons of an empty-state column; its texts centre themselves and keep the full width
// to wrap in.
void centreIcons(QWidget *holder)
{
    for (DuotoneIcon *icon : holder->findChildren<DuotoneIcon *>(Qt::FindDirectChildrenOnly))
        holder->layout()->setAlignment(icon, Qt::AlignHCenter);
    for (QLabel *label : holder->findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
        label->setAlignment(Qt::AlignHCenter);
}

QWidget *emptyState(const QString &title, const QString &message, const QString &icon)
{
    auto *holder =
        column({gap(32), new DuotoneIcon(icon, 48, AppColors::withOpacity(mutedInk(), 0.7)), gap(16),
                text(title, BrandText::title()), gap(8), text(message, muted(13), true), gap(32)},
               0);
    for (QLabel *label : holder->findChildren<QLabel *>())
        label->setAlignment(Qt::AlignHCenter);
    centreIcons(holder);
    return holder;
}

QWidget *notesCard(const QString &title, const QStringList &notes)
{
    auto *body = column({text(title, BrandText::body(14, surfaceInk(), 700)), gap(6)});
    for (const QString &note : notes)
        body->layout()->addWidget(text(QStringLiteral("\u2022 ") + note, muted(11), true));
    return card(body, argb(Palette::pink), false);
}

QScrollArea *tabScroll(QVBoxLayout *&column)
{
    auto *content = new QWidget;
    column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return makePageScroll(content, QMargins(16, 12, 16, 96));
}

QCoro::Task<std::optional<QString>> noFailure()
{
    co_return std::nullopt;
}

QCoro::Task<> openExportFolder(QUrl folder)
{
    const bool opened = co_await UrlLauncher::launch(folder);
    if (!opened)
        qDebug().noquote() << "[DesktopSecurity] no file manager opened the export folder";
}

QString environmentOr(const QString &fallback)
{
    const WindowsHost &host = WindowsHost::instance();
    if (auto home = host.variable(QStringLiteral("HOME")))
        return *home;
    return host.variableOr(QStringLiteral("USERPROFILE"), fallback);
}

} // namespace

QString quarantineLocationText()
{
    return environmentOr(QStringLiteral("~")) + QStringLiteral("/.kavandor/quarantine");
}

DesktopSecurityScreen::DesktopSecurityScreen(DesktopSecurityProvider &provider, bool embedded,
                                             QWidget *parent)
    : DesktopSecurityScreen(provider, HostTabs{}, embedded, parent)
{
}

DesktopSecurityScreen::DesktopSecurityScreen(DesktopSecurityProvider &provider, HostTabs hostTabs,
                                             bool embedded, QWidget *parent)
    : QWidget(parent), m_provider(provider)
{
    setObjectName(QStringLiteral("desktopSecurityScreen"));

    QList<GlassTab> tabs;
    tabs.append({QStringLiteral("Persistence"), QStringLiteral("laptop"), tabScroll(m_persistence)});
    if (hostTabs.codeSigning) {
        // The programs the persistence entries start are the ones whose signatures are checked.
        QPointer<DesktopSecurityProvider> items(&m_provider);
        tabs.append({QStringLiteral("Code Signing"), QStringLiteral("shield"),
                     new CodeSigningTab(*hostTabs.codeSigning, [items] {
                         QStringList commands;
                         if (items) {
                             for (const auto &item : items->items())
                                 commands.append(item.command.value_or(QString()));
                         }
                         return commands;
                     })});
    }
    if (hostTabs.firewall) {
        m_firewallTab = new FirewallTab(*hostTabs.firewall);
        tabs.append({QStringLiteral("Firewall"), QStringLiteral("link_round"), m_firewallTab});
    }
    tabs.append({QStringLiteral("Network"), QStringLiteral("wi_fi_router"), tabScroll(m_network)});
    tabs.append({QStringLiteral("Browser"), QStringLiteral("globe"), tabScroll(m_browser)});
    m_quarantineIndex = int(tabs.size());
    tabs.append({QStringLiteral("Quarantine"), QStringLiteral("danger_circle"), tabScroll(m_quarantine)});

    GlassTabPage::Options options;
    options.searchHint = QStringLiteral("Search devices...");
    // In the shell the tab bar sits on top; opened from the settings hub it is a page of its own.
    options.embedded = embedded;
    QPointer<DesktopSecurityScreen> self(this);
    options.actions = {
        iconButton(QStringLiteral("download_minimalistic"), QStringLiteral("Export Results"), surfaceInk, 22,
                   [self] {
                       if (self)
                           self->exportResults();
                   }),
        iconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"), surfaceInk, 22, [self] {
            if (self && !self->m_isScanning)
                startDetached(self->runScan(), "DesktopSecurityScreen.runScan");
        })};
    m_page = new GlassTabPage(QStringLiteral("Desktop Security"), tabs, true, options);
    auto *layout = new QVBoxLayout(this);
    // In the shell the page sits below the shell's floating header.
    layout->setContentsMargins(0, embedded ? kEmbeddedTopOffset : 0, 0, 0);
    layout->addWidget(m_page);

    connect(&m_provider, &DesktopSecurityProvider::changed, this, &DesktopSecurityScreen::rebuild);
    followBrightness(this, [this] { rebuild(); });
    connect(m_page, &GlassTabPage::currentIndexChanged, this, [this](int index) {
        if (index == m_quarantineIndex)
            startDetached(reloadQuarantine(), "DesktopSecurityScreen.reloadQuarantine");
    });
    startDetached(loadData(), "DesktopSecurityScreen.loadData");
}

void DesktopSecurityScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    // After the first frame: the cache restore and, when the user wants it, a scan.
    QTimer::singleShot(0, this, [this] { startDetached(start(), "DesktopSecurityScreen.start"); });
}

QCoro::Task<> DesktopSecurityScreen::start()
{
    QPointer<DesktopSecurityScreen> self(this);
    const DesktopScanConfig config = DesktopScanConfig::load();
    if (!config.autoStartup) {
        startDetached(m_provider.init(), "DesktopSecurityProvider.init");
        co_return;
    }
    // A scan of the last hour restored from the cache stands in for the scan on opening.
    co_await m_provider.init();
    if (!self || m_isScanning || m_provider.isScanning())
        co_return;
    if (m_provider.scanOnOpen(config)) {
        co_await runScan();
        co_return;
    }
    showScanned(m_provider.items());
}

void DesktopSecurityScreen::showScanned(const QList<DesktopPersistenceItem> &items)
{
    m_persistenceItems.clear();
    for (const DesktopPersistenceItem &item : items)
        m_persistenceItems.append(PersistenceItem::fromScanned(item));
    m_listFromScan = true;
    rebuild();
}

QCoro::Task<> DesktopSecurityScreen::loadData()
{
    QPointer<DesktopSecurityScreen> self(this);
    QPointer<DesktopSecurityProvider> provider(&m_provider);
    m_isLoading = true;
    m_error.reset();
    rebuild();

    // The firewall tab reads its state and the server rules beside the collectors below; a failed
    // rule list joins this load's failures.
    QCoro::Task<std::optional<QString>> firewallLoad =
        m_firewallTab ? m_firewallTab->loadDataReportingFailure() : noFailure();
    QStringList failures;
    try {
        if (provider)
            co_await provider->loadHostNetworkConnections();
    } catch (const std::exception &error) {
        qDebug().noquote() << "[DesktopSecurity] connection collection failed:" << error.what();
    }
    try {
        if (provider)
            co_await provider->loadHostBrowserExtensions();
    } catch (const std::exception &error) {
        qDebug().noquote() << "[DesktopSecurity] extension collection failed:" << error.what();
    }
    PersistenceList persistence;
    // (not in a conditional expression: GCC 12 miscompiles a co_await there)
    if (provider)
        persistence = co_await provider->fetchPersistenceItems();
    if (persistence.failure)
        failures.append(QStringLiteral("persistence: ") + *persistence.failure);
    const std::optional<QString> firewallFailure = co_await firewallLoad;
    if (firewallFailure)
        failures.append(QStringLiteral("firewall: ") + *firewallFailure);
    if (!self)
        co_return;
    // The backend's list fills the list unless a scan of this computer already did.
    if (!m_listFromScan)
        m_persistenceItems = persistence.items;
    if (!failures.isEmpty())
        m_error = QStringLiteral("Failed to load desktop security data \u2014 ") +
                  failures.join(QStringLiteral("; "));
    m_isLoading = false;
    rebuild();
}

QCoro::Task<> DesktopSecurityScreen::runScan()
{
    QPointer<DesktopSecurityScreen> self(this);
    m_isScanning = true;
    rebuild();
    try {
        const DesktopScanResult result = co_await m_provider.runFullScan();
        if (!self)
            co_return;
        m_isScanning = false;
        // A scan that checked nothing leaves the list as it was.
        if (result.score())
            showScanned(result.items);
        else
            rebuild();
        showMessage(result.summaryText(), result.coverage == ScanCoverage::complete ? argb(Palette::lime)
                                          : result.coverage == ScanCoverage::failed ? argb(Palette::coralRed)
                                                                                    : argb(Palette::pink));
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        m_isScanning = false;
        rebuild();
        showMessage(QStringLiteral("Scan failed: ") + QString::fromUtf8(error.what()),
                    argb(Palette::coralRed));
    }
}

void DesktopSecurityScreen::exportResults()
{
    if (const auto refusal = m_provider.exportRefusal()) {
        showMessage(*refusal, argb(Palette::pink));
        return;
    }
    const OrderedJson report = m_provider.exportResults();
    try {
        const QString path = DesktopSecurityProvider::exportFilePath(Clock::instance().now());
        DesktopSecurityProvider::writeReport(path, report);
        // The folder opens in the desktop's file manager; nothing waits for it.
        const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
        SnackBarAction openFolder{
            QStringLiteral("Open Folder"), argb(Palette::nearBlack),
            [folder] { startDetached(openExportFolder(folder), "DesktopSecurityScreen.openFolder"); }};
        showMessage(QStringLiteral("Exported to ") + path, argb(Palette::lime), std::move(openFolder));
    } catch (const std::exception &error) {
        showMessage(QStringLiteral("Export failed: ") + QString::fromUtf8(error.what()),
                    argb(Palette::coralRed));
    }
}

void DesktopSecurityScreen::showMessage(const QString &message, const QColor &background,
                                        std::optional<SnackBarAction> action)
{
    m_lastMessage = message;
    Q_EMIT messageShown(message);
    if (!Navigator::of(this))
        return;
    if (action)
        showResultSnackBar(this, message, background, std::move(*action));
    else
        showResultSnackBar(this, message, background);
}

void DesktopSecurityScreen::rebuild()
{
    rebuildPersistence();
    rebuildNetwork();
    rebuildBrowser();
    rebuildQuarantine();
}

void DesktopSecurityScreen::rebuildPersistence()
{
    clearLayout(m_persistence);
    QPointer<DesktopSecurityScreen> self(this);
    const bool busy = m_isScanning || m_provider.isScanning();

    // Scanner card.
    auto *status =
        squeezable(text(m_provider.isScanning() ? m_provider.scanStatus()
                                                : QStringLiteral("Native scan for persistence mechanisms"),
                        muted(12)));
    QWidget *trailing =
        busy ? spinner()
             : static_cast<QWidget *>(new DuotoneIcon(QStringLiteral("play"), 24, AppColors::accentInk()));
    auto *scanner = column({row({new GlassSvgIconBox(QStringLiteral("radar"), argb(Palette::lime), 40, 20),
                                 column({text(QStringLiteral("Windows Persistence Scanner"),
                                              BrandText::body(15, surfaceInk(), 700)),
                                         status}),
                                 trailing},
                                1)},
                           8);
    if (m_provider.isScanning()) {
        auto *progress = new QProgressBar;
        progress->setRange(0, 1000);
        progress->setValue(int(m_provider.scanProgress() * 1000));
        progress->setTextVisible(false);
        progress->setFixedHeight(4);
        scanner->layout()->addWidget(progress);
    }
    std::function<void()> onTap;
    if (!busy)
        onTap = [self] {
            if (self && !self->m_isScanning && !self->m_provider.isScanning())
                startDetached(self->runScan(), "DesktopSecurityScreen.runScan");
        };
    m_persistence->addWidget(
        card(scanner, busy ? std::optional(argb(Palette::lime)) : std::nullopt, false, onTap));
    // What the last scan could not do is said beside its result, never shown as clean.
    if (const auto &last = m_provider.lastScanResult(); last && !busy) {
        if (last->coverage == ScanCoverage::notRun || last->coverage == ScanCoverage::failed) {
            auto *state = new StateView;
            state->setObjectName(QStringLiteral("scanState"));
            if (last->coverage == ScanCoverage::notRun)
                state->showUnavailable(last->notRunReason(), QStringLiteral("Not run on this system"));
            else
                state->showError(last->summaryText(), [self] {
                    if (self && !self->m_isScanning)
                        startDetached(self->runScan(), "DesktopSecurityScreen.runScan");
                });
            m_persistence->addWidget(gap(12));
            m_persistence->addWidget(state);
        } else if (last->coverage == ScanCoverage::partial) {
            QStringList notes;
            for (const ScanStageGap &stage : last->notChecked)
                notes.append(label(stage.stage) + QStringLiteral(": ") + stage.reason);
            m_persistence->addWidget(gap(12));
            m_persistence->addWidget(notesCard(QStringLiteral("Not checked on this system"), notes));
        }
    }

    int suspicious = 0;
    for (const PersistenceItem &item : std::as_const(m_persistenceItems))
        suspicious += item.isSuspicious() ? 1 : 0;
    m_persistence->addWidget(gap(24));
    m_persistence->addWidget(
        row({statCard(QStringLiteral("Suspicious"), suspicious, AppColors::errorInk()),
             statCard(QStringLiteral("Safe"), int(m_persistenceItems.size()) - suspicious,
                      AppColors::accentInk())},
            -1));
    if (m_error) {
        m_persistence->addWidget(gap(24));
        auto *retry = iconButton(QStringLiteral("refresh"), QStringLiteral("Retry"), surfaceInk, 20, [self] {
            if (self)
                startDetached(self->loadData(), "DesktopSecurityScreen.loadData");
        });
        m_persistence->addWidget(card(
            row({new DuotoneIcon(QStringLiteral("danger_circle"), 24, AppColors::errorInk()),
                 column({text(QStringLiteral("Error Loading Data"), BrandText::body(14, surfaceInk(), 700)),
                         text(*m_error, muted(12), true)}),
                 retry},
                1),
            argb(Palette::coralRed), false));
    }
    m_persistence->addWidget(gap(24));
    m_persistence->addWidget(new GlassSectionHeader(QStringLiteral("Startup Items & Services")));
    if (m_persistenceItems.isEmpty() && !m_isLoading && !m_isScanning)
        m_persistence->addWidget(emptyState(
            QStringLiteral("No Persistence Items"),
            QStringLiteral("Run a scan to detect startup items and services."), QStringLiteral("radar")));
    for (const PersistenceItem &item : std::as_const(m_persistenceItems)) {
        const bool bad = item.isSuspicious();
        const QColor tone = desktop_ui::persistenceTone(bad);
        auto *path =
            squeezable(text(item.path, BrandText::mono(10, AppColors::withOpacity(mutedInk(), 0.7))));
        auto *body = column({squeezable(text(item.name, BrandText::body(14, surfaceInk(), 700))),
                             squeezable(text(item.type, muted(11))), gap(4), path});
        m_persistence->addWidget(
            card(row({new GlassSvgIconBox(persistenceIcon(item.type), tone, 40, 20), body,
                      new GlassBadge(bad ? QStringLiteral("Suspicious") : QStringLiteral("Safe"), tone, 10)},
                     1),
                 bad ? std::optional(argb(Palette::coralRed)) : std::nullopt, true, [self, item] {
                     if (self)
                         self->showDetails(item);
                 }));
    }
    m_persistence->addWidget(gap(24));
    m_persistence->addWidget(new GlassSectionHeader(QStringLiteral("Scan Coverage")));
    for (const ScanCoverageRow &coverage : m_provider.scanCoverage()) {
        QWidget *mark = coverage.checked
                            ? static_cast<QWidget *>(
                                  new DuotoneIcon(QStringLiteral("check_circle"), 24, AppColors::accentInk()))
                            : new GlassBadge(QStringLiteral("not checked"), AppColors::amberInk(), 10);
        mark->setToolTip(coverage.reason);
        m_persistence->addWidget(card(row(
            {new GlassSvgIconBox(coverage.icon, coverage.checked ? argb(Palette::lime) : mutedInk(), 36, 20),
             text(coverage.label, BrandText::body(14, surfaceInk(), 500)), mark},
            1)));
    }
    m_persistence->addStretch(1);
}

void DesktopSecurityScreen::showDetails(const PersistenceItem &item)
{
    const bool bad = item.isSuspicious();
    const QColor tone = desktop_ui::persistenceTone(bad);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(
        row({new GlassBadge(bad ? QStringLiteral("Suspicious") : QStringLiteral("Safe"), tone, 10)}, -1));
    layout->addWidget(gap(24));
    auto *rows = column({}, 0);
    auto detail = [&](const QString &label, const QString &value) {
        auto *valueLabel = text(value, BrandText::body(14, surfaceInk(), 500), true);
        valueLabel->setAlignment(Qt::AlignRight);
        auto *line = row({text(label, muted(14)), valueLabel}, 1);
        line->layout()->setContentsMargins(0, 6, 0, 6);
        rows->layout()->addWidget(line);
    };
    detail(QStringLiteral("Type"), item.type);
    detail(QStringLiteral("Status"), item.enabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
    detail(QStringLiteral("Run at Load"), item.runAtLoad ? QStringLiteral("Yes") : QStringLiteral("No"));
    detail(QStringLiteral("Risk Level"), desktop_ui::persistenceRiskText(item.risk));
    if (item.codeSigning)
        detail(QStringLiteral("Code Signing"), *item.codeSigning);
    layout->addWidget(new GlassContainer(rows));
    layout->addWidget(gap(16));
    layout->addWidget(text(QStringLiteral("Path"), BrandText::body(14, surfaceInk(), 700)));
    layout->addWidget(gap(8));
    auto *path = text(item.path, BrandText::mono(12, mutedInk()), true);
    path->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    path->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    layout->addWidget(new GlassContainer(path));
    if (!item.riskReasons.isEmpty()) {
        layout->addWidget(gap(16));
        layout->addWidget(text(QStringLiteral("Risk Reasons"), BrandText::body(14, surfaceInk(), 700)));
        layout->addWidget(gap(8));
        auto *reasons = column({}, 4);
        for (const QString &reason : item.riskReasons)
            reasons->layout()->addWidget(
                text(QStringLiteral("\u2022 ") + reason, BrandText::body(13, AppColors::errorInk()), true));
        layout->addWidget(new GlassContainer(reasons));
    }
    layout->addWidget(gap(24));
    QPointer<DesktopSecurityScreen> self(this);
    if (bad) {
        auto *button = new BrandButton(
            QStringLiteral("Quarantine"),
            [self, item, content] {
                if (Navigator *navigator = Navigator::of(content))
                    navigator->pop();
                if (self)
                    startDetached(self->quarantine(item), "DesktopSecurityScreen.quarantine");
            },
            BrandButtonVariant::destructive, true);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    // The sheet's own surface behind the details, in either theme.
    auto *scroll =
        new SheetFrame(item.name, new GlassSvgIconBox(persistenceIcon(item.type), tone, 56, 20), content);
    startDetached(
        [](QPointer<DesktopSecurityScreen> screen, QWidget *sheet) -> QCoro::Task<> {
            if (screen)
                co_await showAppSheet(screen, sheet, 0.6, QStringLiteral("persistenceDetails"));
        }(self, scroll),
        "DesktopSecurityScreen.showDetails");
}

QCoro::Task<> DesktopSecurityScreen::quarantine(PersistenceItem entry)
{
    QPointer<DesktopSecurityScreen> self(this);
    // Only the provider's own scanned entries are acted on; it refuses anything else with a reason.
    DesktopPersistenceItem target;
    target.id = entry.id;
    target.name = entry.name;
    target.path = entry.path;
    target.type = entry.type;
    target.typeDisplayName = entry.type;
    target.risk = WindowsItemRisk::high;
    const bool done = co_await m_provider.disableItem(target);
    if (!self)
        co_return;
    if (done) {
        m_persistenceItems.removeIf([&entry](const PersistenceItem &item) { return item.id == entry.id; });
        rebuild();
        showMessage(entry.name + QStringLiteral(" has been quarantined"), argb(Palette::lime));
    } else {
        showMessage(QStringLiteral("Failed to quarantine ") + entry.name + QStringLiteral(". ") +
                        m_provider.error().value_or(QString()),
                    argb(Palette::coralRed));
    }
}

void DesktopSecurityScreen::rebuildNetwork()
{
    clearLayout(m_network);
    QPointer<DesktopSecurityScreen> self(this);
    const auto &connections = m_provider.hostNetworkConnections();
    const bool loading = m_provider.isLoadingHostNetwork();
    QWidget *trailing =
        loading ? spinner()
                : iconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"), surfaceInk, 20, [self] {
                      if (self)
                          startDetached(self->m_provider.loadHostNetworkConnections(),
                                        "DesktopSecurityProvider.loadHostNetworkConnections");
                  });
    const QString source = m_provider.hostNetworkSource();
    m_network->addWidget(card(
        row({new GlassSvgIconBox(QStringLiteral("wi_fi_router"), argb(Palette::lime), 48, 24),
             column({text(loading ? QStringLiteral("Collecting\u2026")
                                  : QStringLiteral("%1 Connections on This Device").arg(connections.size()),
                          BrandText::title({.size = 18})),
                     text(source.isEmpty() ? QStringLiteral("Tap refresh to collect network connections")
                                           : QStringLiteral("Source: ") + source,
                          muted(12), true)}),
             trailing},
            1),
        std::nullopt, false));
    if (!m_provider.hostNetworkErrors().isEmpty()) {
        m_network->addWidget(gap(12));
        m_network->addWidget(notesCard(QStringLiteral("Collection Notes"), m_provider.hostNetworkErrors()));
    }
    m_network->addWidget(gap(12));
    if (connections.isEmpty() && !loading) {
        auto *line = text(m_provider.hostNetworkErrors().isEmpty()
                              ? QStringLiteral("No connections collected yet \u2014 tap refresh")
                              : QStringLiteral("Collection failed \u2014 see notes above"),
                          muted(13), true);
        line->setAlignment(Qt::AlignCenter);
        GlassCard::Params params;
        params.padding = {24, 24, 24, 24};
        m_network->addWidget(new GlassCard(line, params));
    }
    for (const HostNetworkConnection &connection : connections) {
        const bool flagged = connection.flagged();
        QString where;
        if (!connection.remoteAddress.isEmpty()) {
            where = connection.remoteAddress;
            if (connection.remotePort >= 1)
                where += u':' + QString::number(connection.remotePort);
        } else {
            where = QStringLiteral("local port ") + QString::number(connection.localPort);
        }
        where += QStringLiteral(" (") + connection.protocol + u')';
        auto *body =
            column({squeezable(text(connection.processName.value_or(QStringLiteral("Unknown process")),
                                    BrandText::body(14, surfaceInk(), 500))),
                    squeezable(text(where, muted(12)))});
        if (!connection.threatTags.isEmpty())
            body->layout()->addWidget(text(connection.threatTags.join(QStringLiteral(", ")),
                                           BrandText::body(11, AppColors::errorInk())));
        QWidget *badge = nullptr;
        if (!connection.state.isEmpty()) {
            const bool established = connection.state == QStringLiteral("ESTABLISHED") ||
                                     connection.state == QStringLiteral("ESTAB");
            badge = new GlassBadge(connection.state, established ? argb(Palette::lime) : mutedInk(), 10);
        } else {
            badge = new QWidget;
        }
        m_network->addWidget(
            card(row({new GlassSvgIconBox(flagged ? QStringLiteral("danger_triangle")
                                                  : QStringLiteral("link_round"),
                                          flagged ? argb(Palette::coralRed) : argb(Palette::lime), 40, 20),
                      body, badge},
                     1),
                 flagged ? std::optional(argb(Palette::coralRed)) : std::nullopt));
    }
    m_network->addStretch(1);
}

void DesktopSecurityScreen::rebuildBrowser()
{
    clearLayout(m_browser);
    QPointer<DesktopSecurityScreen> self(this);
    const auto &summary = m_provider.hostBrowserExtensions();
    const bool loading = m_provider.isLoadingHostExtensions();
    const int total = summary ? summary->total : 0;
    const int highRisk = summary ? summary->highRisk : 0;
    const QColor tone = highRisk >= 1 ? argb(Palette::pink) : argb(Palette::lime);
    QWidget *trailing =
        loading ? spinner()
                : iconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"), surfaceInk, 20, [self] {
                      if (self)
                          startDetached(self->m_provider.loadHostBrowserExtensions(),
                                        "DesktopSecurityProvider.loadHostBrowserExtensions");
                  });
    const QString risk = highRisk < 1 ? QStringLiteral("No high-risk extensions")
                                      : QStringLiteral("%1 high-risk extension%2 detected")
                                            .arg(highRisk)
                                            .arg(highRisk >= 2 ? QStringLiteral("s") : QString());
    const QString source =
        summary ? summary->source : QStringLiteral("Filesystem scan of browser profiles on this device");
    m_browser->addWidget(
        card(row({new GlassSvgIconBox(QStringLiteral("globe"), tone, 48, 24),
                  column({text(loading ? QStringLiteral("Scanning\u2026")
                                       : QStringLiteral("%1 Extensions Found").arg(total),
                               BrandText::title({.size = 18})),
                          text(risk, muted(13)), gap(2),
                          text(source, BrandText::body(11, AppColors::withOpacity(mutedInk(), 0.7)), true)}),
                  trailing},
                 1),
             highRisk >= 1 ? std::optional(argb(Palette::pink)) : std::nullopt, false));
    if (summary && !summary->errors.isEmpty()) {
        m_browser->addWidget(gap(12));
        m_browser->addWidget(notesCard(QStringLiteral("Scan Notes"), summary->errors));
    }
    m_browser->addWidget(gap(12));
    if (summary && !summary->byBrowser.isEmpty()) {
        m_browser->addWidget(text(QStringLiteral("By Browser"), BrandText::title()));
        m_browser->addWidget(gap(12));
        auto *badges = new QWidget;
        auto *badgeRow = new QHBoxLayout(badges);
        badgeRow->setContentsMargins(0, 0, 0, 0);
        badgeRow->setSpacing(8);
        for (const auto &[browser, count] : summary->byBrowser)
            badgeRow->addWidget(
                new GlassBadge(QStringLiteral("%1: %2").arg(browser).arg(count), argb(Palette::lime)));
        badgeRow->addStretch(1);
        m_browser->addWidget(badges);
        m_browser->addWidget(gap(24));
    }
    if (!summary || summary->extensions.isEmpty()) {
        auto *empty = column({new DuotoneIcon(QStringLiteral("globe"), 48, mutedInk()), gap(12),
                              text(QStringLiteral("No extensions data"), muted(14)), gap(4),
                              text(QStringLiteral("Tap refresh to scan browser extensions"),
                                   BrandText::body(12, AppColors::withOpacity(mutedInk(), 0.7)))},
                             0);
        centreIcons(empty);
        GlassCard::Params params;
        params.padding = {24, 24, 24, 24};
        m_browser->addWidget(new GlassCard(empty, params));
    } else {
        for (const BrowserExtension &extension : summary->extensions) {
            const desktop_ui::ExtensionRiskLook look = desktop_ui::extensionRiskLook(extension.riskLevel);
            const bool danger = look.danger;
            QString subtitle = extension.browser;
            if (!extension.version.isEmpty())
                subtitle += QStringLiteral(" v") + extension.version;
            m_browser->addWidget(
                card(row({new GlassSvgIconBox(danger ? QStringLiteral("danger_triangle")
                                                     : QStringLiteral("verified_check"),
                                              danger ? argb(Palette::coralRed) : argb(Palette::lime), 40, 20),
                          column({text(extension.name.isEmpty() ? QStringLiteral("Unknown") : extension.name,
                                       BrandText::body(14, surfaceInk(), 500)),
                                  squeezable(text(subtitle, muted(12)))}),
                          new GlassBadge(wireString(extension.riskLevel), look.badge, 10)},
                         1),
                     danger ? std::optional(argb(Palette::coralRed)) : std::nullopt));
        }
    }
    m_browser->addStretch(1);
}

QCoro::Task<> DesktopSecurityScreen::reloadQuarantine()
{
    QPointer<DesktopSecurityScreen> self(this);
    const int load = ++m_quarantineLoad;
    const QList<QuarantinedItem> items = co_await m_provider.getQuarantinedItems();
    if (!self || load != m_quarantineLoad)
        co_return;
    m_quarantined = items;
    rebuildQuarantine();
}

void DesktopSecurityScreen::rebuildQuarantine()
{
    clearLayout(m_quarantine);
    QPointer<DesktopSecurityScreen> self(this);
    const int count = int(m_quarantined.size());
    QWidget *refresh =
        count == 0
            ? new QWidget
            : iconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"), surfaceInk, 20, [self] {
                  if (self)
                      startDetached(self->reloadQuarantine(), "DesktopSecurityScreen.reloadQuarantine");
              });
    m_quarantine->addWidget(
        card(row({new GlassSvgIconBox(QStringLiteral("danger_circle"),
                                      count == 0 ? argb(Palette::lime) : argb(Palette::pink), 48, 24),
                  column({text(QStringLiteral("Quarantine"), BrandText::title({.size = 18})),
                          text(count == 0 ? QStringLiteral("No items in quarantine")
                                          : QStringLiteral("%1 item%2 quarantined")
                                                .arg(count)
                                                .arg(count == 1 ? QString() : QStringLiteral("s")),
                               muted(13))}),
                  refresh},
                 1)));
    m_quarantine->addWidget(
        card(row({new DuotoneIcon(QStringLiteral("info_circle"), 20, AppColors::accentInk()),
                  text(QStringLiteral("Quarantined items are disabled and moved to a safe "
                                      "location. You can restore them if needed."),
                       muted(13), true)},
                 1)));
    auto *location = text(quarantineLocationText(), BrandText::mono(12, mutedInk()), true);
    location->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    location->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_quarantine->addWidget(card(
        column({text(QStringLiteral("Quarantine Location"), BrandText::body(14, surfaceInk(), 700)), gap(8),
                new GlassContainer(
                    row({new DuotoneIcon(QStringLiteral("folder"), 18, mutedInk()), location}, 1))})));
    if (count == 0) {
        auto *empty =
            column({new DuotoneIcon(QStringLiteral("check_circle"), 48, AppColors::accentInk()), gap(12),
                    text(QStringLiteral("No Quarantined Items"), BrandText::title({.size = 18})), gap(4),
                    text(QStringLiteral("Items you quarantine from the Persistence tab will appear here."),
                         muted(13), true)},
                   0);
        for (QLabel *label : empty->findChildren<QLabel *>())
            label->setAlignment(Qt::AlignHCenter);
        centreIcons(empty);
        m_quarantine->addWidget(gap(24));
        m_quarantine->addWidget(empty);
    } else {
        m_quarantine->addWidget(gap(12));
        m_quarantine->addWidget(text(QStringLiteral("Quarantined Items"), BrandText::title()));
        m_quarantine->addWidget(gap(12));
        for (const QuarantinedItem &item : std::as_const(m_quarantined)) {
            const QString icon = item.serviceEntry    ? QStringLiteral("settings")
                                 : item.registryEntry ? QStringLiteral("code")
                                                      : QStringLiteral("danger_circle");
            const QString date = item.quarantineTime ? QStringLiteral("%1/%2/%3")
                                                           .arg(item.quarantineTime->date().day())
                                                           .arg(item.quarantineTime->date().month())
                                                           .arg(item.quarantineTime->date().year())
                                                     : QStringLiteral("Unknown date");
            auto *body = column({text(item.name, BrandText::body(14, surfaceInk(), 700)),
                                 text(item.typeLabel, muted(12)),
                                 text(QStringLiteral("Quarantined ") + date,
                                      BrandText::body(12, AppColors::secondaryInk()))});
            if (!item.restorePath.isEmpty())
                body->layout()->addWidget(
                    squeezable(text(item.restorePath, BrandText::mono(11, mutedInk()))));
            QWidget *restore = nullptr;
            if (item.canAutoRestore())
                restore = iconButton(
                    QStringLiteral("refresh"), QStringLiteral("Restore"),
                    [] { return AppColors::accentInk(); }, 20,
                    [self, item] {
                        if (self)
                            startDetached(self->restore(item), "DesktopSecurityScreen.restore");
                    });
            else
                restore = iconButton(
                    QStringLiteral("refresh"),
                    item.registryEntry
                        ? QStringLiteral("No registry backup exists for this item \u2014 it must be "
                                         "restored manually")
                        : QStringLiteral("Cannot auto-restore"),
                    mutedInk, 20, {});
            auto *remove = iconButton(
                QStringLiteral("trash_bin_minimalistic"), QStringLiteral("Delete Permanently"),
                [] { return AppColors::errorInk(); }, 20,
                [self, item] {
                    if (self)
                        startDetached(self->remove(item), "DesktopSecurityScreen.remove");
                });
            m_quarantine->addWidget(card(
                row({new GlassSvgIconBox(icon, argb(Palette::pink), 40, 20), body, restore, remove}, 1)));
        }
    }
    m_quarantine->addStretch(1);
}

QCoro::Task<> DesktopSecurityScreen::restore(QuarantinedItem item)
{
    QPointer<DesktopSecurityScreen> self(this);
    ConfirmSheetArgs args;
    args.title = QStringLiteral("Restore Item?");
    QString message = QStringLiteral("Are you sure you want to restore \"%1\"?").arg(item.name);
    if (!item.restorePath.isEmpty())
        message += QStringLiteral("\n\nWill restore to:\n") + item.restorePath;
    args.message = message + QStringLiteral("\n\nThis will re-enable the persistence mechanism.");
    args.confirmLabel = QStringLiteral("Restore");
    args.destructive = false;
    const bool confirmed = co_await showConfirmSheet(this, args);
    if (!confirmed || !self)
        co_return;
    const bool done = co_await m_provider.restoreItem(item.id);
    if (!self)
        co_return;
    if (done) {
        showMessage(item.name + QStringLiteral(" has been restored"), argb(Palette::lime));
        co_await reloadQuarantine();
    } else {
        showMessage(QStringLiteral("Failed to restore ") + item.name + QStringLiteral(": ") +
                        m_provider.error().value_or(QStringLiteral("Unknown error")),
                    argb(Palette::coralRed));
    }
}

QCoro::Task<> DesktopSecurityScreen::remove(QuarantinedItem item)
{
    QPointer<DesktopSecurityScreen> self(this);
    ConfirmSheetArgs args;
    args.title = QStringLiteral("Delete Permanently?");
    args.message =
        QStringLiteral("Are you sure you want to permanently delete \"%1\"? This action cannot be undone.")
            .arg(item.name);
    args.confirmLabel = QStringLiteral("Delete");
    const bool confirmed = co_await showConfirmSheet(this, args);
    if (!confirmed || !self)
        co_return;
    const bool done = co_await m_provider.deleteQuarantinedItem(item.id);
    if (!self)
        co_return;
    if (done) {
        showMessage(item.name + QStringLiteral(" has been permanently deleted"), argb(Palette::lime));
        co_await reloadQuarantine();
    } else {
        showMessage(QStringLiteral("Failed to delete ") + item.name, argb(Palette::coralRed));
    }
}

} // namespace kav::app
