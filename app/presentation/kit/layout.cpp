#include "presentation/kit/layout.h"

#include "presentation/kit/color_box.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/kit/text_link_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_badge.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/glass_section_header.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/icon_boxes.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/pressable.h"
#include "presentation/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLayoutItem>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace kav::app {

int px(Gap gap)
{
    switch (gap) {
    case Gap::none:
        return 0;
    case Gap::xxs:
        return Space::xxs;
    case Gap::xs:
        return Space::xs;
    case Gap::sm:
        return Space::sm;
    case Gap::md:
        return Space::md;
    case Gap::lg:
        return Space::lg;
    case Gap::xl:
        return Space::xl;
    case Gap::xxl:
        return Space::xxl;
    case Gap::xxxl:
        return Space::xxxl;
    }
    return 0;
}

namespace {

QMargins marginsOf(const Insets &insets)
{
    return {px(insets.left), px(insets.top), px(insets.right), px(insets.bottom)};
}

QWidget *bare()
{
    auto *widget = new QWidget;
    widget->setAttribute(Qt::WA_TranslucentBackground);
    return widget;
}

void fillBox(QBoxLayout *layout, Gap gap, const QList<Item> &items)
{
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(px(gap));
    for (const Item &item : items) {
        if (item.widget)
            layout->addWidget(item.widget, item.stretch, item.alignment);
        else
            layout->addStretch(item.stretch);
    }
}

} // namespace

double typeSize(TextRole role)
{
    switch (role) {
    case TextRole::micro:
        return TypeSize::micro;
    case TextRole::caption:
        return TypeSize::caption;
    case TextRole::label:
    case TextRole::mono:
        return TypeSize::label;
    case TextRole::small:
        return TypeSize::small;
    case TextRole::body:
    case TextRole::strong:
        return TypeSize::body;
    case TextRole::bodyLarge:
    case TextRole::title:
        return TypeSize::bodyLarge;
    case TextRole::pageTitle:
        return TypeSize::pageTitle;
    case TextRole::heading:
        return TypeSize::heading;
    case TextRole::display:
        return TypeSize::display;
    }
    return TypeSize::body;
}

Ink Ink::custom(std::function<QColor()> colour)
{
    Ink ink;
    ink.m_custom = std::move(colour);
    return ink;
}

Ink Ink::fixed(const QColor &colour)
{
    return custom([colour] { return colour; });
}

QColor Ink::colour() const
{
    if (m_custom)
        return m_custom();
    switch (m_kind) {
    case normal:
        return surfaceInk();
    case muted:
        return mutedInk();
    case faint:
        return AppColors::withOpacity(mutedInk(), 0.7);
    case accent:
    case success:
        return AppColors::accentInk();
    case danger:
        return AppColors::errorInk();
    case warning:
        return AppColors::amberInk();
    case secondary:
        return AppColors::secondaryInk();
    }
    return surfaceInk();
}

TextStyle textStyle(TextRole role, const Ink &ink)
{
    const double size = typeSize(role);
    const QColor colour = ink.colour();
    switch (role) {
    case TextRole::strong:
        return BrandText::body(size, colour, 600);
    case TextRole::title:
    case TextRole::pageTitle:
        return BrandText::title({colour, size});
    case TextRole::heading:
    case TextRole::display:
        return BrandText::heading(size, colour);
    case TextRole::mono:
        return BrandText::mono(size, colour);
    default:
        return BrandText::body(size, colour);
    }
}

QWidget *text(const QString &value, TextRole role, Ink ink, Wrap wrap)
{
    auto style = [role, ink] { return textStyle(role, ink); };
    if (wrap == Wrap::wrap) {
        auto *label = new BrandTextLabel;
        label->setWordWrap(true);
        label->setPlainText(value);
        label->setStyleFunction(std::move(style));
        return label;
    }
    auto *label = new TextLabel(value);
    followBrightness(label, [label, style] { label->setStyle(style()); });
    return label;
}

