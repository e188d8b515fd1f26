#include "screens/permission_setup_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/error_text.h"
#include "presentation/kit/state_view.h"
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/app_sheet.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/sheet_panel.h"

#include <QGuiApplication>
#include <QPointer>
#include <QVBoxLayout>

namespace kav::app {

namespace {

struct Rationale {
    QString rationale;
    QString benefit;
};

Rationale rationaleFor(Permission permission)
{
    switch (permission) {
    case Permission::phone:
        return {
            QStringLiteral("This allows monitoring of device state to detect system-level compromises and "
                           "root/jailbreak modifications."),
            QStringLiteral("Detects system compromises and security bypasses")};
    case Permission::sms:
        return {QStringLiteral(
                    "Pegasus and similar spyware often use SMS-based zero-click exploits. This permission "
                    "lets us scan SMS databases for exploit patterns."),
                QStringLiteral(
                    "Critical for detecting SMS-based zero-click exploits like those used by Pegasus")};
    case Permission::location:
        return {QStringLiteral(
                    "Location permission helps detect apps that excessively track your location, a common "
                    "behavior of stalkerware."),
                QStringLiteral("Identifies location stalking and excessive tracking behavior")};
    default:
        break;
    }
    return {QStringLiteral("This permission enhances threat detection capabilities."),
            QStringLiteral("Enhances overall security monitoring")};
}

// The page's lime action buttons and its pink ones.
QWidget *limeButton(const QString &label, std::function<void()> onClick, TextRole role, bool expand)
{
    return filledButton(label, std::move(onClick), Ink::fixed(argb(Palette::lime)),
                        Ink::fixed(argb(Palette::nearBlack)), role, expand);
}

QWidget *pinkButton(const QString &label, const QString &accessibleName, std::function<void()> onClick)
{
    QWidget *button = filledButton(label, std::move(onClick), Ink::fixed(argb(Palette::pink)),
                                   Ink::custom([] { return Brand::onPink(); }), TextRole::strong);
    button->setAccessibleName(accessibleName);
    return button;
}

// A box tinted with the brand pink holding an icon and a line.
QWidget *tintedNote(const QString &iconName, const QString &line, TextRole role)
{
    auto *box = new GlassContainer(
        row(Gap::sm, {aligned(icon(iconName, IconSize::medium, Ink::secondary), Qt::AlignTop),
                      fill(text(line, role))}));
    box->setTintColor(AppColors::withOpacity(argb(Palette::pink), 0.10));
    box->setBorderRadius(8);
    box->setPadding(QMargins(Space::md, Space::sm, Space::md, Space::sm));
    return box;
}

QWidget *textColumn(const QStringList &lines, QWidget *note)
{
    return column(Gap::lg, {text(lines.join(QLatin1Char('\n')), TextRole::body, Ink::muted), note});
}

QWidget *groupHeader(const PermissionGroup &group)
{
    return padded(column(Gap::xxs, {row(Gap::sm, {icon(group.icon, IconSize::large, Ink::secondary),
                                                  fill(text(group.title, TextRole::heading))}),
                                    text(group.subtitle, TextRole::small, Ink::muted)}),
                  {Gap::none, Gap::md, Gap::none, Gap::none});
}

QWidget *cardRow(QWidget *leading, const QString &title, const QString &subtitle, QWidget *trailing)
{
    GlassCard *box = card(row(Gap::md, {leading,
                                        fill(column(Gap::xxs, {text(title, TextRole::title),
                                                               text(subtitle, TextRole::label, Ink::muted)})),
                                        trailing}));
    box->setObjectName(QStringLiteral("permissionCard_") + title);
    return box;
}

QWidget *heldMark()
{
    QWidget *mark = icon(QStringLiteral("check_circle"), IconSize::large, Ink::accent);
    mark->setObjectName(QStringLiteral("permissionHeld"));
    return mark;
}

QWidget *notAvailableMark()
{
    QWidget *mark = text(notAvailableText(), TextRole::label, Ink::muted, Wrap::oneLine);
    mark->setObjectName(QStringLiteral("permissionNotAvailable"));
    return mark;
}

} // namespace

PermissionSetupScreen::PermissionSetupScreen(PermissionService service, QWidget *parent)
    : FeatureScreen(QStringLiteral("PermissionSetupScreen"), parent), m_manager(std::move(service))
{
    m_bottom = new QWidget;
    m_bottom->setObjectName(QStringLiteral("permissionBottomBar"));
    auto *bottom = new QVBoxLayout(m_bottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    GlassPage::Params params;
    params.actions = {iconButton(QStringLiteral("refresh"), QStringLiteral("Check again"), [this] {
        startDetached(checkPermissions(), "PermissionSetupScreen.check");
    })};
    setUpPage(QStringLiteral("Permission Setup"), m_bottom, params);

    // Back from the system settings: the user may have changed a permission there.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            startDetached(checkPermissions(), "PermissionSetupScreen.check");
    });
    m_loading = true;
    refresh();
    startDetached(checkPermissions(), "PermissionSetupScreen.check");
}

