#include "screens/home/control_panel_home_screen.h"

#include "core/clock.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_page.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/kit.h"
#include "services/habit/protection_streak_controller.h"
#include "services/home/guard_status_controller.h"
#include "services/home/last_scan_verdict_controller.h"
#include "widgets/home/guard_grid.h"
#include "widgets/home/home_card_parts.h"
#include "widgets/home/live_activity_card.h"
#include "widgets/home/privacy_score_card.h"
#include "widgets/home/pulse_pellin.h"

#include <QHBoxLayout>
#include <QLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kav::app {

QString ControlPanelHomeScreen::headline(ProtectionLevel level)
{
    switch (level) {
    case ProtectionLevel::notAssessed:
        return QStringLiteral("Let's check your phone");
    case ProtectionLevel::excellent:
    case ProtectionLevel::good:
        return QStringLiteral("You're not being watched");
    case ProtectionLevel::attention:
        return QStringLiteral("A few things to review");
    case ProtectionLevel::atRisk:
        return QStringLiteral("Your phone needs attention");
    }
    return {};
}

QString ControlPanelHomeScreen::heroIcon(ProtectionLevel level)
{
    return protectionLevelIcon(level);
}

QString ControlPanelHomeScreen::statusText(bool isProtected, int streakDays)
{
    if (!isProtected)
        return QStringLiteral("Protection is off — set up your guards");
    if (streakDays < 1)
        return QStringLiteral("Monitoring live");
    return QStringLiteral("Monitoring live · protected %1 day").arg(streakDays) +
           (streakDays == 1 ? QString() : QStringLiteral("s"));
}

ControlPanelHomeScreen::ControlPanelHomeScreen(LastScanVerdictController &verdict,
                                               GuardStatusController &guards,
                                               ProtectionStreakController &streak, Params params,
                                               QWidget *parent)
    : QWidget(parent), m_verdict(&verdict), m_guards(&guards), m_streak(&streak), m_params(std::move(params))
{
    setObjectName(QStringLiteral("controlPanelHomeScreen"));
    setAttribute(Qt::WA_TranslucentBackground);

    auto *content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto runCheck = [this] {
        if (m_params.onRunCheck)
            m_params.onRunCheck();
    };

    column->addSpacing(Space::xs);
    m_pellin = new PulsePellin(heroIcon(ProtectionLevel::notAssessed), ProtectionVerdict().color(),
                               ProtectionVerdict().ink(), false, 116, runCheck);
    column->addWidget(m_pellin, 0, Qt::AlignHCenter);
    column->addSpacing(Space::md);

    m_headline = new BrandTextLabel;
    m_headline->setObjectName(QStringLiteral("homeHeadline"));
    m_headline->setAlignment(Qt::AlignHCenter);
    m_headline->setWordWrap(true);
    column->addWidget(m_headline);
    column->addSpacing(Space::sm);

    m_statusRow = new QWidget;
    m_statusRow->setObjectName(QStringLiteral("homeStatusLine"));
    auto *statusLayout = new QHBoxLayout(m_statusRow);
    statusLayout->setContentsMargins(0, 0, 0, 0);
    statusLayout->setSpacing(Space::sm);
    statusLayout->addStretch(1);
    m_liveDot = new LiveDot(7);
    statusLayout->addWidget(m_liveDot, 0, Qt::AlignVCenter);
    m_status = new BrandTextLabel;
    m_status->setObjectName(QStringLiteral("homeStatusText"));
    statusLayout->addWidget(m_status);
    statusLayout->addStretch(1);
    column->addWidget(m_statusRow);
    column->addSpacing(Space::xxl);

    m_scoreCard = new PrivacyScoreCard(PrivacyScore{}, [this](const QString &key) {
        if (m_params.onFactorTap)
            m_params.onFactorTap(key);
    });
    column->addWidget(m_scoreCard);
    column->addSpacing(Space::lg);

    m_runScan = new BrandButton(QStringLiteral("Run scan"), runCheck, BrandButtonVariant::primary, true);
    m_runScan->setObjectName(QStringLiteral("runScanButton"));
    column->addWidget(m_runScan);

    m_guardsSection = new QWidget;
    m_guardsSection->setObjectName(QStringLiteral("guardsSection"));
    m_guardsSection->setAttribute(Qt::WA_TranslucentBackground);
    auto *guardsLayout = new QVBoxLayout(m_guardsSection);
    guardsLayout->setContentsMargins(0, Space::xxl, 0, 0);
    guardsLayout->setSpacing(0);
    m_guardsCaption = new BrandTextLabel;
    m_guardsCaption->setPlainText(QStringLiteral("YOUR GUARDS"));
    guardsLayout->addWidget(m_guardsCaption);
    guardsLayout->addSpacing(Space::md);
    m_grid = new GuardGrid({}, [this](const QString &id) {
        if (m_params.onGuardTap)
            m_params.onGuardTap(id);
    });
    guardsLayout->addWidget(m_grid);
    column->addWidget(m_guardsSection);
    column->addSpacing(Space::lg);

    m_activity = new LiveActivityCard;
    column->addWidget(m_activity);
    column->addStretch(1);

    // Room above the page for the shell's floating header (its pill sits Space::md below the top, see
    // HomeScreen::layoutShell) and below it for the floating tab bar.
    const QMargins insets(Space::xl, Space::md + GlassTitlePill::pillHeight + Space::xl, Space::xl,
                          GlassTabPage::kBarSpacer);
    m_scroll = makePageScroll(new PageColumn(content, 760), insets);
    // The cards' shadows fall on the whole scrolling page, not on their own tight columns.
    QWidget *page = m_scroll->widget();
    m_scoreCard->setShadowHost(page);
    m_activity->setShadowHost(page);
    m_grid->setShadowHost(page);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    // One listener over the three holders.
    connect(&verdict, &LastScanVerdictController::changed, this, &ControlPanelHomeScreen::render);
    connect(&guards, &GuardStatusController::changed, this, &ControlPanelHomeScreen::render);
    connect(&streak, &ProtectionStreakController::changed, this, &ControlPanelHomeScreen::render);
    followBrightness(this, [this] { restyle(); });
    render();
}

