#include "screens/identity/identity_protection_screen.h"

#include "core/async.h"
#include "core/error_text.h"
#include "platform/url_launcher.h"
#include "presentation/kit/color_box.h"
#include "presentation/kit/state_view.h"
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/spinner.h"
#include "providers/identity_protection_provider.h"
#include "providers/provider_registry.h"
#include "widgets/registry_bound_page.h"
#include "widgets/screen_boxes.h"
#include "widgets/settings/settings_widgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace kav::app {

using namespace identity;

namespace {

constexpr int kScoreCircle = 100;

QString typeIcon(AssetType type)
{
    switch (type) {
    case AssetType::ssn:
    case AssetType::driversLicense:
    case AssetType::passport:
        return QStringLiteral("user_id");
    case AssetType::creditCard:
        return QStringLiteral("card");
    case AssetType::bankAccount:
        return QStringLiteral("wallet");
    case AssetType::email:
        return QStringLiteral("letter");
    case AssetType::phone:
        return QStringLiteral("smartphone");
    case AssetType::address:
        return QStringLiteral("home");
    case AssetType::dateOfBirth:
        return QStringLiteral("calendar");
    case AssetType::mothersMaidenName:
        return QStringLiteral("user");
    case AssetType::medicalId:
        return QStringLiteral("shield_check");
    case AssetType::other:
        break;
    }
    return QStringLiteral("file");
}

QString alertIcon(IdentityAlertType type)
{
    static const char *const icons[] = {"user_id",   "magnifer",        "user_plus", "home",
                                        "wallet",    "folder",          "incognito", "database",
                                        "money_bag", "danger_triangle", "document",  "power"};
    return QString::fromLatin1(icons[int(type)]);
}

QColor gradeColour(const QString &grade)
{
    if (grade == QLatin1String("A") || grade == QLatin1String("B"))
        return AppColors::accentInk();
    if (grade == QLatin1String("C") || grade == QLatin1String("D"))
        return AppColors::amberInk();
    return AppColors::errorInk();
}

// A small filled circle with a round tile's look: an icon in `colour` on its faint fill.
QWidget *tintedTile(const QString &iconName, const QColor &colour)
{
    return iconTile(iconName, colour, IconSize::medium);
}

// A small tinted tag with a label in `colour`.
QWidget *countTag(const QString &label, const QColor &colour)
{
    auto *box = new ColorBox([colour] { return AppColors::withAlpha(colour, 51); }, -1);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(Space::sm, Space::xxs, Space::sm, Space::xxs);
    layout->addWidget(text(label, TextRole::caption, Ink::fixed(colour), Wrap::oneLine));
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return box;
}

QCoro::Task<bool> launchInBrowser(QUrl url)
{
    co_return co_await UrlLauncher::launch(url, LaunchMode::externalApplication);
}

// The add-asset sheet: a kind (no kind at first), the value and "Add for Monitoring".
class AddIdentityAssetSheet : public QWidget {
public:
    AddIdentityAssetSheet(IdentityProtectionProvider &provider, std::function<void(QString)> onFailure)
        : m_provider(&provider), m_onFailure(std::move(onFailure))
    {
        setObjectName(QStringLiteral("addIdentityAssetSheet"));
        QList<Item> chips;
        for (AssetType type : allAssetTypes()) {
            if (type == AssetType::other)
                continue;
            const QString label =
                type == AssetType::email ? QStringLiteral("Email Address \u2022 Live") : assetTypeLabel(type);
            TintButton *chip =
                tintButton(label, typeIcon(type), Ink::accent, false, [this, type] { select(type); });
            chip->setCheckable(true);
            chip->setObjectName(QStringLiteral("identityTypeChip_") + assetTypeName(type));
            m_chips.append({type, chip});
            chips << chip;
        }
        // Eleven chips in rows of three.
        QList<Item> rows;
        for (qsizetype i = 0; i < chips.size(); i += 3) {
            QList<Item> line = chips.mid(i, 3);
            line << stretch();
            rows << row(Gap::xs, line);
        }
        m_edit = new QLineEdit;
        m_edit->setObjectName(QStringLiteral("identityValueEdit"));
        m_edit->setEnabled(false);
        m_label = column(Gap::none, {});
        m_add = filledButton(
            QStringLiteral("Add for Monitoring"), [this] { submit(); },
            Ink::custom([] { return argb(Palette::lime); }),
            Ink::custom([] { return argb(Palette::nearBlack); }), TextRole::strong, true);
        m_add->setObjectName(QStringLiteral("addIdentityAssetButton"));
        connect(m_edit, &QLineEdit::textChanged, this, [this] { refreshButton(); });
        connect(m_edit, &QLineEdit::returnPressed, m_add, &QAbstractButton::click);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        QList<Item> items{
            text(QStringLiteral("Add Asset for Monitoring"), TextRole::heading),
            text(QStringLiteral(
                     "Email addresses are checked against live breach and data-broker sources. Other "
                     "asset types are stored only on this device (masked and hashed) and are shown as "
                     "\"Unavailable\" until a live data source exists for them."),
                 TextRole::small, Ink::muted),
            text(QStringLiteral("Asset Type"), TextRole::strong)};
        items += rows;
        items << m_label << m_edit << m_add;
        layout->addWidget(padded(column(Gap::md, items), Insets::all(Gap::xl)));
        refreshLabel();
        refreshButton();
    }

private:
    void select(AssetType type)
    {
        m_selected = type;
        for (const auto &[chipType, chip] : std::as_const(m_chips))
            chip->setChecked(chipType == type);
        m_edit->setEnabled(true);
        m_edit->setEchoMode(type == AssetType::ssn || type == AssetType::bankAccount ? QLineEdit::Password
                                                                                     : QLineEdit::Normal);
        refreshLabel();
        refreshButton();
        m_edit->setFocus(Qt::OtherFocusReason);
    }

