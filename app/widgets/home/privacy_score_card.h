#pragma once
// The privacy score card of the home panel: "PRIVACY SCORE" with the grade pill, the score out of
// 1000 over a bar, and the things to fix behind a tap; tapping one hands its key to the home shell.
#include "presentation/widgets/glass_card.h"
#include "services/home/privacy_score_engine.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

class QVBoxLayout;

namespace kav::app {

class BrandTextLabel;
class ColorBox;
class DuotoneIcon;
class TextLabel;
class SegmentBar;
class Pressable;

class PrivacyScoreCard : public GlassCard {
    Q_OBJECT
public:
    using FactorTap = std::function<void(const QString &key)>;

    PrivacyScoreCard(PrivacyScore score, FactorTap onFactorTap, QWidget *parent = nullptr);

    // A new score keeps the list open or closed as it was.
    void setScore(const PrivacyScore &score);
    const PrivacyScore &score() const { return m_score; }

    bool isExpanded() const { return m_expanded; }
    void toggleExpanded();

    // Accent ink from 700, amber ink from 450, the secondary ink below.
    static QColor gradeColor(int score);
    // "3 things to fix — tap to see" ("1 thing …" for one).
    static QString fixSummary(int count);

private:
    void render();
    void restyle();

    PrivacyScore m_score;
    FactorTap m_onFactorTap;
    bool m_expanded = false;

    TextLabel *m_caption;
    ColorBox *m_gradePill;
    BrandTextLabel *m_grade;
    BrandTextLabel *m_value;
    BrandTextLabel *m_outOf;
    SegmentBar *m_bar;
    Pressable *m_toggle;
    DuotoneIcon *m_warnIcon;
    BrandTextLabel *m_toggleText;
    DuotoneIcon *m_chevron;
    QWidget *m_factorList;
    QVBoxLayout *m_factorLayout;
    QWidget *m_allDone;
    DuotoneIcon *m_doneIcon;
    BrandTextLabel *m_doneText;
};

} // namespace kav::app
