#include "screens/url_protection/url_protection_screen.h"

#include "core/async.h"
#include "presentation/icons/icon_set.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/glass_section_header.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/kit.h"
#include "providers/url_provider.h"
#include "widgets/links/link_parts.h"
#include "widgets/links/url_widgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace kav::app {

namespace {

// Drops the children of `box` (later, so a button that caused the rebuild survives its own signal).
void clearBox(QWidget *box)
{
    for (QWidget *child : box->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->deleteLater();
    }
}

// Whether `widget` is (inside) the navigator's top route.
bool isTopRoute(Navigator *navigator, QWidget *widget)
{
    QWidget *top = navigator->topRouteWidget();
    return top && (top == widget || top->isAncestorOf(widget));
}

QVBoxLayout *boxLayout(QWidget *box)
{
    if (auto *layout = qobject_cast<QVBoxLayout *>(box->layout()))
        return layout;
    return columnIn(box, 12);
}

QLineEdit *styledField(const QString &hint)
{
    auto *field = new QLineEdit;
    field->setPlaceholderText(hint);
    field->setMinimumHeight(40);
    field->setStyleSheet(
        QStringLiteral("QLineEdit{color:%1;background:%2;border:1px solid %3;border-radius:12px;"
                       "padding:4px 10px;}QLineEdit:focus{border:2px solid %4;}")
            .arg(cssColor(surfaceInk()), cssColor(withAlpha(surfaceInk(), 12)),
                 cssColor(withAlpha(surfaceInk(), 40)), cssColor(AppColors::accentInk())));
    return field;
}

QWidget *statusRow(const QString &icon, const QString &label, const QString &status, const QColor &color)
{
    auto *box = plainBox();
    auto *row = rowIn(box, 10);
    row->addWidget(iconLabel(icon, 20, AppColors::text2()));
    row->addWidget(textLine(label, 14, surfaceInk(), 500), 1);
    row->addWidget(tintedPill({}, status, color, color, 12, 50, 0, 8));
    return box;
}

QWidget *listCountCard(const QString &icon, const QString &label, int count, const QColor &color)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("countCard"));
    box->setStyleSheet(
        QStringLiteral("QFrame#countCard{background:%1;border:1px solid %2;border-radius:8px;}")
            .arg(cssColor(withAlpha(color, 40)), cssColor(withAlpha(color, 80))));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(iconLabel(icon, 22, color));
    auto *texts = plainBox();
    auto *column = columnIn(texts, 2);
    column->addWidget(textLine(label, 12, AppColors::text2()));
    column->addWidget(textLine(QString::number(count), 18, color, 700));
    row->addWidget(texts, 1);
    return box;
}

} // namespace

// ---- UrlInputWidget

