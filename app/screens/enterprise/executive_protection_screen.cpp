#include "screens/enterprise/executive_protection_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "presentation/kit/color_box.h"
#include "presentation/kit/state_view.h"
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/sheet_panel.h"
#include "providers/executive_protection_provider.h"
#include "providers/provider_registry.h"
#include "widgets/links/link_parts.h"
#include "widgets/registry_bound_page.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include <cmath>

namespace kav::app {

namespace {

constexpr int kInitialTile = 48;
constexpr qsizetype kShownAlerts = 3;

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

QLineEdit *textEntry(const QString &placeholder, const QString &name)
{
    auto *edit = new QLineEdit;
    edit->setPlaceholderText(placeholder);
    edit->setObjectName(name);
    return edit;
}

// A form's column: its parts `Gap::md` apart, padded by `Gap::xl`.
QVBoxLayout *formColumn(QWidget *form)
{
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xl);
    column->setSpacing(Space::md);
    return column;
}

// A tinted line of `ink`: an optional icon and a label.
QWidget *tintedLabel(const QString &iconName, const QString &label, const QColor &tint, const QColor &ink)
{
    QList<Item> items;
    if (!iconName.isEmpty())
        items << icon(iconName, IconSize::small, Ink::fixed(ink));
    items << text(label, TextRole::label, Ink::fixed(ink), Wrap::oneLine);
    GlassContainer::Params params;
    params.padding = QMargins(Space::md, Space::xs, Space::md, Space::xs);
    params.borderRadius = 8;
    auto *pill = new GlassContainer(row(Gap::xs, items), params);
    pill->setTintColor(AppColors::withAlpha(tint, 40));
    return pill;
}

// The first letter of a VIP's name on a tinted tile.
QWidget *initialTile(const QString &name, const QColor &tint, const QColor &ink)
{
    auto *tile = new ColorBox([tint] { return AppColors::withAlpha(tint, 51); }, 12);
    tile->setFixedSize(kInitialTile, kInitialTile);
    auto *layout = new QVBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(centredText(name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(),
                                  TextRole::heading, Ink::fixed(ink)),
                      0, Qt::AlignCenter);
    return tile;
}

QWidget *stateView(const std::function<void(StateView &)> &show)
{
    auto *view = new StateView;
    show(*view);
    return view;
}

} // namespace

// ---- AddVipForm

