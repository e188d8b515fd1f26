#include "screens/enterprise/executive_protection_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/sheet_panel.h"
#include "providers/executive_protection_provider.h"
#include "providers/provider_registry.h"
#include "widgets/links/link_parts.h"
#include "widgets/registry_bound_page.h"
#include "widgets/screen_boxes.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace kav::app {

namespace {

const QColor Lime = QColor::fromRgba(Palette::lime);
const QColor Red = QColor::fromRgba(Palette::coralRed);
const QColor Pink = QColor::fromRgba(Palette::pink);

QString attackIcon(ImpersonationType type)
{
    switch (type) {
    case ImpersonationType::ceoFraud:
        return QStringLiteral("user_circle");
    case ImpersonationType::vendorFraud:
        return QStringLiteral("shop");
    case ImpersonationType::attorneyFraud:
        return QStringLiteral("scale");
    case ImpersonationType::dataTheft:
        return QStringLiteral("folder");
    case ImpersonationType::w2Scam:
        return QStringLiteral("file");
    case ImpersonationType::giftCardScam:
        return QStringLiteral("card");
    case ImpersonationType::unknown:
        break;
    }
    return QStringLiteral("question_circle");
}

QString confidenceText(double confidence)
{
    return QStringLiteral("%1% confidence").arg(int(std::trunc(confidence * 100)));
}

QLineEdit *field(const QString &placeholder, const QString &name)
{
    auto *edit = new QLineEdit;
    edit->setPlaceholderText(placeholder);
    edit->setObjectName(name);
    return edit;
}

QWidget *busyView()
{
    auto *box = plainBox();
    auto *column = columnIn(box, 0);
    column->setContentsMargins(0, 60, 0, 0);
    auto *busy = new QProgressBar;
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(80, 4);
    column->addWidget(busy, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

QWidget *emptyPanel(const QString &icon, const QColor &ink, const QString &title, const QString &text)
{
    auto *box = plainBox();
    auto *column = columnIn(box, 8);
    column->setContentsMargins(0, 40, 0, 0);
    column->addWidget(iconLabel(icon, 64, withAlpha(ink, 128)), 0, Qt::AlignHCenter);
    auto *heading = textLine(title, 18, surfaceInk(), 700);
    heading->setAlignment(Qt::AlignCenter);
    column->addWidget(heading);
    auto *body = textLine(text, 14, AppColors::text2(), 400, true);
    body->setAlignment(Qt::AlignCenter);
    column->addWidget(body);
    return box;
}

} // namespace

// ---- AddVipForm

AddVipForm::AddVipForm(std::function<void(const ExecutiveProfile &)> onAdd, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("addVipForm"));
    auto *column = columnIn(this, 10);
    column->setContentsMargins(20, 20, 20, 20);
    column->addWidget(textLine(QStringLiteral("Add VIP Profile"), 20, surfaceInk(), 700));
    column->addWidget(textLine(QStringLiteral("Add an executive to monitor for impersonation attacks"), 13,
                               AppColors::text2(), 400, true));
    m_name = field(QStringLiteral("Full Name"), QStringLiteral("vipNameField"));
    m_email = field(QStringLiteral("Email Address"), QStringLiteral("vipEmailField"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_title = field(QStringLiteral("Title (Optional)"), QStringLiteral("vipTitleField"));
    m_title->setToolTip(QStringLiteral("e.g., CEO, CFO, VP of Finance"));
    column->addWidget(m_name);
    column->addWidget(m_email);
    column->addWidget(m_title);
    auto *target = plainBox();
    auto *targetRow = rowIn(target, 10);
    targetRow->addWidget(iconLabel(QStringLiteral("star"), 20, Pink));
    auto *texts = plainBox();
    auto *textColumn = columnIn(texts, 2);
    textColumn->addWidget(textLine(QStringLiteral("High-Value Target"), 14, surfaceInk(), 600));
    textColumn->addWidget(
        textLine(QStringLiteral("C-level executives, finance team"), 12, AppColors::text2()));
    targetRow->addWidget(texts, 1);
    m_highValue = actionButton(QStringLiteral("Off"), {}, Pink);
    m_highValue->setObjectName(QStringLiteral("highValueSwitch"));
    m_highValue->setCheckable(true);
    connect(m_highValue, &QPushButton::toggled, this, [this](bool on) {
        m_highValue->setText(on ? QStringLiteral("On") : QStringLiteral("Off"));
        styleActionButton(m_highValue, Pink, on);
    });
    targetRow->addWidget(m_highValue);
    GlassContainer::Params params;
    params.padding = QMargins(12, 10, 12, 10);
    params.borderRadius = 16;
    column->addWidget(new GlassContainer(target, params));
    m_add = actionButton(QStringLiteral("Add VIP"), {}, Lime, true);
    m_add->setObjectName(QStringLiteral("addVipButton"));
    column->addWidget(m_add);
    const auto refresh = [this] {
        m_add->setEnabled(!m_name->text().isEmpty() && !m_email->text().isEmpty());
    };
    connect(m_name, &QLineEdit::textChanged, this, refresh);
    connect(m_email, &QLineEdit::textChanged, this, refresh);
    refresh();
    connect(m_add, &QPushButton::clicked, this, [this, onAdd] {
        ExecutiveProfile profile;
        profile.id = QString::number(Clock::instance().now().toMSecsSinceEpoch());
        profile.name = m_name->text();
        profile.email = m_email->text();
        if (!m_title->text().isEmpty())
            profile.title = m_title->text();
        profile.isHighValue = m_highValue->isChecked();
        profile.addedAt = Clock::instance().now();
        onAdd(profile);
        if (auto *navigator = Navigator::of(this))
            navigator->pop();
    });
    setTabOrder(m_name, m_email);
    setTabOrder(m_email, m_title);
    setTabOrder(m_title, m_highValue);
    setTabOrder(m_highValue, m_add);
}

// ---- AnalyzeMessageForm

AnalyzeMessageForm::AnalyzeMessageForm(ExecutiveProtectionProvider &provider, QWidget *resultContext,
                                       QWidget *parent)
    : QWidget(parent), m_provider(provider), m_resultContext(resultContext)
{
    setObjectName(QStringLiteral("analyzeMessageForm"));
    auto *column = columnIn(this, 10);
    column->setContentsMargins(20, 20, 20, 20);
    auto *head = plainBox();
    auto *headRow = rowIn(head, 8);
    headRow->addWidget(textLine(QStringLiteral("Analyze Message"), 20, surfaceInk(), 700), 1);
    auto *close = iconButton(QStringLiteral("close_circle"), &AppColors::text2, QStringLiteral("Close"));
    connect(close, &QAbstractButton::clicked, this, [this] {
        if (auto *navigator = Navigator::of(this))
            navigator->pop();
    });
    headRow->addWidget(close);
    column->addWidget(head);
    column->addWidget(textLine(QStringLiteral("Paste a suspicious email to check for impersonation"), 13,
                               AppColors::text2(), 400, true));
    m_senderName = field(QStringLiteral("Sender Name"), QStringLiteral("senderNameField"));
    m_senderEmail = field(QStringLiteral("Sender Email"), QStringLiteral("senderEmailField"));
    m_subject = field(QStringLiteral("Subject"), QStringLiteral("subjectField"));
    m_body = new QPlainTextEdit;
    m_body->setObjectName(QStringLiteral("bodyField"));
    m_body->setPlaceholderText(QStringLiteral("Message Body"));
    m_body->setTabChangesFocus(true);
    m_body->setFixedHeight(m_body->fontMetrics().lineSpacing() * 6 + 16);
    column->addWidget(m_senderName);
    column->addWidget(m_senderEmail);
    column->addWidget(m_subject);
    column->addWidget(m_body);
    m_analyze = actionButton(QStringLiteral("Analyze"), QStringLiteral("magnifer"), Lime, true);
    m_analyze->setObjectName(QStringLiteral("analyzeImpersonationButton"));
    connect(m_analyze, &QPushButton::clicked, this,
            [this] { startDetached(analyze(), "AnalyzeMessageForm.analyze"); });
    column->addWidget(m_analyze);
    column->addStretch(1);
}

QCoro::Task<> AnalyzeMessageForm::analyze()
{
    if (m_senderName->text().isEmpty() || m_senderEmail->text().isEmpty())
        co_return;
    QPointer<AnalyzeMessageForm> self(this);
    m_analyze->setText(QStringLiteral("Analyzing..."));
    const ImpersonationResult result = co_await m_provider.analyzeMessage(
        m_senderName->text(), m_senderEmail->text(), m_subject->text(), m_body->toPlainText());
    if (!self)
        co_return;
    m_analyze->setText(QStringLiteral("Analyze"));
    const QPointer<QWidget> context = m_resultContext; // the form goes with its sheet
    if (auto *navigator = Navigator::of(this))
        navigator->pop();
    if (context)
        ExecutiveProtectionScreen::showResult(context, result);
}

// ---- ExecutiveProtectionScreen

ExecutiveProtectionScreen::ExecutiveProtectionScreen(ExecutiveProtectionProvider &provider, QWidget *parent)
    : QWidget(parent), m_provider(provider)
{
    setObjectName(QStringLiteral("executiveProtectionScreen"));
    popOnEscape(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_dashboardBox = plainBox();
    m_alertsBox = plainBox();
    m_vipsBox = plainBox();
    GlassTabPageOptions options;
    auto *analyzeAction =
        iconButton(QStringLiteral("letter"), &surfaceInk, QStringLiteral("Analyze Message"));
    analyzeAction->setObjectName(QStringLiteral("analyzeMessageAction"));
    connect(analyzeAction, &QAbstractButton::clicked, this, &ExecutiveProtectionScreen::openAnalyze);
    options.actions = {analyzeAction};
    auto *fab = actionButton(QStringLiteral("Add VIP"), QStringLiteral("user_plus"), Lime, true);
    fab->setObjectName(QStringLiteral("addVipFab"));
    fab->setToolTip(QStringLiteral("Add VIP"));
    connect(fab, &QPushButton::clicked, this, &ExecutiveProtectionScreen::openAddVip);
    options.floatingActionButton = fab;
    const QMargins padding(16, 12, 16, 96);
    QList<GlassTab> tabs{
        {QStringLiteral("Dashboard"), QStringLiteral("chart"), makePageScroll(m_dashboardBox, padding)},
        {QStringLiteral("Alerts"), QStringLiteral("shield"), makePageScroll(m_alertsBox, padding)},
        {QStringLiteral("VIPs"), QStringLiteral("lock"), makePageScroll(m_vipsBox, padding)},
    };
    m_page = new GlassTabPage(QStringLiteral("Executive Protection"), tabs, false, options, this);
    layout->addWidget(m_page);
    connect(&m_provider, &ExecutiveProtectionProvider::changed, this, &ExecutiveProtectionScreen::rebuild);
    rebuild();
    QPointer<ExecutiveProtectionProvider> guarded(&m_provider);
    QMetaObject::invokeMethod(
        this,
        [guarded] {
            if (guarded)
                startDetached(guarded->initialize(), "ExecutiveProtectionProvider.initialize");
        },
        Qt::QueuedConnection);
}

ExecutiveProtectionScreen::~ExecutiveProtectionScreen() = default;

QWidget *ExecutiveProtectionScreen::createPage()
{
    return new RegistryBoundPage(
        QStringLiteral("executiveProtectionScreen"), [](ProviderRegistry &registry) -> QWidget * {
            return new ExecutiveProtectionScreen(registry.get<ExecutiveProtectionProvider>());
        });
}

void ExecutiveProtectionScreen::rebuild()
{
    if (m_provider.isLoading()) {
        refillBox(m_dashboardBox, busyView());
        refillBox(m_alertsBox, busyView());
        refillBox(m_vipsBox, busyView());
        return;
    }
    refillBox(m_dashboardBox, buildDashboard());
    refillBox(m_alertsBox, buildAlerts());
    refillBox(m_vipsBox, buildVips());
}

QWidget *ExecutiveProtectionScreen::buildDashboard()
{
    auto *box = plainBox();
    auto *column = columnIn(box, 0);
    const bool alarm = !m_provider.criticalAlerts().isEmpty();
    auto *status = plainBox();
    auto *statusRow = rowIn(status, 14);
    statusRow->addWidget(
        iconLabel(alarm ? QStringLiteral("danger_triangle") : QStringLiteral("verified_check"), 40,
                  alarm ? Red : AppColors::accentInk()));
    auto *texts = plainBox();
    auto *textColumn = columnIn(texts, 4);
    auto *heading = textLine(alarm ? QStringLiteral("Threats Detected") : QStringLiteral("Protected"), 20,
                             surfaceInk(), 700);
    heading->setObjectName(QStringLiteral("statusHeading"));
    textColumn->addWidget(heading);
    textColumn->addWidget(textLine(
        alarm
            ? QStringLiteral("%1 critical alert(s) require attention").arg(m_provider.criticalAlerts().size())
            : QStringLiteral("No impersonation attempts detected"),
        13, AppColors::text2(), 400, true));
    auto *labels = plainBox();
    auto *labelRow = rowIn(labels, 6);
    labelRow->addWidget(tintedPill({}, QStringLiteral("%1 VIPs").arg(m_provider.executives().size()), Lime,
                                   AppColors::accentInk(), 11));
    labelRow->addWidget(
        tintedPill({},
                   QStringLiteral("%1 Domains")
                       .arg(m_provider.stats().value(QStringLiteral("corporate_domains"), 0).toInt()),
                   mutedInk(), AppColors::text2(), 11));
    labelRow->addStretch(1);
    textColumn->addWidget(labels);
    statusRow->addWidget(texts, 1);
    column->addWidget(new GlassCard(status));

    auto *quick = plainBox();
    auto *quickRow = rowIn(quick, 10);
    auto figure = [](const QString &icon, int value, const QString &caption, const QColor &ink) {
        auto *tile = plainBox();
        auto *tileColumn = columnIn(tile, 4);
        tileColumn->addWidget(iconLabel(icon, 24, ink), 0, Qt::AlignHCenter);
        auto *number = textLine(QString::number(value), 24, ink, 700);
        number->setAlignment(Qt::AlignCenter);
        tileColumn->addWidget(number);
        auto *text = textLine(caption, 11, AppColors::text2());
        text->setAlignment(Qt::AlignCenter);
        tileColumn->addWidget(text);
        return new GlassCard(tile);
    };
    quickRow->addWidget(figure(QStringLiteral("bell"), int(m_provider.alerts().size()),
                               QStringLiteral("Total Alerts"), AppColors::accentInk()),
                        1);
    quickRow->addWidget(figure(QStringLiteral("danger_circle"), int(m_provider.highRiskAlerts().size()),
                               QStringLiteral("High Risk"), Red),
                        1);
    quickRow->addWidget(figure(QStringLiteral("shield_check"), int(m_provider.highValueExecutives().size()),
                               QStringLiteral("VIPs Protected"), AppColors::accentInk()),
                        1);
    column->addWidget(quick);

    auto *types = plainBox();
    auto *typesColumn = columnIn(types, 10);
    typesColumn->addWidget(textLine(QStringLiteral("BEC Attack Types We Detect"), 16, surfaceInk(), 700));
    auto *chips = plainBox();
    auto *chipColumn = columnIn(chips, 6);
    for (ImpersonationType type : {ImpersonationType::ceoFraud, ImpersonationType::vendorFraud,
                                   ImpersonationType::giftCardScam, ImpersonationType::w2Scam})
        chipColumn->addWidget(
            tintedPill(attackIcon(type), label(type), Lime, AppColors::accentInk(), 12, 26, 77, 24), 0,
            Qt::AlignLeft);
    typesColumn->addWidget(chips);
    column->addWidget(new GlassCard(types));

    if (!m_provider.alerts().isEmpty()) {
        column->addWidget(textLine(QStringLiteral("Recent Threats"), 16, surfaceInk(), 700));
        for (const ImpersonationResult &alert : m_provider.alerts().mid(0, 3))
            column->addWidget(alertCard(alert));
    }
    column->addStretch(1);
    return box;
}

QWidget *ExecutiveProtectionScreen::alertCard(const ImpersonationResult &alert)
{
    const QColor c = QColor::fromRgba(ExecutiveProtectionProvider::riskLevelColor(alert.riskLevel));
    auto *content = plainBox();
    auto *column = columnIn(content, 8);
    auto *head = plainBox();
    auto *headRow = rowIn(head, 12);
    headRow->addWidget(iconLabel(attackIcon(alert.attackType), 24, AppColors::glyphInk(c)));
    auto *texts = plainBox();
    auto *textColumn = columnIn(texts, 2);
    textColumn->addWidget(textLine(label(alert.attackType), 16, surfaceInk(), 700));
    if (alert.executive)
        textColumn->addWidget(
            textLine(QStringLiteral("Impersonating: ") + alert.executive->name, 12, AppColors::text2()));
    headRow->addWidget(texts, 1);
    auto *side = plainBox();
    auto *sideColumn = columnIn(side, 2);
    sideColumn->addWidget(tintedPill({}, alert.riskLevel.toUpper(), c, AppColors::glyphInk(c), 10), 0,
                          Qt::AlignRight);
    sideColumn->addWidget(textLine(confidenceText(alert.confidence), 11, AppColors::text2()));
    headRow->addWidget(side);
    column->addWidget(head);
    if (!alert.indicators.isEmpty()) {
        column->addWidget(textLine(QStringLiteral("Threat Indicators"), 13, surfaceInk(), 600));
        for (const ImpersonationIndicator &indicator : alert.indicators.mid(0, 3)) {
            auto *line = plainBox();
            auto *lineRow = rowIn(line, 6);
            lineRow->addWidget(iconLabel(QStringLiteral("danger_triangle"), 14, AppColors::glyphInk(c)), 0,
                               Qt::AlignTop);
            auto *lineTexts = plainBox();
            auto *lineColumn = columnIn(lineTexts, 1);
            lineColumn->addWidget(textLine(indicator.description, 12, surfaceInk(), 400, true));
            if (indicator.evidence)
                lineColumn->addWidget(textLine(*indicator.evidence, 11, AppColors::text2(), 400, true));
            lineRow->addWidget(lineTexts, 1);
            column->addWidget(line);
        }
    }
    auto *advice = plainBox();
    auto *adviceRow = rowIn(advice, 8);
    adviceRow->addWidget(iconLabel(QStringLiteral("lightbulb"), 18, AppColors::accentInk()), 0, Qt::AlignTop);
    adviceRow->addWidget(textLine(alert.recommendation, 12, surfaceInk(), 400, true), 1);
    GlassContainer::Params params;
    params.padding = QMargins(10, 8, 10, 8);
    params.borderRadius = 12;
    column->addWidget(new GlassContainer(advice, params));
    return new GlassCard(content);
}

QWidget *ExecutiveProtectionScreen::buildAlerts()
{
    if (m_provider.alerts().isEmpty())
        return emptyPanel(QStringLiteral("check_circle"), AppColors::accentInk(), QStringLiteral("No Alerts"),
                          QStringLiteral("No impersonation attempts detected"));
    auto *box = plainBox();
    auto *column = columnIn(box, 0);
    for (const ImpersonationResult &alert : m_provider.alerts())
        column->addWidget(alertCard(alert));
    column->addStretch(1);
    return box;
}

QWidget *ExecutiveProtectionScreen::buildVips()
{
    if (m_provider.executives().isEmpty()) {
        auto *box = emptyPanel(QStringLiteral("user_plus"), Lime, QStringLiteral("No VIPs Configured"),
                               QStringLiteral("Add executive profiles to monitor for impersonation"));
        auto *add =
            actionButton(QStringLiteral("Add VIP"), QStringLiteral("add_circle"), AppColors::accentInk());
        connect(add, &QPushButton::clicked, this, &ExecutiveProtectionScreen::openAddVip);
        static_cast<QVBoxLayout *>(box->layout())->addWidget(add, 0, Qt::AlignHCenter);
        static_cast<QVBoxLayout *>(box->layout())->addStretch(1);
        return box;
    }
    auto *box = plainBox();
    auto *column = columnIn(box, 0);
    for (const ExecutiveProfile &vip : m_provider.executives()) {
        const QColor tint = vip.isHighValue ? Pink : Lime;
        auto *content = plainBox();
        auto *row = rowIn(content, 12);
        auto *initial = new QLabel(vip.name.isEmpty() ? QStringLiteral("?") : vip.name.left(1).toUpper());
        initial->setAlignment(Qt::AlignCenter);
        initial->setFixedSize(48, 48);
        initial->setStyleSheet(
            QStringLiteral("background:%1;color:%2;border-radius:12px;font-weight:700;font-size:20px;")
                .arg(cssColor(withAlpha(tint, 51)),
                     cssColor(vip.isHighValue ? Pink : AppColors::accentInk())));
        row->addWidget(initial);
        auto *texts = plainBox();
        auto *textColumn = columnIn(texts, 2);
        auto *nameLine = plainBox();
        auto *nameRow = rowIn(nameLine, 6);
        nameRow->addWidget(textLine(vip.name, 15, surfaceInk(), 700));
        if (vip.isHighValue)
            nameRow->addWidget(tintedPill({}, QStringLiteral("HIGH VALUE"), Pink, Pink, 9, 51, 0, 6));
        nameRow->addStretch(1);
        textColumn->addWidget(nameLine);
        textColumn->addWidget(textLine(vip.email, 12, AppColors::text2()));
        if (vip.title)
            textColumn->addWidget(textLine(*vip.title, 11, AppColors::text2()));
        row->addWidget(texts, 1);
        auto *remove = iconButton(
            QStringLiteral("trash_bin_minimalistic"), [] { return withAlpha(AppColors::text2(), 178); },
            QStringLiteral("Remove VIP"));
        connect(remove, &QAbstractButton::clicked, this,
                [this, vip] { startDetached(confirmRemove(vip), "ExecutiveProtectionScreen.remove"); });
        row->addWidget(remove);
        column->addWidget(new GlassCard(content));
    }
    column->addStretch(1);
    return box;
}

void ExecutiveProtectionScreen::openAddVip()
{
    QPointer<ExecutiveProtectionProvider> provider(&m_provider);
    auto *form = new AddVipForm([provider](const ExecutiveProfile &profile) {
        if (provider)
            provider->addExecutive(profile);
    });
    startDetached(
        [](QPointer<ExecutiveProtectionScreen> self, QWidget *sheet) -> QCoro::Task<> {
            if (self)
                co_await showAppSheet(self, sheet, std::nullopt, QStringLiteral("addVipSheet"));
            else
                delete sheet;
        }(this, form),
        "ExecutiveProtectionScreen.openAddVip");
}

void ExecutiveProtectionScreen::openAnalyze()
{
    auto *form = new AnalyzeMessageForm(m_provider, this);
    startDetached(
        [](QPointer<ExecutiveProtectionScreen> self, QWidget *sheet) -> QCoro::Task<> {
            if (self)
                co_await showAppSheet(self, sheet, 0.85, QStringLiteral("analyzeMessageSheet"));
            else
                delete sheet;
        }(this, form),
        "ExecutiveProtectionScreen.openAnalyze");
}

QCoro::Task<> ExecutiveProtectionScreen::confirmRemove(ExecutiveProfile vip)
{
    QPointer<ExecutiveProtectionProvider> provider(&m_provider);
    ConfirmSheetArgs args;
    args.title = QStringLiteral("Remove VIP?");
    args.message = QStringLiteral("Stop monitoring %1 for impersonation attempts?").arg(vip.name);
    args.confirmLabel = QStringLiteral("Remove");
    const bool confirmed = co_await showConfirmSheet(this, args);
    if (confirmed && provider)
        provider->removeExecutive(vip.id);
}

void ExecutiveProtectionScreen::showResult(const QWidget *context, const ImpersonationResult &result)
{
    const QColor c = QColor::fromRgba(ExecutiveProtectionProvider::riskLevelColor(result.riskLevel));
    auto *body = plainBox();
    auto *column = columnIn(body, 10);
    if (result.isImpersonation)
        column->addWidget(tintedPill({},
                                     QStringLiteral("%1 RISK - %2")
                                         .arg(result.riskLevel.toUpper(), confidenceText(result.confidence)),
                                     c, AppColors::glyphInk(c), 12),
                          0, Qt::AlignLeft);
    auto *advice = textLine(result.recommendation, 14, surfaceInk(), 400, true);
    advice->setObjectName(QStringLiteral("resultRecommendation"));
    column->addWidget(advice);
    SheetPanelArgs args;
    args.title = result.isImpersonation ? QStringLiteral("Impersonation Detected!")
                                        : QStringLiteral("Message Appears Safe");
    args.leading =
        iconLabel(result.isImpersonation ? QStringLiteral("danger_triangle") : QStringLiteral("check_circle"),
                  24, result.isImpersonation ? AppColors::glyphInk(c) : AppColors::accentInk());
    args.body = body;
    args.primaryLabel = QStringLiteral("Close");
    auto *panel = new SheetPanel(args);
    startDetached(
        [](QPointer<const QWidget> where, SheetPanel *sheet) -> QCoro::Task<> {
            if (where)
                co_await showAppSheet(where, sheet, std::nullopt, QStringLiteral("impersonationResultSheet"));
            else
                delete sheet;
        }(QPointer<const QWidget>(context), panel),
        "ExecutiveProtectionScreen.showResult");
}

} // namespace kav::app
