#include "screens/url_protection/url_protection_screen.h"

#include "core/async.h"
#include "presentation/icons/icon_set.h"
#include "presentation/kit/color_box.h"
#include "presentation/kit/layout.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/kit/state_view.h"
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "providers/url_provider.h"
#include "widgets/links/link_cards.h"
#include "widgets/links/url_widgets.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace kav::app {

namespace {

// Whether `widget` is (inside) the navigator's top route.
bool isTopRoute(Navigator *navigator, QWidget *widget)
{
    QWidget *top = navigator->topRouteWidget();
    return top && (top == widget || top->isAncestorOf(widget));
}

// A bare box whose column is refilled on each render.
QWidget *holder(Gap gap)
{
    auto *box = new QWidget;
    box->setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(px(gap));
    return box;
}

void refill(QWidget *box, QWidget *content)
{
    clear(box->layout());
    box->layout()->addWidget(content);
}

// A protection part's line: its icon and name, and its state in a pill.
QWidget *statusLine(const QString &iconName, const QString &label, const QString &status,
                    const QColor &colour)
{
    return row(Gap::md, {icon(iconName, IconSize::medium, Ink::muted),
                         fill(text(label, TextRole::body, Ink::normal, Wrap::oneLine)),
                         verdictPill({}, status, colour, colour)});
}

// The size of a list in a box tinted with the list's colour.
QWidget *listCount(const QString &iconName, const QString &label, int count, const QColor &colour)
{
    auto *box = new ColorBox([colour] { return AppColors::withAlpha(colour, 40); }, Space::sm);
    box->setBorder([colour] { return AppColors::withAlpha(colour, 80); });
    box->setObjectName(QStringLiteral("countCard"));
    fillWith(box, padded(row(Gap::md,
                             {icon(iconName, IconSize::large, Ink::fixed(colour)),
                              fill(column(Gap::xxs, {text(label, TextRole::label, Ink::muted, Wrap::oneLine),
                                                     text(QString::number(count), TextRole::heading,
                                                          Ink::fixed(colour), Wrap::oneLine)}))}),
                         Insets::symmetric(Gap::md, Gap::sm)));
    return box;
}

QLineEdit *plainField(const QString &hint)
{
    auto *field = new QLineEdit;
    field->setPlaceholderText(hint);
    return field;
}

// The padding of the screen's bottom sheets.
Insets sheetInsets()
{
    return {Gap::lg, Gap::sm, Gap::lg, Gap::lg};
}

} // namespace

// ---- UrlInputWidget

UrlInputWidget::UrlInputWidget(std::function<void(const QString &)> onCheck, QWidget *parent)
    : QWidget(parent), m_onCheck(std::move(onCheck))
{
    setObjectName(QStringLiteral("urlInputWidget"));
    m_field = plainField(QStringLiteral("example.com or https://..."));
    m_field->setObjectName(QStringLiteral("urlField"));
    m_field->setAccessibleName(QStringLiteral("URL"));
    m_field->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    m_field->addAction(
        QIcon(IconSet::pixmap(QStringLiteral("link"), iconPx(IconSize::small) + Space::xxs, mutedInk(), 2.0)),
        QLineEdit::LeadingPosition);
    m_button = tintButton(QStringLiteral("Check URL"), QStringLiteral("magnifier"), Ink::accent, true,
                          [this] { handleCheck(); });
    m_button->setObjectName(QStringLiteral("checkUrlButton"));
    connect(m_field, &QLineEdit::returnPressed, this, &UrlInputWidget::handleCheck);
    fillWith(this,
             checkFormCard(QStringLiteral("urlCheckForm"), QStringLiteral("Check URL Safety"),
                           QStringLiteral("Enter a URL to check if it's safe to visit"), m_field, m_button));
}

void UrlInputWidget::setChecking(bool checking)
{
    m_button->setText(checking ? QStringLiteral("Checking...") : QStringLiteral("Check URL"));
    setEnabledKeepingFocus(m_button, !checking, m_field);
}

