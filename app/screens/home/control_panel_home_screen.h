#pragma once
// The Home tab of guard mode: the last scan's verdict as a pulsing globe with a headline, a
// one-line protection status, the privacy score card, "Run scan", the grid of guards and the live
// activity card. It owns no data: it reads the last-scan verdict, the streak and the guard statuses,
// re-renders whenever any of them notifies, and hands every tap to the home shell's callbacks.
#include "presentation/theme/protection_verdict.h"
#include "services/home/privacy_score_engine.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QScrollArea;

namespace kav::app {

class BrandButton;
class BrandTextLabel;
class GuardGrid;
class GuardStatusController;
class LastScanVerdictController;
class LiveActivityCard;
class LiveDot;
class PrivacyScoreCard;
class ProtectionStreakController;
class PulsePellin;

class ControlPanelHomeScreen : public QWidget {
    Q_OBJECT
public:
    struct Params {
        std::function<void()> onRunCheck;
        std::function<void(const QString &guardId)> onGuardTap;
        std::function<void(const QString &factorKey)> onFactorTap;
    };

    ControlPanelHomeScreen(LastScanVerdictController &verdict, GuardStatusController &guards,
                           ProtectionStreakController &streak, Params params, QWidget *parent = nullptr);

    static QString headline(ProtectionLevel level);
    static QString heroIcon(ProtectionLevel level);
    // "Monitoring live", "Monitoring live · protected 3 days" or, when no guard is on, "Protection is
    // off — set up your guards".
    static QString statusText(bool isProtected, int streakDays);

    // The signals of the privacy score as they stand now.
    PrivacySignals buildSignals() const;

    PulsePellin *pellin() const { return m_pellin; }
    PrivacyScoreCard *scoreCard() const { return m_scoreCard; }
    GuardGrid *guardGrid() const { return m_grid; }
    BrandButton *runScanButton() const { return m_runScan; }
    QString headlineText() const;
    QString statusLineText() const;
    bool liveDotShown() const;
    bool guardsSectionShown() const;

private:
    void render();
    void restyle();

    QPointer<LastScanVerdictController> m_verdict;
    QPointer<GuardStatusController> m_guards;
    QPointer<ProtectionStreakController> m_streak;
    Params m_params;
    ProtectionVerdict m_shownVerdict;

    QScrollArea *m_scroll;
    PulsePellin *m_pellin;
    BrandTextLabel *m_headline;
    QWidget *m_statusRow;
    LiveDot *m_liveDot;
    BrandTextLabel *m_status;
    PrivacyScoreCard *m_scoreCard;
    BrandButton *m_runScan;
    QWidget *m_guardsSection;
    BrandTextLabel *m_guardsCaption;
    GuardGrid *m_grid;
    LiveActivityCard *m_activity;
};

} // namespace kav::app
