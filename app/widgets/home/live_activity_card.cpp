#include "widgets/home/live_activity_card.h"

#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/kit.h"
#include "widgets/home/home_card_parts.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace kav::app {

LiveActivityCard::LiveActivityCard(QWidget *parent)
    : GlassCard(nullptr, Params{QMargins(Space::lg, Space::lg, Space::lg, Space::lg), QMargins(), {}, {}},
                parent)
{
    setObjectName(QStringLiteral("liveActivityCard"));
    auto *inner = new QWidget;
    inner->setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *header = new QHBoxLayout;
    auto *caption = new TextLabel(QStringLiteral("LIVE TODAY"));
    header->addWidget(caption, 1);
    auto *updated = new BrandTextLabel;
    updated->setPlainText(QStringLiteral("updated just now"));
    header->addWidget(updated);
    column->addLayout(header);
    column->addSpacing(Space::md);
    auto *body = new BrandTextLabel;
    body->setWordWrap(true);
    body->setPlainText(QStringLiteral("Activity will appear here as your guards run"));
    column->addWidget(body);
    setChild(inner);
    followBrightness(this, [caption, updated, body] {
        const QColor muted = mutedInk();
        caption->setStyle(BrandText::label(muted, TypeSize::label));
        updated->setStyle(BrandText::mono(TypeSize::caption, muted));
        body->setStyle(BrandText::body(TypeSize::body, muted));
    });
}

} // namespace kav::app
