#include "screens/scanning_screen.h"

#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/kit.h"

namespace kav::app {

namespace {

ScanPage::Config scanningConfig()
{
    ScanPage::Config config;
    config.objectName = QStringLiteral("ScanningScreen");
    config.look.side = 220;
    config.look.ringDiameter = 180;
    config.look.stroke = 4;
    config.look.sweepDiameter = 200;
    config.look.sweepColor = Brand::text3();
    config.look.sweepAlphas = {0.0, 0.3, 0.8, 0.0};
    config.look.discDiameter = 140;
    config.look.discIconSize = 60;
    config.dialTop = Gap::md;
    config.dialOnFailure = true;
    config.closeVariant = BrandButtonVariant::destructive;
    config.closeFullWidth = true;
    return config;
}

} // namespace

ScanningScreen::ScanningScreen(DeviceScanRunner runner, QWidget *parent) : ScanPage(scanningConfig(), parent)
{
    start(std::move(runner));
}

QCoro::Task<std::optional<ScanResult>> ScanningScreen::open(QWidget *context, DeviceScanRunner runner)
{
    return ScanPage::open(context, new ScanningScreen(std::move(runner)), QStringLiteral("scanning"));
}

std::optional<QString> ScanningScreen::failure() const
{
    if (m_view.phase() == ScanningView::Phase::unavailable)
        return m_view.message();
    return std::nullopt;
}

void ScanningScreen::renderDial(ScanDial &dial)
{
    const ScanningView::Phase phase = m_view.phase();
    const bool complete = phase == ScanningView::Phase::complete;
    const bool unavailable = phase == ScanningView::Phase::unavailable;
    const QColor state = unavailable ? AppColors::errorInk()
                         : complete  ? AppColors::accentInk()
                                     : Brand::text3();
    dial.setTrackColor(AppColors::withOpacity(Brand::text3(), 0.2));
    dial.setRingColor(state);
    dial.setFraction(unavailable ? 0.0 : m_view.progress(), false);
    dial.setSpinning(phase == ScanningView::Phase::running);
    const QString centre = unavailable ? QStringLiteral("danger_circle")
                           : complete  ? QStringLiteral("check_circle")
                                       : QStringLiteral("shield_check");
    const QColor centreInk = unavailable ? AppColors::errorInk()
                             : complete  ? AppColors::accentInk()
                                         : AppColors::text2();
    dial.setDisc(state, centre, centreInk);
}

QWidget *ScanningScreen::renderStatus()
{
    const bool running = m_view.phase() == ScanningView::Phase::running;
    const bool complete = m_view.phase() == ScanningView::Phase::complete;
    QList<Item> items;
    items << centredText(m_view.percentText(), TextRole::display, complete ? Ink::accent : Ink::normal);
    if (!m_view.stagesText().isEmpty())
        items << centredText(m_view.stagesText(), TextRole::body, Ink::muted);
    if (!m_view.foundSoFarText().isEmpty())
        items << centredText(m_view.foundSoFarText(), TextRole::body, Ink::secondary);
    QList<Item> parts{column(Gap::xs, items)};

    if (complete) {
        const Ink lineInk = m_view.findings().isEmpty() ? Ink::accent : Ink::secondary;
        QList<Item> lines{
            row(Gap::xs, {stretch(), icon(QStringLiteral("check_circle"), IconSize::medium, Ink::accent),
                          text(m_view.completeLine(), TextRole::strong, lineInk), stretch()})};
        if (!m_view.unavailableStagesLine().isEmpty())
            lines << centredText(m_view.unavailableStagesLine(), TextRole::caption, Ink::warning);
        auto *panel = new GlassContainer(column(Gap::sm, lines));
        panel->setTintColor(AppColors::withOpacity(AppColors::accentInk(), 0.10));
        panel->setPadding(QMargins(Space::lg, Space::md, Space::lg, Space::md));
        parts << panel;
    }
    if (running && !m_view.currentStageLabel().isEmpty())
        parts << centredText(m_view.currentStageLabel(), TextRole::title, Ink::secondary);
    if (running && !m_view.unavailableStages().isEmpty())
        parts << centredText(QStringLiteral("Some checks aren't available on this device"), TextRole::label,
                             Ink::warning);
    return column(Gap::md, parts);
}

} // namespace kav::app
