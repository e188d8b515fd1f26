#include "presentation/kit/page_scroll.h"

#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/kit.h"

#include <QScrollArea>
#include <QScrollBar>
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

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("pageScroll"));
    // Not a Tab stop of its own: Tab goes to the controls in it, and the area follows the focus.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    // Nothing filled behind the content, and a slim bar without arrows in the theme's muted ink.
    auto restyle = [scroll] { scroll->verticalScrollBar()->setStyleSheet(scrollBarStyleSheet(mutedInk())); };
    followBrightness(scroll, restyle);
    // The page goes in while still empty: setWidget() measures what it is given (its size hint, its
    // smallest size, its height at the area's width), and for a page of cards that is every card
    // laid out once for nothing. The content joins after and is laid out when the area shows.
    scroll->setWidget(holder);
    // setWidget() turns the holder's background on again; it must stay off so that the page
    // background behind it is repainted.
    holder->setAutoFillBackground(false);
    layout->addWidget(content);
    layout->addStretch(1);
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
