#include "screens/intelligence/intelligence_core_screen.h"

#include "models/intelligence/indicator_browse.h"
#include "presentation/kit/state_view.h"
#include "presentation/kit/text_area.h"
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/spinner.h"
#include "providers/intelligence_core_provider.h"
#include "screens/intelligence/intel_parts.h"
#include "screens/intelligence/intelligence_sources_screen.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>

namespace kav::app {

namespace {

QColor red()
{
    return argb(Palette::coralRed);
}

QColor pink()
{
    return argb(Palette::pink);
}

QString percentOf(double confidence)
{
    return QString::number(intel::confidencePercent(confidence));
}

QWidget *indicatorCard(const ThreatIndicator &indicator, std::function<void()> onTap)
{
    const QString typeName = intel::typeDisplayName(indicator.type);
    const QColor severity = color(indicator.severity);
    QWidget *body = row(
        Gap::md,
        {iconTile(intel::typeIcon(typeName), severity, IconSize::medium),
         fill(column(Gap::xxs,
                     {text(indicator.value, TextRole::mono, Ink::normal, Wrap::oneLine),
                      row(Gap::xs, {badge(typeName, AppColors::accentInk()),
                                    fill(text(indicator.sourceName.value_or(QStringLiteral("Unknown")),
                                              TextRole::caption, Ink::muted, Wrap::oneLine))})})),
         column(Gap::xxs, {aligned(badge(intel::severityLabel(indicator.severity), severity), Qt::AlignRight),
                           aligned(text(percentOf(indicator.confidence) + QStringLiteral("% conf"),
                                        TextRole::caption, Ink::muted, Wrap::oneLine),
                                   Qt::AlignRight)})});
    GlassCard *tappable = card(body, Gap::md, std::move(onTap));
    tappable->setAccessibleName(typeName + u' ' + indicator.value);
    return tappable;
}

QWidget *historyCard(const IndicatorCheckResult &verdict)
{
    QList<Item> badges{
        badge(intel::typeDisplayName(verdict.type.value_or(IndicatorType::unknown)), AppColors::accentInk())};
    if (verdict.severity)
        badges << badge(intel::severityLabel(*verdict.severity), color(*verdict.severity));
    badges << stretch();
    return card(
        row(Gap::md,
            {iconTile(verdict.isThreat ? QStringLiteral("danger_triangle") : QStringLiteral("check_circle"),
                      verdict.isThreat ? red() : AppColors::accentInk(), IconSize::medium),
             fill(column(Gap::xxs, {text(verdict.value, TextRole::mono, Ink::normal, Wrap::oneLine),
                                    row(Gap::xs, badges)})),
             verdict.isThreat ? badge(QStringLiteral("Threat"), red())
                              : badge(QStringLiteral("Clean"), AppColors::accentInk())}),
        Gap::md);
}

} // namespace

IntelligenceCoreScreen::IntelligenceCoreScreen(Form form, QWidget *parent)
    : FeatureScreen(QStringLiteral("IntelligenceCoreScreen"), parent),
      m_provider(new IntelligenceCoreProvider(this))
{
    GlassTabPage::Options options;
    options.searchHint = QStringLiteral("Search indicators...");
    QWidget *sources = iconButton(QStringLiteral("database"), QStringLiteral("Intelligence Sources"),
                                  [this] { openSources(); });
    sources->setObjectName(QStringLiteral("openSources"));
    m_refresh = iconButton(QStringLiteral("refresh"), QStringLiteral("Refresh"), [this] {
        if (!m_provider->isLoading())
            startDetached(m_provider->loadIndicators(), "IntelligenceCoreProvider.loadIndicators");
    });
    m_refresh->setObjectName(QStringLiteral("refreshIndicators"));
    options.actions = {sources, m_refresh};
    if (form.homeTab) {
        options.backIcon = QStringLiteral("home");
        options.onBack = form.onHome;
    } else if (form.embedded) {
        options.embedded = true;
        options.showBack = false;
    }
    setUpTabs(QStringLiteral("Intelligence Core"),
              {{QStringLiteral("Browse"), QStringLiteral("file")},
               {QStringLiteral("Check"), QStringLiteral("magnifer")},
               {QStringLiteral("History"), QStringLiteral("chart")}},
              true, std::move(options));
    buildCheck(tab(1));
    watch(*m_provider);
    refresh();
    startProvider(*m_provider, &IntelligenceCoreProvider::loadIndicators,
                  "IntelligenceCoreProvider.loadIndicators");
}

void IntelligenceCoreScreen::render()
{
    m_refresh->setEnabled(!m_provider->isLoading());
    renderBrowse(tab(0));
    renderCheckButton();
    renderHistory(tab(2));
}

void IntelligenceCoreScreen::searchChanged(const QString &text)
{
    m_provider->setSearchQuery(text);
}

void IntelligenceCoreScreen::renderBrowse(Column &column)
{
    column.clear();
    const IntelligenceCoreProvider &p = *m_provider;
    if (p.isLoading() || (p.error() && p.indicators().isEmpty())) {
        auto *state = new StateView;
        state->setObjectName(QStringLiteral("browseState"));
        if (p.isLoading())
            state->showLoading(QStringLiteral("Loading indicators..."));
        else
            state->showError(
                *p.error(),
                [this] {
                    startDetached(m_provider->loadIndicators(), "IntelligenceCoreProvider.loadIndicators");
                },
                QStringLiteral("Failed to load indicators"));
        column.add(state);
        column.addStretch();
        return;
    }
    QPointer<IntelligenceCoreProvider> provider(m_provider);
    column.add(choiceRows(intel::typeFilters(), p.selectedType(), [provider](const QString &label) {
        if (provider)
            provider->setSelectedType(label);
    }));
    const intel::IndicatorCounters counters = p.counters();
    column.add(
        card(statRow({{QStringLiteral("Total"), QString::number(counters.total), Ink::accent},
                      {QStringLiteral("Critical"), QString::number(counters.critical), Ink::fixed(red())},
                      {QStringLiteral("Medium"), QString::number(counters.medium), Ink::fixed(pink())}}),
             Gap::md));
    for (const ThreatIndicator &indicator : p.shownIndicators())
        column.add(indicatorCard(indicator, [this, indicator] { showIndicatorDetails(indicator); }));
    column.addStretch();
}

void IntelligenceCoreScreen::buildCheck(Column &column)
{
    column.add(text(QStringLiteral("Check Indicator"), TextRole::heading));
    column.add(text(QStringLiteral("Enter an IP address, domain, URL, hash, or email to check against threat "
                                   "intelligence"),
                    TextRole::small, Ink::muted));
    m_input = new TextArea(3);
    m_input->setObjectName(QStringLiteral("checkInput"));
    m_input->setAccessibleName(QStringLiteral("Indicators to check"));
    m_input->setPlaceholderText(QStringLiteral("Enter indicators (one per line)\ne.g., 192.0.2.10\n"
                                               "malicious-domain.example\nd41d8cd98f00b204e9800998ecf8427e"));
    m_input->setFont(textStyle(TextRole::mono).font());
    column.add(m_input);
    // One button for the screen's life, so it keeps its place in the Tab order after the input.
    m_checkButton = filledButton(
        QStringLiteral("Check Indicators"), [this] { runCheck(); }, Ink::accent,
        Ink::custom([] { return argb(Palette::nearBlack); }), TextRole::strong, true);
    m_checkButton->setObjectName(QStringLiteral("checkIndicators"));
    m_checkButton->setLeadingIcon(QStringLiteral("magnifer"));
    column.add(m_checkButton);

    column.add(sectionHeader(QStringLiteral("Quick Check")));
    const struct {
        const char *icon;
        const char *label;
        const char *description;
    } quick[] = {{"globus", "IP Address", "Check IP reputation"},
                 {"server", "Domain", "Check domain reputation"},
                 {"link_round", "URL", "Check URL safety"},
                 {"object_scan", "File Hash", "Check file hash"}};
    QList<Item> cards;
    for (const auto &entry : quick) {
        const QString label = QString::fromLatin1(entry.label);
        GlassCard *quickCard = card(
            kav::app::column(
                Gap::xs, {iconTile(QString::fromLatin1(entry.icon), AppColors::accentInk(), IconSize::medium),
                          text(label, TextRole::title, Ink::normal, Wrap::oneLine),
                          text(QString::fromLatin1(entry.description), TextRole::label, Ink::muted)}),
            Gap::md, [this, label] { showQuickCheck(label); });
        quickCard->setAccessibleName(label);
        quickCard->setObjectName(QStringLiteral("quick_") + label);
        cards.append(fill(quickCard));
        if (cards.size() == 2) {
            column.add(row(Gap::md, cards));
            cards.clear();
        }
    }
    column.addStretch();
}

void IntelligenceCoreScreen::renderCheckButton()
{
    const bool checking = m_provider->isChecking();
    const QString label = checking ? QStringLiteral("Checking...") : QStringLiteral("Check Indicators");
    m_checkButton->setText(label);
    m_checkButton->setAccessibleName(label);
    m_checkButton->setLeadingIcon(checking ? QStringLiteral("refresh") : QStringLiteral("magnifer"));
    m_checkButton->setEnabled(!checking);
}

void IntelligenceCoreScreen::runCheck()
{
    const QString input = m_input->toPlainText();
    if (input.trimmed().isEmpty())
        return;
    startDetached(
        [](QPointer<IntelligenceCoreScreen> self, QString text) -> QCoro::Task<> {
            std::exception_ptr failure;
            bool sent = false;
            try {
                sent = co_await self->m_provider->checkIndicators(text);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!self)
                co_return;
            if (failure)
                self->showFailure(QStringLiteral("Failed to check indicators: "), failure,
                                  "IntelligenceCoreScreen.runCheck");
            else if (sent)
                self->m_input->clear();
        }(QPointer<IntelligenceCoreScreen>(this), input),
        "IntelligenceCoreScreen.runCheck");
}

void IntelligenceCoreScreen::checkInput(const QString &replacement)
{
    m_input->setPlainText(replacement);
    runCheck();
}

void IntelligenceCoreScreen::showQuickCheck(const QString &label)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("quickCheckInput"));
    edit->setAccessibleName(label);
    edit->setPlaceholderText(QStringLiteral("Enter ") + label);
    QPointer<QLineEdit> field(edit);
    auto submit = [field] {
        if (field && !field->text().isEmpty())
            Navigator::of(field)->pop(QVariant(field->text()));
    };
    QObject::connect(edit, &QLineEdit::returnPressed, edit, submit);
    TintButton *cancel = tintButton(QStringLiteral("Cancel"), {}, Ink::muted, false, [field] {
        if (field)
            Navigator::of(field)->pop();
    });
    TintButton *check = tintButton(QStringLiteral("Check"), {}, Ink::accent, true, submit);
    check->setObjectName(QStringLiteral("quickCheckSubmit"));
    QWidget *dialog = padded(column(Gap::lg, {text(QStringLiteral("Check ") + label, TextRole::heading), edit,
                                              row(Gap::sm, {stretch(), cancel, check})}),
                             Insets::all(Gap::xl));
    startDetached(
        [](QPointer<IntelligenceCoreScreen> self, QWidget *content) -> QCoro::Task<> {
            if (!self) {
                delete content;
                co_return;
            }
            const RouteValue value = co_await showAppDialog(self, content, QStringLiteral("quick_check"));
            if (self && value)
                self->checkInput(value->toString().trimmed());
        }(QPointer<IntelligenceCoreScreen>(this), dialog),
        "IntelligenceCoreScreen.showQuickCheck");
}

