#pragma once
// Layout checks of a shown widget tree at a given size: texts cut instead of elided, wrapped or
// scrolled, and controls clipped by what holds them. A page that is too small for its content must
// scroll it; nothing may be cut in the middle of a line or a button.
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/glass_tab_page.h"
#include "support/cut_content.h"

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

} // namespace detail

// The faults of cutContent(), with the kit's brand labels measured by their plain text.
inline QStringList cutContent(const QWidget *root)
{
    return cutContent(root, detail::shownText);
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