QWidget *centredText(const QString &value, TextRole role, Ink ink)
{
    auto *label = static_cast<BrandTextLabel *>(text(value, role, std::move(ink)));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

Item stretch(int factor)
{
    return Item(nullptr, factor);
}

QWidget *column(Gap gap, std::initializer_list<Item> items)
{
    return column(gap, QList<Item>(items));
}

QWidget *column(Gap gap, const QList<Item> &items)
{
    QWidget *box = bare();
    fillBox(new QVBoxLayout(box), gap, items);
    return box;
}

QWidget *flow(Gap gap, const QList<QWidget *> &widgets)
{
    QWidget *box = bare();
    auto *layout = new FlowLayout(box, px(gap));
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    return box;
}

FlowLayout::FlowLayout(QWidget *parent, int spacing) : QLayout(parent), m_gap(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // The widest item: below that nothing can be laid out without cutting.
    QSize size;
    for (const QLayoutItem *item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // Everything on one line.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += (width > 0 ? m_gap : 0) + hint.width();
        height = std::max(height, hint.height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    QList<QLayoutItem *> line;
    int lineWidth = 0;
    int lineHeight = 0;
    int y = area.y();
    const auto place = [&] {
        int x = area.x();
        for (QLayoutItem *item : line) {
            const QSize hint = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
            if (apply)
                item->setGeometry(QRect(QPoint(x, y + (lineHeight - hint.height()) / 2), hint));
            x += hint.width() + m_gap;
        }
        y += lineHeight;
    };
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const int width = std::min(item->sizeHint().width(), std::max(area.width(), 0));
        if (!line.isEmpty() && lineWidth + m_gap + width > area.width()) {
            place();
            y += m_gap;
            line.clear();
            lineWidth = 0;
            lineHeight = 0;
        }
        lineWidth += (line.isEmpty() ? 0 : m_gap) + width;
        lineHeight = std::max(lineHeight, item->sizeHint().height());
        line.append(item);
    }
    if (!line.isEmpty())
        place();
    const QMargins margins = contentsMargins();
    return y - area.y() + margins.top() + margins.bottom();
}

QWidget *row(Gap gap, std::initializer_list<Item> items)
{
    return row(gap, QList<Item>(items));
}

QWidget *row(Gap gap, const QList<Item> &items)
{
    QWidget *box = bare();
    auto *layout = new QHBoxLayout(box);
    QList<Item> centred = items;
    for (Item &item : centred)
        if (item.widget && !(item.alignment & Qt::AlignVertical_Mask))
            item.alignment |= Qt::AlignVCenter;
    fillBox(layout, gap, centred);
    return box;
}

QWidget *padded(QWidget *content, Insets insets)
{
    QWidget *box = bare();
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(marginsOf(insets));
    layout->addWidget(content);
    return box;
}

GlassCard *card(QWidget *content, Gap padding, std::function<void()> onTap, const QColor &tint)
{
    GlassCard::Params params;
    if (tint.isValid())
        params.tintColor = tint;
    params.padding = marginsOf(Insets::all(padding));
    params.margin = QMargins();
    params.onTap = std::move(onTap);
    return new GlassCard(content, params);
}

QWidget *statRow(const QList<Stat> &stats)
{
    QList<Item> items;
    for (const Stat &stat : stats)
        items << fill(column(Gap::xxs, {text(stat.value, TextRole::display, stat.ink, Wrap::oneLine),
                                        text(stat.label, TextRole::label, Ink::muted, Wrap::oneLine)}));
    return row(Gap::md, items);
}

QWidget *sectionHeader(const QString &title, QWidget *trailing)
{
    auto *header = new GlassSectionHeader(title);
    if (!trailing)
        return header;
    return row(Gap::sm, {fill(header), aligned(trailing, Qt::AlignBottom)});
}

QWidget *headingLine(const QString &iconName, const QString &title, TextRole role, Ink iconInk)
{
    QList<Item> items;
    if (!iconName.isEmpty())
        items << icon(iconName, role == TextRole::heading ? IconSize::large : IconSize::medium, iconInk);
    items << fill(text(title, role));
    return row(Gap::sm, items);
}

QWidget *badge(const QString &label, const QColor &colour)
{
    return new GlassBadge(label, colour, TypeSize::caption);
}

double iconPx(IconSize size)
{
    switch (size) {
    case IconSize::small:
        return 16;
    case IconSize::medium:
        return 20;
    case IconSize::large:
        return 24;
    case IconSize::xlarge:
        return 32;
    case IconSize::hero:
        return 56;
    }
    return 20;
}

QWidget *icon(const QString &name, IconSize size, Ink ink)
{
    auto *widget = new DuotoneIcon(name, iconPx(size), ink.colour());
    followBrightness(widget, [widget, ink] { widget->setColor(ink.colour()); });
    return widget;
}

QWidget *iconTile(const QString &name, const QColor &colour, IconSize size)
{
    const double glyph = iconPx(size);
    return new GlassSvgIconBox(name, colour, glyph * 2, glyph);
}

QWidget *iconButton(const QString &name, const QString &accessibleName, std::function<void()> onClick,
                    IconSize size, Ink ink)
{
    auto *button = new IconButton(
        name, iconPx(size), [ink] { return ink.colour(); }, std::move(onClick));
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

QWidget *floatingButton(const QString &name, const QString &accessibleName, std::function<void()> onClick)
{
    constexpr int side = 56;
    constexpr double radius = 16;
    auto *button = new IconButton(
        name, 26, [] { return QColor::fromRgba(Palette::nearBlack); }, std::move(onClick));
    button->setFixedSize(side, side);
    button->setCornerRadius(radius);
    button->setBackground([](QPainter &painter, const QRectF &box) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgba(Palette::lime));
        painter.drawRoundedRect(box, radius, radius);
    });
    button->setAccessibleName(accessibleName);
    button->setToolTip(accessibleName);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

QWidget *linkButton(const QString &label, std::function<void()> onClick)
{
    auto *button = new TextLinkButton(label, [] { return textStyle(TextRole::strong, Ink::accent); });
    button->setAccessibleName(label);
    button->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(button, &QAbstractButton::clicked, button, [onClick = std::move(onClick)] {
        if (onClick)
            onClick();
    });
    return button;
}

ProgressBar::ProgressBar(double value, Ink ink, QWidget *parent)
    : QWidget(parent), m_value(std::clamp(value, 0.0, 1.0)), m_ink(std::move(ink))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(Space::sm);
    followBrightness(this, [this] { update(); });
}

void ProgressBar::setValue(double value)
{
    m_value = std::clamp(value, 0.0, 1.0);
    update();
}

QSize ProgressBar::sizeHint() const
{
    return {Space::xxxl * 4, Space::sm};
}

void ProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track = rect();
    const double radius = track.height() / 2;
    painter.setBrush(AppColors::withOpacity(surfaceInk(), 0.08));
    painter.drawRoundedRect(track, radius, radius);
    if (m_value <= 0)
        return;
    QRectF done = track;
    done.setWidth(std::max(track.height(), track.width() * m_value));
    painter.setBrush(m_ink.colour());
    painter.drawRoundedRect(done, radius, radius);
}

