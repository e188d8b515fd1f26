#include "widgets/home/privacy_score_card.h"

#include "presentation/theme/app_colors.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/kit.h"
#include "widgets/dashboard/dashboard_parts.h"
#include "widgets/home/home_card_parts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace kav::app {

namespace {

// One thing to fix: its label and the points it would add; the whole row is the tap target.
class FactorRow : public Pressable {
public:
    FactorRow(const ScoreFactor &factor, std::function<void()> onTap, QWidget *parent = nullptr)
        : Pressable(std::move(onTap), parent)
    {
        setObjectName(QStringLiteral("factorRow_") + factor.key);
        setAccessibleName(factor.label);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, Space::sm, 0, Space::sm); // tall enough to tap
        row->setSpacing(Space::sm);
        // At most two lines; a longer label is cut with an ellipsis.
        auto *label = new TextLabel(factor.label, BrandText::body(TypeSize::body, surfaceInk()), 2);
        label->setObjectName(QStringLiteral("factorLabel"));
        row->addWidget(label, 1);
        auto *pill = new ColorBox([] { return AppColors::accentPill(); });
        auto *pillLayout = new QHBoxLayout(pill);
        pillLayout->setContentsMargins(Space::sm, Space::xxs, Space::sm, Space::xxs);
        auto *points = new BrandTextLabel;
        points->setObjectName(QStringLiteral("factorPoints"));
        points->setPlainText(QStringLiteral("+%1 pts").arg(factor.points));
        pillLayout->addWidget(points);
        row->addWidget(pill, 0, Qt::AlignVCenter);
        followBrightness(this, [label, points] {
            label->setStyle(BrandText::body(TypeSize::body, surfaceInk()));
            points->setStyle(BrandText::mono(TypeSize::caption, AppColors::accentInk()));
        });
    }
};

} // namespace

QColor PrivacyScoreCard::gradeColor(int score)
{
    if (score >= 700)
        return AppColors::accentInk();
    if (score >= 450)
        return AppColors::amberInk();
    return AppColors::secondaryInk();
}

QString PrivacyScoreCard::fixSummary(int count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" thing") : QStringLiteral(" things")) +
           QStringLiteral(" to fix — tap to see");
}