UrlInputWidget::UrlInputWidget(std::function<void(const QString &)> onCheck, QWidget *parent)
    : QWidget(parent), m_onCheck(std::move(onCheck))
{
    setObjectName(QStringLiteral("urlInputWidget"));
    auto *content = plainBox();
    auto *column = columnIn(content, 10);
    column->addWidget(textLine(QStringLiteral("Check URL Safety"), 16, surfaceInk(), 700));
    column->addWidget(textLine(QStringLiteral("Enter a URL to check if it's safe to visit"), 13,
                               AppColors::text2(), 400, true));
    m_field = styledField(QStringLiteral("example.com or https://..."));
    m_field->setObjectName(QStringLiteral("urlField"));
    m_field->setAccessibleName(QStringLiteral("URL"));
    m_field->setInputMethodHints(Qt::ImhUrlCharactersOnly | Qt::ImhNoAutoUppercase);
    m_field->addAction(QIcon(IconSet::pixmap(QStringLiteral("link"), 18, AppColors::text2(), 2.0)),
                       QLineEdit::LeadingPosition);
    column->addWidget(m_field);
    m_button =
        actionButton(QStringLiteral("Check URL"), QStringLiteral("magnifier"), AppColors::accentInk(), true);
    m_button->setObjectName(QStringLiteral("checkUrlButton"));
    column->addWidget(m_button);
    connect(m_field, &QLineEdit::returnPressed, this, &UrlInputWidget::handleCheck);
    connect(m_button, &QPushButton::clicked, this, &UrlInputWidget::handleCheck);
    columnIn(this, 0)->addWidget(new GlassCard(content, GlassCard::Params{}));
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

UrlProtectionScreen::UrlProtectionScreen(QWidget *parent) : QWidget(parent), m_provider(new UrlProvider(this))
{
    setObjectName(QStringLiteral("urlProtectionScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (auto *navigator = Navigator::of(this); navigator && isTopRoute(navigator, this))
            navigator->pop();
    });
    buildPage();
    startDetached(initProvider(), "UrlProtectionScreen.initProvider");
}

UrlProtectionScreen::~UrlProtectionScreen() = default;

QCoro::Task<> UrlProtectionScreen::initProvider()
{
    QPointer<UrlProtectionScreen> self(this);
    co_await m_provider->init();
    if (!self)
        co_return;
    connect(m_provider, &UrlProvider::changed, this, &UrlProtectionScreen::rebuild);
    m_initialized = true;
    buildPage();
}

void UrlProtectionScreen::buildPage()
{
    const int currentTab = m_page ? m_page->currentIndex() : 0;
    if (m_page) {
        m_page->hide();
        m_page->deleteLater();
    }
    auto *checkTab = plainBox();
    auto *checkColumn = columnIn(checkTab, 12);
    m_historyBox = plainBox();
    m_statsBox = plainBox();
    m_checkExtras = plainBox();
    m_input = nullptr;
    if (m_initialized) {
        m_input = new UrlInputWidget(
            [this](const QString &url) { startDetached(checkUrl(url), "UrlProtectionScreen.checkUrl"); });
        checkColumn->addWidget(m_input);
        checkColumn->addWidget(m_checkExtras);
    } else {
        auto *busy = new QProgressBar;
        busy->setObjectName(QStringLiteral("initIndicator"));
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedSize(64, 4);
        checkColumn->addStretch(1);
        checkColumn->addWidget(busy, 0, Qt::AlignCenter);
        // Not shown until the provider is ready, but owned by the tab meanwhile.
        m_checkExtras->setParent(checkTab);
        m_checkExtras->hide();
    }
    checkColumn->addStretch(1);

    GlassTabPageOptions options;
    if (m_initialized) {
        options.searchHint = QStringLiteral("Search URLs...");
        options.onSearchChanged = [this](const QString &text) { setSearchQuery(text); };
        auto *lists =
            iconButton(QStringLiteral("clipboard_text"), &surfaceInk, QStringLiteral("Manage Lists"));
        lists->setObjectName(QStringLiteral("manageListsAction"));
        connect(lists, &QAbstractButton::clicked, this, &UrlProtectionScreen::showListManagementSheet);
        options.actions = {lists};
    }
    const QMargins padding(16, 12, 16, 96);
    QList<GlassTab> tabs{
        {QStringLiteral("Check"), QStringLiteral("shield_check"), makePageScroll(checkTab, padding)},
        {QStringLiteral("History"), QStringLiteral("history"), makePageScroll(m_historyBox, padding)},
        {QStringLiteral("Stats"), QStringLiteral("chart"), makePageScroll(m_statsBox, padding)},
    };
    m_page = new GlassTabPage(QStringLiteral("URL Protection"), tabs, m_initialized, options, this);
    layout()->addWidget(m_page);
    if (currentTab > 0)
        m_page->animateToTab(currentTab);
    rebuild();
    if (m_input)
        QWidget::setTabOrder(m_input->field(), m_input->checkButton());
}

void UrlProtectionScreen::rebuild()
{
    if (!m_initialized)
        return;
    m_input->setChecking(m_provider->isCheckingUrl());
    clearBox(m_checkExtras);
    boxLayout(m_checkExtras)->addWidget(buildCheckExtras());
    clearBox(m_historyBox);
    boxLayout(m_historyBox)->addWidget(buildHistoryTab());
    clearBox(m_statsBox);
    boxLayout(m_statsBox)->addWidget(buildStatsTab());
}

QWidget *UrlProtectionScreen::buildCheckExtras()
{
    auto *box = plainBox();
    auto *column = columnIn(box, 12);
    if (m_lastResult) {
        const QString domain = m_lastResult->domain;
        column->addWidget(new UrlResultCard(*m_lastResult, [this, domain] {
            startDetached(showDomainDetails(domain), "UrlProtectionScreen.showDomainDetails");
        }));
    }
    const QList<UrlCheckEntry> threats = m_provider->recentThreats();
    if (!threats.isEmpty()) {
        auto *header = plainBox();
        auto *headerRow = rowIn(header, 8);
        headerRow->addWidget(new GlassSectionHeader(QStringLiteral("Recent Threats")), 1);
        auto *viewAll = actionButton(QStringLiteral("View All"), {}, AppColors::accentInk());
        viewAll->setObjectName(QStringLiteral("viewAllButton"));
        connect(viewAll, &QPushButton::clicked, this, [this] { GlassTabPage::animateToTab(m_page, 1); });
        headerRow->addWidget(viewAll);
        column->addWidget(header);
        for (qsizetype i = 0; i < std::min<qsizetype>(3, threats.size()); ++i) {
            const QString domain = threats.at(i).result->domain;
            column->addWidget(new UrlHistoryItem(threats.at(i),
                                                 [this, domain] {
                                                     startDetached(showDomainDetails(domain),
                                                                   "UrlProtectionScreen.showDomainDetails");
                                                 },
                                                 {}));
        }
    }
    return box;
}

QWidget *UrlProtectionScreen::buildHistoryTab()
{
    QList<UrlCheckEntry> shown;
    for (const UrlCheckEntry &entry : m_provider->history()) {
        if (m_searchQuery.isEmpty() || entry.url.toLower().contains(m_searchQuery) ||
            (entry.result && entry.result->domain.toLower().contains(m_searchQuery)))
            shown.append(entry);
    }
    auto *box = plainBox();
    auto *column = columnIn(box, 0);
    if (shown.isEmpty()) {
        const bool searching = !m_searchQuery.isEmpty();
        column->addSpacing(80);
        column->addWidget(iconLabel(QStringLiteral("history"), 64, withAlpha(AppColors::text2(), 120)), 0,
                          Qt::AlignHCenter);
        auto *title =
            textLine(searching ? QStringLiteral("No Results Found") : QStringLiteral("No URL History"), 18,
                     surfaceInk(), 700);
        title->setAlignment(Qt::AlignCenter);
        title->setObjectName(QStringLiteral("emptyTitle"));
        auto *line = textLine(searching ? QStringLiteral("No URLs match your search")
                                        : QStringLiteral("URLs you check will appear here"),
                              13, AppColors::text2());
        line->setAlignment(Qt::AlignCenter);
        column->addSpacing(12);
        column->addWidget(title);
        column->addWidget(line);
        return box;
    }
    auto *header = plainBox();
    auto *headerRow = rowIn(header, 8);
    auto *count = textLine(QStringLiteral("%1 URLs checked").arg(shown.size()), 14, AppColors::text2(), 600);
    count->setObjectName(QStringLiteral("historyCount"));
    headerRow->addWidget(count, 1);
    if (m_searchQuery.isEmpty()) {
        auto *clear = actionButton(QStringLiteral("Clear All"), {}, AppColors::errorInk());
        clear->setObjectName(QStringLiteral("clearAllButton"));
        connect(clear, &QPushButton::clicked, this, &UrlProtectionScreen::confirmClearHistory);
        headerRow->addWidget(clear);
    }
    column->addWidget(header);
    column->addSpacing(8);
    for (const UrlCheckEntry &entry : shown) {
        std::function<void()> onTap;
        if (entry.result) {
            const QString domain = entry.result->domain;
            onTap = [this, domain] {
                startDetached(showDomainDetails(domain), "UrlProtectionScreen.showDomainDetails");
            };
        }
        const QString id = entry.id;
        column->addWidget(
            new UrlHistoryItem(entry, onTap, [this, id] { m_provider->removeFromHistory(id); }));
    }
    return box;
}

QWidget *UrlProtectionScreen::buildStatsTab()
{
    auto *box = plainBox();
    auto *column = columnIn(box, 0);
    column->addWidget(new UrlStatsCard(m_provider->stats()));

    bool anyFinished = false;
    for (const UrlCheckEntry &entry : m_provider->history())
        anyFinished = anyFinished || entry.result.has_value();
    QString scanning = QStringLiteral("Ready");
    QColor scanningColor = AppColors::text2();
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
    QColor intelColor = AppColors::text2();
    if (m_provider->listsSynced()) {
        intel = QStringLiteral("Connected");
        intelColor = AppColors::accentInk();
    } else if (m_provider->listSyncError()) {
        intel = QStringLiteral("Error");
        intelColor = AppColors::errorInk();
    }
    auto *status = plainBox();
    status->setObjectName(QStringLiteral("protectionStatus"));
    auto *statusColumn = columnIn(status, 10);
    statusColumn->addWidget(textLine(QStringLiteral("Protection Status"), 16, surfaceInk(), 700));
    statusColumn->addWidget(
        statusRow(QStringLiteral("shield_check"), QStringLiteral("URL Scanning"), scanning, scanningColor));
    statusColumn->addWidget(
        statusRow(QStringLiteral("refresh"), QStringLiteral("Threat Intelligence"), intel, intelColor));
    if (const auto &syncError = m_provider->listSyncError())
        statusColumn->addWidget(textLine(QStringLiteral("Threat intelligence sync error: ") + *syncError, 12,
                                         AppColors::errorInk(), 400, true));
    column->addWidget(new GlassCard(status, GlassCard::Params{}));

    auto *lists = plainBox();
    auto *listsColumn = columnIn(lists, 10);
    auto *head = plainBox();
    auto *headRow = rowIn(head, 8);
    headRow->addWidget(textLine(QStringLiteral("Custom Lists"), 16, surfaceInk(), 700), 1);
    auto *manage = actionButton(QStringLiteral("Manage"), {}, AppColors::accentInk());
    manage->setObjectName(QStringLiteral("manageButton"));
    connect(manage, &QPushButton::clicked, this, &UrlProtectionScreen::showListManagementSheet);
    headRow->addWidget(manage);
    listsColumn->addWidget(head);
    auto *counts = plainBox();
    auto *countRow = rowIn(counts, 10);
    countRow->addWidget(listCountCard(QStringLiteral("check_circle"), QStringLiteral("Whitelist"),
                                      int(m_provider->whitelist().size()), AppColors::accentInk()),
                        1);
    countRow->addWidget(listCountCard(QStringLiteral("forbidden"), QStringLiteral("Blacklist"),
                                      int(m_provider->blacklist().size()), AppColors::errorInk()),
                        1);
    listsColumn->addWidget(counts);
    column->addWidget(new GlassCard(lists, GlassCard::Params{}));
    return box;
}

QCoro::Task<> UrlProtectionScreen::checkUrl(QString url)
{
    QPointer<UrlProtectionScreen> self(this);
    const auto verdict = co_await m_provider->checkUrl(url);
    if (!self || !verdict)
        co_return;
    m_lastResult = verdict;
    rebuild();
}

void UrlProtectionScreen::setSearchQuery(const QString &text)
{
    m_searchQuery = text.toLower();
    if (!m_initialized)
        return;
    clearBox(m_historyBox);
    boxLayout(m_historyBox)->addWidget(buildHistoryTab());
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
    auto *waiting = plainBox();
    waiting->setFixedSize(120, 80);
    auto *busy = new QProgressBar;
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(64, 4);
    columnIn(waiting, 0)->addWidget(busy, 0, Qt::AlignCenter);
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

    auto *content = plainBox();
    auto *column = columnIn(content, 12);
    column->setContentsMargins(16, 8, 16, 16);
    column->addWidget(new DomainDetailsCard(*record));
    auto *buttons = plainBox();
    auto *buttonRow = rowIn(buttons, 10);
    const QString recordDomain = record->domain;
    auto *allow =
        actionButton(QStringLiteral("Whitelist"), QStringLiteral("check_circle"), AppColors::accentInk());
    auto *block =
        actionButton(QStringLiteral("Blacklist"), QStringLiteral("forbidden"), AppColors::errorInk());
    buttonRow->addWidget(allow, 1);
    buttonRow->addWidget(block, 1);
    column->addWidget(buttons);
    column->addStretch(1);
    auto act = [this, self, content, recordDomain](bool allowList) {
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
    connect(allow, &QPushButton::clicked, content, [act] { act(true); });
    connect(block, &QPushButton::clicked, content, [act] { act(false); });
    co_await showAppSheet(this, sheetSurface(content), 0.6, QStringLiteral("domainDetails"));
}

// ---- UrlListSheet

UrlListSheet::UrlListSheet(UrlProvider &provider, QWidget *parent) : QWidget(parent), m_provider(provider)
{
    setObjectName(QStringLiteral("urlListSheet"));
    auto *column = columnIn(this, 12);
    column->setContentsMargins(16, 8, 16, 16);
    column->addWidget(textLine(QStringLiteral("Manage Lists"), 18, surfaceInk(), 700));
    auto *tabs = plainBox();
    auto *tabRow = rowIn(tabs, 8);
    m_allowTab = actionButton({}, {}, AppColors::accentInk());
    m_blockTab = actionButton({}, {}, AppColors::accentInk());
    m_allowTab->setCheckable(true);
    m_blockTab->setCheckable(true);
    tabRow->addWidget(m_allowTab, 1);
    tabRow->addWidget(m_blockTab, 1);
    column->addWidget(tabs);
    auto *entry = plainBox();
    auto *entryRow = rowIn(entry, 8);
    m_field = styledField(QStringLiteral("Enter domain (e.g., example.com)"));
    m_field->setObjectName(QStringLiteral("domainField"));
    m_field->setAccessibleName(QStringLiteral("Domain"));
    entryRow->addWidget(m_field, 1);
    m_add = actionButton(QStringLiteral("Add"), {}, AppColors::accentInk(), true);
    m_add->setObjectName(QStringLiteral("addButton"));
    entryRow->addWidget(m_add);
    column->addWidget(entry);
    m_rows = plainBox();
    column->addWidget(makePageScroll(m_rows), 1);
    connect(m_allowTab, &QPushButton::clicked, this, [this] { showList(true); });
    connect(m_blockTab, &QPushButton::clicked, this, [this] { showList(false); });
    connect(m_add, &QPushButton::clicked, this, &UrlListSheet::addDomain);
    connect(m_field, &QLineEdit::returnPressed, this, &UrlListSheet::addDomain);
    connect(&m_provider, &UrlProvider::changed, this, &UrlListSheet::rebuild);
    showList(true);
}

void UrlListSheet::showList(bool allowList)
{
    m_allowList = allowList;
    rebuild();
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

void UrlListSheet::rebuild()
{
    m_allowTab->setText(QStringLiteral("Whitelist (%1)").arg(m_provider.whitelist().size()));
    m_blockTab->setText(QStringLiteral("Blacklist (%1)").arg(m_provider.blacklist().size()));
    m_allowTab->setChecked(m_allowList);
    m_blockTab->setChecked(!m_allowList);
    styleActionButton(m_allowTab, AppColors::accentInk(), m_allowList);
    styleActionButton(m_blockTab, AppColors::accentInk(), !m_allowList);
    styleActionButton(m_add, m_allowList ? AppColors::accentInk() : AppColors::errorInk(), true);
    clearBox(m_rows);
    auto *column = boxLayout(m_rows);
    const QList<UrlListEntry> entries = m_allowList ? m_provider.whitelist() : m_provider.blacklist();
    if (entries.isEmpty()) {
        auto *empty = textLine(QStringLiteral("No domains in ") +
                                   (m_allowList ? QStringLiteral("whitelist") : QStringLiteral("blacklist")),
                               13, AppColors::text2());
        empty->setObjectName(QStringLiteral("emptyList"));
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty);
        return;
    }
    for (const UrlListEntry &entry : entries) {
        const QString domain = entry.domain;
        const bool allowList = m_allowList;
        column->addWidget(new UrlListTile(entry, [this, domain, allowList] {
            startDetached(allowList ? m_provider.removeFromWhitelist(domain)
                                    : m_provider.removeFromBlacklist(domain),
                          "UrlListSheet.remove");
        }));
    }
}

} // namespace kav::app
