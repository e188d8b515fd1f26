#include "screens/scan/privacy_check_screen.h"

#include "presentation/icons/icon_set.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"

#include <QPainter>

namespace kav::app {

namespace {

using RowState = PrivacyCheckView::RowState;

// The 22-pixel state mark of one row.
class StateMark : public QWidget {
public:
    explicit StateMark(RowState state) : m_state(state) { setFixedSize(22, 22); }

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

QWidget *checkRow(RowState state, QWidget *texts, QWidget *chip)
{
    QList<Item> items{aligned(new StateMark(state), Qt::AlignTop), fill(texts)};
    if (chip)
        items << chip;
    return row(Gap::md, items);
}

ScanPage::Config privacyConfig(BrandTextLabel *percent)
{
    ScanPage::Config config;
    config.objectName = QStringLiteral("PrivacyCheckScreen");
    config.pageTitle = QStringLiteral("Privacy check");
    config.failureTitle = QStringLiteral("The check couldn't run");
    config.look.sweepColor = AppColors::accentInk();
    config.dialCentre = percent;
    config.gap = Gap::sm;
    return config;
}

BrandTextLabel *percentLabel()
{
    auto *label = new BrandTextLabel;
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

PrivacyCheckScreen::PrivacyCheckScreen(DeviceScanRunner runner, QWidget *parent)
    : PrivacyCheckScreen(std::move(runner), percentLabel(), parent)
{
}

PrivacyCheckScreen::PrivacyCheckScreen(DeviceScanRunner runner, BrandTextLabel *percent, QWidget *parent)
    : ScanPage(privacyConfig(percent), parent), m_percent(percent)
{
    start(std::move(runner));
}

QCoro::Task<std::optional<ScanResult>> PrivacyCheckScreen::open(QWidget *context, DeviceScanRunner runner)
{
    return ScanPage::open(context, new PrivacyCheckScreen(std::move(runner)),
                          QStringLiteral("privacy_check"));
}

std::optional<QString> PrivacyCheckScreen::failure() const
{
    if (m_view.isFailed())
        return m_view.message();
    return std::nullopt;
}

void PrivacyCheckScreen::renderDial(ScanDial &dial)
{
    const bool complete = m_view.isComplete();
    dial.setTrackColor(AppColors::withOpacity(Brand::text3(), 0.2));
    dial.setRingColor(AppColors::accentInk());
    dial.setFraction(m_view.fraction(), true);
    dial.setSpinning(!complete);
    m_percent->setStyleFunction(
        [complete] { return textStyle(TextRole::display, complete ? Ink::accent : Ink::normal); });
    m_percent->setPlainText(m_view.percentText());
    m_percent->adjustSize(); // the dial re-centres it
}

QWidget *PrivacyCheckScreen::renderStatus()
{
    QList<Item> lines{centredText(m_view.heading(), TextRole::pageTitle)};
    if (!m_view.doneText().isEmpty())
        lines << centredText(m_view.doneText(), TextRole::small, Ink::muted);
    if (!m_view.foundSoFarText().isEmpty())
        lines << centredText(m_view.foundSoFarText(), TextRole::label, Ink::secondary);

    QList<Item> rows;
    for (const PrivacyCheckView::Row &stage : m_view.rows()) {
        const bool active = stage.state == RowState::running || stage.state == RowState::done;
        QList<Item> texts{text(stage.label, TextRole::body, active ? Ink::normal : Ink::muted)};
        if (stage.state == RowState::unavailable)
            texts << text(QStringLiteral("Couldn't run on this device"), TextRole::caption, Ink::warning);
        QWidget *chip = stage.found > 0 ? badge(QString::number(stage.found) + QStringLiteral(" found"),
                                                AppColors::secondaryInk())
                                        : nullptr;
        rows << checkRow(stage.state, column(Gap::xxs, texts), chip);
    }
    if (!m_view.queuedText().isEmpty())
        rows << checkRow(RowState::waiting, text(m_view.queuedText(), TextRole::body, Ink::muted), nullptr);
    QWidget *checks = card(column(Gap::md, rows));
    return column(Gap::sm, {column(Gap::sm, lines), checks});
}

} // namespace kav::app
