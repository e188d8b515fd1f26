#pragma once
// Pieces the enterprise console's screens share: the snack bar of a provider's notice, the state of
// a tab while its provider loads or failed, a box of label and value lines, and a detail sheet.
#include "presentation/kit/layout.h"
#include "providers/enterprise_loads.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace kav::app {

namespace console {

// Shows `text` in a snack bar on the navigator around `context`: lime for a success, coral red for
// a failure, the raised surface otherwise.
void showNotice(const QWidget *context, const QString &text, enterprise::NoticeTone tone);

// A state view in the loading state, or in the error state under `title` with "Retry" running `retry`.
QWidget *loadingView();
QWidget *failedView(const QString &title, const QString &message, std::function<void()> retry);
QWidget *emptyView(const QString &icon, const QString &title, const QString &message);

// Fills `column` with the loading view while `provider` loads, or with its failure (titled
// `failureTitle`, "Retry" running `retry`); true when it did, so the tab shows nothing else.
template<class P>
bool addLoadState(Column &column, const P &provider, const QString &failureTitle, std::function<void()> retry)
{
    if (provider.isLoading()) {
        column.add(loadingView());
        return true;
    }
    if (provider.error()) {
        column.add(failedView(failureTitle, *provider.error(), std::move(retry)));
        return true;
    }
    return false;
}

// Label and value lines in a glass container: the label muted at the left, the value at the right.
QWidget *labelledValues(const QList<std::pair<QString, QString>> &lines);
// A line with a check mark before its text (conditions, requirements, features).
QWidget *checkedLine(const QString &value);
// A wrapping group of badges.
QWidget *badgeFlow(const QList<std::pair<QString, QColor>> &badges);

// Opens `items` (taken over) in a scrolling bottom sheet over `screen`, `heightFactor` of the window,
// padded like every sheet of the console.
void openSheet(QWidget *screen, const QList<QWidget *> &items, qreal heightFactor, const QString &routeName);

// A tap that first closes the sheet `inside` lies in, then runs `action` (a sheet's action button).
std::function<void()> closeSheetThen(std::shared_ptr<QPointer<QWidget>> inside, std::function<void()> action);

// Opens `panel` (a SheetPanel, taken over) as a dialog over `screen`.
void openDialog(QWidget *screen, QWidget *panel, const QString &routeName);

// The card texts of a record: a title over one line of detail.
QWidget *titleBlock(const QString &title, const QString &subtitle, int subtitleLines = 1);

} // namespace console
} // namespace kav::app