    void refreshLabel()
    {
        const QString label = m_selected ? QStringLiteral("Enter ") + assetTypeLabel(*m_selected)
                                         : QStringLiteral("Select asset type first");
        clear(m_label->layout());
        m_label->layout()->addWidget(text(label, TextRole::label, Ink::muted));
        m_edit->setAccessibleName(label);
        m_edit->setPlaceholderText(label);
    }

    void refreshButton() { m_add->setEnabled(m_selected && !m_edit->text().isEmpty() && !m_running); }

    void submit()
    {
        if (!m_selected || m_edit->text().isEmpty() || !m_provider || m_running)
            return;
        m_running = true;
        m_add->setText(QStringLiteral("Adding..."));
        refreshButton();
        startDetached(
            add(QPointer<AddIdentityAssetSheet>(this), m_provider, *m_selected, m_edit->text(), m_onFailure),
            "IdentityProtectionScreen.addAsset");
    }

    static QCoro::Task<> add(QPointer<AddIdentityAssetSheet> self,
                             QPointer<IdentityProtectionProvider> provider, AssetType type, QString value,
                             std::function<void(QString)> onFailure)
    {
        if (!provider)
            co_return;
        const auto added = co_await provider->addMonitoredAsset(type, value);
        if (!added && provider && provider->actionError() && onFailure)
            onFailure(*provider->actionError());
        if (!self)
            co_return;
        if (auto *navigator = Navigator::of(self))
            navigator->pop();
    }

    QPointer<IdentityProtectionProvider> m_provider;
    std::function<void(QString)> m_onFailure;
    std::optional<AssetType> m_selected;
    QList<std::pair<AssetType, TintButton *>> m_chips;
    QLineEdit *m_edit = nullptr;
    QWidget *m_label = nullptr;
    TintButton *m_add = nullptr;
    bool m_running = false;
};

} // namespace

