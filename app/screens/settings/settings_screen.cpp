#include "screens/settings/settings_screen.h"

#include "core/async.h"
#include "core/client_identity.h"
#include "core/error_text.h"
#include "models/settings/app_mode.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/app_sheet.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/glass_page.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/theme_mode_selector.h"
#include "providers/provider_registry.h"
#include "providers/settings_provider.h"
#include "screens/legal/legal_screen.h"
#include "screens/settings/notification_discipline_screen.h"
#include "screens/trust/device_capabilities_screen.h"
#include "screens/trust/privacy_explainer_screen.h"
#include "widgets/registry_bound_page.h"
#include "widgets/settings/settings_widgets.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <exception>

namespace kav::app {

namespace {

SettingsScreen::PageFactory &desktopScannerPage()
{
    static SettingsScreen::PageFactory factory;
    return factory;
}

SettingsScreen::PageFactory &desktopPermissionsPage()
{
    static SettingsScreen::PageFactory factory;
    return factory;
}

SettingsScreen::AccountSectionBuilder &accountSectionBuilder()
{
    static SettingsScreen::AccountSectionBuilder builder;
    return builder;
}

// The height the home shell's floating header covers above its Settings tab.
constexpr int kShellHeaderRoom = 86;

} // namespace

QCoro::Task<bool> showDangerSheet(const QWidget *context, const QString &title, const QString &body,
                                  const QString &confirmLabel)
{
    ConfirmSheetArgs args;
    args.title = title;
    args.message = body;
    args.confirmLabel = confirmLabel;
    args.destructive = true;
    const bool confirmed = co_await showConfirmSheet(context, args);
    co_return confirmed;
}

// The clearing behind "Reset Settings" and "Delete All Data": runs the reset to its end, then reports
// `success`, or the failure after `failurePrefix`, on the navigator taken before the sheet opened.
QCoro::Task<> resetAndReport(QPointer<Navigator> navigator, SettingsProvider &settings, QString success,
                             QString failurePrefix)
{
    std::exception_ptr failure;
    try {
        co_await settings.resetAllSettings();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!navigator)
        co_return;
    if (failure)
        navigator->showSnackBar(failurePrefix + errorText(failure), argb(Palette::coralRed),
                                kSnackBarDisplayTime,
                                AppColors::resultSnackBarTextColor(argb(Palette::coralRed)));
    else
        navigator->showSnackBar(success);
}

void SettingsScreen::setDesktopScannerSettingsPage(PageFactory factory)
{
    desktopScannerPage() = std::move(factory);
}

void SettingsScreen::setDesktopPermissionsPage(PageFactory factory)
{
    desktopPermissionsPage() = std::move(factory);
}

void SettingsScreen::setAccountSectionBuilder(AccountSectionBuilder builder)
{
    accountSectionBuilder() = std::move(builder);
}

SettingsScreen::SettingsScreen(SettingsProvider &settings, bool embedded, QWidget *parent)
    : FeatureScreen(QStringLiteral("settingsScreen"), parent), m_settings(settings), m_embedded(embedded)
{
    auto [content, column] = makeSettingsColumn();

    bool first = true;
    auto section = [&, column = column](const QString &title, const QString &icon,
                                        std::function<QColor()> accent, const QList<QWidget *> &tiles) {
        if (!first)
            column->addSpacing(Space::xxl);
        first = false;
        auto *header = new QHBoxLayout;
        header->setContentsMargins(0, 0, 0, 0);
        header->setSpacing(Space::sm);
        auto *glyph = new DuotoneIcon(icon, 20, accent());
        header->addWidget(glyph);
        auto *label =
            new StyledLabel(title, [accent] { return plainTextStyle(TypeSize::body, accent(), 700); });
        label->setElided(true);
        label->setObjectName(QStringLiteral("sectionTitle"));
        header->addWidget(label, 1);
        followBrightness(glyph, [glyph, accent] { glyph->setColor(accent()); });
        m_sectionTitles << label;
        column->addLayout(header);
        column->addSpacing(Space::md);
        auto [inner, innerColumn] = makeSettingsColumn();
        for (QWidget *tile : tiles) {
            innerColumn->addWidget(tile);
            if (auto *link = qobject_cast<SettingsLinkTile *>(tile))
                m_tiles << link;
        }
        column->addWidget(new GlassCard(inner, GlassCard::Params{.padding = {}, .margin = {}}));
    };
    auto link = [this](const QString &title, const QString &subtitle, const QString &icon,
                       std::function<QWidget *()> target) {
        std::function<void()> onTap;
        if (target)
            onTap = [this, target] { open(target()); };
        return new SettingsLinkTile(title, subtitle, icon, onTap);
    };

    // Account section: see setAccountSectionBuilder().
    if (const AccountSectionBuilder &builder = accountSectionBuilder()) {
        if (QWidget *account = builder(*this)) {
            column->addWidget(account);
            first = false;
        }
    }

    auto *themeHolder = new QWidget;
    auto *themeLayout = new QVBoxLayout(themeHolder);
    themeLayout->setContentsMargins(Space::md, Space::md, Space::md, Space::md);
    m_theme = ThemeModeSelector::bindTo(&m_settings);
    themeLayout->addWidget(m_theme);
    section(QStringLiteral("Appearance"), QStringLiteral("moon_stars"),
            [] { return AppColors::secondaryInk(); }, {themeHolder});

    SettingsProvider *provider = &m_settings;
    section(
        QStringLiteral("Protection"), QStringLiteral("shield_check"), [] { return AppColors::accentInk(); },
        {link(QStringLiteral("Protection Features"), QStringLiteral("Enable/disable security features"),
              QStringLiteral("shield_check"), [provider] { return new ProtectionSettingsScreen(*provider); }),
         link(QStringLiteral("Scan Settings"), QStringLiteral("Auto-scan and frequency"),
              QStringLiteral("radar"), [provider] { return new ScanSettingsScreen(*provider); })});
    section(
        QStringLiteral("Notifications"), QStringLiteral("bell"), [] { return AppColors::amberInk(); },
        {link(QStringLiteral("Alert Preferences"), QStringLiteral("Manage notification types"),
              QStringLiteral("bell_bing"), [provider] { return new NotificationSettingsScreen(*provider); }),
         link(QStringLiteral("Notification discipline"),
              QStringLiteral("How we decide to alert you \u2014 rare, serious, actionable"),
              QStringLiteral("bell"), [] { return new NotificationDisciplineScreen; })});
    section(QStringLiteral("Network & VPN"), QStringLiteral("shield_keyhole"),
            [] { return AppColors::accentInk(); },
            {link(QStringLiteral("VPN Settings"), QStringLiteral("Auto-connect and preferences"),
                  QStringLiteral("key"), [] { return new VpnSettingsScreen; })});
    section(QStringLiteral("Desktop Security"), QStringLiteral("laptop"),
            [] { return AppColors::secondaryInk(); },
            {link(QStringLiteral("Persistence Scanner"), QStringLiteral("Configure startup item scanning"),
                  QStringLiteral("radar"), desktopScannerPage()),
             link(QStringLiteral("Permissions"), QStringLiteral("Grant required system permissions"),
                  QStringLiteral("shield_check"), desktopPermissionsPage())});
    section(QStringLiteral("Privacy & Security"), QStringLiteral("eye_closed"),
            [] { return AppColors::accentInk(); },
            {link(QStringLiteral("Privacy Settings"), QStringLiteral("Data sharing and app lock"),
                  QStringLiteral("lock"), [provider] { return new PrivacySettingsScreen(*provider); })});
    section(QStringLiteral("Trust & transparency"), QStringLiteral("shield_keyhole"),
            [] { return AppColors::accentInk(); },
            {link(QStringLiteral("How your privacy works"),
                  QStringLiteral("Everything runs on your phone \u2014 what we can and cannot see"),
                  QStringLiteral("incognito"), [] { return new PrivacyExplainerScreen; }),
             link(QStringLiteral("What Kavandor can do here"),
                  QStringLiteral("Honest capabilities for your device"), QStringLiteral("smartphone"),
                  [] { return new DeviceCapabilitiesScreen; })});

    m_expert = new SettingsSwitchTile(
        {.title = QStringLiteral("Expert (Pro) mode"), .icon = QStringLiteral("structure")}, [this](bool on) {
            act(
                m_settings,
                [mode = on ? AppMode::pro : AppMode::guard](SettingsProvider &settings) {
                    return settings.setAppMode(mode);
                },
                "setting the app mode", kSettingsSaveFailure);
        });
    m_expert->setObjectName(QStringLiteral("expertModeSwitch"));
    section(QStringLiteral("Experience"), QStringLiteral("widget_5"),
            [] { return AppColors::secondaryInk(); }, {m_expert});

    auto *reset = new SettingsLinkTile(
        QStringLiteral("Reset Settings"), QStringLiteral("Restore default settings"),
        QStringLiteral("refresh"), [this] { startDetached(confirmReset(), "resetting the settings"); }, true);
    section(QStringLiteral("Advanced"), QStringLiteral("settings"), [] { return AppColors::amberInk(); },
            {link(QStringLiteral("API Configuration"), QStringLiteral("Server and connection settings"),
                  QStringLiteral("cloud_storage"), [provider] { return new ApiSettingsScreen(*provider); }),
             reset});
    section(
        QStringLiteral("About"), QStringLiteral("info_circle"), [] { return AppColors::accentInk(); },
        {link(QStringLiteral("App Version"), QString::fromLatin1(kAppVersion) + QStringLiteral(" (Build 1)"),
              QStringLiteral("info_circle"), {}),
         link(QStringLiteral("Terms of Service"), QStringLiteral("View terms and conditions"),
              QStringLiteral("file_text"), [] { return new LegalScreen(LegalDoc::terms); }),
         link(QStringLiteral("Privacy Policy"), QStringLiteral("View privacy policy"),
              QStringLiteral("clipboard_text"), [] { return new LegalScreen(LegalDoc::privacy); })});

    // As the home shell's tab the list leaves room for the shell's header above and tab bar below.
    const QMargins padding =
        embedded ? QMargins(Space::lg, kShellHeaderRoom, Space::lg, GlassTabPage::kBarSpacer + Space::xxl)
                 : QMargins(Space::lg, Space::md, Space::lg, Space::xxl);
    GlassPage::Params params;
    params.embedded = embedded;
    m_page = new GlassPage(QStringLiteral("Settings"), makeSettingsScroll(content, padding), params);
    layout()->addWidget(m_page);

    watch(m_settings);
    refresh();
}

QWidget *SettingsScreen::createStandalonePage()
{
    return new RegistryBoundPage(QStringLiteral("settingsScreen"), [](ProviderRegistry &registry) {
        return new SettingsScreen(registry.get<SettingsProvider>(), false);
    });
}

QStringList SettingsScreen::sectionTitles() const
{
    QStringList titles;
    for (const StyledLabel *label : m_sectionTitles)
        titles << label->text();
    return titles;
}

SettingsLinkTile *SettingsScreen::tile(const QString &title) const
{
    for (SettingsLinkTile *tile : m_tiles) {
        if (tile->title() == title)
            return tile;
    }
    return nullptr;
}

void SettingsScreen::render()
{
    const bool pro = m_settings.appMode() == AppMode::pro;
    m_expert->setValue(pro);
    m_expert->setSubtitle(
        pro ? QStringLiteral("On \u2014 advanced threat-intelligence & enterprise tools are visible")
            : QStringLiteral("Off \u2014 the simple, consumer Guard experience"));
}

void SettingsScreen::open(QWidget *page)
{
    if (!page)
        return;
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(page);
    else
        delete page;
}

QCoro::Task<> SettingsScreen::confirmReset()
{
    // Everything needed after the sheet is taken now: the screen may be gone by then.
    QPointer<Navigator> navigator = Navigator::of(this);
    SettingsProvider &settings = m_settings;
    const bool confirmed = co_await showDangerSheet(
        this, QStringLiteral("Reset Settings"),
        QStringLiteral("This will reset all settings to their default values. This action cannot be undone."),
        QStringLiteral("Reset"));
    if (!confirmed)
        co_return;
    co_await resetAndReport(navigator, settings, QStringLiteral("Settings reset to defaults"),
                            QStringLiteral("Failed to reset settings: "));
}

} // namespace kav::app
