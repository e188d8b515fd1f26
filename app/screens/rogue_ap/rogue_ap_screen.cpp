#include "screens/rogue_ap/rogue_ap_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/kit_builders.h"
#include "presentation/widgets/pressable.h"
#include "presentation/widgets/spinner.h"
#include "presentation/widgets/text_label.h"
#include "providers/provider_registry.h"
#include "widgets/home/home_card_parts.h"
#include "widgets/registry_bound_page.h"
#include "widgets/settings/settings_widgets.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kav::app {
namespace {

std::function<QColor()> levelInk(APThreatLevel level)
{
    const QColor color(colorValue(level));
    return [color] { return color; };
}

BrandTextLabel *wrappedText(const QString &value, std::function<TextStyle()> style)
{
    return styledLabel(value, std::move(style), true);
}

QWidget *chip(const QString &text, const std::function<QColor()> &ink, const QString &icon = {})
{
    auto *box = new QWidget;
    box->setProperty("chip", true);
    box->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 3, 8, 3);
    row->setSpacing(4);
    if (!icon.isEmpty())
        row->addWidget(themedIcon(icon, 12, ink));
    row->addWidget(oneLine(text, [ink] { return BrandText::body(11, ink(), 600); }));
    followBrightness(box, [box, ink] {
        box->setStyleSheet(QStringLiteral("*[chip=\"true\"]{background:%1;border-radius:8px;}")
                               .arg(AppColors::withAlpha(ink(), 51).name(QColor::HexArgb)));
    });
    return box;
}

QWidget *securityBadge(WiFiSecurity security)
{
    const bool secure = isSecure(security);
    const auto ink = secure ? std::function<QColor()>(&AppColors::accentInk)
                            : std::function<QColor()>(&AppColors::secondaryInk);
    return chip(label(security), ink, secure ? QStringLiteral("lock") : QStringLiteral("lock_unlocked"));
}

QWidget *emptyState(const QString &icon, const QString &title, const QString &message,
                    std::function<QColor()> ink = &AppColors::accentInk)
{
    auto *box = transparentWidget(QStringLiteral("emptyState"));
    auto *column = columnOf(box, Space::sm);
    column->addStretch(1);
    column->addWidget(themedIcon(icon, 64, [ink] { return AppColors::withAlpha(ink(), 128); }), 0,
                      Qt::AlignHCenter);
    auto *heading = wrappedText(title, [] { return BrandText::heading(18, surfaceInk()); });
    heading->setObjectName(QStringLiteral("emptyTitle"));
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    auto *body = wrappedText(message, [] { return BrandText::body(14, mutedInk()); });
    body->setObjectName(QStringLiteral("emptyText"));
    body->setAlignment(Qt::AlignHCenter);
    column->addWidget(body);
    column->addStretch(1);
    return box;
}

// Without a Wi-Fi scan on this device an empty tab means "not checked", and says so.
QWidget *notCheckedState(const QString &icon, const QString &title, const QString &message)
{
    QWidget *state = emptyState(icon, title, message, &mutedInk);
    state->setObjectName(QStringLiteral("wifiUnavailableState"));
    return state;
}

QWidget *scrolling(QWidget *content)
{
    return makePageScroll(content, QMargins(Space::md, Space::md, Space::md, 96));
}

QString threatIcon(APThreatType type)
{
    switch (type) {
    case APThreatType::evilTwin:
        return QStringLiteral("copy");
    case APThreatType::fakeHotspot:
        return QStringLiteral("danger_circle");
    case APThreatType::sslStripping:
    case APThreatType::weakEncryption:
        return QStringLiteral("lock_unlocked");
    case APThreatType::deauthAttack:
        return QStringLiteral("wi_fi_router");
    case APThreatType::openNetwork:
        return QStringLiteral("lock_keyhole");
    case APThreatType::suspiciousSSID:
        return QStringLiteral("danger_triangle");
    case APThreatType::macSpoofing:
        break;
    }
    return QStringLiteral("devices");
}

QWidget *sheetPanel(const QString &title, QVBoxLayout **column)
{
    auto *sheet = transparentWidget(QStringLiteral("rogueApSheet"));
    *column = columnOf(sheet, Space::sm);
    (*column)->setContentsMargins(Space::xl, Space::lg, Space::xl, Space::xl);
    if (!title.isEmpty())
        (*column)->addWidget(oneLine(title, [] { return BrandText::heading(20, surfaceInk()); }));
    return sheet;
}