void UrlInputWidget::handleCheck()
{
    const QString text = m_field->text().trimmed();
    if (text.isEmpty() || !m_onCheck)
        return;
    m_onCheck(text);
}

// ---- UrlProtectionScreen

UrlProtectionScreen::UrlProtectionScreen(QWidget *parent)
    : FeatureScreen(QStringLiteral("urlProtectionScreen"), parent), m_provider(new UrlProvider(this))
{
    GlassTabPage::Options options;
    options.searchHint = QStringLiteral("Search URLs...");
    QWidget *lists = iconButton(QStringLiteral("clipboard_text"), QStringLiteral("Manage Lists"),
                                [this] { showListManagementSheet(); });
    lists->setObjectName(QStringLiteral("manageListsAction"));
    options.actions = {lists};
    setUpTabs(QStringLiteral("URL Protection"),
              {{QStringLiteral("Check"), QStringLiteral("shield_check")},
               {QStringLiteral("History"), QStringLiteral("history")},
               {QStringLiteral("Stats"), QStringLiteral("chart")}},
              true, std::move(options));
    watch(*m_provider);
    refresh();
    startDetached(initProvider(), "UrlProtectionScreen.initProvider");
}

UrlProtectionScreen::~UrlProtectionScreen() = default;

QCoro::Task<> UrlProtectionScreen::initProvider()
{
    QPointer<UrlProtectionScreen> self(this);
    co_await m_provider->init();
    if (!self)
        co_return;
    m_providerReady = true;
    requestRender();
}

void UrlProtectionScreen::render()
{
    m_initialized = m_providerReady;
    renderCheck(tab(0));
    renderHistory(tab(1));
    renderStats(tab(2));
}

void UrlProtectionScreen::renderCheck(Column &column)
{
    if (!m_initialized) {
        column.clear();
        auto *loading = new StateView;
        loading->setObjectName(QStringLiteral("initIndicator"));
        column.add(loading);
        column.addStretch();
        return;
    }
    if (!m_input) {
        // The form stays across renders: its field keeps the text and the focus.
        column.clear();
        m_input = new UrlInputWidget(
            [this](const QString &url) { startDetached(checkUrl(url), "UrlProtectionScreen.checkUrl"); });
        m_checkExtras = holder(Gap::none);
        column.add(m_input);
        column.add(m_checkExtras);
        column.addStretch();
        QWidget::setTabOrder(m_input->field(), m_input->checkButton());
    }
    m_input->setChecking(m_provider->isCheckingUrl());
    refill(m_checkExtras, buildCheckExtras());
}

void UrlProtectionScreen::openDomain(const QString &domain)
{
    startDetached(showDomainDetails(domain), "UrlProtectionScreen.showDomainDetails");
}

QWidget *UrlProtectionScreen::buildCheckExtras()
{
    QList<Item> items;
    if (m_lastResult) {
        const QString domain = m_lastResult->domain;
        items << new UrlResultCard(*m_lastResult, [this, domain] { openDomain(domain); });
    }
    const QList<UrlCheckEntry> threats = m_provider->recentThreats();
    if (!threats.isEmpty()) {
        auto *viewAll =
            tintButton(QStringLiteral("View All"), {}, Ink::accent, false,
                       [page = QPointer<GlassTabPage>(tabPage())] { GlassTabPage::animateToTab(page, 1); });
        viewAll->setObjectName(QStringLiteral("viewAllButton"));
        items << sectionHeader(QStringLiteral("Recent Threats"), viewAll);
        for (qsizetype i = 0; i < std::min<qsizetype>(3, threats.size()); ++i) {
            const QString domain = threats.at(i).result->domain;
            items << new UrlHistoryItem(threats.at(i), [this, domain] { openDomain(domain); }, {});
        }
    }
    return column(Gap::md, items);
}