IdentityProtectionScreen::IdentityProtectionScreen(IdentityProtectionProvider &provider, OpenUrl openUrl,
                                                   QWidget *parent)
    : FeatureScreen(QStringLiteral("IdentityProtectionScreen"), parent), m_provider(provider),
      m_openUrl(openUrl ? std::move(openUrl) : OpenUrl(&launchInBrowser))
{
    GlassTabPage::Options options;
    options.searchHint = QStringLiteral("Search assets...");
    m_actionHolder = new QWidget;
    auto *holderLayout = new QHBoxLayout(m_actionHolder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    options.actions = {m_actionHolder};
    QWidget *fab = floatingButton(QStringLiteral("add_circle"), QStringLiteral("Add Asset"),
                                  [this] { showAddAssetSheet(); });
    fab->setObjectName(QStringLiteral("identityAddAsset"));
    options.floatingActionButton = fab;
    setUpTabs(QStringLiteral("Identity Protection"),
              {{QStringLiteral("Overview"), QStringLiteral("user")},
               {QStringLiteral("Assets"), QStringLiteral("shield_check")},
               {QStringLiteral("Alerts"), QStringLiteral("danger_triangle")}},
              true, std::move(options));
    watch(m_provider);
    refresh();
    startProvider(m_provider, &IdentityProtectionProvider::initialize,
                  "IdentityProtectionProvider.initialize");
}

QWidget *IdentityProtectionScreen::createPage()
{
    return new RegistryBoundPage(
        QStringLiteral("IdentityProtectionScreen"), [](ProviderRegistry &registry) -> QWidget * {
            return new IdentityProtectionScreen(registry.get<IdentityProtectionProvider>());
        });
}

void IdentityProtectionScreen::render()
{
    const bool scanning = m_provider.isScanning();
    if (!m_action || scanning != m_showsSpinner) {
        m_showsSpinner = scanning;
        QWidget *next = nullptr;
        if (scanning) {
            next = new Spinner(iconPx(IconSize::medium), 2);
            next->setObjectName(QStringLiteral("identityScanning"));
        } else {
            next = iconButton(
                QStringLiteral("refresh"), QStringLiteral("Scan all assets"),
                [this] {
                    act(
                        m_provider,
                        [](IdentityProtectionProvider &p) -> QCoro::Task<> { co_await p.scanAllAssets(); },
                        "IdentityProtectionProvider.scanAllAssets");
                },
                IconSize::medium);
            next->setObjectName(QStringLiteral("identityScan"));
        }
        setChild(m_actionHolder, m_action, next);
    }
    renderOverview(tab(0));
    renderAssets(tab(1));
    renderAlerts(tab(2));
}

QWidget *IdentityProtectionScreen::blockingState()
{
    if (!m_provider.isLoaded() && !m_provider.loadError()) {
        auto *view = new StateView;
        view->showLoading();
        return view;
    }
    if (const auto &failure = m_provider.loadError()) {
        auto *view = new StateView;
        view->showError(*failure, [this] {
            act(
                m_provider, [](IdentityProtectionProvider &p) -> QCoro::Task<> { co_await p.initialize(); },
                "IdentityProtectionProvider.initialize");
        });
        return view;
    }
    return nullptr;
}

void IdentityProtectionScreen::renderOverview(Column &column)
{
    column.clear();
    if (QWidget *state = blockingState()) {
        column.add(state);
        column.addStretch();
        return;
    }
    if (const auto &failure = m_provider.scanError()) {
        auto *view = new StateView;
        view->showError(*failure, [this] {
            act(
                m_provider,
                [](IdentityProtectionProvider &p) -> QCoro::Task<> { co_await p.scanAllAssets(); },
                "IdentityProtectionProvider.scanAllAssets");
        });
        column.add(view);
    }
    column.add(scoreCard());
    column.add(quickStats());
    column.add(freezeCard());
    if (m_provider.summary() && !m_provider.summary()->recommendations.isEmpty()) {
        column.add(text(QStringLiteral("Recommendations"), TextRole::strong, Ink::muted));
        for (const QString &line : m_provider.summary()->recommendations)
            column.add(kav::app::card(
                row(Gap::md, {tintedTile(QStringLiteral("lightbulb"), AppColors::accentInk()),
                              fill(text(line, TextRole::body)),
                              icon(QStringLiteral("alt_arrow_right"), IconSize::medium, Ink::muted)}),
                Gap::md));
    }
    column.addStretch();
}

QWidget *IdentityProtectionScreen::scoreCard()
{
    const int score = m_provider.summary() ? m_provider.summary()->score : 0;
    const QString grade = m_provider.protectionGrade();
    const QColor colour = gradeColour(grade);
    auto *circle = new ColorBox([colour] { return AppColors::withAlpha(colour, 30); }, -1);
    circle->setBorder([colour] { return colour; });
    circle->setFixedSize(kScoreCircle, kScoreCircle);
    auto *inside = new QVBoxLayout(circle);
    inside->setContentsMargins(0, 0, 0, 0);
    inside->addStretch();
    QWidget *gradeText = centredText(grade, TextRole::display, Ink::fixed(colour));
    gradeText->setObjectName(QStringLiteral("protectionGrade"));
    inside->addWidget(gradeText);
    inside->addWidget(
        centredText(QString::number(score) + QStringLiteral("/100"), TextRole::caption, Ink::muted));
    inside->addStretch();
    int unresolved = int(m_provider.activeAlerts().size());
    return kav::app::card(
        row(Gap::lg,
            {circle,
             fill(kav::app::column(
                 Gap::sm,
                 {text(QStringLiteral("Protection Score"), TextRole::heading),
                  text(scoreBand(score), TextRole::small, Ink::muted),
                  statRow({{QStringLiteral("Assets"), QString::number(m_provider.assets().size())},
                           {QStringLiteral("Alerts"), QString::number(unresolved)},
                           {QStringLiteral("Frozen (self)"),
                            QString::number(m_provider.frozenBureausCount()) + QStringLiteral("/3")}})}))}),
        Gap::lg);
}

QWidget *IdentityProtectionScreen::quickStats()
{
    int live = 0;
    for (const MonitoredAsset &asset : m_provider.assets())
        if (asset.type == AssetType::email)
            ++live;
    auto figure = [](const char *iconName, int value, const char *label, const QColor &colour) -> Item {
        return fill(kav::app::card(
            kav::app::column(
                Gap::xxs, {aligned(icon(QString::fromLatin1(iconName), IconSize::large, Ink::fixed(colour)),
                                   Qt::AlignHCenter),
                           centredText(QString::number(value), TextRole::heading, Ink::fixed(colour)),
                           centredText(QString::fromLatin1(label), TextRole::caption, Ink::muted)}),
            Gap::md));
    };
    return row(Gap::sm, {figure("danger_circle", int(m_provider.criticalAlerts().size()), "Critical Alerts",
                                argb(Palette::coralRed)),
                         figure("danger_triangle", int(m_provider.activeAlerts().size()), "Active Alerts",
                                argb(Palette::pink)),
                         figure("shield_check", live, "Live Monitored", AppColors::accentInk())});
}

QWidget *IdentityProtectionScreen::freezeCard()
{
    const int frozen = m_provider.frozenBureausCount();
    QList<Item> items{
        row(Gap::sm, {icon(QStringLiteral("shield_check"), IconSize::medium, Ink::accent),
                      fill(text(QStringLiteral("Credit Freeze Status"), TextRole::title)),
                      text(QString::number(frozen) + QStringLiteral("/3 Self-Reported"), TextRole::label,
                           frozen == 3 ? Ink::accent : Ink::muted, Wrap::oneLine)}),
        text(QStringLiteral(
                 "Kavandor cannot freeze credit on your behalf. Use each bureau's official freeze page, "
                 "then record your status here \u2014 it is stored as self-reported and is not "
                 "verified."),
             TextRole::label, Ink::muted)};
    for (CreditBureau bureau : allBureaus()) {
        const bool isFrozen = m_provider.isFrozen(bureau);
        const QColor colour = argb(bureauColour(bureau));
        const QString label = bureauLabel(bureau);
        QWidget *link = iconButton(
            QStringLiteral("link_round"),
            QStringLiteral("Open ") + label + QStringLiteral("'s official freeze page"),
            [this, bureau] {
                startDetached(openOfficialFreezePage(bureau), "IdentityProtectionScreen.openFreezePage");
            },
            IconSize::medium, Ink::accent);
        link->setObjectName(QStringLiteral("freezePage_") + bureauName(bureau));
        auto *toggle = new SettingsSwitch;
        toggle->setObjectName(QStringLiteral("freezeSwitch_") + bureauName(bureau));
        toggle->setAccessibleName(label + QStringLiteral(" frozen"));
        toggle->setChecked(isFrozen);
        connect(toggle, &QAbstractButton::clicked, this, [this, bureau, isFrozen] {
            act(
                m_provider,
                [bureau, isFrozen](IdentityProtectionProvider &p) -> QCoro::Task<> {
                    co_await p.setSelfReportedFreeze(bureau, !isFrozen);
                },
                "IdentityProtectionProvider.setSelfReportedFreeze");
        });
        items << row(Gap::md,
                     {iconTile(isFrozen ? QStringLiteral("lock") : QStringLiteral("lock_unlocked"), colour,
                               IconSize::medium),
                      fill(kav::app::column(Gap::none,
                                            {text(label, TextRole::strong, Ink::normal, Wrap::oneLine),
                                             text(isFrozen ? QStringLiteral("Frozen (self-reported)")
                                                           : QStringLiteral("Not frozen (self-reported)"),
                                                  TextRole::caption, isFrozen ? Ink::accent : Ink::muted)})),
                      link, toggle});
    }
    return kav::app::card(kav::app::column(Gap::md, items), Gap::lg);
}

QCoro::Task<> IdentityProtectionScreen::openOfficialFreezePage(CreditBureau bureau)
{
    QPointer<IdentityProtectionScreen> self(this);
    const QString address = bureauFreezePage(bureau);
    const QString label = bureauLabel(bureau);
    const QUrl url(address);
    QString failure;
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) {
        failure = QStringLiteral("Could not open ") + label + QStringLiteral("'s freeze page (") + address +
                  QStringLiteral("). Open it manually in your browser.");
    } else {
        try {
            const bool opened = co_await m_openUrl(url);
            if (!opened)
                failure = QStringLiteral("Could not open ") + label + QStringLiteral("'s freeze page (") +
                          address + QStringLiteral("). Open it manually in your browser.");
        } catch (...) {
            failure = QStringLiteral("Could not open ") + label + QStringLiteral("'s freeze page: ") +
                      errorText(std::current_exception());
        }
    }
    if (self && !failure.isEmpty())
        showSnackBar(self, failure);
}

