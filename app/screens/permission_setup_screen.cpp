#include "screens/permission_setup_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/kit/state_view.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/app_sheet.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/glass_page.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/sheet_panel.h"
#include "widgets/security/security_parts.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kav::app {

namespace {

const QColor kLime = QColor::fromRgba(Palette::lime);
const QColor kNearBlack = QColor::fromRgba(Palette::nearBlack);
const QColor kPink = QColor::fromRgba(Palette::pink);
const QColor kDenied = QColor::fromRgba(Palette::coralRed);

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

QPushButton *filledButton(const QString &label, const QColor &fill, const QColor &ink, int fontSize)
{
    auto *button = new QPushButton(label);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:none;border-radius:12px;"
                                         "padding:10px 16px;font-weight:600;font-size:%3px}"
                                         "QPushButton:focus{border:2px solid %2}")
                              .arg(fill.name(), ink.name())
                              .arg(fontSize));
    return button;
}

// A box tinted with the brand pink holding an icon and a line.
QWidget *tintedNote(const QString &icon, const QString &text, double size)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->addWidget(iconLabel(icon, 18, AppColors::secondaryInk()), 0, Qt::AlignTop);
    auto *label = new BrandTextLabel(text, BrandText::body(size, surfaceInk()));
    label->setWordWrap(true);
    line->addWidget(label, 1);
    auto *box = new GlassContainer(row);
    box->setTintColor(AppColors::withOpacity(kPink, 0.10));
    box->setBorderRadius(8);
    box->setPadding(QMargins(10, 8, 10, 8));
    return box;
}

QWidget *textColumn(const QStringList &lines, QWidget *note)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto *text = new BrandTextLabel(lines.join(QLatin1Char('\n')), BrandText::body(14, mutedInk()));
    text->setWordWrap(true);
    column->addWidget(text);
    column->addSpacing(16);
    column->addWidget(note);
    return box;
}

QWidget *groupHeader(const PermissionGroup &group)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(2);
    auto *row = new QHBoxLayout;
    row->addWidget(iconLabel(group.icon, 24, AppColors::secondaryInk()));
    row->addWidget(new BrandTextLabel(group.title, BrandText::heading(18)), 1);
    column->addLayout(row);
    column->addWidget(new BrandTextLabel(group.subtitle, BrandText::body(13, mutedInk())));
    return box;
}

QWidget *cardRow(QWidget *leading, const QString &title, const QString &subtitle, QWidget *trailing)
{
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setSpacing(12);
    line->addWidget(leading);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new BrandTextLabel(title, BrandText::body(15, surfaceInk(), 600)));
    auto *sub = new BrandTextLabel(subtitle, BrandText::body(12, mutedInk()));
    sub->setWordWrap(true);
    texts->addWidget(sub);
    line->addLayout(texts, 1);
    line->addWidget(trailing);
    return new GlassCard(row);
}

} // namespace

PermissionSetupScreen::PermissionSetupScreen(PermissionService service, QWidget *parent)
    : QWidget(parent), m_manager(std::move(service))
{
    setObjectName(QStringLiteral("PermissionSetupScreen"));
    auto *body = new QWidget;
    auto *outer = new QVBoxLayout(body);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *content = new QWidget;
    m_body = new QVBoxLayout(content);
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(10);
    outer->addWidget(makePageScroll(content, QMargins(16, 8, 16, 16)), 1);
    auto *bottom = new QWidget;
    bottom->setObjectName(QStringLiteral("permissionBottomBar"));
    m_bottom = new QVBoxLayout(bottom);
    m_bottom->setContentsMargins(16, 12, 16, 16);
    m_bottom->setSpacing(10);
    outer->addWidget(bottom);

    GlassPage::Params params;
    QToolButton *refreshAction = iconAction(QStringLiteral("refresh"), 22, QStringLiteral("Check again"));
    connect(refreshAction, &QToolButton::clicked, this,
            [this] { startDetached(checkPermissions(), "PermissionSetupScreen.check"); });
    params.actions = {refreshAction};
    m_page = new GlassPage(QStringLiteral("Permission Setup"), body, params, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);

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
    refresh();
    PermissionScanResult result = co_await m_manager.checkAllPermissions();
    if (!self)
        co_return;
    m_result = std::move(result);
    m_loading = false;
    ++m_checks;
    refresh();
}

