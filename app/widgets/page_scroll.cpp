#include "widgets/page_scroll.h"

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
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    scroll->setWidget(holder);
    return scroll;
}

} // namespace kav::app
