#pragma once
// Layout checks of a shown widget tree at a given size: texts cut instead of elided, wrapped or
// scrolled, and controls clipped by what holds them. A page that is too small for its content must
// scroll it; nothing may be cut in the middle of a line or a button.
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/glass_tab_page.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <algorithm>

namespace kav::test {

namespace detail {

inline QString shownText(const QLabel *label)
{
    if (const auto *brand = qobject_cast<const app::BrandTextLabel *>(label))
        return brand->plainText();
    return label->textFormat() == Qt::RichText ? QString() : label->text();
}

// Whether `widget` is the content of a scroll area (the widget its viewport scrolls).
inline bool isScrolledContent(const QWidget *widget)
{
    const QWidget *viewport = widget->parentWidget();
    const auto *area =
        viewport ? qobject_cast<const QAbstractScrollArea *>(viewport->parentWidget()) : nullptr;
    return area && area->viewport() == viewport;
}

} // namespace detail

// The faults under `root`, one line each:
// - a one-line QLabel narrower than its text: cut without an ellipsis (the kit's painted one-line
//   labels elide and are not QLabels);
// - a wrapped QLabel lower than its lines need at its width: a line cut mid-way;
// - a label or button reaching outside a widget that holds it, up to the content of the scroll area
//   it lies in (there it is shown by scrolling).
inline QStringList cutContent(const QWidget *root)
{
    QStringList faults;
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root) || widget->width() <= 0 || widget->height() <= 0)
            continue;
        const auto *label = qobject_cast<const QLabel *>(widget);
        const auto *button = qobject_cast<const QAbstractButton *>(widget);
        if (!label && !button)
            continue;
        QString name = label ? detail::shownText(label) : button->text();
        if (name.isEmpty() && button)
            name = button->accessibleName();
        if (name.isEmpty())
            continue;
        if (label && !label->wordWrap() && !name.contains(u'\n') &&
            label->contentsRect().width() + 1 < label->fontMetrics().horizontalAdvance(name))
            faults << QStringLiteral("\"%1\" is cut without an ellipsis").arg(name);
        if (label && label->wordWrap() && label->hasHeightForWidth() &&
            label->height() + 1 < label->heightForWidth(label->width()))
            faults << QStringLiteral("\"%1\" is cut mid-line (%2 of %3 px)")
                          .arg(name)
                          .arg(label->height())
                          .arg(label->heightForWidth(label->width()));
        if (button && button->height() + 1 < button->minimumSizeHint().height())
            faults << QStringLiteral("button \"%1\" is squeezed (%2 of %3 px)")
                          .arg(name)
                          .arg(button->height())
                          .arg(button->minimumSizeHint().height());
        for (const QWidget *holder = widget->parentWidget(); holder; holder = holder->parentWidget()) {
            const QRect box(widget->mapTo(holder, QPoint(0, 0)), widget->size());
            if (!holder->rect().adjusted(-1, -1, 1, 1).contains(box)) {
                faults << QStringLiteral("\"%1\" reaches out of its %2")
                              .arg(name, holder->metaObject()->className());
                break;
            }
            if (holder == root || detail::isScrolledContent(holder))
                break;
        }
    }
    return faults;
}

// The faults of a tab page's frame: the bar or one of its tabs reaching out of the page (every tab
// must fit), and, with the bar floating at the foot, the current tab's last card still under the bar
// once its page is scrolled to the end.
inline QStringList tabPageFaults(app::GlassTabPage *page)
{
    QStringList faults;
    QWidget *bar = page->tabBar();
    const QRect barBox(bar->mapTo(page, QPoint(0, 0)), bar->size());
    if (!page->rect().contains(barBox))
        faults << QStringLiteral("the tab bar reaches out of the page");
    for (app::GlassTabItem *item : page->tabItems()) {
        const QRect box(item->mapTo(page, QPoint(0, 0)), item->size());
        if (item->isVisibleTo(page) && !barBox.contains(box))
            faults << QStringLiteral("tab \"%1\" reaches out of the bar").arg(item->label());
    }
    auto *scroll = qobject_cast<QScrollArea *>(page->tab(page->currentIndex()).child);
    if (page->isEmbedded() || !scroll || !scroll->widget())
        return faults;
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    int lowest = 0;
    for (const app::GlassContainer *card : scroll->widget()->findChildren<app::GlassContainer *>()) {
        if (card->isVisibleTo(scroll->widget()))
            lowest = std::max(lowest, card->mapTo(page, QPoint(0, card->height())).y());
    }
    if (lowest > barBox.top())
        faults << QStringLiteral("the last card ends at %1, under the tab bar from %2")
                      .arg(lowest)
                      .arg(barBox.top());
    return faults;
}

} // namespace kav::test