PermissionSheets PermissionSetupScreen::sheets()
{
    QPointer<PermissionSetupScreen> self(this);
    PermissionSheets sheets;
    sheets.isShown = [self] { return !self.isNull(); };
    sheets.rationale = [self](QString title, QString rationale, QString benefit) -> QCoro::Task<bool> {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new BrandTextLabel(QStringLiteral("Why we need this permission:"),
                                             BrandText::body(14, surfaceInk(), 700)));
        auto *text = new BrandTextLabel(rationale, BrandText::body(14, mutedInk()));
        text->setWordWrap(true);
        column->addWidget(text);
        column->addWidget(tintedNote(QStringLiteral("check_circle"), benefit, 13));
        ConfirmSheetArgs args;
        args.title = title;
        args.bodyWidget = content;
        args.leading = iconLabel(QStringLiteral("shield_check"), 24, AppColors::secondaryInk());
        args.confirmLabel = QStringLiteral("Grant Permission");
        args.cancelLabel = QStringLiteral("Not Now");
        args.destructive = false;
        co_return co_await showConfirmSheet(self, std::move(args));
    };
    sheets.settings = [self, this](QString title, QString rationale) -> QCoro::Task<> {
        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        auto *text = new BrandTextLabel(rationale, BrandText::body(14, mutedInk()));
        text->setWordWrap(true);
        column->addWidget(text);
        column->addSpacing(16);
        TextStyle italic = BrandText::body(13, mutedInk());
        auto *note = new BrandTextLabel(
            QStringLiteral("This permission was permanently denied. Please enable it manually in Settings."),
            italic);
        QFont font = note->font();
        font.setItalic(true);
        note->setFont(font);
        note->setWordWrap(true);
        column->addWidget(note);
        SheetPanelArgs args;
        args.title = title;
        args.body = content;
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
        co_await showAppSheet(self, new SheetPanel(std::move(args)));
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
                       12));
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
                12));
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
                       granted ? kLime : kDenied);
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
                       PermissionManager::allGranted(statuses) ? kLime : kPink);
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

void PermissionSetupScreen::refresh()
{
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // After the current event: the control that started the change may be among those replaced.
    QTimer::singleShot(0, this, [this] {
        m_refreshPending = false;
        clearLayout(m_body);
        if (m_loading) {
            auto *spinner = new QProgressBar;
            spinner->setRange(0, 0);
            spinner->setTextVisible(false);
            spinner->setFixedSize(120, 4);
            m_body->addSpacing(80);
            m_body->addWidget(spinner, 0, Qt::AlignCenter);
        } else if (!m_result) {
            auto *loading = new BrandTextLabel(QStringLiteral("Loading..."), BrandText::body(14, mutedInk()));
            loading->setAlignment(Qt::AlignCenter);
            m_body->addWidget(loading);
        } else {
            const QList<PermissionGroup> &groups = permissionGroups();
            m_body->addWidget(capabilityCard(*m_result));
            m_body->addWidget(groupHeader(groups.at(0)));
            m_body->addWidget(
                cardRow(iconLabel(QStringLiteral("folder"), 24, AppColors::accentInk()),
                        QStringLiteral("File scanning"),
                        QStringLiteral("Check any file or APK you pick \u2014 no storage permission needed"),
                        iconLabel(QStringLiteral("check_circle"), 24, AppColors::accentInk())));
            m_body->addWidget(runtimeCard(Permission::phone, QStringLiteral("Phone State"),
                                          QStringLiteral("Monitor device for suspicious modifications"),
                                          QStringLiteral("smartphone")));
            m_body->addWidget(groupHeader(groups.at(1)));
            m_body->addWidget(runtimeCard(Permission::sms, QStringLiteral("SMS Access"),
                                          QStringLiteral("Detect SMS-based exploits (Pegasus)"),
                                          QStringLiteral("chat_dots")));
            m_body->addWidget(runtimeCard(Permission::location, QStringLiteral("Location"),
                                          QStringLiteral("Detect location stalking behavior"),
                                          QStringLiteral("map_point")));
            m_body->addWidget(groupHeader(groups.at(2)));
            m_body->addWidget(specialCard(QStringLiteral("Usage Stats"),
                                          QStringLiteral("Monitor app behavior patterns"),
                                          m_result->granted.contains(QStringLiteral("Usage Stats")), true));
            m_body->addWidget(specialCard(
                QStringLiteral("Accessibility"), QStringLiteral("Detect malicious accessibility services"),
                m_result->granted.contains(QStringLiteral("Accessibility")), false));
            m_body->addSpacing(80);
        }
        m_body->addStretch();
        buildBottomBar();
    });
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
    const QColor color = c >= 80   ? AppColors::accentInk()
                         : c >= 50 ? AppColors::amberInk()
                                   : AppColors::errorInk();
    const QString icon = c >= 80   ? QStringLiteral("check_circle")
                         : c >= 50 ? QStringLiteral("danger_triangle")
                                   : QStringLiteral("danger_circle");
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("capabilityCard"));
    auto *column = new QVBoxLayout(box);
    column->setSpacing(10);
    auto *top = new QHBoxLayout;
    top->addWidget(iconLabel(icon, 32, color));
    auto *texts = new QVBoxLayout;
    texts->addWidget(new BrandTextLabel(QStringLiteral("Detection Capability"), BrandText::heading(18)));
    texts->addWidget(new BrandTextLabel(detectionCapabilityLabel(c), BrandText::body(14, color)));
    top->addLayout(texts, 1);
    top->addWidget(new BrandTextLabel(QString::number(c) + QLatin1Char('%'), BrandText::heading(36, color)));
    column->addLayout(top);
    auto *bar = new QProgressBar;
    bar->setRange(0, 100);
    bar->setValue(c);
    bar->setTextVisible(false);
    bar->setFixedHeight(8);
    bar->setStyleSheet(
        QStringLiteral("QProgressBar{background:%1;border:none;border-radius:4px}"
                       "QProgressBar::chunk{background:%2;border-radius:4px}")
            .arg(AppColors::withOpacity(surfaceInk(), 0.12).name(QColor::HexArgb), color.name()));
    column->addWidget(bar);
    column->addWidget(new BrandTextLabel(result.grantedCountText(), BrandText::body(12, mutedInk())));
    return new GlassCard(box);
}

