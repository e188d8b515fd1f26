#pragma once
// Cut texts and clipped controls in a shown widget tree, with Qt's own widgets only, so that a test
// holding the application's window from the loaded module can run it too. A page too small for its
// content must scroll it; nothing may be cut in the middle of a line or a button.
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace kav::test {

using ShownTextOf = QString (*)(const QLabel *);

// The text of a plain label; rich text is not measured.
inline QString plainLabelText(const QLabel *label)
{
    return label->textFormat() == Qt::RichText ? QString() : label->text();
}

namespace detail {

// Whether `widget` is the content of a scroll area (the widget its viewport scrolls).
inline bool isScrolledContent(const QWidget *widget)
{
    const QWidget *viewport = widget->parentWidget();
    const auto *area =
        viewport ? qobject_cast<const QAbstractScrollArea *>(viewport->parentWidget()) : nullptr;
    return area && area->viewport() == viewport;
}

} // namespace detail

// The faults under `root`, one line each (`shownText` gives what a label shows; an empty text is
// not checked):
// - a one-line QLabel narrower than its text: cut without an ellipsis (the kit's painted one-line
//   labels elide and are not QLabels);
// - a wrapped QLabel lower than its lines need at its width: a line cut mid-way;
// - a label or button reaching outside a widget that holds it, up to the content of the scroll area
//   it lies in (there it is shown by scrolling).
inline QStringList cutContent(const QWidget *root, ShownTextOf shownText)
{
    QStringList faults;
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(root) || widget->width() <= 0 || widget->height() <= 0)
            continue;
        const auto *label = qobject_cast<const QLabel *>(widget);
        const auto *button = qobject_cast<const QAbstractButton *>(widget);
        if (!label && !button)
            continue;
        QString name = label ? shownText(label) : button->text();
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

} // namespace kav::test