QWidget *valueRow(const QString &label, const QString &value)
{
    auto *row = transparentWidget();
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    layout->addWidget(oneLine(label, [] { return BrandText::body(13, mutedInk()); }));
    layout->addStretch(1);
    auto *shown = oneLine(value, [] { return BrandText::body(13, surfaceInk(), 600); });
    shown->setObjectName(QStringLiteral("row_") + label);
    layout->addWidget(shown);
    return row;
}

} // namespace

QString RogueAPScreen::signalQuality(int dbm)
{
    if (dbm >= -50)
        return QStringLiteral("Excellent");
    if (dbm >= -60)
        return QStringLiteral("Good");
    if (dbm >= -70)
        return QStringLiteral("Fair");
    if (dbm >= -80)
        return QStringLiteral("Weak");
    return QStringLiteral("Very Weak");
}

QString RogueAPScreen::displayName(const DetectedAP &ap)
{
    return ap.ssid.isEmpty() ? QStringLiteral("<Hidden Network>") : ap.ssid;
}

QString RogueAPScreen::relativeDate(const QDateTime &addedAt, const QDateTime &now)
{
    const qint64 days = addedAt.secsTo(now) / 86400;
    if (days == 0)
        return QStringLiteral("Today");
    if (days == 1)
        return QStringLiteral("Yesterday");
    if (days >= 2 && days <= 6)
        return QString::number(days) + QStringLiteral(" days ago");
    const QDate date = addedAt.toLocalTime().date();
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

bool RogueAPScreen::matches(const QString &search, const QString &ssid, const QString &bssid)
{
    if (search.isEmpty())
        return true;
    const QString needle = search.toLower();
    return ssid.toLower().contains(needle) || bssid.toLower().contains(needle);
}

QWidget *RogueAPScreen::createPage()
{
    return new RegistryBoundPage(QStringLiteral("rogueApPage"), [](ProviderRegistry &registry) -> QWidget * {
        return new RogueAPScreen(registry.get<RogueAPProvider>());
    });
}

RogueAPScreen::RogueAPScreen(RogueAPProvider &provider, QWidget *parent)
    : QWidget(parent), m_provider(provider)
{
    setObjectName(QStringLiteral("rogueApScreen"));
    m_actionHolder = transparentWidget(QStringLiteral("scanAction"));
    auto *actionLayout = new QHBoxLayout(m_actionHolder);
    actionLayout->setContentsMargins(0, 0, 0, 0);
    auto *settings = new IconButton(QStringLiteral("settings"), 22, &surfaceInk, [this] { showSettings(); });
    settings->setObjectName(QStringLiteral("settingsAction"));
    settings->setToolTip(QStringLiteral("Protection Settings"));

    m_headerHolder = transparentWidget(QStringLiteral("rogueApHeader"));
    auto *headerLayout = new QVBoxLayout(m_headerHolder);
    headerLayout->setContentsMargins(Space::md, 0, Space::md, 0);

    const QList<std::pair<QString, QString>> tabs{
        {QStringLiteral("Nearby"), QStringLiteral("wi_fi_router")},
        {QStringLiteral("Threats"), QStringLiteral("danger_triangle")},
        {QStringLiteral("Trusted"), QStringLiteral("shield")}};
    QList<GlassTab> glassTabs;
    for (const auto &[name, icon] : tabs) {
        auto *holder = transparentWidget(QStringLiteral("tab_") + name);
        auto *layout = new QVBoxLayout(holder);
        layout->setContentsMargins(0, 0, 0, 0);
        m_holders << holder;
        m_contents << nullptr;
        glassTabs.append({name, icon, holder});
    }
    GlassTabPage::Options options;
    options.actions = {m_actionHolder, settings};
    options.header = m_headerHolder;
    options.searchHint = QStringLiteral("Search networks...");
    options.onSearchChanged = [this](const QString &text) {
        m_search = text;
        render();
    };
    m_tabs = new GlassTabPage(QStringLiteral("Rogue AP Detection"), glassTabs, true, options);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);

    connect(&m_provider, &RogueAPProvider::changed, this, &RogueAPScreen::render);
    render();
    QTimer::singleShot(0, this,
                       [this] { startDetached(m_provider.initialize(), "RogueAPScreen.initialize"); });
}