void IdentityProtectionScreen::renderAssets(Column &column)
{
    column.clear();
    if (QWidget *state = blockingState()) {
        column.add(state);
        column.addStretch();
        return;
    }
    const QList<MonitoredAsset> &assets = m_provider.assets();
    if (assets.isEmpty()) {
        auto *view = new StateView;
        view->showEmpty(QStringLiteral("shield_check"), QStringLiteral("No Assets Monitored"),
                        QStringLiteral("Add your personal information to monitor for exposure"),
                        {QStringLiteral("Add Asset"), [this] { showAddAssetSheet(); }});
        column.add(view);
        column.addStretch();
        return;
    }
    QList<AssetType> order;
    for (const MonitoredAsset &asset : assets)
        if (!order.contains(asset.type))
            order << asset.type;
    for (AssetType type : order) {
        column.add(headingLine(typeIcon(type), assetTypeLabel(type), TextRole::strong));
        for (const MonitoredAsset &asset : assets)
            if (asset.type == type)
                column.add(assetCard(asset));
    }
    column.addStretch();
}

QWidget *IdentityProtectionScreen::assetCard(const MonitoredAsset &asset)
{
    const QColor colour = argb(IdentityProtectionProvider::statusColor(asset.status));
    const QString status = asset.status == MonitoringStatus::unavailable
                               ? QStringLiteral("Unavailable \u2014 no live data source")
                               : statusLabel(asset.status);
    QList<Item> subtitle{severityDot(colour), text(status, TextRole::label, Ink::muted, Wrap::oneLine)};
    if (asset.alertCount > 0)
        subtitle << countTag(QString::number(asset.alertCount) + QStringLiteral(" alerts"),
                             argb(Palette::coralRed));
    subtitle << stretch();
    QList<Item> lines{text(asset.maskedValue, TextRole::mono, Ink::normal, Wrap::oneLine),
                      row(Gap::xs, subtitle)};
    const QString scanFailure = m_provider.lastScanErrors().value(asset.id);
    if (!scanFailure.isEmpty())
        lines << text(QStringLiteral("Last scan failed: ") + scanFailure, TextRole::caption, Ink::danger);
    QWidget *remove = iconButton(
        QStringLiteral("trash_bin_minimalistic"), QStringLiteral("Remove ") + asset.maskedValue,
        [this, asset] { confirmRemoval(asset); }, IconSize::medium, Ink::muted);
    remove->setObjectName(QStringLiteral("removeIdentityAsset_") + asset.id);
    GlassCard *box = kav::app::card(row(Gap::md, {tintedTile(typeIcon(asset.type), colour),
                                                  fill(kav::app::column(Gap::xxs, lines)), remove}),
                                    Gap::md);
    box->setObjectName(QStringLiteral("identityAsset_") + asset.id);
    return box;
}

