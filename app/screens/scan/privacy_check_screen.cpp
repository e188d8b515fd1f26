#include "screens/scan/privacy_check_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "presentation/icons/icon_set.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/navigation/motion.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/glass_page.h"
#include "presentation/widgets/haptics.h"
#include "screens/scan/scan_dial.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace kav::app {

namespace {

using RowState = PrivacyCheckView::RowState;

// The 22-pixel state mark of one row.
class StateMark : public QWidget {
public:
    StateMark(RowState state, QWidget *parent) : QWidget(parent), m_state(state) { setFixedSize(22, 22); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPointF centre = QRectF(rect()).center();
        switch (m_state) {
        case RowState::waiting: {
            painter.setPen(QPen(AppColors::withOpacity(AppTheme::onSurfaceMuted(this), 0.45), 1.5));
            painter.drawEllipse(centre, 6.25, 6.25);
            break;
        }
        case RowState::running: {
            QPen pen(AppColors::accentInk(), 2);
            pen.setCapStyle(Qt::RoundCap);
            painter.setPen(pen);
            painter.drawArc(QRectF(centre.x() - 6, centre.y() - 6, 12, 12), 90 * 16, -270 * 16);
            break;
        }
        case RowState::done:
        case RowState::unavailable: {
            const bool done = m_state == RowState::done;
            const QPixmap icon = IconSet::pixmap(
                done ? QStringLiteral("check_circle") : QStringLiteral("minus_circle"), 20,
                done ? AppColors::accentInk() : AppTheme::onSurfaceMuted(this), devicePixelRatioF());
            painter.drawPixmap(QPointF(1, 1), icon);
            break;
        }
        }
    }

private:
    RowState m_state;
};

} // namespace

PrivacyCheckScreen::PrivacyCheckScreen(DeviceScanRunner runner, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PrivacyCheckScreen"));
    auto *body = new QWidget;
    auto *stack = new QStackedLayout(body);

    m_checkView = new QWidget;
    auto *column = new QVBoxLayout(m_checkView);
    column->setContentsMargins(20, 8, 20, 24);
    column->setSpacing(10);
    m_percent = new BrandTextLabel(QString(), BrandText::display(AppTheme::onSurface(this), 36));
    m_percent->setAlignment(Qt::AlignCenter);
    ScanDial::Look look;
    look.sweepColor = AppColors::accentInk();
    m_dial = new ScanDial(look, m_percent, m_checkView);
    column->addWidget(m_dial, 0, Qt::AlignHCenter);
    m_heading = new BrandTextLabel(QString(), BrandText::heading(18), m_checkView);
    m_done =
        new BrandTextLabel(QString(), BrandText::body(13.5, AppTheme::onSurfaceMuted(this)), m_checkView);
    m_found = new BrandTextLabel(QString(), BrandText::label(AppColors::secondaryInk(), 12.5), m_checkView);
    for (QLabel *label :
         {static_cast<QLabel *>(m_heading), static_cast<QLabel *>(m_done), static_cast<QLabel *>(m_found)}) {
        label->setAlignment(Qt::AlignCenter);
        column->addWidget(label);
    }
    m_rowsHost = new QWidget;
    m_rows = new QVBoxLayout(m_rowsHost);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(12);
    auto *card = new GlassCard(m_rowsHost);
    column->addWidget(card);
    column->addStretch();
    stack->addWidget(makePageScroll(m_checkView));

    m_failureView = new QWidget;
    auto *failure = new QVBoxLayout(m_failureView);
    failure->setContentsMargins(32, 24, 32, 24);
    failure->setSpacing(14);
    failure->addStretch();
    auto *icon = new QLabel(m_failureView);
    icon->setPixmap(
        IconSet::pixmap(QStringLiteral("danger_circle"), 56, AppColors::errorInk(), devicePixelRatioF()));
    failure->addWidget(icon, 0, Qt::AlignHCenter);
    auto *title =
        new BrandTextLabel(QStringLiteral("The check couldn't run"), BrandText::heading(20), m_failureView);
    title->setAlignment(Qt::AlignCenter);
    failure->addWidget(title);
    m_message =
        new BrandTextLabel(QString(), BrandText::body(14, AppTheme::onSurfaceMuted(this)), m_failureView);
    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignCenter);
    failure->addWidget(m_message);
    failure->addWidget(new BrandButton(
                           QStringLiteral("Close"), [this] { closeWithoutResult(); },
                           BrandButtonVariant::secondary, false, m_failureView),
                       0, Qt::AlignHCenter);
    failure->addStretch();
    stack->addWidget(m_failureView);

    GlassPage::Params params;
    params.onBack = [this] { closeWithoutResult(); };
    m_page = new GlassPage(QStringLiteral("Privacy check"), body, params, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
    setFocusPolicy(Qt::StrongFocus);

    refresh();
    startDetached(run(std::move(runner)), "PrivacyCheckScreen.run");
}

