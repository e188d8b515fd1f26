#pragma once
// The pieces the link protection and QR scanner screens share, built on the screen kit: the verdict
// card's head, threat list and tip, the risk row, the verdict badge, the history row, the statistics
// card, the check form's card, the history header and the sheet surface. They draw what they are given
// and call the callbacks they are given; none reads a provider.
#include "presentation/kit/layout.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kav::app {

// The age of a history time: "Just now", "5m ago", "3h ago", "2d ago", then the date as
// day/month/year without leading zeros.
QString historyAgeText(const QDateTime &then, const QDateTime &now);
// A risk share 0..1: error ink from 0.7, amber ink from 0.2, else the accent ink.
QColor riskColor(double share);
// "Risk Score:", a bar filled to `share` and the whole percentage, in the risk colour.
QWidget *riskRow(double share);

// A tinted pill holding an optional icon and `label`, both in `ink`, over `colour`.
QWidget *verdictPill(const QString &icon, const QString &label, const QColor &colour, const QColor &ink,
                     TextRole role = TextRole::label);

// A verdict card's head: `leading` (an icon or a tile), the title over the subtitle, `trailing` (a pill).
QWidget *verdictHead(QWidget *leading, const QString &title, const QString &subtitle, QWidget *trailing);

// One line of a threat list: its text, after a dot in `dot` (a "• " bullet without one).
struct ThreatLine {
    QString text;
    std::optional<QColor> dot;
};
// The threats of a verdict in a box tinted with `tint`: the danger icon and `countText`, then the lines.
QWidget *threatsBox(const QString &countText, const QList<ThreatLine> &lines, const QColor &tint,
                    const QString &name);
// A recommendation after a light bulb.
QWidget *tipLine(const QString &tip);

// One row of a history list, as a glass card (tappable with `onTap`).
struct HistoryRow {
    QString name;         // the card's object name
    QColor status;        // the circle's tint and the icon's ink
    bool pending = false; // a spinner in the circle instead of `icon`
    QString icon;
    QString title;
    QDateTime when;
    QWidget *pill = nullptr; // shown after the texts when not pending
    std::function<void()> onTap;
    std::function<void()> onDelete; // "Remove" shows when set and not pending
};
QWidget *historyRow(const HistoryRow &row);

// A statistics card: an accent tile beside a title and a subtitle, the figures side by side (each
// centred over its caption), then `extra` when given.
struct Figure {
    QString label;
    QString value;
    Ink ink;
};
QWidget *statisticsCard(const QString &name, const QString &icon, const QString &title,
                        const QString &subtitle, const QList<Figure> &figures, QWidget *extra = nullptr);

// A check form's card: a title, a hint, the field and the button.
QWidget *checkFormCard(const QString &name, const QString &title, const QString &hint, QWidget *field,
                       QWidget *button);

// The head of a history list: the count (named "historyCount") and an optional action at its end.
QWidget *historyHeader(const QString &countText, QWidget *action);

// Makes `content` the one child of `owner`, edge to edge (a display widget around its card).
void fillWith(QWidget *owner, QWidget *content);

// `content` on the theme's surface with rounded top corners, for a bottom sheet whose content is a
// plain (transparent) box: without it the page behind shows through the sheet.
QWidget *sheetSurface(QWidget *content);

// Enables or disables `button`. A button disabled while it holds the keyboard focus hands the focus to
// `keeper` (the field it acts on): left to itself the focus would move on to the next widget in the
// chain, often the page's Back button, where the next Space or Enter would leave the page.
void setEnabledKeepingFocus(QWidget *button, bool enabled, QWidget *keeper);

} // namespace kav::app
