#include "screens/scan/scan_page.h"

#include "core/async.h"
#include "core/clock.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/kit/state_view.h"
#include "presentation/navigation/navigator.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/haptics.h"
#include "presentation/widgets/kit.h"
#include "services/security/scan_progress_views.h"

#include <QLayout>

namespace kav::app {

ScanPage::ScanPage(Config config, QWidget *parent)
    : FeatureScreen(config.objectName, parent), m_config(std::move(config))
{
    // No Tab stop of its own: the navigator focuses the page for its keys, Tab visits its controls.
    Column *&column = m_column;
    if (!m_config.pageTitle.isEmpty()) {
        GlassPage::Params params;
        params.onBack = [this] { closeWithoutResult(); };
        column = &setUpPage(m_config.pageTitle, params, m_config.gap);
    } else {
        m_bareColumn =
            std::make_unique<Column>(m_config.gap, Insets{Gap::xl, Gap::lg, Gap::xl, Gap::xxl}, false);
        column = m_bareColumn.get();
        layout()->addWidget(column->widget());
        QWidget *close = iconButton(
            QStringLiteral("close_circle"), QStringLiteral("Close"), [this] { closeWithoutResult(); },
            IconSize::large, Ink::muted);
        // An empty box as wide as the button keeps the title in the middle.
        auto *balance = new QWidget;
        balance->setFixedSize(close->sizeHint());
        m_headerTitle = new BrandTextLabel;
        m_headerTitle->setAlignment(Qt::AlignCenter);
        m_headerTitle->setStyleFunction([] { return textStyle(TextRole::pageTitle); });
        column->add(row(Gap::none, {close, fill(m_headerTitle), balance}));
    }
    m_dial = new ScanDial(m_config.look, m_config.dialCentre);
    column->add(padded(row(Gap::none, {stretch(), m_dial, stretch()}),
                       {Gap::none, m_config.dialTop, Gap::none, Gap::none}));
    m_state = new StateView;
    column->add(m_state);
    m_close = new BrandButton(
        QStringLiteral("Close"), [this] { closeWithoutResult(); }, m_config.closeVariant,
        m_config.closeFullWidth);
    m_close->setObjectName(QStringLiteral("scanPageClose"));
    m_close->setVisible(false);
    column->add(m_close, 0, m_config.closeFullWidth ? Qt::Alignment() : Qt::AlignHCenter);
    column->addStretch();
}

void ScanPage::start(DeviceScanRunner runner)
{
    refresh();
    startDetached(run(std::move(runner)), "ScanPage.run");
}

QCoro::Task<std::optional<ScanResult>> ScanPage::open(QWidget *context, ScanPage *page, const QString &route)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator) {
        delete page;
        co_return std::nullopt;
    }
    const RouteValue value = co_await navigator->pushForResult(page, route);
    if (value && value->canConvert<ScanResult>())
        co_return value->value<ScanResult>();
    co_return std::nullopt;
}

QCoro::Task<> ScanPage::run(DeviceScanRunner runner)
{
    QPointer<ScanPage> self(this);
    std::exception_ptr failure;
    QList<QVariantMap> findings;
    // Built before the await: a temporary inside the awaited expression would be destroyed twice by
    // this compiler. Reports are shown at once (a render per report), not after the current event.
    DeviceScanService::ProgressCallback onProgress = [self](const DeviceScanProgress &report) {
        if (!self)
            return;
        self->onProgress(report);
        self->refresh();
    };
    try {
        findings = co_await runner(std::move(onProgress));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        onFail(scanFailedMessage(failure));
        refresh();
        co_return;
    }
    onComplete(std::move(findings));
    refresh();
    Haptics::mediumImpact();
    co_await Clock::instance().sleep(kCloseDelay);
    // Only while the page is still the top route: a page the user left is not closed again.
    Navigator *navigator = self ? Navigator::of(self) : nullptr;
    if (navigator && navigator->topRouteWidget() == self)
        navigator->pop(QVariant::fromValue(self->result()));
}

void ScanPage::render()
{
    if (m_headerTitle)
        m_headerTitle->setPlainText(headerTitle());
    const std::optional<QString> reason = failure();
    const bool dialShown = !reason || m_config.dialOnFailure;
    setShown(m_dial, dialShown);
    if (dialShown)
        renderDial(*m_dial);
    else
        m_dial->setSpinning(false);
    if (reason) {
        if (m_state->state() != ViewState::unavailable || m_state->message() != *reason)
            m_state->showUnavailable(*reason, m_config.failureTitle);
    } else {
        QWidget *status = renderStatus();
        m_state->showContent(status);
        // Cards cast their shadows on the page, not cut at the edges of the status column.
        hostCardShadows(status, m_column->content()->parentWidget());
    }
    setShown(m_close, reason.has_value());
}

void ScanPage::showEvent(QShowEvent *event)
{
    if (!m_navigator)
        m_navigator = Navigator::of(this);
    FeatureScreen::showEvent(event);
}

void ScanPage::closeWithoutResult()
{
    if (!m_navigator)
        m_navigator = Navigator::of(this);
    if (m_navigator && m_navigator->topRouteWidget() == this)
        m_navigator->pop();
}

} // namespace kav::app
