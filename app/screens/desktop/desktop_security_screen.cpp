#include "screens/desktop/desktop_security_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "platform/url_launcher.h"
#include "presentation/kit/layout.h"
#include "presentation/kit/state_view.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/app_sheet.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/sheet_panel.h"
#include "screens/desktop/code_signing_tab.h"
#include "screens/desktop/desktop_parts.h"
#include "screens/desktop/firewall_tab.h"
#include "services/desktop/desktop_scan_config.h"
#include "services/desktop/windows_host.h"
#include "utils/relative_time.h"

#include <QDebug>
#include <QFileInfo>
#include <QLayout>
#include <QTimer>
#include <QUrl>

#include <exception>

namespace kav::app {

namespace {

// Room above a part of a tab, in steps of the spacing scale.
Insets above(Gap gap)
{
    return {Gap::none, gap, Gap::none, Gap::none};
}

// A wrapped label the user can select (paths and folders).
QWidget *selectable(const QString &value, Ink ink)
{
    QWidget *shown = text(value, TextRole::mono, ink);
    if (auto *label = qobject_cast<BrandTextLabel *>(shown))
        label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return shown;
}

// One figure in its own card: its value large in `ink` over its muted label.
QWidget *figure(const QString &label, int value, const Ink &ink)
{
    return card(statRow({{label, QString::number(value), ink}}), Gap::lg);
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
    : FeatureScreen(QStringLiteral("desktopSecurityScreen"), parent), m_provider(provider)
{
    QList<Tab> tabs;
    tabs.append({QStringLiteral("Persistence"), QStringLiteral("laptop")});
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
    m_networkIndex = int(tabs.size());
    tabs.append({QStringLiteral("Network"), QStringLiteral("wi_fi_router")});
    m_browserIndex = int(tabs.size());
    tabs.append({QStringLiteral("Browser"), QStringLiteral("globe")});
    m_quarantineIndex = int(tabs.size());
    tabs.append({QStringLiteral("Quarantine"), QStringLiteral("danger_circle")});

    GlassTabPage::Options options;
    options.searchHint = QStringLiteral("Search devices...");
    // In the shell the tab bar sits on top; opened from the settings hub it is a page of its own.
    options.embedded = embedded;
    QPointer<DesktopSecurityScreen> self(this);
    options.actions = {iconButton(
                           QStringLiteral("download_minimalistic"), QStringLiteral("Export Results"),
                           [self] {
                               if (self)
                                   self->exportResults();
                           },
                           IconSize::medium),
                       iconButton(
                           QStringLiteral("refresh"), QStringLiteral("Refresh"),
                           [self] {
                               if (self && !self->m_isScanning)
                                   startDetached(self->runScan(), "DesktopSecurityScreen.runScan");
                           },
                           IconSize::medium)};
    setUpTabs(QStringLiteral("Desktop Security"), tabs, true, std::move(options), Gap::none);
    // In the shell the page sits below the shell's floating header.
    layout()->setContentsMargins(0, embedded ? kEmbeddedTopOffset : 0, 0, 0);

    watch(m_provider);
    followBrightness(this, [this] { requestRender(); });
    connect(tabPage(), &GlassTabPage::currentIndexChanged, this, [this](int index) {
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
    m_listKnown = true;
    refresh();
}

QCoro::Task<> DesktopSecurityScreen::loadData()
{
    QPointer<DesktopSecurityScreen> self(this);
    QPointer<DesktopSecurityProvider> provider(&m_provider);
    m_isLoading = true;
    m_error.reset();
    refresh();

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
    if (!m_listFromScan) {
        m_persistenceItems = persistence.items;
        m_listKnown = !persistence.failure;
    }
    if (!failures.isEmpty())
        m_error = QStringLiteral("Failed to load desktop security data \u2014 ") +
                  failures.join(QStringLiteral("; "));
    m_isLoading = false;
    refresh();
}

QCoro::Task<> DesktopSecurityScreen::runScan()
{
    QPointer<DesktopSecurityScreen> self(this);
    m_isScanning = true;
    refresh();
    try {
        const DesktopScanResult result = co_await m_provider.runFullScan();
        if (!self)
            co_return;
        m_isScanning = false;
        // A scan that checked nothing leaves the list as it was.
        if (result.score())
            showScanned(result.items);
        else
            refresh();
        showMessage(result.summaryText(), result.coverage == ScanCoverage::complete ? argb(Palette::lime)
                                          : result.coverage == ScanCoverage::failed ? argb(Palette::coralRed)
                                                                                    : argb(Palette::pink));
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        m_isScanning = false;
        refresh();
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

void DesktopSecurityScreen::empty(Column &column)
{
    desktop_ui::removeDeferred(column.content()->layout());
}

void DesktopSecurityScreen::render()
{
    renderPersistence(tab(0));
    renderNetwork(tab(m_networkIndex));
    renderBrowser(tab(m_browserIndex));
    renderQuarantine(tab(m_quarantineIndex));
}

void DesktopSecurityScreen::renderPersistence(Column &page)
{
    empty(page);
    QPointer<DesktopSecurityScreen> self(this);
    const bool busy = m_isScanning || m_provider.isScanning();

    // Scanner card.
    QList<Item> scanner{row(
        Gap::md,
        {iconTile(QStringLiteral("radar"), argb(Palette::lime), IconSize::medium),
         fill(column(Gap::xxs,
                     {text(QStringLiteral("Windows Persistence Scanner"), TextRole::strong),
                      text(m_provider.isScanning() ? m_provider.scanStatus()
                                                   : QStringLiteral("Native scan for persistence mechanisms"),
                           TextRole::label, Ink::muted, Wrap::oneLine)})),
         busy ? desktop_ui::busyIndicator() : icon(QStringLiteral("play"), IconSize::large, Ink::accent)})};
    if (m_provider.isScanning())
        scanner << progressBar(m_provider.scanProgress());
    std::function<void()> onTap;
    if (!busy)
        onTap = [self] {
            if (self && !self->m_isScanning && !self->m_provider.isScanning())
                startDetached(self->runScan(), "DesktopSecurityScreen.runScan");
        };
    page.add(card(column(Gap::sm, scanner), Gap::lg, onTap, busy ? argb(Palette::lime) : QColor()));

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
            page.add(padded(state, above(Gap::md)));
        } else if (last->coverage == ScanCoverage::partial) {
            QStringList notes;
            for (const ScanStageGap &stage : last->notChecked)
                notes.append(label(stage.stage) + QStringLiteral(": ") + stage.reason);
            page.add(padded(desktop_ui::notesCard(QStringLiteral("Not checked on this system"), notes),
                            above(Gap::md)));
        }
    }

    // Counts only of a list that came: a failed load is not "0 suspicious".
    if (m_listKnown) {
        int suspicious = 0;
        for (const PersistenceItem &item : std::as_const(m_persistenceItems))
            suspicious += item.isSuspicious() ? 1 : 0;
        page.add(
            padded(row(Gap::md, {fill(figure(QStringLiteral("Suspicious"), suspicious, Ink::danger)),
                                 fill(figure(QStringLiteral("Safe"),
                                             int(m_persistenceItems.size()) - suspicious, Ink::accent))}),
                   above(Gap::xxl)));
    }
    if (m_error) {
        QWidget *retry = iconButton(QStringLiteral("refresh"), QStringLiteral("Retry"), [self] {
            if (self)
                startDetached(self->loadData(), "DesktopSecurityScreen.loadData");
        });
        page.add(padded(
            card(row(Gap::md,
                     {icon(QStringLiteral("danger_circle"), IconSize::large, Ink::danger),
                      fill(column(Gap::xxs, {text(QStringLiteral("Error Loading Data"), TextRole::strong),
                                             text(*m_error, TextRole::label, Ink::muted)})),
                      retry}),
                 Gap::lg, {}, argb(Palette::coralRed)),
            above(Gap::xxl)));
    }
    page.add(padded(sectionHeader(QStringLiteral("Startup Items & Services")), above(Gap::xxl)));
    if (m_listKnown && m_persistenceItems.isEmpty() && !m_isLoading && !m_isScanning) {
        auto *none = new StateView;
        none->showEmpty(QStringLiteral("radar"), QStringLiteral("No Persistence Items"),
                        QStringLiteral("Run a scan to detect startup items and services."));
        page.add(none);
    }
    QList<Item> entries;
    for (const PersistenceItem &item : std::as_const(m_persistenceItems)) {
        const bool bad = item.isSuspicious();
        const QColor tone = desktop_ui::persistenceTone(bad);
        auto *body = column(Gap::xxs, {text(item.name, TextRole::strong, Ink::normal, Wrap::oneLine),
                                       text(item.type, TextRole::caption, Ink::muted, Wrap::oneLine),
                                       text(item.path, TextRole::mono, Ink::faint, Wrap::oneLine)});
        entries << card(
            row(Gap::md, {iconTile(persistenceIcon(item.type), tone, IconSize::medium), fill(body),
                          badge(bad ? QStringLiteral("Suspicious") : QStringLiteral("Safe"), tone)}),
            Gap::lg,
            [self, item] {
                if (self)
                    self->showDetails(item);
            },
            bad ? argb(Palette::coralRed) : QColor());
    }
    if (!entries.isEmpty())
        page.add(column(Gap::md, entries));

    QList<Item> rows;
    for (const ScanCoverageRow &coverage : m_provider.scanCoverage()) {
        QWidget *mark = coverage.checked ? icon(QStringLiteral("check_circle"), IconSize::large, Ink::accent)
                                         : badge(QStringLiteral("not checked"), AppColors::amberInk());
        mark->setToolTip(coverage.reason);
        rows << card(row(
            Gap::md,
            {iconTile(coverage.icon, coverage.checked ? argb(Palette::lime) : mutedInk(), IconSize::medium),
             fill(text(coverage.label, TextRole::strong)), mark}));
    }
    page.add(padded(column(Gap::md, {sectionHeader(QStringLiteral("Scan Coverage")), column(Gap::md, rows)}),
                    above(Gap::xxl)));
    page.addStretch();
}

void DesktopSecurityScreen::showDetails(const PersistenceItem &item)
{
    const bool bad = item.isSuspicious();
    const QColor tone = desktop_ui::persistenceTone(bad);
    QList<Item> rows;
    auto detail = [&](const QString &label, const QString &value) {
        QWidget *shown = text(value, TextRole::strong);
        if (auto *valueLabel = qobject_cast<BrandTextLabel *>(shown))
            valueLabel->setAlignment(Qt::AlignRight);
        rows << padded(row(Gap::md, {text(label, TextRole::body, Ink::muted), fill(shown)}),
                       Insets::symmetric(Gap::md, Gap::xs));
    };
    detail(QStringLiteral("Type"), item.type);
    detail(QStringLiteral("Status"), item.enabled ? QStringLiteral("Enabled") : QStringLiteral("Disabled"));
    detail(QStringLiteral("Run at Load"), item.runAtLoad ? QStringLiteral("Yes") : QStringLiteral("No"));
    detail(QStringLiteral("Risk Level"), desktop_ui::persistenceRiskText(item.risk));
    if (item.codeSigning)
        detail(QStringLiteral("Code Signing"), *item.codeSigning);

    QList<Item> parts{
        row(Gap::none, {badge(bad ? QStringLiteral("Suspicious") : QStringLiteral("Safe"), tone), stretch()}),
        padded(new GlassContainer(padded(column(Gap::none, rows), Insets::symmetric(Gap::none, Gap::xs))),
               above(Gap::xl)),
        text(QStringLiteral("Path"), TextRole::strong),
        new GlassContainer(padded(selectable(item.path, Ink::muted), Insets::symmetric(Gap::md, Gap::sm)))};
    if (!item.riskReasons.isEmpty()) {
        QList<Item> reasons;
        for (const QString &reason : item.riskReasons)
            reasons << text(QStringLiteral("\u2022 ") + reason, TextRole::small, Ink::danger);
        parts << text(QStringLiteral("Risk Reasons"), TextRole::strong)
              << new GlassContainer(padded(column(Gap::xs, reasons), Insets::symmetric(Gap::md, Gap::sm)));
    }
    QPointer<DesktopSecurityScreen> self(this);
    auto *content = column(Gap::sm, parts);
    static_cast<QBoxLayout *>(content->layout())->addStretch(1);
    // The sheet's own surface behind the details, in either theme; the details scroll above the
    // Quarantine button, which stays whole at the foot of the sheet.
    auto *scroll =
        new SheetFrame(item.name, iconTile(persistenceIcon(item.type), tone, IconSize::large), content);
    if (bad)
        scroll->addButton(new BrandButton(
            QStringLiteral("Quarantine"),
            [self, item, content] {
                if (Navigator *navigator = Navigator::of(content))
                    navigator->pop();
                if (self)
                    startDetached(self->quarantine(item), "DesktopSecurityScreen.quarantine");
            },
            BrandButtonVariant::destructive, true));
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
        refresh();
        showMessage(entry.name + QStringLiteral(" has been quarantined"), argb(Palette::lime));
    } else {
        showMessage(QStringLiteral("Failed to quarantine ") + entry.name + QStringLiteral(". ") +
                        m_provider.error().value_or(QString()),
                    argb(Palette::coralRed));
    }
}

void DesktopSecurityScreen::renderNetwork(Column &page)
{
    empty(page);
    QPointer<DesktopSecurityScreen> self(this);
    const auto &connections = m_provider.hostNetworkConnections();
    const bool loading = m_provider.isLoadingHostNetwork();
    QWidget *trailing = loading ? desktop_ui::busyIndicator()
                                : iconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"), [self] {
                                      if (self)
                                          startDetached(self->m_provider.loadHostNetworkConnections(),
                                                        "DesktopSecurityProvider.loadHostNetworkConnections");
                                  });
    const QString source = m_provider.hostNetworkSource();
    page.add(card(row(
        Gap::md,
        {iconTile(QStringLiteral("wi_fi_router"), argb(Palette::lime), IconSize::large),
         fill(column(Gap::xxs,
                     {text(loading ? QStringLiteral("Collecting\u2026")
                                   : QStringLiteral("%1 Connections on This Device").arg(connections.size()),
                           TextRole::pageTitle),
                      text(source.isEmpty() ? QStringLiteral("Tap refresh to collect network connections")
                                            : QStringLiteral("Source: ") + source,
                           TextRole::label, Ink::muted)})),
         trailing})));
    if (!m_provider.hostNetworkErrors().isEmpty())
        page.add(
            padded(desktop_ui::notesCard(QStringLiteral("Collection Notes"), m_provider.hostNetworkErrors()),
                   above(Gap::md)));
    if (connections.isEmpty() && !loading) {
        auto *none = new StateView;
        if (m_provider.hostNetworkErrors().isEmpty())
            none->showEmpty(QStringLiteral("wi_fi_router"),
                            QStringLiteral("No connections collected yet \u2014 tap refresh"), QString());
        else
            none->showError(QStringLiteral("Collection failed \u2014 see notes above"), [self] {
                if (self)
                    startDetached(self->m_provider.loadHostNetworkConnections(),
                                  "DesktopSecurityProvider.loadHostNetworkConnections");
            });
        page.add(padded(none, above(Gap::md)));
    }
    // The search narrows the list; the count above stays that of the whole device.
    const QString query = searchText().trimmed();
    QList<Item> entries;
    for (const HostNetworkConnection &connection : connections) {
        if (!connection.matches(query))
            continue;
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
        QList<Item> lines{text(connection.processName.value_or(QStringLiteral("Unknown process")),
                               TextRole::strong, Ink::normal, Wrap::oneLine),
                          text(where, TextRole::label, Ink::muted, Wrap::oneLine)};
        if (!connection.threatTags.isEmpty())
            lines << text(connection.threatTags.join(QStringLiteral(", ")), TextRole::caption, Ink::danger);
        QList<Item> parts{iconTile(flagged ? QStringLiteral("danger_triangle") : QStringLiteral("link_round"),
                                   flagged ? argb(Palette::coralRed) : argb(Palette::lime), IconSize::medium),
                          fill(column(Gap::xxs, lines))};
        if (!connection.state.isEmpty()) {
            const bool established = connection.state == QStringLiteral("ESTABLISHED") ||
                                     connection.state == QStringLiteral("ESTAB");
            parts << badge(connection.state, established ? argb(Palette::lime) : mutedInk());
        }
        entries << card(row(Gap::md, parts), Gap::lg, {}, flagged ? argb(Palette::coralRed) : QColor());
    }
    if (!entries.isEmpty()) {
        page.add(padded(column(Gap::md, entries), above(Gap::md)));
    } else if (!connections.isEmpty()) {
        auto *none = new StateView;
        none->setObjectName(QStringLiteral("connectionSearchState"));
        none->showEmpty(QStringLiteral("magnifer"), QStringLiteral("No Results"),
                        QStringLiteral("No connections match \"%1\"").arg(query));
        page.add(padded(none, above(Gap::md)));
    }
    page.addStretch();
}

void DesktopSecurityScreen::renderBrowser(Column &page)
{
    empty(page);
    QPointer<DesktopSecurityScreen> self(this);
    const auto &summary = m_provider.hostBrowserExtensions();
    const bool loading = m_provider.isLoadingHostExtensions();
    const int total = summary ? summary->total : 0;
    const int highRisk = summary ? summary->highRisk : 0;
    const QColor tone = highRisk >= 1 ? argb(Palette::pink) : argb(Palette::lime);
    QWidget *trailing = loading ? desktop_ui::busyIndicator()
                                : iconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"), [self] {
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
    page.add(card(row(Gap::md, {iconTile(QStringLiteral("globe"), tone, IconSize::large),
                                fill(column(Gap::xxs, {text(loading ? QStringLiteral("Scanning\u2026")
                                                                    : extensionsFoundTitle(total),
                                                            TextRole::pageTitle),
                                                       text(risk, TextRole::small, Ink::muted),
                                                       text(source, TextRole::caption, Ink::faint)})),
                                trailing}),
                  Gap::lg, {}, highRisk >= 1 ? argb(Palette::pink) : QColor()));
    if (summary && !summary->errors.isEmpty())
        page.add(
            padded(desktop_ui::notesCard(QStringLiteral("Scan Notes"), summary->errors), above(Gap::md)));
    if (summary && !summary->byBrowser.isEmpty()) {
        QList<Item> badges;
        for (const auto &[browser, count] : summary->byBrowser)
            badges << badge(QStringLiteral("%1: %2").arg(browser).arg(count), argb(Palette::lime));
        badges << stretch();
        page.add(padded(
            column(Gap::md, {text(QStringLiteral("By Browser"), TextRole::title), row(Gap::sm, badges)}),
            above(Gap::md)));
    }
    if (!summary || summary->extensions.isEmpty()) {
        auto *none = new StateView;
        none->showEmpty(QStringLiteral("globe"), QStringLiteral("No extensions data"),
                        QStringLiteral("Tap refresh to scan browser extensions"));
        page.add(padded(none, above(Gap::md)));
    } else {
        QList<Item> entries;
        for (const BrowserExtension &extension : summary->extensions) {
            const desktop_ui::ExtensionRiskLook look = desktop_ui::extensionRiskLook(extension.riskLevel);
            const bool danger = look.danger;
            QString subtitle = extension.browser;
            if (!extension.version.isEmpty())
                subtitle += QStringLiteral(" v") + extension.version;
            entries << card(
                row(Gap::md,
                    {iconTile(danger ? QStringLiteral("danger_triangle") : QStringLiteral("verified_check"),
                              danger ? argb(Palette::coralRed) : argb(Palette::lime), IconSize::medium),
                     fill(column(Gap::xxs,
                                 {text(extension.name.isEmpty() ? QStringLiteral("Unknown") : extension.name,
                                       TextRole::strong),
                                  text(subtitle, TextRole::label, Ink::muted, Wrap::oneLine)})),
                     badge(wireString(extension.riskLevel), look.badge)}),
                Gap::lg, {}, danger ? argb(Palette::coralRed) : QColor());
        }
        page.add(padded(column(Gap::md, entries), above(Gap::xxl)));
    }
    page.addStretch();
}

QCoro::Task<> DesktopSecurityScreen::reloadQuarantine()
{
    QPointer<DesktopSecurityScreen> self(this);
    const int load = ++m_quarantineLoad;
    const QList<QuarantinedItem> items = co_await m_provider.getQuarantinedItems();
    if (!self || load != m_quarantineLoad)
        co_return;
    m_quarantined = items;
    refresh();
}

void DesktopSecurityScreen::renderQuarantine(Column &page)
{
    empty(page);
    QPointer<DesktopSecurityScreen> self(this);
    const int count = int(m_quarantined.size());
    QList<Item> head{
        iconTile(QStringLiteral("danger_circle"), count == 0 ? argb(Palette::lime) : argb(Palette::pink),
                 IconSize::large),
        fill(column(Gap::xxs, {text(QStringLiteral("Quarantine"), TextRole::pageTitle),
                               text(count == 0 ? QStringLiteral("No items in quarantine")
                                               : QStringLiteral("%1 item%2 quarantined")
                                                     .arg(count)
                                                     .arg(count == 1 ? QString() : QStringLiteral("s")),
                                    TextRole::small, Ink::muted)}))};
    if (count > 0)
        head << iconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"), [self] {
            if (self)
                startDetached(self->reloadQuarantine(), "DesktopSecurityScreen.reloadQuarantine");
        });
    page.add(column(
        Gap::md,
        {card(row(Gap::md, head)),
         card(row(Gap::md, {icon(QStringLiteral("info_circle"), IconSize::medium, Ink::accent),
                            fill(text(QStringLiteral("Quarantined items are disabled and moved to a safe "
                                                     "location. You can restore them if needed."),
                                      TextRole::small, Ink::muted))})),
         card(column(Gap::sm, {text(QStringLiteral("Quarantine Location"), TextRole::strong),
                               new GlassContainer(padded(
                                   row(Gap::md, {icon(QStringLiteral("folder"), IconSize::small, Ink::muted),
                                                 fill(selectable(quarantineLocationText(), Ink::muted))}),
                                   Insets::all(Gap::lg)))}))}));
    if (count == 0) {
        auto *none = new StateView;
        none->showEmpty(QStringLiteral("check_circle"), QStringLiteral("No Quarantined Items"),
                        QStringLiteral("Items you quarantine from the Persistence tab will appear here."));
        page.add(none);
        page.addStretch();
        return;
    }
    QList<Item> entries{text(QStringLiteral("Quarantined Items"), TextRole::title)};
    for (const QuarantinedItem &item : std::as_const(m_quarantined)) {
        const QString icon = item.serviceEntry    ? QStringLiteral("settings")
                             : item.registryEntry ? QStringLiteral("code")
                                                  : QStringLiteral("danger_circle");
        const QString date = item.quarantineTime ? formatShortDate(item.quarantineTime->date())
                                                 : QStringLiteral("Unknown date");
        QList<Item> lines{text(item.name, TextRole::strong),
                          text(item.typeLabel, TextRole::label, Ink::muted),
                          text(QStringLiteral("Quarantined ") + date, TextRole::label, Ink::secondary)};
        if (!item.restorePath.isEmpty())
            lines << text(item.restorePath, TextRole::mono, Ink::muted, Wrap::oneLine);
        if (const QString note = item.pendingNote(); !note.isEmpty())
            lines << text(note, TextRole::label, Ink::warning);
        QWidget *restore = nullptr;
        if (item.canAutoRestore()) {
            restore = iconButton(
                QStringLiteral("refresh"), QStringLiteral("Restore"),
                [self, item] {
                    if (self)
                        startDetached(self->restore(item), "DesktopSecurityScreen.restore");
                },
                IconSize::medium, Ink::accent);
        } else {
            restore =
                iconButton(QStringLiteral("refresh"),
                           item.registryEntry
                               ? QStringLiteral("No registry backup exists for this item \u2014 it must be "
                                                "restored manually")
                               : QStringLiteral("Cannot auto-restore"),
                           {}, IconSize::medium, Ink::muted);
            restore->setEnabled(false);
        }
        QWidget *remove = iconButton(
            QStringLiteral("trash_bin_minimalistic"), QStringLiteral("Delete Permanently"),
            [self, item] {
                if (self)
                    startDetached(self->remove(item), "DesktopSecurityScreen.remove");
            },
            IconSize::medium, Ink::danger);
        entries << card(row(Gap::md, {kav::app::iconTile(icon, argb(Palette::pink), IconSize::medium),
                                      fill(column(Gap::xxs, lines)), restore, remove}));
    }
    page.add(padded(column(Gap::md, entries), above(Gap::md)));
    page.addStretch();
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
