#include "widgets/page_scroll.h"

#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_container.h"
#include "widgets/current_inks.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace kav::app {

QScrollArea *makePageScroll(QWidget *content, const QMargins &padding)
{
    auto *holder = new QWidget;
    holder->setObjectName(QStringLiteral("pageScrollContent"));
    holder->setAttribute(Qt::WA_TranslucentBackground);
    holder->setAutoFillBackground(false);
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    layout->addWidget(content);
    layout->addStretch(1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("pageScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // Transparent behind the content, and a slim bar without arrows in the theme's muted ink.
    auto restyle = [scroll] {
        const QColor ink = currentMutedInk();
        scroll->setStyleSheet(
            QStringLiteral(
                "QScrollArea, QScrollArea > QWidget#qt_scrollarea_viewport > QWidget"
                " { background: transparent; }"
                " QScrollBar:vertical { background: transparent; width: 10px; margin: 4px 2px 4px 0; }"
                " QScrollBar::handle:vertical { background: %1; border-radius: 4px; min-height: 36px; }"
                " QScrollBar::handle:vertical:hover { background: %2; }"
                " QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical"
                " { height: 0; border: none; background: none; }"
                " QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
                .arg(AppColors::withAlpha(ink, 60).name(QColor::HexArgb),
                     AppColors::withAlpha(ink, 110).name(QColor::HexArgb)));
    };
    restyle();
    QObject::connect(AppColors::notifier(), &AppColorsNotifier::brightnessChanged, scroll, restyle);
    scroll->setWidget(holder);
    // setWidget() turns the holder's background on again; it must stay off so that the page
    // background behind it is repainted.
    holder->setAutoFillBackground(false);
    return scroll;
}

void hostCardShadows(QWidget *content, QWidget *host)
{
    for (GlassContainer *card : content->findChildren<GlassContainer *>()) {
        // A card inside another card keeps its shadow on the card around it.
        bool nested = false;
        for (QWidget *up = card->parentWidget(); up && up != content; up = up->parentWidget())
            nested = nested || qobject_cast<GlassContainer *>(up);
        if (!nested)
            card->setShadowHost(host);
    }
}

} // namespace kav::app