void UrlProtectionScreen::renderHistory(Column &column)
{
    column.clear();
    if (!m_initialized) {
        column.add(new StateView);
        return;
    }
    QList<UrlCheckEntry> shown;
    for (const UrlCheckEntry &entry : m_provider->history()) {
        if (m_searchQuery.isEmpty() || entry.url.toLower().contains(m_searchQuery) ||
            (entry.result && entry.result->domain.toLower().contains(m_searchQuery)))
            shown.append(entry);
    }
    if (shown.isEmpty()) {
        const bool searching = !m_searchQuery.isEmpty();
        auto *empty = new StateView;
        empty->setObjectName(QStringLiteral("historyState"));
        empty->showEmpty(QStringLiteral("history"),
                         searching ? QStringLiteral("No Results Found") : QStringLiteral("No URL History"),
                         searching ? QStringLiteral("No URLs match your search")
                                   : QStringLiteral("URLs you check will appear here"));
        column.add(empty);
        return;
    }
    TintButton *clearAll = nullptr;
    if (m_searchQuery.isEmpty()) {
        clearAll = tintButton(QStringLiteral("Clear All"), {}, Ink::danger, false,
                              [this] { confirmClearHistory(); });
        clearAll->setObjectName(QStringLiteral("clearAllButton"));
    }
    QList<Item> items{historyHeader(QStringLiteral("%1 URLs checked").arg(shown.size()), clearAll)};
    for (const UrlCheckEntry &entry : shown) {
        std::function<void()> onTap;
        if (entry.result) {
            const QString domain = entry.result->domain;
            onTap = [this, domain] { openDomain(domain); };
        }
        const QString id = entry.id;
        items << new UrlHistoryItem(entry, onTap, [this, id] { m_provider->removeFromHistory(id); });
    }
    column.add(kav::app::column(Gap::sm, items));
}

void UrlProtectionScreen::renderStats(Column &column)
{
    column.clear();
    if (!m_initialized) {
        column.add(new StateView);
        return;
    }
    column.add(new UrlStatsCard(m_provider->stats()));

    bool anyFinished = false;
    for (const UrlCheckEntry &entry : m_provider->history())
        anyFinished = anyFinished || entry.result.has_value();
    QString scanning = QStringLiteral("Ready");
    QColor scanningColor = mutedInk();
    if (m_provider->isCheckingUrl()) {
        scanning = QStringLiteral("Checking...");
    } else if (anyFinished) {
        scanning = QStringLiteral("Active");
        scanningColor = AppColors::accentInk();
    } else if (m_provider->error()) {
        scanning = QStringLiteral("Error");
        scanningColor = AppColors::errorInk();
    }
    QString intel = QStringLiteral("Checking...");
    QColor intelColor = mutedInk();
    if (m_provider->listsSynced()) {
        intel = QStringLiteral("Connected");
        intelColor = AppColors::accentInk();
    } else if (m_provider->listSyncError()) {
        intel = QStringLiteral("Error");
        intelColor = AppColors::errorInk();
    }
    QList<Item> status{
        text(QStringLiteral("Protection Status"), TextRole::title),
        statusLine(QStringLiteral("shield_check"), QStringLiteral("URL Scanning"), scanning, scanningColor),
        statusLine(QStringLiteral("refresh"), QStringLiteral("Threat Intelligence"), intel, intelColor)};
    if (const auto &syncError = m_provider->listSyncError())
        status << text(QStringLiteral("Threat intelligence sync error: ") + *syncError, TextRole::label,
                       Ink::danger);
    GlassCard *statusCard = card(kav::app::column(Gap::md, status));
    statusCard->setObjectName(QStringLiteral("protectionStatus"));
    column.add(statusCard);

    auto *manage =
        tintButton(QStringLiteral("Manage"), {}, Ink::accent, false, [this] { showListManagementSheet(); });
    manage->setObjectName(QStringLiteral("manageButton"));
    column.add(card(kav::app::column(
        Gap::md,
        {row(Gap::sm, {fill(text(QStringLiteral("Custom Lists"), TextRole::title)), manage}),
         row(Gap::md, {fill(listCount(QStringLiteral("check_circle"), QStringLiteral("Whitelist"),
                                      int(m_provider->whitelist().size()), AppColors::accentInk())),
                       fill(listCount(QStringLiteral("forbidden"), QStringLiteral("Blacklist"),
                                      int(m_provider->blacklist().size()), AppColors::errorInk()))})})));
    column.addStretch();
}