PrivacySignals ControlPanelHomeScreen::buildSignals() const
{
    if (!m_verdict || !m_guards)
        return {};
    return PrivacySignals::gather(*m_verdict, *m_guards, Clock::instance().now());
}

void ControlPanelHomeScreen::render()
{
    const int score = m_verdict ? m_verdict->score() : -1;
    m_shownVerdict = ProtectionVerdict::fromScore(score);
    const ProtectionLevel level = m_shownVerdict.level();
    const bool isProtected = m_guards && m_guards->activeCount() > 0;
    const int streakDays = m_streak ? m_streak->current() : 0;

    m_pellin->setActive(isProtected);
    m_headline->setPlainText(headline(level));
    m_status->setPlainText(statusText(isProtected, streakDays));
    m_liveDot->setVisible(isProtected);
    m_scoreCard->setScore(PrivacyScoreEngine::compute(buildSignals()));

    const QList<GuardStatus> statuses = m_guards ? m_guards->statuses() : QList<GuardStatus>{};
    m_grid->setStatuses(statuses);
    m_guardsSection->setVisible(!GuardGrid::shownStatuses(statuses).isEmpty());
    restyle();
}

void ControlPanelHomeScreen::restyle()
{
    const ProtectionLevel level = m_shownVerdict.level();
    m_pellin->setLook(heroIcon(level), m_shownVerdict.color(), m_shownVerdict.ink());
    const QColor headlineColor = level == ProtectionLevel::notAssessed ? surfaceInk() : m_shownVerdict.ink();
    // Without a fixed line box the label stays plain text, which keeps the colour.
    TextStyle headlineStyle = BrandText::h2(headlineColor, TypeSize::display);
    headlineStyle.lineHeight.reset();
    m_headline->setStyle(headlineStyle);
    m_status->setStyle(BrandText::mono(TypeSize::label, mutedInk()));
    m_guardsCaption->setStyle(BrandText::label(mutedInk(), TypeSize::label));
}

QString ControlPanelHomeScreen::headlineText() const
{
    return m_headline->plainText();
}

QString ControlPanelHomeScreen::statusLineText() const
{
    return m_status->plainText();
}

bool ControlPanelHomeScreen::liveDotShown() const
{
    return !m_liveDot->isHidden();
}

bool ControlPanelHomeScreen::guardsSectionShown() const
{
    return !m_guardsSection->isHidden();
}

} // namespace kav::app