QCoro::Task<> PermissionSetupScreen::checkPermissions()
{
    QPointer<PermissionSetupScreen> self(this);
    m_loading = true;
    requestRender();
    std::optional<PermissionScanResult> result;
    std::exception_ptr failure;
    try {
        result = co_await m_manager.checkAllPermissions();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    m_error.reset();
    if (result)
        m_result = std::move(result);
    else
        m_error = QStringLiteral("Failed to check permissions: ") + errorText(failure);
    m_loading = false;
    ++m_checks;
    requestRender();
}

PermissionSheets PermissionSetupScreen::sheets()
{
    QPointer<PermissionSetupScreen> self(this);
    PermissionSheets sheets;
    sheets.isShown = [self] { return !self.isNull(); };
    sheets.rationale = [self](QString title, QString rationale, QString benefit) -> QCoro::Task<bool> {
        ConfirmSheetArgs args;
        args.title = title;
        args.bodyWidget =
            column(Gap::sm, {text(QStringLiteral("Why we need this permission:"), TextRole::strong),
                             text(rationale, TextRole::body, Ink::muted),
                             tintedNote(QStringLiteral("check_circle"), benefit, TextRole::small)});
        args.leading = icon(QStringLiteral("shield_check"), IconSize::large, Ink::secondary);
        args.confirmLabel = QStringLiteral("Grant Permission");
        args.cancelLabel = QStringLiteral("Not Now");
        args.destructive = false;
        co_return co_await showConfirmSheet(self, std::move(args));
    };
    sheets.settings = [self, this](QString title, QString rationale) -> QCoro::Task<> {
        QWidget *note = text(
            QStringLiteral("This permission was permanently denied. Please enable it manually in Settings."),
            TextRole::small, Ink::muted);
        QFont font = note->font();
        font.setItalic(true);
        note->setFont(font);
        QWidget *content = column(Gap::lg, {text(rationale, TextRole::body, Ink::muted), note});
        SheetPanelArgs args;
        args.title = title;
        args.body = content;
        if (self && m_manager.settingsExist()) {
            args.primaryLabel = QStringLiteral("Open Settings");
            args.onPrimary = [self, this] {
                if (self)
                    startDetached(
                        [](PermissionManager &manager) -> QCoro::Task<> {
                            co_await manager.openAppSettings();
                        }(m_manager),
                        "PermissionManager.openAppSettings");
            };
            args.secondaryLabel = QStringLiteral("Cancel");
        } else {
            // No settings to open on this system: the sheet only closes.
            args.primaryLabel = QStringLiteral("Cancel");
        }
        auto *panel = new SheetPanel(std::move(args));
        panel->setObjectName(QStringLiteral("permissionSettingsSheet"));
        co_await showAppSheet(self, panel);
    };
    sheets.confirmUsageStats = [self]() -> QCoro::Task<bool> {
        ConfirmSheetArgs args;
        args.title = QStringLiteral("Enable Usage Stats");
        args.bodyWidget = textColumn(
            {QStringLiteral("This permission allows Kavandor to:"), QString(),
             QStringLiteral("\u2022 Monitor app behavior patterns"),
             QStringLiteral("\u2022 Detect suspicious background activity"),
             QStringLiteral("\u2022 Identify data exfiltration attempts"), QString(),
             QStringLiteral("This is CRITICAL for detecting advanced threats like Pegasus.")},
            tintedNote(QStringLiteral("info_circle"),
                       QStringLiteral("You will be taken to Settings. Find \"Kavandor\" and enable access."),
                       TextRole::label));
        args.confirmLabel = QStringLiteral("Open Settings");
        args.cancelLabel = QStringLiteral("Cancel");
        args.destructive = false;
        co_return co_await showConfirmSheet(self, std::move(args));
    };
    sheets.confirmAccessibility = [self]() -> QCoro::Task<bool> {
        ConfirmSheetArgs args;
        args.title = QStringLiteral("Enable Accessibility Service");
        args.bodyWidget = textColumn(
            {QStringLiteral("This permission allows Kavandor to:"), QString(),
             QStringLiteral("\u2022 Detect malicious accessibility services"),
             QStringLiteral("\u2022 Monitor screen content for threats"),
             QStringLiteral("\u2022 Identify keylogger attempts"), QString(),
             QStringLiteral("This helps detect spyware that uses accessibility features.")},
            tintedNote(
                QStringLiteral("danger_triangle"),
                QStringLiteral("Kavandor will NOT read your screen content. This permission is only used to "
                               "detect malicious services."),
                TextRole::label));
        args.confirmLabel = QStringLiteral("Open Settings");
        args.cancelLabel = QStringLiteral("Cancel");
        args.destructive = false;
        co_return co_await showConfirmSheet(self, std::move(args));
    };
    return sheets;
}

QCoro::Task<> PermissionSetupScreen::requestPermission(Permission permission, QString name)
{
    QPointer<PermissionSetupScreen> self(this);
    const Rationale text = rationaleFor(permission);
    const PermissionStatus status = co_await m_manager.requestPermissionWithRationale(
        sheets(), permission, QStringLiteral("Grant ") + name, text.rationale, text.benefit);
    if (!self)
        co_return;
    const bool granted = status == PermissionStatus::granted;
    showResultSnackBar(this, name + (granted ? QStringLiteral(" granted!") : QStringLiteral(" denied")),
                       granted ? argb(Palette::lime) : argb(Palette::coralRed));
    co_await checkPermissions();
}

QCoro::Task<> PermissionSetupScreen::grantEssential()
{
    return grantInBulk(true);
}

QCoro::Task<> PermissionSetupScreen::grantAllRemaining()
{
    return grantInBulk(false);
}

QCoro::Task<> PermissionSetupScreen::grantInBulk(bool essential)
{
    QPointer<PermissionSetupScreen> self(this);
    // One await per statement: this compiler mishandles an await inside a conditional expression.
    QMap<Permission, PermissionStatus> statuses;
    if (essential)
        statuses = co_await m_manager.requestEssentialPermissions();
    else
        statuses = co_await m_manager.requestAdvancedPermissions();
    if (!self)
        co_return;
    showResultSnackBar(this,
                       PermissionManager::grantSummary(statuses, essential ? QStringLiteral("essential")
                                                                           : QStringLiteral("advanced")),
                       PermissionManager::allGranted(statuses) ? argb(Palette::lime) : argb(Palette::pink));
    co_await checkPermissions();
}

QCoro::Task<> PermissionSetupScreen::requestSpecial(bool usageStats)
{
    QPointer<PermissionSetupScreen> self(this);
    bool opened = false;
    if (usageStats)
        opened = co_await m_manager.requestUsageStatsPermission(sheets());
    else
        opened = co_await m_manager.requestAccessibilityPermission(sheets());
    if (!opened || !self)
        co_return;
    co_await Clock::instance().sleep(kSettingsReturnDelay);
    if (self)
        co_await self->checkPermissions();
}

void PermissionSetupScreen::render()
{
    Column &list = body();
    list.clear();
    if (m_loading || m_error || !m_result) {
        auto *view = new StateView;
        view->setObjectName(QStringLiteral("permissionState"));
        if (m_loading)
            view->showLoading();
        else if (m_error)
            view->showError(*m_error,
                            [this] { startDetached(checkPermissions(), "PermissionSetupScreen.check"); });
        else
            view->showLoading(QStringLiteral("Loading..."));
        list.add(view);
    } else {
        const QList<PermissionGroup> &groups = permissionGroups();
        list.add(column(
            Gap::md,
            {capabilityCard(*m_result), groupHeader(groups.at(0)),
             cardRow(icon(QStringLiteral("folder"), IconSize::large, Ink::accent),
                     QStringLiteral("File scanning"),
                     QStringLiteral("Check any file or APK you pick \u2014 no storage permission needed"),
                     icon(QStringLiteral("check_circle"), IconSize::large, Ink::accent)),
             runtimeCard(Permission::phone, QStringLiteral("Phone State"),
                         QStringLiteral("Monitor device for suspicious modifications"),
                         QStringLiteral("smartphone")),
             groupHeader(groups.at(1)),
             runtimeCard(Permission::sms, QStringLiteral("SMS Access"),
                         QStringLiteral("Detect SMS-based exploits (Pegasus)"), QStringLiteral("chat_dots")),
             runtimeCard(Permission::location, QStringLiteral("Location"),
                         QStringLiteral("Detect location stalking behavior"), QStringLiteral("map_point")),
             groupHeader(groups.at(2)),
             specialCard(QStringLiteral("Usage Stats"), QStringLiteral("Monitor app behavior patterns"),
                         m_result->granted.contains(QStringLiteral("Usage Stats")), true),
             specialCard(QStringLiteral("Accessibility"),
                         QStringLiteral("Detect malicious accessibility services"),
                         m_result->granted.contains(QStringLiteral("Accessibility")), false)}));
    }
    list.addStretch();
    renderBottomBar();
}

QWidget *PermissionSetupScreen::capabilityCard(const PermissionScanResult &result)
{
    if (!result.detectionCapability) {
        auto *view = new StateView;
        view->setObjectName(QStringLiteral("capabilityCard"));
        view->showUnavailable(noCapabilityReason(), QStringLiteral("Detection Capability"));
        return view;
    }
    const int c = *result.detectionCapability;
    const Ink ink = c >= 80 ? Ink::accent : c >= 50 ? Ink::warning : Ink::danger;
    const QString iconName = c >= 80   ? QStringLiteral("check_circle")
                             : c >= 50 ? QStringLiteral("danger_triangle")
                                       : QStringLiteral("danger_circle");
    GlassCard *box = card(
        column(Gap::md,
               {row(Gap::sm,
                    {icon(iconName, IconSize::xlarge, ink),
                     fill(column(Gap::none, {text(QStringLiteral("Detection Capability"), TextRole::heading),
                                             text(detectionCapabilityLabel(c), TextRole::body, ink)})),
                     text(QString::number(c) + QLatin1Char('%'), TextRole::display, ink, Wrap::oneLine)}),
                progressBar(c / 100.0, ink), text(result.grantedCountText(), TextRole::label, Ink::muted)}));
    box->setObjectName(QStringLiteral("capabilityCard"));
    return box;
}

QWidget *PermissionSetupScreen::runtimeCard(Permission permission, const QString &title,
                                            const QString &subtitle, const QString &iconName)
{
    const PermissionStatus status = m_manager.statuses().value(permission, PermissionStatus::denied);
    QWidget *trailing = nullptr;
    Ink ink = Ink::muted;
    if (status == PermissionStatus::granted) {
        ink = Ink::accent;
        trailing = heldMark();
    } else if (status == PermissionStatus::permanentlyDenied) {
        trailing = icon(QStringLiteral("forbidden"), IconSize::large, Ink::danger);
    } else if (status == PermissionStatus::notAvailable) {
        trailing = notAvailableMark();
    } else {
        trailing =
            pinkButton(QStringLiteral("Grant"), QStringLiteral("Grant ") + title, [this, permission, title] {
                startDetached(requestPermission(permission, title),
                              "PermissionSetupScreen.requestPermission");
            });
    }
    return cardRow(icon(iconName, IconSize::large, ink), title, subtitle, trailing);
}

QWidget *PermissionSetupScreen::specialCard(const QString &title, const QString &subtitle, bool held,
                                            bool usageStats)
{
    QWidget *trailing = nullptr;
    const bool exists = usageStats ? m_manager.usageStatsExists() : m_manager.accessibilityExists();
    if (!exists) {
        trailing = notAvailableMark();
    } else if (held) {
        trailing = heldMark();
    } else {
        trailing =
            pinkButton(QStringLiteral("Enable"), QStringLiteral("Enable ") + title, [this, usageStats] {
                startDetached(requestSpecial(usageStats), "PermissionSetupScreen.requestSpecial");
            });
    }
    return cardRow(icon(QStringLiteral("settings"), IconSize::large, held ? Ink::accent : Ink::secondary),
                   title, subtitle, trailing);
}

void PermissionSetupScreen::renderBottomBar()
{
    clear(m_bottom->layout());
    const bool essential = m_result && m_result->hasAllEssential();
    QWidget *content = nullptr;
    if (!essential) {
        content = column(
            Gap::sm,
            {tintedNote(QStringLiteral("info_circle"),
                        QStringLiteral("Grant essential permissions to enable scanning"), TextRole::small),
             limeButton(
                 QStringLiteral("Grant Essential"),
                 [this] { startDetached(grantEssential(), "PermissionSetupScreen.grantEssential"); },
                 TextRole::title, true)});
    } else {
        QWidget *done = limeButton(
            QStringLiteral("Continue"),
            [this] {
                if (Navigator *navigator = Navigator::of(this))
                    navigator->pop(QVariant(true));
            },
            TextRole::strong, !m_result->hasRemaining());
        QList<Item> items;
        if (m_result->hasRemaining())
            items << fill(limeButton(
                QStringLiteral("Grant All Remaining"),
                [this] { startDetached(grantAllRemaining(), "PermissionSetupScreen.grantAllRemaining"); },
                TextRole::title, true));
        items << (m_result->hasRemaining() ? Item(done) : fill(done));
        content = row(Gap::md, items);
    }
    m_bottom->layout()->addWidget(padded(content, {Gap::lg, Gap::md, Gap::lg, Gap::lg}));
}

} // namespace kav::app