void RogueAPScreen::render()
{
    QWidget *action = nullptr;
    if (m_provider.isScanning()) {
        action = new Spinner(20, 2, AppColors::accentInk());
    } else {
        auto *refresh = new IconButton(QStringLiteral("refresh"), 22, &surfaceInk, [this] {
            startDetached(m_provider.scanForAPs(), "RogueAPScreen.scan");
        });
        refresh->setObjectName(QStringLiteral("refreshAction"));
        refresh->setToolTip(QStringLiteral("Scan again"));
        action = refresh;
    }
    setChild(m_actionHolder, m_action, action);
    setChild(m_headerHolder, m_header, buildHeader());

    for (int i = 0; i < m_holders.size(); ++i) {
        QWidget *content = nullptr;
        if (m_provider.isLoading()) {
            content = transparentWidget();
            auto *column = columnOf(content, 0);
            column->addStretch(1);
            column->addWidget(new Spinner(36, 3, AppColors::accentInk()), 0, Qt::AlignHCenter);
            column->addStretch(1);
        } else {
            content = i == 0 ? buildNearby() : i == 1 ? buildThreats() : buildTrusted();
        }
        setChild(m_holders[i], m_contents[i], content);
    }
}

QWidget *RogueAPScreen::buildHeader()
{
    auto *header = transparentWidget();
    auto *column = columnOf(header, Space::sm);
    if (m_provider.isScanning()) {
        auto *inner = transparentWidget();
        auto *innerColumn = columnOf(inner, Space::sm);
        auto *row = new QHBoxLayout;
        row->addWidget(new Spinner(18, 2, AppColors::accentInk()));
        auto *message = oneLine(m_provider.statusMessage(), [] { return BrandText::body(13, surfaceInk()); });
        message->setObjectName(QStringLiteral("scanMessage"));
        row->addWidget(message, 1);
        auto *percent = oneLine(QString::number(int(m_provider.progress() * 100)) + u'%',
                                [] { return BrandText::body(13, AppColors::accentInk(), 700); });
        percent->setObjectName(QStringLiteral("scanPercent"));
        row->addWidget(percent);
        innerColumn->addLayout(row);
        auto *bar = new QProgressBar;
        bar->setRange(0, 1000);
        bar->setValue(int(m_provider.progress() * 1000));
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        followBrightness(bar, [bar] {
            bar->setStyleSheet(QStringLiteral("QProgressBar{background:%1;border:none;border-radius:2px;}"
                                              "QProgressBar::chunk{background:%2;border-radius:2px;}")
                                   .arg(AppColors::withAlpha(surfaceInk(), 15).name(QColor::HexArgb),
                                        AppColors::accentInk().name()));
        });
        innerColumn->addWidget(bar);
        column->addWidget(plainCard(inner, QMargins(14, 12, 14, 12), QStringLiteral("scanProgressCard")));
    } else if (const std::optional<DetectedAP> &joined = m_provider.connectedAP()) {
        const auto ink = levelInk(joined->threatLevel);
        auto *inner = transparentWidget();
        auto *row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(Space::md);
        row->addWidget(iconBadge(
            QStringLiteral("wi_fi_router_round"), 40, 10, 20,
            [ink] { return AppColors::withAlpha(ink(), 51); }, ink));
        auto *texts = new QVBoxLayout;
        auto *top = new QHBoxLayout;
        auto *name = oneLine(QStringLiteral("Connected to: ") + joined->ssid, [] {
            return BrandText::title({surfaceInk(), 15, 700});
        });
        name->setObjectName(QStringLiteral("joinedName"));
        top->addWidget(name, 1);
        top->addWidget(chip(label(joined->threatLevel), ink));
        texts->addLayout(top);
        texts->addWidget(oneLine(label(joined->security) + QStringLiteral(" • Channel ") +
                                     QString::number(joined->channel) + QStringLiteral(" • ") +
                                     signalQuality(joined->signalStrength),
                                 [] { return BrandText::body(12, mutedInk()); }));
        row->addLayout(texts, 1);
        row->addWidget(themedIcon(QStringLiteral("wi_fi_router"), 20, &AppColors::accentInk));
        column->addWidget(plainCard(inner, QMargins(14, 12, 14, 12), QStringLiteral("joinedCard")));
    }
    if (!m_provider.isScanning() && !m_provider.isLoading()) {
        auto *counters = new QHBoxLayout;
        counters->setSpacing(Space::sm);
        const RogueAPStats &stats = m_provider.stats();
        // Nothing was scanned: the counters show no numbers rather than a clean zero.
        const bool unchecked = m_provider.isWifiUnavailable();
        const struct {
            QString label;
            int value;
            std::function<QColor()> ink;
        } cells[] = {{QStringLiteral("Total"), stats.totalAPs, &surfaceInk},
                     {QStringLiteral("Rogue"), stats.rogueAPs, &AppColors::errorInk},
                     {QStringLiteral("Suspicious"), stats.suspiciousAPs, &AppColors::secondaryInk},
                     {QStringLiteral("Safe"), stats.safeAPs, &AppColors::accentInk}};
        for (const auto &cell : cells) {
            auto *inner = transparentWidget();
            auto *cellColumn = columnOf(inner, Space::xxs);
            const auto ink = cell.ink;
            auto *number = oneLine(unchecked ? QStringLiteral("\u2013") : QString::number(cell.value),
                                   [ink] { return BrandText::heading(24, ink()); });
            number->setObjectName(QStringLiteral("count_") + cell.label);
            number->setAlignment(Qt::AlignHCenter);
            cellColumn->addWidget(number);
            auto *caption = oneLine(cell.label, [] { return BrandText::body(11, mutedInk()); });
            caption->setAlignment(Qt::AlignHCenter);
            cellColumn->addWidget(caption);
            counters->addWidget(
                plainCard(inner, QMargins(6, 10, 6, 10), QStringLiteral("counter_") + cell.label), 1);
        }
        column->addLayout(counters);
    }
    return header;
}

