#include "widgets/screen_boxes.h"

#include "presentation/navigation/navigator.h"
#include "widgets/links/link_parts.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QVBoxLayout>

namespace kav::app {

void refillBox(QWidget *box, QWidget *content)
{
    for (QWidget *child : box->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // Out of the tree at once (a lookup sees only the new content), deleted once its events ran.
        child->hide();
        child->setParent(nullptr);
        child->deleteLater();
    }
    auto *layout = qobject_cast<QVBoxLayout *>(box->layout());
    if (!layout)
        layout = columnIn(box, 0);
    layout->addWidget(content);
}

QWidget *sidewaysStrip(QWidget *content)
{
    auto *strip = new QScrollArea;
    strip->setObjectName(QStringLiteral("sidewaysStrip"));
    // The chips inside are the Tab stops; the strip itself is not one.
    strip->setFocusPolicy(Qt::NoFocus);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Nothing filled behind the chips: the page shows through the strip and its viewport.
    strip->setAutoFillBackground(false);
    strip->viewport()->setAutoFillBackground(false);
    strip->setWidget(content);
    // setWidget() turns the content's background on; the page shows through instead.
    content->setAutoFillBackground(false);
    strip->setFixedHeight(content->sizeHint().height() + strip->horizontalScrollBar()->sizeHint().height() +
                          2);
    strip->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    return strip;
}

void popOnEscape(QWidget *screen)
{
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), screen);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(escape, &QShortcut::activated, screen, [screen] {
        auto *navigator = Navigator::of(screen);
        if (!navigator)
            return;
        QWidget *top = navigator->topRouteWidget();
        if (top && (top == screen || top->isAncestorOf(screen)))
            navigator->pop();
    });
}

} // namespace kav::app