void IdentityProtectionScreen::renderAlerts(Column &column)
{
    column.clear();
    if (QWidget *state = blockingState()) {
        column.add(state);
        column.addStretch();
        return;
    }
    const QList<IdentityAlert> &alerts = m_provider.alerts();
    if (alerts.isEmpty()) {
        auto *view = new StateView;
        view->showEmpty(QStringLiteral("bell"), QStringLiteral("No Alerts"),
                        QStringLiteral("Your identity appears to be safe"));
        column.add(view);
        column.addStretch();
        return;
    }
    for (bool resolved : {false, true}) {
        QList<IdentityAlert> section;
        for (const IdentityAlert &alert : alerts)
            if (alert.isResolved == resolved)
                section << alert;
        if (section.isEmpty())
            continue;
        column.add(text(resolved ? QStringLiteral("Resolved Alerts") : QStringLiteral("Active Alerts"),
                        TextRole::strong));
        for (const IdentityAlert &alert : section)
            column.add(alertCard(alert));
    }
    column.addStretch();
}

QWidget *IdentityProtectionScreen::alertCard(const IdentityAlert &alert)
{
    const QColor colour = argb(IdentityProtectionProvider::severityColor(alert.severity));
    QWidget *tagWidget = alert.isResolved ? countTag(QStringLiteral("RESOLVED"), AppColors::accentInk())
                                          : countTag(severityLabel(alert.severity).toUpper(), colour);
    QList<Item> items{
        row(Gap::md,
            {tintedTile(alertIcon(alert.type), colour),
             fill(kav::app::column(
                 Gap::none, {text(alert.title, TextRole::strong, alert.isResolved ? Ink::muted : Ink::normal,
                                  Wrap::oneLine),
                             text(alertTypeLabel(alert.type), TextRole::label, Ink::muted, Wrap::oneLine)})),
             tagWidget}),
        text(alert.description, TextRole::small)};
    if (!alert.isResolved && !alert.recommendedActions.isEmpty()) {
        items << text(QStringLiteral("Recommended Actions:"), TextRole::label, Ink::muted);
        for (const QString &action : alert.recommendedActions.mid(0, 3))
            items << text(QStringLiteral("\u2022 ") + action, TextRole::label, Ink::normal, Wrap::oneLine);
    }
    if (!alert.isResolved) {
        QList<Item> buttons{stretch()};
        const QString id = alert.id;
        if (!alert.isAcknowledged) {
            QWidget *acknowledge = linkButton(QStringLiteral("Acknowledge"), [this, id] {
                act(
                    m_provider,
                    [id](IdentityProtectionProvider &p) -> QCoro::Task<> { co_await p.acknowledgeAlert(id); },
                    "IdentityProtectionProvider.acknowledgeAlert");
            });
            acknowledge->setObjectName(QStringLiteral("acknowledge_") + id);
            buttons << acknowledge;
        }
        QWidget *resolve = linkButton(QStringLiteral("Resolve"), [this, id] {
            act(
                m_provider,
                [id](IdentityProtectionProvider &p) -> QCoro::Task<> { co_await p.resolveAlert(id); },
                "IdentityProtectionProvider.resolveAlert");
        });
        resolve->setObjectName(QStringLiteral("resolve_") + id);
        buttons << resolve;
        items << row(Gap::md, buttons);
    }
    GlassCard *box = kav::app::card(kav::app::column(Gap::sm, items), Gap::md);
    box->setObjectName(QStringLiteral("identityAlert_") + alert.id);
    return box;
}