QWidget *RogueAPScreen::buildNearby()
{
    const QList<DetectedAP> &all = m_provider.accessPoints();
    if (all.isEmpty() && m_provider.isWifiUnavailable())
        return notCheckedState(QStringLiteral("wi_fi_router"), QStringLiteral("Nearby Networks Not Checked"),
                               QStringLiteral("Wi-Fi scanning is not available on this device, so nearby "
                                              "networks could not be checked."));
    if (all.isEmpty())
        return emptyState(QStringLiteral("radar"), QStringLiteral("No Access Points Found"),
                          QStringLiteral("Tap scan to detect nearby WiFi networks"));
    QList<DetectedAP> shown;
    for (const DetectedAP &ap : all)
        if (matches(m_search, ap.ssid, ap.bssid))
            shown << ap;
    if (shown.isEmpty())
        return emptyState(QStringLiteral("radar"), QStringLiteral("No Matching Networks"),
                          QStringLiteral("No access points match \"") + m_search + u'"');
    std::stable_sort(shown.begin(), shown.end(), [](const DetectedAP &a, const DetectedAP &b) {
        return a.signalStrength > b.signalStrength;
    });
    auto *content = transparentWidget();
    auto *column = columnOf(content, Space::sm);
    for (const DetectedAP &ap : shown) {
        const auto ink = levelInk(ap.threatLevel);
        auto *inner = transparentWidget();
        auto *row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(Space::md);
        row->addWidget(iconBadge(
                           QStringLiteral("wi_fi_router"), 48, 12, 24,
                           [ink] { return AppColors::withAlpha(ink(), 51); }, ink),
                       0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        auto *nameRow = new QHBoxLayout;
        nameRow->addWidget(oneLine(displayName(ap),
                                   [] {
                                       return BrandText::title({surfaceInk(), 15, 700});
                                   }),
                           1);
        if (m_provider.isTrusted(ap)) {
            auto *check = themedIcon(QStringLiteral("verified_check"), 16, &AppColors::accentInk);
            check->setObjectName(QStringLiteral("trustedMark"));
            nameRow->addWidget(check);
        }
        texts->addLayout(nameRow);
        auto *facts = new QHBoxLayout;
        facts->setSpacing(Space::sm);
        facts->addWidget(securityBadge(ap.security));
        facts->addWidget(oneLine(QStringLiteral("Ch ") + QString::number(ap.channel),
                                 [] { return BrandText::body(12, mutedInk()); }));
        facts->addWidget(oneLine(QString::number(ap.signalStrength) + QStringLiteral(" dBm"),
                                 [] { return BrandText::body(12, mutedInk()); }));
        facts->addStretch(1);
        texts->addLayout(facts);
        if (!ap.threats.isEmpty()) {
            auto *threats = new QHBoxLayout;
            for (const APThreatType type : ap.threats.mid(0, 2))
                threats->addWidget(chip(label(type), ink));
            threats->addStretch(1);
            texts->addLayout(threats);
        }
        row->addLayout(texts, 1);
        row->addWidget(chip(label(ap.threatLevel), ink), 0, Qt::AlignTop);
        column->addWidget(plainCard(inner, QMargins(14, 12, 14, 12), QStringLiteral("ap_") + ap.bssid,
                                    [this, ap] { showDetails(ap); }));
    }
    column->addStretch(1);
    return scrolling(content);
}

QWidget *RogueAPScreen::buildThreats()
{
    QList<DetectedAP> threats;
    for (const DetectedAP &ap : m_provider.accessPoints())
        if ((ap.threatLevel == APThreatLevel::dangerous || ap.threatLevel == APThreatLevel::suspicious) &&
            matches(m_search, ap.ssid, ap.bssid))
            threats << ap;
    // The last scan looked at nothing, so an empty list rules nothing out.
    if (threats.isEmpty() && m_provider.isWifiUnavailable())
        return notCheckedState(QStringLiteral("shield_warning"), QStringLiteral("Threats Not Checked"),
                               QStringLiteral("Nearby networks could not be checked on this device, so "
                                              "rogue access points cannot be ruled out."));
    if (threats.isEmpty())
        return m_search.isEmpty()
                   ? emptyState(QStringLiteral("shield_check"), QStringLiteral("No Threats Detected"),
                                QStringLiteral("Your WiFi environment appears safe"))
                   : emptyState(QStringLiteral("shield_check"), QStringLiteral("No Matching Threats"),
                                QStringLiteral("No threats match \"") + m_search + u'"');
    auto *content = transparentWidget();
    auto *column = columnOf(content, Space::sm);
    for (const DetectedAP &ap : threats) {
        const auto ink = levelInk(ap.threatLevel);
        auto *inner = transparentWidget();
        auto *cardColumn = columnOf(inner, Space::sm);
        auto *top = new QHBoxLayout;
        top->setSpacing(Space::md);
        top->addWidget(iconBadge(
            ap.threatLevel == APThreatLevel::dangerous ? QStringLiteral("danger_circle")
                                                       : QStringLiteral("danger_triangle"),
            48, 12, 24, [ink] { return AppColors::withAlpha(ink(), 51); }, ink));
        auto *texts = new QVBoxLayout;
        texts->addWidget(oneLine(displayName(ap), [] { return BrandText::title({surfaceInk(), 16, 700}); }));
        auto *bssid = new TextLabel(ap.bssid, BrandText::body(12, mutedInk()), 2);
        followBrightness(bssid, [bssid] { bssid->setStyle(BrandText::body(12, mutedInk())); });
        texts->addWidget(bssid);
        top->addLayout(texts, 1);
        top->addWidget(chip(label(ap.threatLevel).toUpper(), ink), 0, Qt::AlignTop);
        cardColumn->addLayout(top);
        cardColumn->addWidget(oneLine(QStringLiteral("Detected Threats"), [] {
            return BrandText::title({surfaceInk(), 14, 600});
        }));
        for (const APThreatType type : ap.threats) {
            auto *row = new QHBoxLayout;
            row->setSpacing(Space::sm);
            row->addWidget(themedIcon(threatIcon(type), 18, ink), 0, Qt::AlignTop);
            auto *threatTexts = new QVBoxLayout;
            threatTexts->addWidget(
                oneLine(label(type), [] { return BrandText::body(13, surfaceInk(), 600); }));
            auto *description =
                new TextLabel(kav::app::description(type), BrandText::body(12, mutedInk()), 2);
            followBrightness(description,
                             [description] { description->setStyle(BrandText::body(12, mutedInk())); });
            threatTexts->addWidget(description);
            row->addLayout(threatTexts, 1);
            cardColumn->addLayout(row);
        }
        auto *trust = new BrandButton(
            QStringLiteral("Trust"),
            [this, ap] {
                startDetached(
                    [](RogueAPProvider &p, DetectedAP a) -> QCoro::Task<> {
                        co_await p.addTrustedAP(a);
                    }(m_provider, ap),
                    "RogueAPScreen.trust");
            },
            BrandButtonVariant::secondary, true);
        trust->setObjectName(QStringLiteral("trustButton"));
        cardColumn->addWidget(trust);
        column->addWidget(plainCard(inner, QMargins(14, 12, 14, 12), QStringLiteral("threat_") + ap.bssid));
    }
    column->addStretch(1);
    return scrolling(content);
}

QWidget *RogueAPScreen::buildTrusted()
{
    const QList<TrustedAP> &trusted = m_provider.trustedAPs();
    if (trusted.isEmpty())
        return emptyState(QStringLiteral("verified_check"), QStringLiteral("No Trusted Networks"),
                          QStringLiteral("Add networks you trust to whitelist them"));
    QList<TrustedAP> shown;
    for (const TrustedAP &entry : trusted)
        if (matches(m_search, entry.ssid, entry.bssid))
            shown << entry;
    if (shown.isEmpty())
        return emptyState(QStringLiteral("verified_check"), QStringLiteral("No Matching Networks"),
                          QStringLiteral("No trusted networks match \"") + m_search + u'"');
    auto *content = transparentWidget();
    auto *column = columnOf(content, Space::sm);
    const QDateTime now = Clock::instance().now();
    for (const TrustedAP &entry : shown) {
        auto *inner = transparentWidget();
        auto *row = new QHBoxLayout(inner);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(Space::md);
        row->addWidget(tileBadge(QStringLiteral("verified_check"), 40, 10, 20, &AppColors::accentInk));
        auto *texts = new QVBoxLayout;
        texts->addWidget(oneLine(entry.ssid, [] { return BrandText::title({surfaceInk(), 15, 700}); }));
        auto *added = oneLine(QStringLiteral("Added ") + relativeDate(entry.addedAt, now),
                              [] { return BrandText::body(12, mutedInk()); });
        added->setObjectName(QStringLiteral("addedText"));
        texts->addWidget(added);
        row->addLayout(texts, 1);
        auto *remove = new IconButton(QStringLiteral("minus_circle"), 22, &AppColors::errorInk,
                                      [this, entry] { confirmRemoval(entry); });
        remove->setObjectName(QStringLiteral("removeTrusted"));
        remove->setToolTip(QStringLiteral("Remove trusted network"));
        row->addWidget(remove);
        column->addWidget(plainCard(inner, QMargins(14, 12, 14, 12), QStringLiteral("trusted_") + entry.id));
    }
    column->addStretch(1);
    return scrolling(content);
}

void RogueAPScreen::confirmRemoval(const TrustedAP &trusted)
{
    startDetached(
        [](QPointer<RogueAPScreen> self, TrustedAP entry) -> QCoro::Task<> {
            if (!self)
                co_return;
            ConfirmSheetArgs args;
            args.title = QStringLiteral("Remove Trusted Network?");
            args.message =
                QStringLiteral("Remove \"") + entry.ssid + QStringLiteral("\" from your trusted networks?");
            args.confirmLabel = QStringLiteral("Remove");
            const bool confirmed = co_await showConfirmSheet(self, args);
            if (confirmed && self)
                startDetached(
                    [](RogueAPProvider &provider, QString id) -> QCoro::Task<> {
                        co_await provider.removeTrustedAP(id);
                    }(self->m_provider, entry.id),
                    "RogueAPScreen.removeTrusted");
        }(QPointer<RogueAPScreen>(this), trusted),
        "RogueAPScreen.confirmRemoval");
}

void RogueAPScreen::openSheet(QWidget *content, const QString &name)
{
    startDetached(
        [](QPointer<RogueAPScreen> self, QWidget *sheet, QString route) -> QCoro::Task<> {
            if (self)
                co_await showAppSheet(self, sheet, std::nullopt, route);
        }(QPointer<RogueAPScreen>(this), content, name),
        "RogueAPScreen.openSheet");
}

void RogueAPScreen::showDetails(const DetectedAP &ap)
{
    QVBoxLayout *column = nullptr;
    QWidget *sheet = sheetPanel({}, &column);
    const auto ink = levelInk(ap.threatLevel);
    auto *top = new QHBoxLayout;
    top->setSpacing(Space::md);
    top->addWidget(iconBadge(
        QStringLiteral("wi_fi_router"), 56, 14, 28, [ink] { return AppColors::withAlpha(ink(), 51); }, ink));
    auto *names = new QVBoxLayout;
    auto *title = oneLine(displayName(ap), [] { return BrandText::heading(20, surfaceInk()); });
    title->setObjectName(QStringLiteral("detailsName"));
    names->addWidget(title);
    names->addWidget(oneLine(ap.bssid, [] { return BrandText::body(12, mutedInk()); }));
    top->addLayout(names, 1);
    column->addLayout(top);
    column->addWidget(valueRow(QStringLiteral("Security"), label(ap.security)));
    column->addWidget(valueRow(QStringLiteral("Channel"), QString::number(ap.channel)));
    column->addWidget(valueRow(QStringLiteral("Signal"), QString::number(ap.signalStrength) +
                                                             QStringLiteral(" dBm (") +
                                                             signalQuality(ap.signalStrength) + u')'));
    column->addWidget(valueRow(QStringLiteral("Vendor"), ap.vendor.value_or(QStringLiteral("Unknown"))));
    column->addWidget(valueRow(QStringLiteral("Threat Level"), label(ap.threatLevel)));
    if (!ap.threats.isEmpty()) {
        column->addWidget(oneLine(QStringLiteral("Detected Threats"), [] {
            return BrandText::title({surfaceInk(), 14, 600});
        }));
        auto *chips = new QHBoxLayout;
        for (const APThreatType type : ap.threats)
            chips->addWidget(chip(label(type), ink));
        chips->addStretch(1);
        column->addLayout(chips);
    }
    const bool trusted = m_provider.isTrusted(ap);
    QPointer<QWidget> guard(sheet);
    auto *button = new BrandButton(
        trusted ? QStringLiteral("Already Trusted") : QStringLiteral("Add to Trusted"),
        [this, ap, trusted, guard] {
            if (!trusted)
                startDetached(
                    [](RogueAPProvider &p, DetectedAP a) -> QCoro::Task<> {
                        co_await p.addTrustedAP(a);
                    }(m_provider, ap),
                    "RogueAPScreen.trust");
            if (guard)
                if (Navigator *navigator = Navigator::of(guard))
                    navigator->pop();
        },
        BrandButtonVariant::primary, true);
    button->setObjectName(QStringLiteral("trustFromDetails"));
    column->addWidget(button);
    openSheet(sheet, QStringLiteral("rogueApDetails"));
}

void RogueAPScreen::showSettings()
{
    QVBoxLayout *column = nullptr;
    QWidget *sheet = sheetPanel(QStringLiteral("Protection Settings"), &column);
    const struct {
        QString label;
        QString description;
        bool value;
        int which;
    } rows[] = {
        {QStringLiteral("Threat Action Reminders"),
         QStringLiteral(
             "Kavandor cannot enable a VPN automatically on this build because no VPN engine is bundled. "
             "When a rogue network is detected you will be alerted and asked to switch networks or "
             "connect your VPN manually."),
         m_provider.autoProtect(), 0},
        {QStringLiteral("Rogue AP Alerts"), QStringLiteral("Notify when dangerous networks are found"),
         m_provider.alertOnRogue(), 1},
        {QStringLiteral("Open Network Alerts"), QStringLiteral("Warn about unencrypted networks"),
         m_provider.alertOnOpen(), 2},
    };
    for (const auto &row : rows) {
        auto *inner = transparentWidget();
        auto *layout = new QHBoxLayout(inner);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *texts = new QVBoxLayout;
        texts->addWidget(oneLine(row.label, [] { return BrandText::title({surfaceInk(), 15, 700}); }));
        auto *description = new TextLabel(row.description, BrandText::body(12, mutedInk()), 2);
        followBrightness(description,
                         [description] { description->setStyle(BrandText::body(12, mutedInk())); });
        texts->addWidget(description);
        layout->addLayout(texts, 1);
        auto *toggle = new SettingsSwitch;
        toggle->setObjectName(QStringLiteral("setting_") + QString::number(row.which));
        toggle->setChecked(row.value);
        const int which = row.which;
        connect(toggle, &SettingsSwitch::toggled, this, [this, which](bool on) {
            const std::optional<bool> value = on;
            startDetached(m_provider.updateSettings(which == 0 ? value : std::nullopt,
                                                    which == 1 ? value : std::nullopt,
                                                    which == 2 ? value : std::nullopt),
                          "RogueAPScreen.updateSettings");
        });
        layout->addWidget(toggle);
        column->addWidget(plainCard(inner, QMargins(14, 12, 14, 12), QStringLiteral("settingRow")));
    }
    openSheet(sheet, QStringLiteral("rogueApSettings"));
}

} // namespace kav::app
