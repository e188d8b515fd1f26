#include "screens/footprint/digital_footprint_screen.h"

#include "core/clock.h"
#include "presentation/icons/icon_set.h"
#include "presentation/kit/state_view.h"
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/sheet_panel.h"
#include "providers/digital_footprint_provider.h"
#include "providers/provider_registry.h"
#include "widgets/links/link_cards.h"
#include "widgets/registry_bound_page.h"
#include "widgets/screen_boxes.h"

#include <QLineEdit>

#include <memory>
#include <stdexcept>

namespace kav::app {

namespace {

QColor scoreColour(int score)
{
    switch (exposureBand(score)) {
    case ExposureBand::minimal:
        return AppColors::accentInk();
    case ExposureBand::moderate:
        return argb(Palette::pink);
    case ExposureBand::high:
        break;
    }
    return argb(Palette::coralRed);
}

QColor difficultyColour(double difficulty)
{
    switch (difficultyBand(difficulty)) {
    case DifficultyBand::hard:
        return argb(Palette::coralRed);
    case DifficultyBand::medium:
        return argb(Palette::pink);
    case DifficultyBand::easy:
        break;
    }
    return AppColors::accentInk();
}

QColor categoryColour(BrokerCategory category)
{
    switch (category) {
    case BrokerCategory::peopleSearch:
        return AppColors::secondaryInk();
    case BrokerCategory::marketing:
        return argb(Palette::lilac);
    case BrokerCategory::financial:
        return AppColors::accentInk();
    case BrokerCategory::health:
        return AppColors::errorInk();
    case BrokerCategory::background:
        return AppColors::amberInk();
    case BrokerCategory::other:
        break;
    }
    return AppColors::text2();
}

QString statusIcon(RemovalStatus status)
{
    switch (status) {
    case RemovalStatus::pending:
        return QStringLiteral("clock_circle");
    case RemovalStatus::submitted:
        return QStringLiteral("forward");
    case RemovalStatus::inProgress:
        return QStringLiteral("refresh");
    case RemovalStatus::completed:
        return QStringLiteral("check_circle");
    case RemovalStatus::failed:
        return QStringLiteral("danger_circle");
    case RemovalStatus::rejected:
        break;
    }
    return QStringLiteral("close_circle");
}

QString daysText(int days)
{
    return QStringLiteral("~%1 days").arg(days);
}

QString difficultyText(const DataBroker &broker)
{
    return QString::number(broker.difficultyPercent()) + u'%';
}

// A small icon with a label, in one ink.
QWidget *smallChip(const QString &iconName, const QString &label, const Ink &ink)
{
    return row(Gap::xxs,
               {icon(iconName, IconSize::small, ink), text(label, TextRole::caption, ink, Wrap::oneLine)});
}

QWidget *brokerHeading(const DataBroker &broker)
{
    QList<Item> lines{text(broker.name, TextRole::title, Ink::normal, Wrap::oneLine)};
    if (!broker.site.isEmpty())
        lines << text(broker.site, TextRole::label, Ink::muted, Wrap::oneLine);
    return row(Gap::md,
               {iconTile(QStringLiteral("server_square"), categoryColour(broker.category), IconSize::medium),
                fill(column(Gap::xxs, lines))});
}

QLineEdit *inputField(const QString &objectName, const QString &caption, const QString &hint,
                      const QString &iconName, Qt::InputMethodHints hints)
{
    auto *field = new QLineEdit;
    field->setObjectName(objectName);
    field->setAccessibleName(caption);
    field->setPlaceholderText(hint);
    field->setInputMethodHints(hints);
    field->addAction(QIcon(IconSet::pixmap(iconName, iconPx(IconSize::small) + Space::xxs, mutedInk(), 2.0)),
                     QLineEdit::LeadingPosition);
    return field;
}

QWidget *detailLine(const QString &label, const QString &value)
{
    return row(Gap::md, {fill(text(label, TextRole::small, Ink::muted)), text(value, TextRole::strong)});
}

QWidget *loadingView()
{
    auto *view = new StateView;
    view->showLoading(QStringLiteral("Loading data brokers..."));
    return view;
}

} // namespace

DigitalFootprintScreen::DigitalFootprintScreen(DigitalFootprintProvider &provider, QWidget *parent)
    : FeatureScreen(QStringLiteral("DigitalFootprintScreen"), parent), m_provider(provider)
{
    GlassTabPage::Options options;
    options.searchHint = QStringLiteral("Search assets...");
    QWidget *reload = iconButton(QStringLiteral("refresh"), QStringLiteral("Reload data brokers"), [this] {
        if (!m_provider.isLoading())
            act(
                m_provider, [](DigitalFootprintProvider &p) -> QCoro::Task<> { co_await p.loadBrokers(); },
                "DigitalFootprintProvider.loadBrokers");
    });
    reload->setObjectName(QStringLiteral("reloadBrokers"));
    options.actions = {reload};
    setUpTabs(QStringLiteral("Digital Footprint"),
              {{QStringLiteral("Scan"), QStringLiteral("magnifer")},
               {QStringLiteral("Brokers"), QStringLiteral("globe")},
               {QStringLiteral("Requests"), QStringLiteral("chart")}},
              true, std::move(options));

    Column &scanTab = tab(0);
    m_resultBox = column(Gap::md, {});
    scanTab.add(m_resultBox);
    scanTab.add(kav::app::column(
        Gap::xxs, {text(QStringLiteral("Scan Your Digital Footprint"), TextRole::heading),
                   text(QStringLiteral("Enter your information to find where your data is being sold"),
                        TextRole::small, Ink::muted)}));
    m_email =
        inputField(QStringLiteral("footprintEmailField"), QStringLiteral("Email Address"),
                   QStringLiteral("Enter your email"), QStringLiteral("letter"), Qt::ImhEmailCharactersOnly);
    m_name = inputField(QStringLiteral("footprintNameField"), QStringLiteral("Full Name (Optional)"),
                        QStringLiteral("Enter your name"), QStringLiteral("user"), Qt::ImhNone);
    m_phone = inputField(QStringLiteral("footprintPhoneField"), QStringLiteral("Phone Number (Optional)"),
                         QStringLiteral("Enter your phone"), QStringLiteral("smartphone"),
                         Qt::ImhDialableCharactersOnly);
    for (QLineEdit *field : {m_email, m_name, m_phone}) {
        scanTab.add(
            kav::app::column(Gap::xs, {text(field->accessibleName(), TextRole::label, Ink::muted), field}));
        connect(field, &QLineEdit::returnPressed, this, &DigitalFootprintScreen::startScan);
    }
    m_scanButton = filledButton(
        QStringLiteral("Start Scan"), [this] { startScan(); }, Ink::fixed(argb(Palette::lime)),
        Ink::fixed(argb(Palette::nearBlack)), TextRole::strong, true);
    m_scanButton->setLeadingIcon(QStringLiteral("magnifer"));
    m_scanButton->setObjectName(QStringLiteral("startFootprintScan"));
    scanTab.add(m_scanButton);
    m_progressBox = column(Gap::none, {});
    scanTab.add(m_progressBox);
    m_foundBox = column(Gap::md, {});
    scanTab.add(m_foundBox);
    scanTab.addStretch();

    watch(m_provider);
    refresh();
    startProvider(m_provider, &DigitalFootprintProvider::init, "DigitalFootprintProvider.init");
}

DigitalFootprintScreen::~DigitalFootprintScreen() = default;

QWidget *DigitalFootprintScreen::createPage()
{
    return new RegistryBoundPage(
        QStringLiteral("DigitalFootprintScreen"), [](ProviderRegistry &registry) -> QWidget * {
            return new DigitalFootprintScreen(registry.get<DigitalFootprintProvider>());
        });
}

QWidget *DigitalFootprintScreen::startScanButton() const
{
    return m_scanButton;
}

void DigitalFootprintScreen::startScan()
{
    if (m_provider.isScanning())
        return;
    const QString email = m_email->text();
    if (email.isEmpty()) {
        showSnackBar(this, QStringLiteral("Please enter an email address"));
        return;
    }
    const PersonName name = PersonName::split(m_name->text());
    const std::optional<QString> phone =
        m_phone->text().isEmpty() ? std::nullopt : std::optional<QString>(m_phone->text());
    act(
        m_provider,
        [email, name, phone](DigitalFootprintProvider &p) -> QCoro::Task<> {
            co_await p.scan(email, name.first, name.last, phone);
        },
        "DigitalFootprintProvider.scan");
}

void DigitalFootprintScreen::render()
{
    renderScan();
    renderBrokers(tab(1));
    renderRequests(tab(2));
}

void DigitalFootprintScreen::renderScan()
{
    QList<Item> results;
    if (const auto &error = m_provider.scanError()) {
        auto *view = new StateView;
        view->showError(*error, [this] { startScan(); });
        results << view;
    }
    const auto &result = m_provider.lastScanResult();
    if (result && result->failed()) {
        auto *view = new StateView;
        view->showError(QStringLiteral("The footprint scan did not complete, so there is no privacy score."),
                        [this] { startScan(); });
        results << view;
    } else if (result) {
        results << scoreCard(*result);
        results << row(
            Gap::md,
            {fill(card(statRow({{QStringLiteral("Brokers"), QString::number(result->dataBrokersFound),
                                 Ink::fixed(argb(Palette::pink))}}))),
             fill(card(statRow({{QStringLiteral("Exposures"), QString::number(result->totalExposures),
                                 Ink::fixed(argb(Palette::coralRed))}})))});
    }
    refillBox(m_resultBox, column(Gap::md, results));

    const bool scanning = m_provider.isScanning();
    m_scanButton->setText(scanning ? QStringLiteral("Scanning...") : QStringLiteral("Start Scan"));
    m_scanButton->setAccessibleName(m_scanButton->text());
    setEnabledKeepingFocus(m_scanButton, !scanning, m_email);
    if (scanning) {
        const int percent = int(m_provider.scanProgress() * 100);
        refillBox(m_progressBox, column(Gap::xs, {progressBar(m_provider.scanProgress()),
                                                  centredText(QStringLiteral("Scanning %1%...").arg(percent),
                                                              TextRole::label, Ink::muted)}));
    } else {
        refillBox(m_progressBox, column(Gap::none, {}));
    }

    QList<Item> found;
    if (result && !result->failed() && !result->brokers.isEmpty()) {
        QWidget *removeAll = linkButton(QStringLiteral("Remove All"), [this] { confirmRemoveAll(); });
        removeAll->setObjectName(QStringLiteral("removeAllBrokers"));
        removeAll->setEnabled(!m_provider.isRequestingRemoval());
        found << sectionHeader(QStringLiteral("Found on These Sites"), removeAll);
        for (qsizetype i = 0; i < std::min<qsizetype>(FoundShown, result->brokers.size()); ++i)
            found << brokerCard(result->brokers.at(i));
    }
    refillBox(m_foundBox, column(Gap::md, found));
}

QWidget *DigitalFootprintScreen::scoreCard(const FootprintScanResult &result)
{
    const int score = result.privacyScore();
    const QColor colour = scoreColour(score);
    const Ink ink = Ink::custom([score] { return scoreColour(score); });
    return card(
        column(Gap::md,
               {row(Gap::lg, {text(QString::number(score), TextRole::display, ink, Wrap::oneLine),
                              fill(column(Gap::xxs, {text(QStringLiteral("Privacy Score"), TextRole::title),
                                                     text(exposureVerdict(exposureBand(score)),
                                                          TextRole::small, Ink::muted)}))}),
                progressBar(score / 100.0, ink)}),
        Gap::lg, {}, AppColors::withOpacity(colour, 0.12));
}

QWidget *DigitalFootprintScreen::brokerCard(const DataBroker &broker)
{
    QList<Item> head{fill(brokerHeading(broker))};
    if (broker.hasOptOut) {
        QWidget *remove =
            linkButton(QStringLiteral("Remove"), [this, broker] { requestRemoval(broker, false); });
        remove->setAccessibleName(QStringLiteral("Remove from ") + broker.name);
        remove->setEnabled(!m_provider.isRequestingRemoval());
        head << remove;
    }
    QList<Item> items{
        row(Gap::sm, head),
        row(Gap::md, {smallChip(QStringLiteral("clock_circle"), daysText(broker.processingDays),
                                Ink::custom([] { return AppColors::text2(); })),
                      smallChip(QStringLiteral("chart_square"),
                                QStringLiteral("Difficulty: ") + difficultyText(broker),
                                Ink::custom([d = broker.difficulty] { return difficultyColour(d); })),
                      stretch()})};
    if (!broker.dataTypes.isEmpty()) {
        QList<Item> types;
        for (const QString &type : broker.dataTypes.mid(0, 4))
            types << badge(type, argb(Palette::coralRed));
        types << stretch();
        items << sidewaysStrip(row(Gap::xs, types));
    }
    GlassCard *brokerCard = card(column(Gap::sm, items), Gap::lg, [this, broker] { showBroker(broker); });
    brokerCard->setObjectName(QStringLiteral("broker_") + broker.id);
    brokerCard->setAccessibleName(broker.name);
    return brokerCard;
}

void DigitalFootprintScreen::showBroker(const DataBroker &broker)
{
    QList<Item> items{brokerHeading(broker)};
    if (broker.description)
        items << text(*broker.description, TextRole::small, Ink::muted);
    items << detailLine(QStringLiteral("Category"), brokerCategoryLabel(broker.category))
          << detailLine(QStringLiteral("Estimated Removal Time"), daysText(broker.processingDays))
          << detailLine(QStringLiteral("Difficulty"), difficultyText(broker))
          << detailLine(QStringLiteral("Has Opt-Out"),
                        broker.hasOptOut ? QStringLiteral("Yes") : QStringLiteral("No"));
    if (!broker.dataTypes.isEmpty()) {
        items << text(QStringLiteral("Data They Collect"), TextRole::title);
        QList<Item> types;
        for (const QString &type : broker.dataTypes)
            types << badge(type, argb(Palette::coralRed));
        types << stretch();
        items << sidewaysStrip(row(Gap::xs, types));
    }
    auto sheet = std::make_shared<QPointer<QWidget>>();
    TintButton *request = filledButton(
        QStringLiteral("Request Data Removal"),
        [this, broker, sheet] {
            if (*sheet)
                if (Navigator *navigator = Navigator::of(*sheet))
                    navigator->pop();
            requestRemoval(broker, true);
        },
        Ink::fixed(argb(Palette::coralRed)), Ink::fixed(argb(Palette::white)), TextRole::strong, true);
    request->setLeadingIcon(QStringLiteral("trash_bin_minimalistic"));
    request->setObjectName(QStringLiteral("requestDataRemoval"));
    request->setEnabled(!m_provider.isRequestingRemoval());
    items << request;
    Column list(Gap::md, {}, false);
    list.add(column(Gap::md, items));
    list.addStretch();
    QWidget *content = padded(list.widget(), {Gap::xl, Gap::lg, Gap::xl, Gap::xl});
    *sheet = content;
    startDetached(
        [](QPointer<DigitalFootprintScreen> self, QWidget *body) -> QCoro::Task<> {
            if (self)
                co_await showAppSheet(self, body, 0.6, QStringLiteral("broker_details"));
            else
                delete body;
        }(QPointer<DigitalFootprintScreen>(this), content),
        "DigitalFootprintScreen.showBroker");
}

void DigitalFootprintScreen::confirmRemoveAll()
{
    const auto &result = m_provider.lastScanResult();
    if (!result || result->brokers.isEmpty())
        return;
    const QList<DataBroker> brokers = result->brokers;
    SheetPanelArgs args;
    args.title = QStringLiteral("Remove from All");
    args.body = text(QStringLiteral("Request removal from %1 data brokers?").arg(brokers.size()),
                     TextRole::body, Ink::muted);
    args.primaryLabel = QStringLiteral("Request Removal");
    args.secondaryLabel = QStringLiteral("Cancel");
    QPointer<DigitalFootprintScreen> self(this);
    args.onPrimary = [self, brokers] {
        if (self)
            self->requestRemovalFromAll(brokers);
    };
    startDetached(
        [](QPointer<DigitalFootprintScreen> screen, QWidget *panel) -> QCoro::Task<> {
            if (screen)
                co_await showAppSheet(screen, panel, std::nullopt, QStringLiteral("remove_from_all"));
            else
                delete panel;
        }(self, new SheetPanel(std::move(args))),
        "DigitalFootprintScreen.confirmRemoveAll");
}

void DigitalFootprintScreen::requestRemoval(const DataBroker &broker, bool showRequests)
{
    act(
        m_provider,
        [broker](DigitalFootprintProvider &p) -> QCoro::Task<> {
            QPointer<DigitalFootprintProvider> guard(&p);
            if (!co_await p.requestRemoval(broker) && guard)
                throw std::runtime_error(guard->removalError().value_or(QString()).toStdString());
        },
        "DigitalFootprintProvider.requestRemoval");
    if (showRequests)
        showRequestsTab();
}

void DigitalFootprintScreen::requestRemovalFromAll(const QList<DataBroker> &brokers)
{
    act(
        m_provider,
        [brokers](DigitalFootprintProvider &p) -> QCoro::Task<> {
            const int filed = co_await p.requestBatchRemoval(brokers);
            if (filed < brokers.size())
                throw std::runtime_error(QStringLiteral("%1 of %2 removal requests could not be filed")
                                             .arg(brokers.size() - filed)
                                             .arg(brokers.size())
                                             .toStdString());
        },
        "DigitalFootprintProvider.requestBatchRemoval");
    showRequestsTab();
}

void DigitalFootprintScreen::showRequestsTab()
{
    GlassTabPage::animateToTab(QPointer<GlassTabPage>(tabPage()), 2);
}

void DigitalFootprintScreen::renderBrokers(Column &column)
{
    column.clear();
    const auto &error = m_provider.catalogueError();
    const QList<DataBroker> brokers = m_provider.brokers();
    if (m_provider.isLoading() || (!m_provider.catalogueLoaded() && !error)) {
        column.add(loadingView());
        return;
    }
    if (error) {
        auto *view = new StateView;
        view->showError(*error, [this] {
            act(
                m_provider, [](DigitalFootprintProvider &p) -> QCoro::Task<> { co_await p.loadBrokers(); },
                "DigitalFootprintProvider.loadBrokers");
        });
        column.add(view);
        if (brokers.isEmpty())
            return;
    }
    if (brokers.isEmpty()) {
        auto *view = new StateView;
        view->showEmpty(QStringLiteral("server_square"), QStringLiteral("No Data Brokers"),
                        QStringLiteral("Data broker information will appear here"));
        column.add(view);
        return;
    }
    for (const BrokerGroup &group : DigitalFootprintProvider::groupByCategory(brokers)) {
        column.add(sectionHeader(brokerCategoryLabel(group.category)));
        for (const DataBroker &broker : group.brokers)
            column.add(brokerCard(broker));
    }
    column.addStretch();
}

void DigitalFootprintScreen::renderRequests(Column &column)
{
    column.clear();
    if (const auto &error = m_provider.removalError()) {
        auto *view = new StateView;
        view->showError(*error);
        column.add(view);
    }
    const QList<RemovalRequest> requests = m_provider.requests();
    if (requests.isEmpty()) {
        auto *view = new StateView;
        view->showEmpty(QStringLiteral("clipboard_text"), QStringLiteral("No Removal Requests"),
                        QStringLiteral("Your data removal requests will appear here"));
        column.add(view);
        return;
    }
    column.add(
        card(statRow({{QStringLiteral("Submitted"), QString::number(requests.size())},
                      {QStringLiteral("Completed"), QString::number(m_provider.requestsCompleted())}})));
    const QList<RemovalRequest> pending = m_provider.pendingRequests();
    if (!pending.isEmpty()) {
        column.add(sectionHeader(QStringLiteral("Pending")));
        for (const RemovalRequest &request : pending)
            column.add(requestCard(request));
    }
    const QList<RemovalRequest> completed = m_provider.completedRequests();
    if (!completed.isEmpty()) {
        column.add(sectionHeader(QStringLiteral("Completed")));
        for (const RemovalRequest &request : completed)
            column.add(requestCard(request));
    }
    column.addStretch();
}

QWidget *DigitalFootprintScreen::requestCard(const RemovalRequest &request)
{
    const QColor colour = argb(removalStatusColor(request.status));
    const int days = request.daysPending(Clock::instance().now());
    return card(
        row(Gap::md,
            {iconTile(statusIcon(request.status), colour, IconSize::medium),
             fill(column(Gap::xxs,
                         {text(request.broker.name, TextRole::strong, Ink::normal, Wrap::oneLine),
                          text(QStringLiteral("%1 days pending").arg(days), TextRole::label, Ink::muted)})),
             badge(removalStatusLabel(request.status), colour)}));
}

} // namespace kav::app