void IdentityProtectionScreen::showAddAssetSheet()
{
    QPointer<IdentityProtectionScreen> self(this);
    auto *sheet = new AddIdentityAssetSheet(m_provider, [self](QString failure) {
        if (self)
            showSnackBar(self, failure);
    });
    startDetached(
        [](QPointer<IdentityProtectionScreen> screen, QWidget *body) -> QCoro::Task<> {
            if (screen)
                co_await showAppSheet(screen, body, std::nullopt, QStringLiteral("add_identity_asset"));
            else
                delete body;
        }(self, sheet),
        "IdentityProtectionScreen.showAddAssetSheet");
}

void IdentityProtectionScreen::confirmRemoval(const MonitoredAsset &asset)
{
    ConfirmSheetArgs args;
    args.title = QStringLiteral("Remove Asset?");
    args.message = QStringLiteral("Stop monitoring ") + asset.maskedValue + QStringLiteral("?");
    args.confirmLabel = QStringLiteral("Remove");
    const QString id = asset.id;
    startDetached(
        [](QPointer<IdentityProtectionScreen> self, ConfirmSheetArgs sheetArgs,
           QString assetId) -> QCoro::Task<> {
            if (!self)
                co_return;
            const bool confirmed = co_await showConfirmSheet(self, std::move(sheetArgs));
            if (!confirmed || !self)
                co_return;
            self->act(
                self->m_provider,
                [assetId](IdentityProtectionProvider &p) -> QCoro::Task<> {
                    co_await p.removeMonitoredAsset(assetId);
                },
                "IdentityProtectionProvider.removeMonitoredAsset");
        }(QPointer<IdentityProtectionScreen>(this), std::move(args), id),
        "IdentityProtectionScreen.confirmRemoval");
}

} // namespace kav::app