QCoro::Task<std::optional<ScanResult>> PrivacyCheckScreen::open(QWidget *context, DeviceScanRunner runner)
{
    return pushScanPage(context, new PrivacyCheckScreen(std::move(runner)), QStringLiteral("privacy_check"));
}

QCoro::Task<> PrivacyCheckScreen::run(DeviceScanRunner runner)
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

void PrivacyCheckScreen::showEvent(QShowEvent *event)
{
    if (!m_navigator)
        m_navigator = Navigator::of(this);
    QWidget::showEvent(event);
}

void PrivacyCheckScreen::closeWithoutResult()
{
    if (!m_navigator)
        m_navigator = Navigator::of(this);
    if (m_navigator && m_navigator->topRouteWidget() == this)
        m_navigator->pop();
}

void PrivacyCheckScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        closeWithoutResult();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PrivacyCheckScreen::refresh()
{
    auto *stack = static_cast<QStackedLayout *>(m_failureView->parentWidget()->layout());
    if (m_view.isFailed()) {
        m_message->setPlainText(m_view.message());
        stack->setCurrentWidget(m_failureView);
        m_dial->setSpinning(false);
        return;
    }
    const bool complete = m_view.isComplete();
    m_dial->setTrackColor(AppColors::withOpacity(Brand::text3(), 0.2));
    m_dial->setRingColor(AppColors::accentInk());
    m_dial->setFraction(m_view.fraction(), true);
    m_dial->setSpinning(!complete);
    m_percent->setStyle(
        BrandText::display(complete ? AppColors::accentInk() : AppTheme::onSurface(this), 36));
    m_percent->setPlainText(m_view.percentText());
    m_percent->adjustSize();
    m_dial->resize(m_dial->size()); // re-centres the percentage
    m_heading->setPlainText(m_view.heading());
    m_done->setPlainText(m_view.doneText());
    m_done->setVisible(!m_view.doneText().isEmpty());
    m_found->setPlainText(m_view.foundSoFarText());
    m_found->setVisible(!m_view.foundSoFarText().isEmpty());
    rebuildRows();
}

void PrivacyCheckScreen::rebuildRows()
{
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QColor ink = AppTheme::onSurface(this);
    const QColor muted = AppTheme::onSurfaceMuted(this);
    auto addLine = [this](QWidget *mark, QWidget *text, QWidget *chip) {
        auto *line = new QWidget(m_rowsHost);
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        row->addWidget(mark, 0, Qt::AlignTop);
        row->addWidget(text, 1);
        if (chip)
            row->addWidget(chip, 0, Qt::AlignVCenter);
        m_rows->addWidget(line);
    };
    for (const PrivacyCheckView::Row &row : m_view.rows()) {
        const bool active = row.state == RowState::running || row.state == RowState::done;
        auto *text = new QWidget;
        auto *texts = new QVBoxLayout(text);
        texts->setContentsMargins(0, 0, 0, 0);
        texts->setSpacing(2);
        texts->addWidget(new BrandTextLabel(row.label, BrandText::body(14.5, active ? ink : muted, 500)));
        if (row.state == RowState::unavailable)
            texts->addWidget(new BrandTextLabel(QStringLiteral("Couldn't run on this device"),
                                                BrandText::label(AppColors::amberInk(), 11)));
        QWidget *chip = nullptr;
        if (row.found > 0) {
            auto *label = new BrandTextLabel(QString::number(row.found) + QStringLiteral(" found"),
                                             BrandText::label(AppColors::secondaryInk(), 11));
            auto *tint = new GlassContainer(label);
            tint->setTintColor(AppColors::withOpacity(AppColors::secondaryInk(), 0.15));
            tint->setPadding(QMargins(8, 3, 8, 3));
            chip = tint;
        }
        addLine(new StateMark(row.state, nullptr), text, chip);
    }
    if (!m_view.queuedText().isEmpty())
        addLine(new StateMark(RowState::waiting, nullptr),
                new BrandTextLabel(m_view.queuedText(), BrandText::body(14.5, muted)), nullptr);
}

} // namespace kav::app