QWidget *PermissionSetupScreen::runtimeCard(Permission permission, const QString &title,
                                            const QString &subtitle, const QString &icon)
{
    const PermissionStatus status = m_manager.statuses().value(permission, PermissionStatus::denied);
    QWidget *trailing = nullptr;
    QColor ink = mutedInk();
    if (status == PermissionStatus::granted) {
        ink = AppColors::accentInk();
        trailing = iconLabel(QStringLiteral("check_circle"), 24, AppColors::accentInk());
        trailing->setObjectName(QStringLiteral("permissionHeld"));
    } else if (status == PermissionStatus::permanentlyDenied) {
        trailing = iconLabel(QStringLiteral("forbidden"), 24, AppColors::errorInk());
    } else if (status == PermissionStatus::notAvailable) {
        trailing = new BrandTextLabel(notAvailableText(), BrandText::body(12, mutedInk()));
        trailing->setObjectName(QStringLiteral("permissionNotAvailable"));
    } else {
        QPushButton *grant = filledButton(QStringLiteral("Grant"), kPink, Brand::onPink(), 13);
        grant->setAccessibleName(QStringLiteral("Grant ") + title);
        connect(grant, &QPushButton::clicked, this, [this, permission, title] {
            startDetached(requestPermission(permission, title), "PermissionSetupScreen.requestPermission");
        });
        trailing = grant;
    }
    QWidget *card = cardRow(iconLabel(icon, 24, ink), title, subtitle, trailing);
    card->setObjectName(QStringLiteral("permissionCard_") + title);
    return card;
}

QWidget *PermissionSetupScreen::specialCard(const QString &title, const QString &subtitle, bool held,
                                            bool usageStats)
{
    QWidget *trailing = nullptr;
    const bool exists = usageStats ? m_manager.usageStatsExists() : m_manager.accessibilityExists();
    if (!exists) {
        trailing = new BrandTextLabel(notAvailableText(), BrandText::body(12, mutedInk()));
        trailing->setObjectName(QStringLiteral("permissionNotAvailable"));
    } else if (held) {
        trailing = iconLabel(QStringLiteral("check_circle"), 24, AppColors::accentInk());
        trailing->setObjectName(QStringLiteral("permissionHeld"));
    } else {
        QPushButton *enable = filledButton(QStringLiteral("Enable"), kPink, Brand::onPink(), 13);
        enable->setAccessibleName(QStringLiteral("Enable ") + title);
        connect(enable, &QPushButton::clicked, this, [this, usageStats] {
            startDetached(requestSpecial(usageStats), "PermissionSetupScreen.requestSpecial");
        });
        trailing = enable;
    }
    QWidget *card = cardRow(
        iconLabel(QStringLiteral("settings"), 24, held ? AppColors::accentInk() : AppColors::secondaryInk()),
        title, subtitle, trailing);
    card->setObjectName(QStringLiteral("permissionCard_") + title);
    return card;
}

void PermissionSetupScreen::buildBottomBar()
{
    clearLayout(m_bottom);
    const bool essential = m_result && m_result->hasAllEssential();
    if (!essential) {
        m_bottom->addWidget(tintedNote(QStringLiteral("info_circle"),
                                       QStringLiteral("Grant essential permissions to enable scanning"), 13));
        QPushButton *grant = filledButton(QStringLiteral("Grant Essential"), kLime, kNearBlack, 16);
        connect(grant, &QPushButton::clicked, this,
                [this] { startDetached(grantEssential(), "PermissionSetupScreen.grantEssential"); });
        m_bottom->addWidget(grant);
        return;
    }
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    if (m_result->hasRemaining()) {
        QPushButton *all = filledButton(QStringLiteral("Grant All Remaining"), kLime, kNearBlack, 16);
        connect(all, &QPushButton::clicked, this,
                [this] { startDetached(grantAllRemaining(), "PermissionSetupScreen.grantAllRemaining"); });
        row->addWidget(all, 1);
    }
    QPushButton *done = filledButton(QStringLiteral("Continue"), kLime, kNearBlack, 14);
    connect(done, &QPushButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->pop(QVariant(true));
    });
    row->addWidget(done, m_result->hasRemaining() ? 0 : 1);
    m_bottom->addLayout(row);
}

} // namespace kav::app
