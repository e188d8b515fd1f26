#include "screens/scanning_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "presentation/icons/icon_set.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/haptics.h"
#include "screens/scan/scan_dial.h"
#include "widgets/security/security_parts.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kav::app {

namespace {

QPixmap icon(const QString &name, qreal size, const QColor &color, const QWidget *widget)
{
    return IconSet::pixmap(name, size, color, widget->devicePixelRatioF());
}

GlassContainer *tintedPanel(QWidget *child, const QColor &tint)
{
    auto *panel = new GlassContainer(child);
    panel->setTintColor(tint);
    panel->setPadding(QMargins(16, 14, 16, 14));
    return panel;
}

} // namespace

ScanningScreen::ScanningScreen(DeviceScanRunner runner, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ScanningScreen"));
    setFocusPolicy(Qt::StrongFocus);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 24);
    column->setSpacing(14);

    auto *header = new QHBoxLayout;
    m_close = iconAction(QStringLiteral("close_circle"), 24, QStringLiteral("Close"), this);
    m_close->setFixedSize(40, 40);
    connect(m_close, &QToolButton::clicked, this, &ScanningScreen::closeWithoutResult);
    m_title = new BrandTextLabel(QString(), BrandText::heading(18, std::nullopt, 600), this);
    m_title->setAlignment(Qt::AlignCenter);
    header->addWidget(m_close);
    header->addWidget(m_title, 1);
    header->addSpacing(40);
    column->addLayout(header);

    ScanDial::Look look;
    look.side = 220;
    look.ringDiameter = 180;
    look.stroke = 4;
    look.sweepDiameter = 200;
    look.sweepColor = Brand::text3();
    look.sweepAlphas = {0.0, 0.3, 0.8, 0.0};
    look.discDiameter = 140;
    look.discIconSize = 60;
    m_dial = new ScanDial(look, nullptr, this);
    column->addSpacing(12);
    column->addWidget(m_dial, 0, Qt::AlignHCenter);

    m_progressBlock = new QWidget(this);
    auto *progress = new QVBoxLayout(m_progressBlock);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(6);
    m_percent =
        new BrandTextLabel(QString(), BrandText::display(AppTheme::onSurface(this), 48), m_progressBlock);
    m_stages =
        new BrandTextLabel(QString(), BrandText::body(14, AppTheme::onSurfaceMuted(this)), m_progressBlock);
    m_found = new BrandTextLabel(QString(), BrandText::body(14, AppColors::secondaryInk()), m_progressBlock);
    for (QLabel *label : {static_cast<QLabel *>(m_percent), static_cast<QLabel *>(m_stages),
                          static_cast<QLabel *>(m_found)}) {
        label->setAlignment(Qt::AlignCenter);
        progress->addWidget(label);
    }
    column->addWidget(m_progressBlock);

    // Status area: one of the failure panel, the complete panel and the running lines.
    auto *failure = new QWidget;
    auto *failureColumn = new QVBoxLayout(failure);
    failureColumn->setContentsMargins(0, 0, 0, 0);
    failureColumn->setSpacing(14);
    m_failureText = new BrandTextLabel(QString(), BrandText::body(14, AppColors::errorInk()), failure);
    m_failureText->setWordWrap(true);
    m_failureText->setAlignment(Qt::AlignCenter);
    failureColumn->addWidget(m_failureText);
    auto *closeButton = new BrandButton(
        QStringLiteral("Close"), [this] { closeWithoutResult(); }, BrandButtonVariant::destructive, true,
        failure);
    failureColumn->addWidget(closeButton);
    m_failurePanel = tintedPanel(failure, AppColors::withOpacity(AppColors::errorInk(), 0.10));
    column->addWidget(m_failurePanel);

    auto *complete = new QWidget;
    auto *completeColumn = new QVBoxLayout(complete);
    completeColumn->setContentsMargins(0, 0, 0, 0);
    completeColumn->setSpacing(8);
    auto *completeRow = new QHBoxLayout;
    auto *check = new QLabel(complete);
    check->setPixmap(icon(QStringLiteral("check_circle"), 20, AppColors::accentInk(), this));
    m_completeLine =
        new BrandTextLabel(QString(), BrandText::body(15, AppColors::accentInk(), 600), complete);
    m_completeLine->setWordWrap(true);
    completeRow->addStretch();
    completeRow->addWidget(check);
    completeRow->addWidget(m_completeLine);
    completeRow->addStretch();
    completeColumn->addLayout(completeRow);
    m_unavailableLine = new BrandTextLabel(QString(), BrandText::body(11, AppColors::amberInk()), complete);
    m_unavailableLine->setWordWrap(true);
    m_unavailableLine->setAlignment(Qt::AlignCenter);
    completeColumn->addWidget(m_unavailableLine);
    m_completePanel = tintedPanel(complete, AppColors::withOpacity(AppColors::accentInk(), 0.10));
    column->addWidget(m_completePanel);

    m_stageLabel = new BrandTextLabel(QString(), BrandText::body(16, AppColors::secondaryInk(), 600), this);
    m_stageLabel->setAlignment(Qt::AlignCenter);
    m_stageNote = new BrandTextLabel(QStringLiteral("Some checks aren't available on this device"),
                                     BrandText::body(12, AppColors::amberInk()), this);
    m_stageNote->setAlignment(Qt::AlignCenter);
    column->addWidget(m_stageLabel);
    column->addWidget(m_stageNote);
    column->addStretch();

    refresh();
    startDetached(run(std::move(runner)), "ScanningScreen.run");
}

