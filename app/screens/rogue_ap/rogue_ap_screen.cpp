#include "screens/rogue_ap/rogue_ap_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "presentation/kit/color_box.h"
#include "presentation/kit/state_view.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/kit_builders.h"
#include "presentation/widgets/pressable.h"
#include "presentation/widgets/spinner.h"
#include "presentation/widgets/text_label.h"
#include "providers/provider_registry.h"
#include "utils/relative_time.h"
#include "widgets/registry_bound_page.h"
#include "widgets/settings/settings_widgets.h"

#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace kav::app {
namespace {

QColor levelColour(APThreatLevel level)
{
    return QColor(colorValue(level));
}

QWidget *named(QWidget *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// A small rounded tag: `value` (after an optional icon) in `colour` on a tint of it.
QWidget *tag(const QString &value, const QColor &colour, const QString &iconName = {})
{
    auto *box = new ColorBox([colour] { return AppColors::withAlpha(colour, 51); }, 8);
    QList<Item> items;
    if (!iconName.isEmpty())
        items << icon(iconName, IconSize::small, Ink::fixed(colour));
    auto *caption = new TextLabel(value);
    followBrightness(caption, [caption, colour] {
        TextStyle style = textStyle(TextRole::caption, Ink::fixed(colour));
        style.weight = 600;
        caption->setStyle(style);
    });
    items << caption;
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(padded(row(Gap::xs, items), Insets::symmetric(Gap::sm, Gap::xxs)));
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return box;
}

QWidget *securityTag(WiFiSecurity security)
{
    const bool secure = isSecure(security);
    return tag(label(security), secure ? AppColors::accentInk() : AppColors::secondaryInk(),
               secure ? QStringLiteral("lock") : QStringLiteral("lock_unlocked"));
}

// The level's tinted tile with an icon in the level's colour.
QWidget *levelTile(const QString &name, const QColor &colour, int side, qreal radius, qreal glyph)
{
    return iconBadge(
        name, side, radius, glyph, [colour] { return AppColors::withAlpha(colour, 51); },
        [colour] { return colour; });
}

StateView *emptyView(const QString &icon, const QString &title, const QString &message)
{
    auto *view = new StateView;
    view->showEmpty(icon, title, message);
    return view;
}

// Without a Wi-Fi scan on this device an empty tab means "not checked", and says so.
StateView *notCheckedView(const QString &title, const QString &message)
{
    auto *view = new StateView;
    view->setObjectName(QStringLiteral("wifiUnavailableState"));
    view->showUnavailable(message, title);
    return view;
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

// A label and its value on one line of the details sheet.
QWidget *valueLine(const QString &label, const QString &value)
{
    return padded(row(Gap::sm, {text(label, TextRole::small, Ink::muted, Wrap::oneLine), stretch(),
                                named(text(value, TextRole::strong, Ink::normal, Wrap::oneLine),
                                      QStringLiteral("row_") + label)}),
                  Insets::symmetric(Gap::none, Gap::xxs));
}

// A sheet's content: an optional heading over `items`.
QWidget *sheetOf(const QString &title, QList<Item> items)
{
    if (!title.isEmpty())
        items.prepend(text(title, TextRole::heading, Ink::normal, Wrap::oneLine));
    return named(padded(column(Gap::sm, items), {Gap::xl, Gap::lg, Gap::xl, Gap::xl}),
                 QStringLiteral("rogueApSheet"));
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
    return formatShortDate(date);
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
    : FeatureScreen(QStringLiteral("rogueApScreen"), parent), m_provider(provider)
{
    m_actionHolder = new QWidget;
    m_actionHolder->setObjectName(QStringLiteral("scanAction"));
    m_actionHolder->setAttribute(Qt::WA_TranslucentBackground);
    (new QVBoxLayout(m_actionHolder))->setContentsMargins(0, 0, 0, 0);
    QWidget *settings = iconButton(
        QStringLiteral("settings"), QStringLiteral("Protection Settings"), [this] { showSettings(); },
        IconSize::large);
    settings->setObjectName(QStringLiteral("settingsAction"));

    m_headerHolder = new QWidget;
    m_headerHolder->setObjectName(QStringLiteral("rogueApHeader"));
    m_headerHolder->setAttribute(Qt::WA_TranslucentBackground);
    (new QVBoxLayout(m_headerHolder))->setContentsMargins(0, 0, 0, 0);

    GlassTabPage::Options options;
    options.actions = {m_actionHolder, settings};
    options.header = m_headerHolder;
    options.searchHint = QStringLiteral("Search networks...");
    setUpTabs(QStringLiteral("Rogue AP Detection"),
              {{QStringLiteral("Nearby"), QStringLiteral("wi_fi_router")},
               {QStringLiteral("Threats"), QStringLiteral("danger_triangle")},
               {QStringLiteral("Trusted"), QStringLiteral("shield")}},
              true, std::move(options), Gap::sm);
    watch(m_provider);
    refresh();
    startProvider(m_provider, &RogueAPProvider::initialize, "RogueAPProvider.initialize");
}

void RogueAPScreen::render()
{
    m_search = searchText();
    QWidget *action = nullptr;
    if (m_provider.isScanning()) {
        action = new Spinner(iconPx(IconSize::medium), 2, AppColors::accentInk());
    } else {
        action = iconButton(
            QStringLiteral("refresh"), QStringLiteral("Scan again"),
            [this] { startDetached(m_provider.scanForAPs(), "RogueAPScreen.scan"); }, IconSize::large);
        action->setObjectName(QStringLiteral("refreshAction"));
    }
    setChild(m_actionHolder, m_action, action);
    setChild(m_headerHolder, m_header, padded(buildHeader(), Insets::symmetric(Gap::lg, Gap::none)));

    for (int i = 0; i < 3; ++i) {
        Column &column = tab(i);
        column.clear();
        if (m_provider.isLoading()) {
            column.add(new StateView); // a state view starts out loading
            continue;
        }
        if (i == 0)
            renderNearby(column);
        else if (i == 1)
            renderThreats(column);
        else
            renderTrusted(column);
    }
}

QWidget *RogueAPScreen::buildHeader()
{
    QList<Item> parts;
    if (m_provider.isScanning()) {
        QWidget *message =
            named(text(m_provider.statusMessage(), TextRole::small, Ink::normal, Wrap::oneLine),
                  QStringLiteral("scanMessage"));
        QWidget *percent = named(text(QString::number(int(m_provider.progress() * 100)) + u'%',
                                      TextRole::strong, Ink::accent, Wrap::oneLine),
                                 QStringLiteral("scanPercent"));
        parts << named(card(column(Gap::sm, {row(Gap::sm, {new Spinner(18, 2, AppColors::accentInk()),
                                                           fill(message), percent}),
                                             progressBar(m_provider.progress())}),
                            Gap::md),
                       QStringLiteral("scanProgressCard"));
    } else if (const std::optional<DetectedAP> &joined = m_provider.connectedAP()) {
        const QColor colour = levelColour(joined->threatLevel);
        QWidget *name = named(text(QStringLiteral("Connected to: ") + joined->ssid, TextRole::strong,
                                   Ink::normal, Wrap::oneLine),
                              QStringLiteral("joinedName"));
        parts << named(
            card(row(Gap::md,
                     {levelTile(QStringLiteral("wi_fi_router_round"), colour, 40, 10,
                                iconPx(IconSize::medium)),
                      fill(column(Gap::xxs,
                                  {row(Gap::sm, {fill(name), tag(label(joined->threatLevel), colour)}),
                                   text(label(joined->security) + QStringLiteral(" • Channel ") +
                                            QString::number(joined->channel) + QStringLiteral(" • ") +
                                            signalQuality(joined->signalStrength),
                                        TextRole::label, Ink::muted, Wrap::oneLine)})),
                      icon(QStringLiteral("wi_fi_router"), IconSize::medium, Ink::accent)}),
                 Gap::md),
            QStringLiteral("joinedCard"));
    }
    if (!m_provider.isScanning() && !m_provider.isLoading()) {
        const RogueAPStats &stats = m_provider.stats();
        // Nothing was scanned: the counters show no numbers rather than a clean zero.
        const bool unchecked = m_provider.isWifiUnavailable() || m_provider.scanError();
        const struct {
            QString label;
            int value;
            Ink ink;
        } cells[] = {{QStringLiteral("Total"), stats.totalAPs, Ink::normal},
                     {QStringLiteral("Rogue"), stats.rogueAPs, Ink::danger},
                     {QStringLiteral("Suspicious"), stats.suspiciousAPs, Ink::secondary},
                     {QStringLiteral("Safe"), stats.safeAPs, Ink::accent}};
        QList<Item> counters;
        for (const auto &cell : cells) {
            QWidget *number = named(text(unchecked ? QStringLiteral("\u2013") : QString::number(cell.value),
                                         TextRole::heading, cell.ink, Wrap::oneLine),
                                    QStringLiteral("count_") + cell.label);
            QWidget *counter =
                card(padded(column(Gap::xxs,
                                   {aligned(number, Qt::AlignHCenter),
                                    aligned(text(cell.label, TextRole::caption, Ink::muted, Wrap::oneLine),
                                            Qt::AlignHCenter)}),
                            Insets::symmetric(Gap::none, Gap::xxs)),
                     Gap::sm);
            counters << fill(named(counter, QStringLiteral("counter_") + cell.label));
        }
        parts << row(Gap::sm, counters);
    }
    return column(Gap::sm, parts);
}

QWidget *RogueAPScreen::scanFailedView()
{
    auto *view = new StateView;
    view->setObjectName(QStringLiteral("scanFailedState"));
    view->showError(m_provider.scanError().value_or(QString()),
                    [this] { startDetached(m_provider.scanForAPs(), "RogueAPScreen.scan"); });
    return view;
}

void RogueAPScreen::renderNearby(Column &column)
{
    const QList<DetectedAP> &all = m_provider.accessPoints();
    if (all.isEmpty() && m_provider.scanError()) {
        column.add(scanFailedView());
        return;
    }
    if (all.isEmpty() && m_provider.isWifiUnavailable()) {
        column.add(notCheckedView(QStringLiteral("Nearby Networks Not Checked"),
                                  QStringLiteral("Wi-Fi scanning is not available on this device, so nearby "
                                                 "networks could not be checked.")));
        return;
    }
    if (all.isEmpty()) {
        column.add(emptyView(QStringLiteral("radar"), QStringLiteral("No Access Points Found"),
                             QStringLiteral("Tap scan to detect nearby WiFi networks")));
        return;
    }
    QList<DetectedAP> shown;
    for (const DetectedAP &ap : all)
        if (matches(m_search, ap.ssid, ap.bssid))
            shown << ap;
    if (shown.isEmpty()) {
        column.add(emptyView(QStringLiteral("radar"), QStringLiteral("No Matching Networks"),
                             QStringLiteral("No access points match \"") + m_search + u'"'));
        return;
    }
    std::stable_sort(shown.begin(), shown.end(), [](const DetectedAP &a, const DetectedAP &b) {
        return a.signalStrength > b.signalStrength;
    });
    for (const DetectedAP &ap : shown) {
        const QColor colour = levelColour(ap.threatLevel);
        QList<Item> nameRow{fill(text(displayName(ap), TextRole::strong, Ink::normal, Wrap::oneLine))};
        if (m_provider.isTrusted(ap))
            nameRow << named(icon(QStringLiteral("verified_check"), IconSize::small, Ink::accent),
                             QStringLiteral("trustedMark"));
        QList<Item> lines{row(Gap::sm, nameRow),
                          row(Gap::sm, {securityTag(ap.security),
                                        text(QStringLiteral("Ch ") + QString::number(ap.channel),
                                             TextRole::label, Ink::muted, Wrap::oneLine),
                                        text(QString::number(ap.signalStrength) + QStringLiteral(" dBm"),
                                             TextRole::label, Ink::muted, Wrap::oneLine),
                                        stretch()})};
        if (!ap.threats.isEmpty()) {
            QList<Item> threats;
            for (const APThreatType type : ap.threats.mid(0, 2))
                threats << tag(label(type), colour);
            threats << stretch();
            lines << row(Gap::sm, threats);
        }
        GlassCard *apCard = card(row(Gap::md, {aligned(levelTile(QStringLiteral("wi_fi_router"), colour, 48,
                                                                 12, iconPx(IconSize::large)),
                                                       Qt::AlignTop),
                                               fill(kav::app::column(Gap::xs, lines)),
                                               aligned(tag(label(ap.threatLevel), colour), Qt::AlignTop)}),
                                 Gap::md, [this, ap] { showDetails(ap); });
        apCard->setObjectName(QStringLiteral("ap_") + ap.bssid);
        apCard->setAccessibleName(displayName(ap));
        column.add(apCard);
    }
    column.addStretch();
}

void RogueAPScreen::renderThreats(Column &column)
{
    QList<DetectedAP> threats;
    for (const DetectedAP &ap : m_provider.accessPoints())
        if ((ap.threatLevel == APThreatLevel::dangerous || ap.threatLevel == APThreatLevel::suspicious) &&
            matches(m_search, ap.ssid, ap.bssid))
            threats << ap;
    // The last scan looked at nothing, so an empty list rules nothing out.
    if (threats.isEmpty() && m_provider.scanError()) {
        column.add(scanFailedView());
        return;
    }
    if (threats.isEmpty() && m_provider.isWifiUnavailable()) {
        column.add(notCheckedView(QStringLiteral("Threats Not Checked"),
                                  QStringLiteral("Nearby networks could not be checked on this device, so "
                                                 "rogue access points cannot be ruled out.")));
        return;
    }
    if (threats.isEmpty()) {
        column.add(m_search.isEmpty()
                       ? emptyView(QStringLiteral("shield_check"), QStringLiteral("No Threats Detected"),
                                   QStringLiteral("Your WiFi environment appears safe"))
                       : emptyView(QStringLiteral("shield_check"), QStringLiteral("No Matching Threats"),
                                   QStringLiteral("No threats match \"") + m_search + u'"'));
        return;
    }
    for (const DetectedAP &ap : threats) {
        const QColor colour = levelColour(ap.threatLevel);
        QList<Item> items{
            row(Gap::md,
                {levelTile(ap.threatLevel == APThreatLevel::dangerous ? QStringLiteral("danger_circle")
                                                                      : QStringLiteral("danger_triangle"),
                           colour, 48, 12, iconPx(IconSize::large)),
                 fill(kav::app::column(Gap::none,
                                       {text(displayName(ap), TextRole::title, Ink::normal, Wrap::oneLine),
                                        text(ap.bssid, TextRole::label, Ink::muted)})),
                 aligned(tag(label(ap.threatLevel).toUpper(), colour), Qt::AlignTop)}),
            text(QStringLiteral("Detected Threats"), TextRole::strong, Ink::normal, Wrap::oneLine)};
        for (const APThreatType type : ap.threats)
            items << row(Gap::sm,
                         {aligned(icon(threatIcon(type), IconSize::small, Ink::fixed(colour)), Qt::AlignTop),
                          fill(kav::app::column(
                              Gap::none, {text(label(type), TextRole::small, Ink::normal, Wrap::oneLine),
                                          text(kav::app::description(type), TextRole::label, Ink::muted)}))});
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
        items << trust;
        column.add(
            named(card(kav::app::column(Gap::sm, items), Gap::md), QStringLiteral("threat_") + ap.bssid));
    }
    column.addStretch();
}

void RogueAPScreen::renderTrusted(Column &column)
{
    const QList<TrustedAP> &trusted = m_provider.trustedAPs();
    if (trusted.isEmpty()) {
        column.add(emptyView(QStringLiteral("verified_check"), QStringLiteral("No Trusted Networks"),
                             QStringLiteral("Add networks you trust to whitelist them")));
        return;
    }
    QList<TrustedAP> shown;
    for (const TrustedAP &entry : trusted)
        if (matches(m_search, entry.ssid, entry.bssid))
            shown << entry;
    if (shown.isEmpty()) {
        column.add(emptyView(QStringLiteral("verified_check"), QStringLiteral("No Matching Networks"),
                             QStringLiteral("No trusted networks match \"") + m_search + u'"'));
        return;
    }
    const QDateTime now = Clock::instance().now();
    for (const TrustedAP &entry : shown) {
        QWidget *remove = iconButton(
            QStringLiteral("minus_circle"), QStringLiteral("Remove trusted network"),
            [this, entry] { confirmRemoval(entry); }, IconSize::large, Ink::danger);
        remove->setObjectName(QStringLiteral("removeTrusted"));
        column.add(named(
            card(row(Gap::md,
                     {iconTile(QStringLiteral("verified_check"), AppColors::accentInk(), IconSize::medium),
                      fill(kav::app::column(
                          Gap::none, {text(entry.ssid, TextRole::strong, Ink::normal, Wrap::oneLine),
                                      named(text(QStringLiteral("Added ") + relativeDate(entry.addedAt, now),
                                                 TextRole::label, Ink::muted, Wrap::oneLine),
                                            QStringLiteral("addedText"))})),
                      remove}),
                 Gap::md),
            QStringLiteral("trusted_") + entry.id));
    }
    column.addStretch();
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
            else
                delete sheet;
        }(QPointer<RogueAPScreen>(this), content, name),
        "RogueAPScreen.openSheet");
}

void RogueAPScreen::showDetails(const DetectedAP &ap)
{
    const QColor colour = levelColour(ap.threatLevel);
    QList<Item> items{
        row(Gap::md, {levelTile(QStringLiteral("wi_fi_router"), colour, 56, 14, 28),
                      fill(column(Gap::none,
                                  {named(text(displayName(ap), TextRole::heading, Ink::normal, Wrap::oneLine),
                                         QStringLiteral("detailsName")),
                                   text(ap.bssid, TextRole::label, Ink::muted, Wrap::oneLine)}))}),
        valueLine(QStringLiteral("Security"), label(ap.security)),
        valueLine(QStringLiteral("Channel"), QString::number(ap.channel)),
        valueLine(QStringLiteral("Signal"), QString::number(ap.signalStrength) + QStringLiteral(" dBm (") +
                                                signalQuality(ap.signalStrength) + u')'),
        valueLine(QStringLiteral("Vendor"), ap.vendor.value_or(QStringLiteral("Unknown"))),
        valueLine(QStringLiteral("Threat Level"), label(ap.threatLevel))};
    if (!ap.threats.isEmpty()) {
        items << text(QStringLiteral("Detected Threats"), TextRole::strong, Ink::normal, Wrap::oneLine);
        QList<Item> tags;
        for (const APThreatType type : ap.threats)
            tags << tag(label(type), colour);
        tags << stretch();
        items << row(Gap::sm, tags);
    }
    const bool trusted = m_provider.isTrusted(ap);
    auto *button =
        new BrandButton(trusted ? QStringLiteral("Already Trusted") : QStringLiteral("Add to Trusted"), {},
                        BrandButtonVariant::primary, true);
    button->setObjectName(QStringLiteral("trustFromDetails"));
    items << button;
    QWidget *sheet = sheetOf({}, items);
    QPointer<QWidget> guard(sheet);
    button->setOnPressed([this, ap, trusted, guard] {
        if (!trusted)
            startDetached([](RogueAPProvider &p,
                             DetectedAP a) -> QCoro::Task<> { co_await p.addTrustedAP(a); }(m_provider, ap),
                          "RogueAPScreen.trust");
        if (guard)
            if (Navigator *navigator = Navigator::of(guard))
                navigator->pop();
    });
    openSheet(sheet, QStringLiteral("rogueApDetails"));
}

void RogueAPScreen::showSettings()
{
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
    QList<Item> items;
    for (const auto &row : rows) {
        auto *toggle = new SettingsSwitch;
        toggle->setObjectName(QStringLiteral("setting_") + QString::number(row.which));
        toggle->setChecked(row.value);
        toggle->setAccessibleName(row.label);
        const int which = row.which;
        connect(toggle, &SettingsSwitch::toggled, this, [this, which](bool on) {
            const std::optional<bool> value = on;
            startDetached(m_provider.updateSettings(which == 0 ? value : std::nullopt,
                                                    which == 1 ? value : std::nullopt,
                                                    which == 2 ? value : std::nullopt),
                          "RogueAPScreen.updateSettings");
        });
        items << named(
            card(kav::app::row(
                     Gap::md,
                     {fill(column(Gap::none, {text(row.label, TextRole::strong, Ink::normal, Wrap::oneLine),
                                              text(row.description, TextRole::label, Ink::muted)})),
                      toggle}),
                 Gap::md),
            QStringLiteral("settingRow"));
    }
    openSheet(sheetOf(QStringLiteral("Protection Settings"), items), QStringLiteral("rogueApSettings"));
}

} // namespace kav::app