void IntelligenceCoreScreen::showIndicatorDetails(const ThreatIndicator &indicator)
{
    const QString typeName = intel::typeDisplayName(indicator.type);
    const QColor severity = color(indicator.severity);
    QList<Item> facts{
        factLine(QStringLiteral("Severity"), intel::severityLabel(indicator.severity)),
        factLine(QStringLiteral("Confidence"), percentOf(indicator.confidence) + u'%'),
        factLine(QStringLiteral("Source"), indicator.sourceName.value_or(QStringLiteral("Unknown")))};
    if (indicator.firstSeen)
        facts << factLine(QStringLiteral("First Seen"), intel::dayMonthYear(*indicator.firstSeen));
    if (indicator.lastSeen)
        facts << factLine(QStringLiteral("Last Seen"), intel::dayMonthYear(*indicator.lastSeen));
    if (indicator.campaignName)
        facts << factLine(QStringLiteral("Campaign"), *indicator.campaignName);

    QList<Item> items{row(Gap::md, {iconTile(intel::typeIcon(typeName), severity),
                                    fill(column(Gap::xxs, {text(typeName, TextRole::label, Ink::accent),
                                                           text(indicator.value, TextRole::mono)}))}),
                      card(column(Gap::sm, facts), Gap::lg)};
    if (indicator.description) {
        items << text(QStringLiteral("Description"), TextRole::title);
        items << text(*indicator.description, TextRole::small, Ink::muted);
    }
    items << text(QStringLiteral("Tags"), TextRole::title);
    items << badgeRows(indicator.tags, AppColors::accentInk());
    if (indicator.mitreTechniques && !indicator.mitreTechniques->isEmpty()) {
        items << text(QStringLiteral("MITRE Techniques"), TextRole::title);
        items << badgeRows(*indicator.mitreTechniques, pink());
    }
    const QString value = indicator.value;
    QWidget *copy =
        tintButton(QStringLiteral("Copy Indicator"), QStringLiteral("copy"), Ink::accent, false, {});
    copy->setObjectName(QStringLiteral("copyIndicator"));
    QPointer<QWidget> copyGuard(copy);
    connect(static_cast<TintButton *>(copy), &QAbstractButton::clicked, copy, [copyGuard, value] {
        QGuiApplication::clipboard()->setText(value);
        if (copyGuard)
            showSnackBar(copyGuard, QStringLiteral("Indicator copied to clipboard"));
    });
    items << copy;
    Column sheet(Gap::md, Insets{Gap::xl, Gap::lg, Gap::xl, Gap::xl}, false);
    sheet.add(column(Gap::md, items));
    sheet.addStretch();
    openSheet(this, sheet.widget(), 0.7, QStringLiteral("indicator_details"));
}

void IntelligenceCoreScreen::renderHistory(Column &column)
{
    column.clear();
    const QList<IndicatorCheckResult> &history = m_provider->history();
    if (history.isEmpty()) {
        auto *empty = new StateView;
        empty->setObjectName(QStringLiteral("historyState"));
        empty->showEmpty(QStringLiteral("history"), QStringLiteral("No Check History"),
                         QStringLiteral("Your indicator checks will appear here"));
        column.add(empty);
        return;
    }
    for (const IndicatorCheckResult &verdict : history)
        column.add(historyCard(verdict));
    column.addStretch();
}

void IntelligenceCoreScreen::openSources()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->push(new IntelligenceSourcesScreen, QStringLiteral("IntelligenceSourcesScreen"));
}

} // namespace kav::app