QCoro::Task<std::optional<ScanResult>> pushScanPage(QWidget *context, QWidget *page, const QString &route)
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

QCoro::Task<> runScanPage(QWidget *page, DeviceScanRunner runner, ScanPageSteps steps)
{
    QPointer<QWidget> self(page);
    std::exception_ptr failure;
    QList<QVariantMap> findings;
    // Built before the await: a temporary inside the awaited expression would be destroyed twice by
    // this compiler.
    DeviceScanService::ProgressCallback onProgress =
        [self, progress = steps.progress](const DeviceScanProgress &report) {
            if (self)
                progress(report);
        };
    try {
        findings = co_await runner(std::move(onProgress));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        steps.fail(scanFailedMessage(failure));
        co_return;
    }
    steps.complete(std::move(findings));
    Haptics::mediumImpact();
    co_await Clock::instance().sleep(ScanningScreen::kCloseDelay);
    // Only while the page is still the top route: a page the user left is not closed again.
    Navigator *navigator = self ? Navigator::of(self) : nullptr;
    if (navigator && navigator->topRouteWidget() == self)
        navigator->pop(QVariant::fromValue(steps.result()));
}

QCoro::Task<std::optional<ScanResult>> ScanningScreen::open(QWidget *context, DeviceScanRunner runner)
{
    return pushScanPage(context, new ScanningScreen(std::move(runner)), QStringLiteral("scanning"));
}

QCoro::Task<> ScanningScreen::run(DeviceScanRunner runner)
{
    return runScanPage(this, std::move(runner),
                       {[this](const DeviceScanProgress &progress) {
                            m_view.onProgress(progress);
                            refresh();
                        },
                        [this](const QString &message) {
                            m_view.fail(message);
                            refresh();
                        },
                        [this](QList<QVariantMap> findings) {
                            m_view.complete(std::move(findings));
                            refresh();
                        },
                        [this] { return m_view.result(); }});
}

void ScanningScreen::showEvent(QShowEvent *event)
{
    if (!m_navigator)
        m_navigator = Navigator::of(this);
    QWidget::showEvent(event);
}

void ScanningScreen::closeWithoutResult()
{
    if (!m_navigator)
        m_navigator = Navigator::of(this);
    if (m_navigator && m_navigator->topRouteWidget() == this)
        m_navigator->pop();
}

void ScanningScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        closeWithoutResult();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ScanningScreen::refresh()
{
    const ScanningView::Phase phase = m_view.phase();
    const bool running = phase == ScanningView::Phase::running;
    const bool complete = phase == ScanningView::Phase::complete;
    const bool unavailable = phase == ScanningView::Phase::unavailable;
    m_close->setIcon(QIcon(icon(QStringLiteral("close_circle"), 24, AppTheme::onSurfaceMuted(this), this)));
    m_title->setPlainText(m_view.title());

    const QColor state = unavailable ? AppColors::errorInk()
                         : complete  ? AppColors::accentInk()
                                     : Brand::text3();
    m_dial->setTrackColor(AppColors::withOpacity(Brand::text3(), 0.2));
    m_dial->setRingColor(state);
    m_dial->setFraction(unavailable ? 0.0 : m_view.progress(), false);
    m_dial->setSpinning(running);
    const QString centre = unavailable ? QStringLiteral("danger_circle")
                           : complete  ? QStringLiteral("check_circle")
                                       : QStringLiteral("shield_check");
    const QColor centreInk = unavailable ? AppColors::errorInk()
                             : complete  ? AppColors::accentInk()
                                         : AppColors::text2();
    m_dial->setDisc(state, centre, centreInk);

    m_progressBlock->setVisible(!unavailable);
    m_percent->setStyle(
        BrandText::display(complete ? AppColors::accentInk() : AppTheme::onSurface(this), 48));
    m_percent->setPlainText(m_view.percentText());
    m_stages->setPlainText(m_view.stagesText());
    m_stages->setVisible(!m_view.stagesText().isEmpty());
    m_found->setPlainText(m_view.foundSoFarText());
    m_found->setVisible(!m_view.foundSoFarText().isEmpty());

    m_failurePanel->setVisible(unavailable);
    m_failureText->setPlainText(m_view.message());
    m_completePanel->setVisible(complete);
    m_completeLine->setStyle(BrandText::body(
        15, m_view.findings().isEmpty() ? AppColors::accentInk() : AppColors::secondaryInk(), 600));
    m_completeLine->setPlainText(m_view.completeLine());
    m_unavailableLine->setPlainText(m_view.unavailableStagesLine());
    m_unavailableLine->setVisible(!m_view.unavailableStagesLine().isEmpty());
    m_stageLabel->setPlainText(m_view.currentStageLabel());
    m_stageLabel->setVisible(running && !m_view.currentStageLabel().isEmpty());
    m_stageNote->setVisible(running && !m_view.unavailableStages().isEmpty());
}

} // namespace kav::app