QCoro::Task<> UrlProtectionScreen::checkUrl(QString url)
{
    QPointer<UrlProtectionScreen> self(this);
    const auto verdict = co_await m_provider->checkUrl(url);
    if (!self || !verdict)
        co_return;
    m_lastResult = verdict;
    requestRender();
}

void UrlProtectionScreen::setSearchQuery(const QString &text)
{
    m_searchQuery = text.toLower();
    requestRender();
}

void UrlProtectionScreen::searchChanged(const QString &text)
{
    setSearchQuery(text);
}

void UrlProtectionScreen::confirmClearHistory()
{
    QPointer<UrlProtectionScreen> self(this);
    ConfirmSheetArgs args;
    args.title = QStringLiteral("Clear History");
    args.message = QStringLiteral("Are you sure you want to clear all URL check history?");
    args.confirmLabel = QStringLiteral("Clear");
    args.destructive = true;
    startDetached(
        [](QPointer<UrlProtectionScreen> screen, ConfirmSheetArgs sheet) -> QCoro::Task<> {
            const bool confirmed = co_await showConfirmSheet(screen, sheet);
            if (confirmed && screen)
                screen->provider().clearHistory();
        }(self, args),
        "UrlProtectionScreen.clearHistory");
}

void UrlProtectionScreen::showListManagementSheet()
{
    auto *sheet = new UrlListSheet(*m_provider);
    startDetached(
        [](QPointer<UrlProtectionScreen> screen, QWidget *content) -> QCoro::Task<> {
            co_await showAppSheet(screen, sheetSurface(content), 0.7, QStringLiteral("urlListSheet"));
        }(QPointer<UrlProtectionScreen>(this), sheet),
        "UrlProtectionScreen.listSheet");
}

QCoro::Task<> UrlProtectionScreen::showDomainDetails(QString domain)
{
    QPointer<UrlProtectionScreen> self(this);
    auto *waiting = new StateView;
    waiting->setObjectName(QStringLiteral("domainLookupState"));
    QPointer<QWidget> dialog(waiting);
    startDetached(
        [](QPointer<UrlProtectionScreen> screen, QWidget *content) -> QCoro::Task<> {
            co_await showAppDialog(screen, content, QStringLiteral("domainLookup"), false);
        }(self, waiting),
        "UrlProtectionScreen.lookupDialog");
    const auto record = co_await m_provider->getDomainDetails(domain);
    if (!self)
        co_return;
    if (auto *navigator = Navigator::of(this); navigator && dialog && isTopRoute(navigator, dialog))
        navigator->pop();
    if (!record)
        co_return;

    auto *content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    const QString recordDomain = record->domain;
    auto addTo = [this, self, content, recordDomain](bool allowList) {
        if (auto *navigator = Navigator::of(content))
            navigator->pop();
        if (!self)
            return;
        startDetached(allowList ? m_provider->addToWhitelist(recordDomain)
                                : m_provider->addToBlacklist(recordDomain),
                      "UrlProtectionScreen.addToList");
        showSnackBar(this, recordDomain + (allowList ? QStringLiteral(" added to whitelist")
                                                     : QStringLiteral(" added to blacklist")));
    };
    auto *allow = tintButton(QStringLiteral("Whitelist"), QStringLiteral("check_circle"), Ink::accent, false,
                             [addTo] { addTo(true); });
    auto *block = tintButton(QStringLiteral("Blacklist"), QStringLiteral("forbidden"), Ink::danger, false,
                             [addTo] { addTo(false); });
    fillWith(content, padded(kav::app::column(Gap::md, {new DomainDetailsCard(*record),
                                                        row(Gap::md, {fill(allow), fill(block)}), stretch()}),
                             sheetInsets()));
    co_await showAppSheet(this, sheetSurface(content), 0.6, QStringLiteral("domainDetails"));
}