PrivacyScoreCard::PrivacyScoreCard(PrivacyScore score, FactorTap onFactorTap, QWidget *parent)
    : GlassCard(nullptr, Params{QMargins(Space::lg, Space::lg, Space::lg, Space::lg), QMargins(), {}, {}},
                parent),
      m_score(std::move(score)), m_onFactorTap(std::move(onFactorTap))
{
    setObjectName(QStringLiteral("privacyScoreCard"));
    auto *inner = new QWidget;
    inner->setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Caption and grade.
    auto *header = new QHBoxLayout;
    header->setSpacing(Space::sm);
    m_caption = new TextLabel(QStringLiteral("PRIVACY SCORE"));
    header->addWidget(m_caption, 1);
    m_gradePill = new ColorBox([this] { return AppColors::withAlpha(gradeColor(m_score.score), 26); });
    m_gradePill->setObjectName(QStringLiteral("privacyGradePill"));
    auto *pillLayout = new QHBoxLayout(m_gradePill);
    pillLayout->setContentsMargins(Space::sm, Space::xs, Space::sm, Space::xs);
    m_grade = new BrandTextLabel;
    m_grade->setObjectName(QStringLiteral("privacyGrade"));
    pillLayout->addWidget(m_grade);
    header->addWidget(m_gradePill, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addSpacing(Space::xs);

    // The score out of 1000.
    auto *scoreRow = new QHBoxLayout;
    scoreRow->setSpacing(Space::xs);
    m_value = new BrandTextLabel;
    m_value->setObjectName(QStringLiteral("privacyScoreValue"));
    scoreRow->addWidget(m_value, 0, Qt::AlignBottom);
    m_outOf = new BrandTextLabel(QStringLiteral("/ 1000"), TextStyle{});
    auto *outOfBox = new QVBoxLayout;
    outOfBox->setContentsMargins(0, 0, 0, Space::sm); // sits on the big number's baseline
    outOfBox->addStretch(1);
    outOfBox->addWidget(m_outOf);
    scoreRow->addLayout(outOfBox);
    scoreRow->addStretch(1);
    column->addLayout(scoreRow);
    column->addSpacing(Space::sm);

    m_bar = new SegmentBar(8);
    m_bar->setObjectName(QStringLiteral("privacyScoreBar"));
    column->addWidget(m_bar);
    column->addSpacing(Space::md);

    // Things to fix.
    m_toggle = new Pressable([this] { toggleExpanded(); });
    m_toggle->setObjectName(QStringLiteral("privacyFactorsToggle"));
    auto *toggleRow = new QHBoxLayout(m_toggle);
    toggleRow->setContentsMargins(0, Space::xxs, 0, Space::xxs);
    toggleRow->setSpacing(Space::sm);
    m_warnIcon = new DuotoneIcon(QStringLiteral("danger_triangle"), 18);
    toggleRow->addWidget(m_warnIcon);
    m_toggleText = new BrandTextLabel;
    m_toggleText->setObjectName(QStringLiteral("privacyFactorsSummary"));
    m_toggleText->setWordWrap(true);
    toggleRow->addWidget(m_toggleText, 1);
    m_chevron = new DuotoneIcon(QStringLiteral("alt_arrow_down"), 16);
    toggleRow->addWidget(m_chevron);
    column->addWidget(m_toggle);

    m_factorList = new QWidget;
    m_factorList->setObjectName(QStringLiteral("privacyFactorList"));
    m_factorList->setAttribute(Qt::WA_TranslucentBackground);
    m_factorLayout = new QVBoxLayout(m_factorList);
    m_factorLayout->setContentsMargins(0, Space::xs, 0, 0);
    m_factorLayout->setSpacing(0);
    column->addWidget(m_factorList);

    m_allDone = new QWidget;
    m_allDone->setObjectName(QStringLiteral("privacyAllDone"));
    auto *doneRow = new QHBoxLayout(m_allDone);
    doneRow->setContentsMargins(0, Space::xxs, 0, Space::xxs);
    doneRow->setSpacing(Space::sm);
    m_doneIcon = new DuotoneIcon(QStringLiteral("check_circle"), 18);
    doneRow->addWidget(m_doneIcon);
    m_doneText = new BrandTextLabel;
    m_doneText->setPlainText(QStringLiteral("Everything's on — nicely done"));
    doneRow->addWidget(m_doneText, 1);
    column->addWidget(m_allDone);

    setChild(inner);
    followBrightness(this, [this] { restyle(); });
    render();
}

void PrivacyScoreCard::setScore(const PrivacyScore &score)
{
    if (score == m_score)
        return;
    m_score = score;
    render();
}

void PrivacyScoreCard::toggleExpanded()
{
    m_expanded = !m_expanded;
    render();
}

void PrivacyScoreCard::render()
{
    m_grade->setPlainText(m_score.grade);
    m_value->setPlainText(QString::number(m_score.score));
    m_bar->setSegments({{std::clamp(m_score.score / 1000.0, 0.0, 1.0), argb(Palette::lime)}}, 1.0);

    const bool anything = !m_score.factors.isEmpty();
    setShown(m_toggle, anything);
    setShown(m_allDone, !anything);
    m_toggleText->setPlainText(fixSummary(int(m_score.factors.size())));
    m_toggle->setAccessibleName(m_toggleText->plainText());
    m_chevron->setIconName(m_expanded ? QStringLiteral("alt_arrow_up") : QStringLiteral("alt_arrow_down"));

    // Old rows go later: this may run from inside a row's own tap.
    while (QLayoutItem *item = m_factorLayout->takeAt(0)) {
        if (QWidget *row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    if (anything && m_expanded) {
        for (const ScoreFactor &factor : m_score.factors) {
            const QString key = factor.key;
            m_factorLayout->addWidget(new FactorRow(factor, [this, key] {
                if (m_onFactorTap)
                    m_onFactorTap(key);
            }));
        }
    }
    setShown(m_factorList, anything && m_expanded);
    restyle();
}

void PrivacyScoreCard::restyle()
{
    const QColor ink = surfaceInk();
    const QColor muted = mutedInk();
    const QColor grade = gradeColor(m_score.score);
    m_caption->setStyle(BrandText::label(muted, TypeSize::label));
    m_grade->setStyle(BrandText::mono(TypeSize::caption, grade, 600));
    m_gradePill->update();
    m_value->setStyle(BrandText::display(ink, TypeSize::hero));
    m_outOf->setStyle(BrandText::mono(TypeSize::small, muted));
    m_bar->setTrackColor(AppColors::withAlpha(ink, 20));
    m_warnIcon->setColor(AppColors::amberInk());
    m_toggleText->setStyle(BrandText::title({AppColors::amberInk(), TypeSize::body, 600}));
    m_chevron->setColor(muted);
    m_doneIcon->setColor(AppColors::accentInk());
    m_doneText->setStyle(BrandText::title({AppColors::accentInk(), TypeSize::body, 600}));
}

} // namespace kav::app
