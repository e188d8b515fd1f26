#pragma once
// Pieces the intelligence analyst pages share: a row of choices (filters and engines), a label and
// value line of a details panel, and opening a details sheet or dialog from a page that may be gone
// by the time it closes.
#include "presentation/kit/layout.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

namespace kav::app {

// The choices as checkable buttons filling each line before the next, the `selected` one checked; a
// tap picks.
QWidget *choiceRows(const QStringList &labels, const QString &selected, std::function<void(QString)> pick);
// A muted label on the left and its value on the right (wrapped, right-aligned).
QWidget *factLine(const QString &label, const QString &value);
// Opens `content` in a sheet of `height` (share of the window) over `from`'s navigator; deleted when
// `from` is gone already.
void openSheet(QWidget *from, QWidget *content, double height, const QString &name);
// A badge per value, filling each line before the next.
QWidget *badgeRows(const QStringList &values, const QColor &colour);

} // namespace kav::app
