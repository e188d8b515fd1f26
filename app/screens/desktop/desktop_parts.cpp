#include "screens/desktop/desktop_parts.h"

#include "presentation/icons/icon_set.h"
#include "presentation/kit/layout.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/spinner.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace kav::app::desktop_ui {

namespace {

class EnterPresses : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                static_cast<QAbstractButton *>(watched)->click();
                return true;
            }
        }
        return false;
    }
};

} // namespace

BrandTextLabel *text(const QString &content, const TextStyle &style, bool wrap)
{
    auto *label = new BrandTextLabel(content, style);
    label->setWordWrap(wrap);
    // A rich-text label takes the mouse release of a click that began on it, so a tappable card
    // around it never saw its taps; only a selectable label (see below) takes the mouse.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

TextStyle muted(double size, double opacity)
{
    return BrandText::body(size, AppColors::withOpacity(mutedInk(), opacity));
}

QWidget *row(std::initializer_list<QWidget *> widgets, int stretchAt, int spacing)
{
    auto *holder = new QWidget;
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    int index = 0;
    for (QWidget *widget : widgets) {
        if (widget)
            layout->addWidget(widget, index == stretchAt ? 1 : 0);
        ++index;
    }
    return holder;
}

QWidget *column(std::initializer_list<QWidget *> widgets, int spacing)
{
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget *widget : widgets)
        if (widget)
            layout->addWidget(widget);
    return holder;
}

QWidget *gap(int height)
{
    auto *spacer = new QWidget;
    spacer->setFixedHeight(height);
    return spacer;
}

GlassCard *card(QWidget *child, std::optional<QColor> tint, bool margin, std::function<void()> onTap)
{
    GlassCard::Params params;
    params.tintColor = tint;
    params.onTap = std::move(onTap);
    if (!margin)
        params.margin = {};
    return new GlassCard(child, params);
}

QWidget *iconTile(const QString &icon, const QColor &color, int box, int size)
{
    GlassContainer::Params params;
    params.tintColor = color;
    const int inset = (box - size) / 2;
    params.padding = {inset, inset, inset, inset};
    auto *tile = new GlassContainer(new DuotoneIcon(icon, size, color), params);
    tile->setFixedSize(box, box);
    return tile;
}

QToolButton *iconButton(const QString &icon, const QString &tooltip, const QColor &ink, int size,
                        std::function<void()> onClick)
{
    auto *button = new QToolButton;
    button->setAutoRaise(true);
    button->setIcon(QIcon(IconSet::pixmap(icon, size, ink, 2.0)));
    button->setIconSize(QSize(size, size));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setCursor(Qt::PointingHandCursor);
    pressOnEnter(button);
    if (onClick)
        QObject::connect(button, &QToolButton::clicked, button, std::move(onClick));
    return button;
}

void pressOnEnter(QAbstractButton *button)
{
    button->installEventFilter(new EnterPresses(button));
}

QWidget *statCard(const QString &label, int value, const QColor &color)
{
    GlassContainer::Params params;
    params.padding = {Space::lg, Space::lg, Space::lg, Space::lg};
    auto *number = text(QString::number(value), BrandText::heading(TypeSize::display, color));
    number->setObjectName(label);
    return new GlassContainer(column({number, gap(Space::xs), text(label, muted(TypeSize::label))}), params);
}

QWidget *emptyState(const QString &title, const QString &message, const QString &icon)
{
    auto *holder = new QWidget;
    auto *layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, Space::xxxl, 0, Space::xxxl);
    layout->setSpacing(0);
    layout->addWidget(new DuotoneIcon(icon, 48, AppColors::withOpacity(mutedInk(), 0.7)), 0,
                      Qt::AlignHCenter);
    layout->addSpacing(Space::lg);
    auto *titleLabel = text(title, BrandText::title());
    titleLabel->setAlignment(Qt::AlignHCenter);
    layout->addWidget(titleLabel);
    layout->addSpacing(Space::sm);
    auto *messageLabel = text(message, muted(TypeSize::small), true);
    messageLabel->setAlignment(Qt::AlignHCenter);
    layout->addWidget(messageLabel);
    return holder;
}

QWidget *busyIndicator()
{
    auto *spinner = new Spinner(iconPx(IconSize::medium), 2);
    spinner->setAccessibleName(QStringLiteral("Working"));
    return spinner;
}

void clearLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // Out of the tree at once (lookups and the focus chain no longer see it), deleted later
            // (its own click may be running).
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout *child = item->layout()) {
            clearLayout(child);
        }
        delete item;
    }
}

void showNewItems(QLayout *layout)
{
    if (!layout->parentWidget() || !layout->parentWidget()->isVisible())
        return;
    for (int i = 0; i < layout->count(); ++i)
        if (QWidget *widget = layout->itemAt(i)->widget();
            widget && !(widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->isHidden()))
            widget->show();
}

QString persistenceRiskText(std::optional<WindowsItemRisk> risk)
{
    if (!risk)
        return QStringLiteral("INFO");
    if (*risk == WindowsItemRisk::safe)
        return QStringLiteral("CLEAN");
    return label(*risk).toUpper();
}

QColor persistenceTone(bool suspicious)
{
    return suspicious ? argb(Palette::coralRed) : argb(Palette::lime);
}

ExtensionRiskLook extensionRiskLook(SeverityLevel level)
{
    switch (level) {
    case SeverityLevel::critical:
    case SeverityLevel::high:
        return {true, argb(Palette::coralRed)};
    case SeverityLevel::medium:
        return {false, argb(Palette::pink)};
    default:
        return {false, argb(Palette::lime)};
    }
}

} // namespace kav::app::desktop_ui