// ---- UrlListSheet

UrlListSheet::UrlListSheet(UrlProvider &provider, QWidget *parent) : QWidget(parent), m_provider(provider)
{
    setObjectName(QStringLiteral("urlListSheet"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_allowTab = tintButton({}, {}, Ink::accent, false, [this] { showList(true); });
    m_blockTab = tintButton({}, {}, Ink::accent, false, [this] { showList(false); });
    m_allowTab->setCheckable(true);
    m_blockTab->setCheckable(true);
    m_field = plainField(QStringLiteral("Enter domain (e.g., example.com)"));
    m_field->setObjectName(QStringLiteral("domainField"));
    m_field->setAccessibleName(QStringLiteral("Domain"));
    m_add = tintButton(QStringLiteral("Add"), {}, Ink::accent, true, [this] { addDomain(); });
    m_add->setObjectName(QStringLiteral("addButton"));
    m_rows = holder(Gap::md);
    fillWith(this,
             padded(column(Gap::md, {text(QStringLiteral("Manage Lists"), TextRole::heading),
                                     row(Gap::sm, {fill(m_allowTab), fill(m_blockTab)}),
                                     row(Gap::sm, {fill(m_field), m_add}), Item(makePageScroll(m_rows), 1)}),
                    sheetInsets()));
    connect(m_field, &QLineEdit::returnPressed, this, &UrlListSheet::addDomain);
    connect(&m_provider, &UrlProvider::changed, this, &UrlListSheet::requestRebuild);
    showList(true);
}

void UrlListSheet::showList(bool allowList)
{
    m_allowList = allowList;
    requestRebuild();
}

void UrlListSheet::addDomain()
{
    const QString text = m_field->text().trimmed();
    if (text.isEmpty())
        return;
    startDetached(m_allowList ? m_provider.addToWhitelist(text) : m_provider.addToBlacklist(text),
                  "UrlListSheet.addDomain");
    m_field->clear();
}

void UrlListSheet::requestRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] {
        m_rebuildPending = false;
        rebuild();
    });
}

void UrlListSheet::rebuild()
{
    m_allowTab->setText(QStringLiteral("Whitelist (%1)").arg(m_provider.whitelist().size()));
    m_blockTab->setText(QStringLiteral("Blacklist (%1)").arg(m_provider.blacklist().size()));
    m_allowTab->setChecked(m_allowList);
    m_blockTab->setChecked(!m_allowList);
    m_add->setInk(m_allowList ? Ink::accent : Ink::danger, true);
    clear(m_rows->layout());
    const QList<UrlListEntry> entries = m_allowList ? m_provider.whitelist() : m_provider.blacklist();
    if (entries.isEmpty()) {
        QWidget *empty =
            centredText(QStringLiteral("No domains in ") +
                            (m_allowList ? QStringLiteral("whitelist") : QStringLiteral("blacklist")),
                        TextRole::small, Ink::muted);
        empty->setObjectName(QStringLiteral("emptyList"));
        m_rows->layout()->addWidget(empty);
        return;
    }
    for (const UrlListEntry &entry : entries) {
        const QString domain = entry.domain;
        const bool allowList = m_allowList;
        m_rows->layout()->addWidget(new UrlListTile(entry, [this, domain, allowList] {
            startDetached(allowList ? m_provider.removeFromWhitelist(domain)
                                    : m_provider.removeFromBlacklist(domain),
                          "UrlListSheet.remove");
        }));
    }
}

} // namespace kav::app
