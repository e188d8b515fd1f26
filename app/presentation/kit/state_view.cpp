#include "presentation/kit/state_view.h"

#include "presentation/kit/layout.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/spinner.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kav::app {

QString viewStateName(ViewState state)
{
    switch (state) {
    case ViewState::loading:
        return QStringLiteral("loading");
    case ViewState::empty:
        return QStringLiteral("empty");
    case ViewState::error:
        return QStringLiteral("error");
    case ViewState::unavailable:
        return QStringLiteral("unavailable");
    case ViewState::content:
        return QStringLiteral("content");
    }
    return {};
}

namespace {

// A centred column for the non-content states, padded so that it reads as a notice inline and sits
// in the middle of a page body. A wrapped text spans the column (it centres its own lines): aligned,
// it would be laid out at its one-line width and its further lines cut off in a narrow column.
QWidget *notice(const QList<Item> &items)
{
    QList<Item> centred;
    for (const Item &item : items) {
        const auto *label = qobject_cast<const QLabel *>(item.widget);
        const auto *button = qobject_cast<const BrandButton *>(item.widget);
        const bool spans = (label && label->wordWrap()) || (button && button->expands());
        centred << Item(item.widget, 0, spans ? Qt::Alignment() : Qt::AlignHCenter);
    }
    return padded(column(Gap::md, centred), Insets::symmetric(Gap::xxxl, Gap::xxl));
}

QWidget *actionButton(const QString &label, std::function<void()> run, const QString &name, bool fullWidth)
{
    auto *button = new BrandButton(label, std::move(run), BrandButtonVariant::secondary, fullWidth);
    button->setObjectName(name);
    button->setAccessibleName(label);
    return button;
}

} // namespace

StateView::StateView(QWidget *parent) : QWidget(parent), m_layout(new QVBoxLayout(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    showLoading();
}

void StateView::setState(ViewState state, const QString &message, QWidget *body, const QString &title)
{
    const bool changed = state != m_state || message != m_message || title != m_title;
    m_state = state;
    m_message = message;
    m_title = title;
    if (m_body) {
        m_layout->removeWidget(m_body);
        m_body->deleteLater();
        m_body->hide();
    }
    m_body = body;
    m_content = state == ViewState::content ? body : nullptr;
    m_layout->addWidget(body);
    if (changed)
        Q_EMIT stateChanged();
}

void StateView::showLoading(const QString &message)
{
    auto *spinner = new Spinner(iconPx(IconSize::xlarge), 3);
    spinner->setObjectName(QStringLiteral("stateSpinner"));
    QList<Item> items;
    items << spinner;
    if (!message.isEmpty())
        items << centredText(message, TextRole::small, Ink::muted);
    setState(ViewState::loading, message, notice(items));
}

void StateView::showEmpty(const QString &iconName, const QString &title, const QString &message,
                          Action action)
{
    const Ink faded = Ink::custom([] { return AppColors::withOpacity(mutedInk(), 0.5); });
    QList<Item> items;
    items << icon(iconName, IconSize::hero, faded) << centredText(title, TextRole::heading, Ink::muted);
    if (!message.isEmpty())
        items << centredText(message, TextRole::body, Ink::muted);
    if (action.run)
        items << actionButton(action.label, std::move(action.run), QStringLiteral("stateAction"),
                              action.fullWidth);
    setState(ViewState::empty, message.isEmpty() ? title : message, notice(items), title);
}

void StateView::showError(const QString &message, std::function<void()> retry, const QString &title)
{
    showError(message, Action{tr("Retry"), std::move(retry)}, title);
}

void StateView::showError(const QString &message, Action action, const QString &title)
{
    QList<Item> items;
    items << icon(QStringLiteral("danger_circle"), IconSize::xlarge, Ink::danger);
    // Under a title the message is its explanation, in the muted ink like the other states' texts.
    if (title.isEmpty())
        items << centredText(message, TextRole::body, Ink::danger);
    else
        items << centredText(title, TextRole::title, Ink::danger)
              << centredText(message, TextRole::body, Ink::muted);
    if (action.run)
        items << actionButton(action.label, std::move(action.run), QStringLiteral("stateRetry"),
                              action.fullWidth);
    setState(ViewState::error, message, notice(items), title);
}

void StateView::showUnavailable(const QString &reason, const QString &title, const QString &iconName)
{
    const QString heading = title.isEmpty() ? tr("Not available on this system") : title;
    setState(ViewState::unavailable, reason,
             notice({icon(iconName.isEmpty() ? QStringLiteral("info_circle") : iconName, IconSize::xlarge,
                          Ink::warning),
                     centredText(heading, TextRole::title, Ink::warning),
                     centredText(reason, TextRole::body, Ink::muted)}),
             heading);
}

void StateView::showContent(QWidget *content)
{
    setState(ViewState::content, {}, content);
}

} // namespace kav::app