ProgressBar *progressBar(double value, Ink ink)
{
    return new ProgressBar(value, std::move(ink));
}

QWidget *severityDot(const QColor &colour)
{
    auto *dot = new ColorBox([colour] { return colour; });
    dot->setFixedSize(Space::sm, Space::sm);
    return dot;
}

void clear(QLayout *layout)
{
    if (!layout)
        return;
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            delete widget;
        else if (QLayout *inner = item->layout())
            clear(inner);
        delete item;
    }
}

Insets Column::pageInsets()
{
    return {Gap::lg, Gap::md, Gap::lg, Gap::xxl};
}

Column::Column(Gap gap, Insets insets, bool roomForTabBar)
{
    m_content = bare();
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(px(gap));
    QMargins margins = marginsOf(insets);
    if (roomForTabBar) // the floating tab bar covers the end of the page
        margins.setBottom(margins.bottom() + GlassTabPage::kBarSpacer);
    m_scroll = makePageScroll(m_content, margins);
}

void Column::add(QWidget *widget, int stretch, Qt::Alignment alignment)
{
    m_layout->addWidget(widget, stretch, alignment);
}

void Column::addStretch()
{
    m_layout->addStretch();
}

void Column::clear()
{
    kav::app::clear(m_layout);
}

int Column::count() const
{
    return m_layout->count();
}

} // namespace kav::app
