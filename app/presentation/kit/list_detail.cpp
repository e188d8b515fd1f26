#include "presentation/kit/list_detail.h"

#include "core/async.h"
#include "presentation/kit/layout.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/pressable.h"

#include <QBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>

namespace kav::app {

namespace {

class RowButton : public Pressable {
public:
    RowButton(QWidget *content, std::function<void()> onTap) : Pressable(std::move(onTap))
    {
        setFocusPolicy(Qt::StrongFocus);
        setCornerRadius(Space::md);
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(Space::md, Space::sm, Space::md, Space::sm);
        layout->addWidget(content);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }
    QSize minimumSizeHint() const override { return layout()->minimumSize(); }
};

} // namespace

Pressable *listRow(const ListRow &row, std::function<void()> onTap)
{
    QList<Item> items;
    const QColor colour = row.colour.isValid() ? row.colour : AppColors::accentInk();
    items << (row.icon.isEmpty() ? severityDot(colour) : iconTile(row.icon, colour, IconSize::medium));
    QList<Item> texts{text(row.title, TextRole::strong, Ink::normal, Wrap::oneLine)};
    if (!row.subtitle.isEmpty())
        texts << text(row.subtitle, TextRole::label, Ink::muted, Wrap::oneLine);
    items << fill(column(Gap::xxs, texts));
    if (!row.badge.isEmpty())
        items << badge(row.badge, colour);
    else if (!row.value.isEmpty())
        items << text(row.value, TextRole::strong, Ink::muted, Wrap::oneLine);
    items << icon(QStringLiteral("alt_arrow_right"), IconSize::medium, Ink::muted);
    auto *button = new RowButton(kav::app::row(Gap::md, items), std::move(onTap));
    button->setAccessibleName(row.subtitle.isEmpty() ? row.title
                                                     : row.title + QStringLiteral(", ") + row.subtitle);
    return button;
}

ListDetail::ListDetail(const QString &emptyHint, QWidget *parent)
    : QWidget(parent), m_hint(emptyHint), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(Space::lg);
    m_list = new QWidget;
    m_list->setAttribute(Qt::WA_TranslucentBackground);
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(Space::xs);
    m_listLayout->addStretch();
    m_pane = card(centredText(m_hint, TextRole::body, Ink::muted));
    m_pane->setObjectName(QStringLiteral("detailPane"));
    m_layout->addWidget(m_list, 2, Qt::AlignTop);
    m_layout->addWidget(m_pane, 3, Qt::AlignTop);
    setShown(m_pane, false);
}

void ListDetail::clear()
{
    for (Pressable *row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    m_details.clear();
    m_chosen = -1;
    static_cast<GlassCard *>(m_pane)->setChild(centredText(m_hint, TextRole::body, Ink::muted));
    m_paneDetail = nullptr;
}

void ListDetail::addRow(const ListRow &row, DetailFactory detail)
{
    const int index = int(m_rows.size());
    Pressable *button = listRow(row, [this, index] { activate(index); });
    m_listLayout->insertWidget(index, button);
    m_rows << button;
    m_details << std::move(detail);
}

void ListDetail::activate(int index)
{
    if (index < 0 || index >= m_details.size())
        return;
    m_chosen = index;
    QWidget *detail = m_details.at(index)();
    if (m_wide) {
        static_cast<GlassCard *>(m_pane)->setChild(detail);
        m_paneDetail = detail;
        return;
    }
    startDetached(
        [](QPointer<ListDetail> self, QWidget *content) -> QCoro::Task<> {
            if (!self) {
                delete content;
                co_return;
            }
            co_await showAppSheet(self, padded(content, Insets::all(Gap::xl)), std::nullopt,
                                  QStringLiteral("list_detail"));
        }(QPointer<ListDetail>(this), detail),
        "ListDetail.activate");
}

void ListDetail::placeFor(int width)
{
    const bool wide = width >= wideWidth;
    if (wide == m_wide)
        return;
    m_wide = wide;
    setShown(m_pane, wide);
    // A row chosen while narrow shows in the pane once there is room for it.
    if (wide && m_chosen >= 0 && !m_paneDetail)
        activate(m_chosen);
}

void ListDetail::resizeEvent(QResizeEvent *event)
{
    placeFor(event->size().width());
    QWidget::resizeEvent(event);
}

} // namespace kav::app
