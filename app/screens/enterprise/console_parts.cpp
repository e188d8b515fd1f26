#include "screens/enterprise/console_parts.h"

#include "core/async.h"
#include "presentation/kit/state_view.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/glass_card.h"

#include <QPointer>

#include <chrono>

namespace kav::app::console {

void showNotice(const QWidget *context, const QString &text, enterprise::NoticeTone tone)
{
    QColor background;
    switch (tone) {
    case enterprise::NoticeTone::success:
        background = argb(Palette::lime);
        break;
    case enterprise::NoticeTone::failure:
        background = argb(Palette::coralRed);
        break;
    case enterprise::NoticeTone::neutral:
        background = Brand::surface2();
        break;
    }
    showSnackBar(context, text, background, std::chrono::seconds(4),
                 AppColors::resultSnackBarTextColor(background));
}

QWidget *loadingView()
{
    auto *view = new StateView;
    view->showLoading();
    return view;
}

QWidget *failedView(const QString &title, const QString &message, std::function<void()> retry)
{
    auto *view = new StateView;
    view->showError(message, std::move(retry), title);
    return view;
}

QWidget *emptyView(const QString &icon, const QString &title, const QString &message)
{
    auto *view = new StateView;
    view->showEmpty(icon, title, message);
    return view;
}

QWidget *labelledValues(const QList<std::pair<QString, QString>> &lines)
{
    QList<Item> rows;
    for (const auto &[label, value] : lines)
        rows << row(Gap::md, {text(label, TextRole::small, Ink::muted),
                              fill(text(value, TextRole::strong, Ink::normal, Wrap::oneLine))});
    return card(column(Gap::sm, rows), Gap::lg);
}

QWidget *checkedLine(const QString &value)
{
    return row(Gap::sm,
               {aligned(icon(QStringLiteral("check_circle"), IconSize::small, Ink::accent), Qt::AlignTop),
                fill(text(value, TextRole::small))});
}

QWidget *badgeFlow(const QList<std::pair<QString, QColor>> &badges)
{
    // Three to a line, so a long list wraps instead of widening the page.
    QList<Item> lines;
    for (qsizetype start = 0; start < badges.size(); start += 3) {
        QList<Item> line;
        for (qsizetype i = start; i < std::min<qsizetype>(start + 3, badges.size()); ++i)
            line << badge(badges.at(i).first, badges.at(i).second);
        line << stretch();
        lines << row(Gap::xs, line);
    }
    return column(Gap::xs, lines);
}

void openSheet(QWidget *screen, const QList<QWidget *> &items, qreal heightFactor, const QString &routeName)
{
    Column sheet(Gap::md, {Gap::xl, Gap::lg, Gap::xl, Gap::xl}, false);
    for (QWidget *item : items)
        sheet.add(item);
    sheet.addStretch();
    QWidget *content = sheet.widget();
    startDetached(
        [](QPointer<QWidget> self, QWidget *body, qreal factor, QString name) -> QCoro::Task<> {
            if (self)
                co_await showAppSheet(self, body, factor, name);
            else
                delete body;
        }(QPointer<QWidget>(screen), content, heightFactor, routeName),
        "console.openSheet");
}

std::function<void()> closeSheetThen(std::shared_ptr<QPointer<QWidget>> inside, std::function<void()> action)
{
    return [inside, action] {
        if (*inside) {
            if (Navigator *navigator = Navigator::of(*inside))
                navigator->pop();
        }
        action();
    };
}

void openDialog(QWidget *screen, QWidget *panel, const QString &routeName)
{
    startDetached(
        [](QPointer<QWidget> self, QWidget *body, QString name) -> QCoro::Task<> {
            if (self)
                co_await showAppDialog(self, body, name);
            else
                delete body;
        }(QPointer<QWidget>(screen), panel, routeName),
        "console.openDialog");
}

QWidget *titleBlock(const QString &title, const QString &subtitle, int subtitleLines)
{
    QList<Item> items{text(title, TextRole::title, Ink::normal, Wrap::oneLine)};
    if (!subtitle.isEmpty())
        items << text(subtitle, TextRole::label, Ink::muted, subtitleLines > 1 ? Wrap::wrap : Wrap::oneLine);
    return column(Gap::xxs, items);
}

} // namespace kav::app::console