AddVipForm::AddVipForm(std::function<void(const ExecutiveProfile &)> onAdd, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("addVipForm"));
    QVBoxLayout *column = formColumn(this);
    column->addWidget(text(QStringLiteral("Add VIP Profile"), TextRole::heading));
    column->addWidget(text(QStringLiteral("Add an executive to monitor for impersonation attacks"),
                           TextRole::small, Ink::muted));
    m_name = textEntry(QStringLiteral("Full Name"), QStringLiteral("vipNameField"));
    m_email = textEntry(QStringLiteral("Email Address"), QStringLiteral("vipEmailField"));
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_title = textEntry(QStringLiteral("Title (Optional)"), QStringLiteral("vipTitleField"));
    m_title->setToolTip(QStringLiteral("e.g., CEO, CFO, VP of Finance"));
    column->addWidget(m_name);
    column->addWidget(m_email);
    column->addWidget(m_title);
    TintButton *highValue = tintButton(QStringLiteral("Off"), {}, Ink::fixed(argb(Palette::pink)));
    m_highValue = highValue;
    m_highValue->setObjectName(QStringLiteral("highValueSwitch"));
    m_highValue->setCheckable(true);
    connect(m_highValue, &QAbstractButton::toggled, this, [highValue](bool on) {
        highValue->setText(on ? QStringLiteral("On") : QStringLiteral("Off"));
        highValue->setInk(Ink::fixed(argb(Palette::pink)), on);
    });
    GlassContainer::Params params;
    params.padding = QMargins(Space::md, Space::sm, Space::md, Space::sm);
    params.borderRadius = 16;
    column->addWidget(new GlassContainer(
        row(Gap::md,
            {icon(QStringLiteral("star"), IconSize::medium, Ink::fixed(argb(Palette::pink))),
             fill(kav::app::column(Gap::xxs, {text(QStringLiteral("High-Value Target"), TextRole::strong),
                                              text(QStringLiteral("C-level executives, finance team"),
                                                   TextRole::label, Ink::muted)})),
             m_highValue}),
        params));
    m_add = tintButton(QStringLiteral("Add VIP"), {}, Ink::fixed(argb(Palette::lime)), true);
    m_add->setObjectName(QStringLiteral("addVipButton"));
    column->addWidget(m_add);
    const auto refresh = [this] {
        m_add->setEnabled(!m_name->text().isEmpty() && !m_email->text().isEmpty());
    };
    connect(m_name, &QLineEdit::textChanged, this, refresh);
    connect(m_email, &QLineEdit::textChanged, this, refresh);
    refresh();
    connect(m_add, &QAbstractButton::clicked, this, [this, onAdd] {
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
    QVBoxLayout *column = formColumn(this);
    QWidget *close = iconButton(
        QStringLiteral("close_circle"), QStringLiteral("Close"),
        [this] {
            if (auto *navigator = Navigator::of(this))
                navigator->pop();
        },
        IconSize::medium, Ink::muted);
    column->addWidget(
        row(Gap::sm, {fill(text(QStringLiteral("Analyze Message"), TextRole::heading)), close}));
    column->addWidget(text(QStringLiteral("Paste a suspicious email to check for impersonation"),
                           TextRole::small, Ink::muted));
    m_senderName = textEntry(QStringLiteral("Sender Name"), QStringLiteral("senderNameField"));
    m_senderEmail = textEntry(QStringLiteral("Sender Email"), QStringLiteral("senderEmailField"));
    m_subject = textEntry(QStringLiteral("Subject"), QStringLiteral("subjectField"));
    m_body = new QPlainTextEdit;
    m_body->setObjectName(QStringLiteral("bodyField"));
    m_body->setPlaceholderText(QStringLiteral("Message Body"));
    m_body->setTabChangesFocus(true);
    m_body->setFixedHeight(m_body->fontMetrics().lineSpacing() * 6 + Space::lg);
    column->addWidget(m_senderName);
    column->addWidget(m_senderEmail);
    column->addWidget(m_subject);
    column->addWidget(m_body);
    m_analyze = tintButton(QStringLiteral("Analyze"), QStringLiteral("magnifer"),
                           Ink::fixed(argb(Palette::lime)), true);
    m_analyze->setObjectName(QStringLiteral("analyzeImpersonationButton"));
    connect(m_analyze, &QAbstractButton::clicked, this,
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
    : FeatureScreen(QStringLiteral("executiveProtectionScreen"), parent), m_provider(provider)
{
    GlassTabPage::Options options;
    QWidget *analyzeAction = iconButton(
        QStringLiteral("letter"), QStringLiteral("Analyze Message"), [this] { openAnalyze(); },
        IconSize::medium);
    analyzeAction->setObjectName(QStringLiteral("analyzeMessageAction"));
    options.actions = {analyzeAction};
    TintButton *fab = tintButton(QStringLiteral("Add VIP"), QStringLiteral("user_plus"),
                                 Ink::fixed(argb(Palette::lime)), true);
    fab->setObjectName(QStringLiteral("addVipFab"));
    fab->setToolTip(QStringLiteral("Add VIP"));
    connect(fab, &QAbstractButton::clicked, this, &ExecutiveProtectionScreen::openAddVip);
    options.floatingActionButton = fab;
    setUpTabs(QStringLiteral("Executive Protection"),
              {{QStringLiteral("Dashboard"), QStringLiteral("chart")},
               {QStringLiteral("Alerts"), QStringLiteral("shield")},
               {QStringLiteral("VIPs"), QStringLiteral("lock")}},
              false, std::move(options));
    watch(m_provider);
    refresh();
    startProvider(m_provider, &ExecutiveProtectionProvider::initialize,
                  "ExecutiveProtectionProvider.initialize");
}

ExecutiveProtectionScreen::~ExecutiveProtectionScreen() = default;

QWidget *ExecutiveProtectionScreen::createPage()
{
    return new RegistryBoundPage(
        QStringLiteral("executiveProtectionScreen"), [](ProviderRegistry &registry) -> QWidget * {
            return new ExecutiveProtectionScreen(registry.get<ExecutiveProtectionProvider>());
        });
}

void ExecutiveProtectionScreen::render()
{
    for (int index = 0; index < 3; ++index)
        tab(index).clear();
    if (m_provider.isLoading()) {
        for (int index = 0; index < 3; ++index)
            tab(index).add(stateView([](StateView &view) { view.showLoading(); }));
        return;
    }
    renderDashboard(tab(0));
    renderAlerts(tab(1));
    renderVips(tab(2));
}

void ExecutiveProtectionScreen::renderDashboard(Column &column)
{
    const bool alarm = !m_provider.criticalAlerts().isEmpty();
    QWidget *heading =
        text(alarm ? QStringLiteral("Threats Detected") : QStringLiteral("Protected"), TextRole::heading);
    heading->setObjectName(QStringLiteral("statusHeading"));
    QWidget *labels =
        row(Gap::xs,
            {tintedLabel({}, QStringLiteral("%1 VIPs").arg(m_provider.executives().size()),
                         argb(Palette::lime), AppColors::accentInk()),
             tintedLabel({},
                         QStringLiteral("%1 Domains")
                             .arg(m_provider.stats().value(QStringLiteral("corporate_domains"), 0).toInt()),
                         mutedInk(), AppColors::text2()),
             stretch()});
    column.add(card(row(
        Gap::md,
        {icon(alarm ? QStringLiteral("danger_triangle") : QStringLiteral("verified_check"), IconSize::xlarge,
              Ink::fixed(alarm ? argb(Palette::coralRed) : AppColors::accentInk())),
         fill(kav::app::column(Gap::xs, {heading,
                                         text(alarm ? QStringLiteral("%1 critical alert(s) require attention")
                                                          .arg(m_provider.criticalAlerts().size())
                                                    : QStringLiteral("No impersonation attempts detected"),
                                              TextRole::small, Ink::muted),
                                         labels}))})));

    auto figure = [](const QString &iconName, int value, const QString &caption, const QColor &ink) -> Item {
        return fill(card(kav::app::column(
            Gap::xs, {aligned(icon(iconName, IconSize::large, Ink::fixed(ink)), Qt::AlignHCenter),
                      centredText(QString::number(value), TextRole::display, Ink::fixed(ink)),
                      centredText(caption, TextRole::caption, Ink::muted)})));
    };
    column.add(
        row(Gap::md, {figure(QStringLiteral("bell"), int(m_provider.alerts().size()),
                             QStringLiteral("Total Alerts"), AppColors::accentInk()),
                      figure(QStringLiteral("danger_circle"), int(m_provider.highRiskAlerts().size()),
                             QStringLiteral("High Risk"), argb(Palette::coralRed)),
                      figure(QStringLiteral("shield_check"), int(m_provider.highValueExecutives().size()),
                             QStringLiteral("VIPs Protected"), AppColors::accentInk())}));

    QList<Item> types{text(QStringLiteral("BEC Attack Types We Detect"), TextRole::title)};
    for (ImpersonationType type : {ImpersonationType::ceoFraud, ImpersonationType::vendorFraud,
                                   ImpersonationType::giftCardScam, ImpersonationType::w2Scam})
        types << aligned(
            tintedLabel(attackIcon(type), label(type), argb(Palette::lime), AppColors::accentInk()),
            Qt::AlignLeft);
    column.add(card(kav::app::column(Gap::sm, types)));

    if (!m_provider.alerts().isEmpty()) {
        column.add(text(QStringLiteral("Recent Threats"), TextRole::title));
        for (const ImpersonationResult &alert : m_provider.alerts().mid(0, kShownAlerts))
            column.add(alertCard(alert));
    }
    column.addStretch();
}

QWidget *ExecutiveProtectionScreen::alertCard(const ImpersonationResult &alert)
{
    const QColor c = argb(ExecutiveProtectionProvider::riskLevelColor(alert.riskLevel));
    QList<Item> names{text(label(alert.attackType), TextRole::title)};
    if (alert.executive)
        names << text(QStringLiteral("Impersonating: ") + alert.executive->name, TextRole::label, Ink::muted);
    QList<Item> items{
        row(Gap::md,
            {icon(attackIcon(alert.attackType), IconSize::large, Ink::fixed(AppColors::glyphInk(c))),
             fill(column(Gap::xxs, names)),
             column(Gap::xxs, {aligned(badge(alert.riskLevel.toUpper(), c), Qt::AlignRight),
                               text(confidenceText(alert.confidence), TextRole::caption, Ink::muted)})})};
    if (!alert.indicators.isEmpty()) {
        items << text(QStringLiteral("Threat Indicators"), TextRole::strong);
        for (const ImpersonationIndicator &indicator : alert.indicators.mid(0, 3)) {
            QList<Item> lines{text(indicator.description, TextRole::label)};
            if (indicator.evidence)
                lines << text(*indicator.evidence, TextRole::caption, Ink::muted);
            items << row(Gap::xs, {aligned(icon(QStringLiteral("danger_triangle"), IconSize::small,
                                                Ink::fixed(AppColors::glyphInk(c))),
                                           Qt::AlignTop),
                                   fill(column(Gap::none, lines))});
        }
    }
    GlassContainer::Params params;
    params.padding = QMargins(Space::sm, Space::sm, Space::sm, Space::sm);
    params.borderRadius = 12;
    items << new GlassContainer(
        row(Gap::sm, {aligned(icon(QStringLiteral("lightbulb"), IconSize::medium, Ink::accent), Qt::AlignTop),
                      fill(text(alert.recommendation, TextRole::label))}),
        params);
    return card(column(Gap::sm, items));
}

void ExecutiveProtectionScreen::renderAlerts(Column &column)
{
    if (m_provider.alerts().isEmpty()) {
        column.add(stateView([](StateView &view) {
            view.showEmpty(QStringLiteral("check_circle"), QStringLiteral("No Alerts"),
                           QStringLiteral("No impersonation attempts detected"));
        }));
        return;
    }
    for (const ImpersonationResult &alert : m_provider.alerts())
        column.add(alertCard(alert));
    column.addStretch();
}

void ExecutiveProtectionScreen::renderVips(Column &column)
{
    if (m_provider.executives().isEmpty()) {
        QPointer<ExecutiveProtectionScreen> self(this);
        column.add(stateView([self](StateView &view) {
            view.showEmpty(QStringLiteral("user_plus"), QStringLiteral("No VIPs Configured"),
                           QStringLiteral("Add executive profiles to monitor for impersonation"),
                           {QStringLiteral("Add VIP"), [self] {
                                if (self)
                                    self->openAddVip();
                            }});
        }));
        return;
    }
    for (const ExecutiveProfile &vip : m_provider.executives()) {
        const QColor tint = vip.isHighValue ? argb(Palette::pink) : argb(Palette::lime);
        QList<Item> name{text(vip.name, TextRole::title, Ink::normal, Wrap::oneLine)};
        if (vip.isHighValue)
            name << badge(QStringLiteral("HIGH VALUE"), argb(Palette::pink));
        name << stretch();
        QList<Item> lines{row(Gap::xs, name), text(vip.email, TextRole::label, Ink::muted)};
        if (vip.title)
            lines << text(*vip.title, TextRole::caption, Ink::muted);
        QWidget *remove = iconButton(
            QStringLiteral("trash_bin_minimalistic"), QStringLiteral("Remove VIP"),
            [this, vip] { startDetached(confirmRemove(vip), "ExecutiveProtectionScreen.remove"); },
            IconSize::medium, Ink::custom([] { return AppColors::withAlpha(AppColors::text2(), 178); }));
        column.add(card(
            row(Gap::md,
                {initialTile(vip.name, tint, vip.isHighValue ? argb(Palette::pink) : AppColors::accentInk()),
                 fill(kav::app::column(Gap::xxs, lines)), remove})));
    }
    column.addStretch();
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
    const QColor c = argb(ExecutiveProtectionProvider::riskLevelColor(result.riskLevel));
    QList<Item> items;
    const bool safe = result.appearsSafe();
    if (!safe)
        items << aligned(tintedLabel({},
                                     QStringLiteral("%1 RISK - %2")
                                         .arg(result.riskLevel.toUpper(), confidenceText(result.confidence)),
                                     c, AppColors::glyphInk(c)),
                         Qt::AlignLeft);
    QWidget *advice = text(result.recommendation, TextRole::body);
    advice->setObjectName(QStringLiteral("resultRecommendation"));
    items << advice;
    SheetPanelArgs args;
    // The safe title needs the safe verdict: below the impersonation threshold a result with a risk
    // level still warns.
    args.title = result.isImpersonation ? QStringLiteral("Impersonation Detected!")
                 : safe                 ? QStringLiteral("Message Appears Safe")
                                        : QStringLiteral("Warning Signs Found");
    args.leading = icon(safe ? QStringLiteral("check_circle") : QStringLiteral("danger_triangle"),
                        IconSize::large, Ink::fixed(safe ? AppColors::accentInk() : AppColors::glyphInk(c)));
    args.body = column(Gap::md, items);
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
