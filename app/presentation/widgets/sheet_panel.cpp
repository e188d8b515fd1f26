#include "presentation/widgets/sheet_panel.h"

#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/kit.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace kav::app {

namespace {

// A vertical scroll view as tall as its content, which may be squeezed down to nothing when the
// sheet has less room; its height follows the width like the content's does.
class SheetScrollArea : public QScrollArea {
public:
    explicit SheetScrollArea(QWidget *content, QWidget *parent) : QScrollArea(parent)
    {
        setFocusPolicy(Qt::NoFocus); // Tab goes to the controls in it

        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setWidgetResizable(true);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        setAutoFillBackground(false);
        followBrightness(this, [this] { restyle(); });
        if (content) {
            setWidget(content);
            // setWidget() turns the content's background on; the panel's surface shows through instead.
            content->setAutoFillBackground(false);
        }
        viewport()->setAutoFillBackground(false);
    }

    bool hasHeightForWidth() const override { return widget() && widget()->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return widget() ? widget()->heightForWidth(width) : 0; }
    QSize sizeHint() const override
    {
        if (!widget())
            return {0, 0};
        return widget()->sizeHint().expandedTo(widget()->minimumSizeHint());
    }
    QSize minimumSizeHint() const override { return {0, 0}; }

private:
    // The slim bar without arrows of the page scroll areas, in the muted ink of the brightness in
    // force (nothing is filled behind the body).
    void restyle() { verticalScrollBar()->setStyleSheet(scrollBarStyleSheet(mutedInk())); }
};

} // namespace

// ------------------------------------------------------------------------------------------- SheetFrame

SheetFrame::SheetFrame(const QString &title, QWidget *leading, QWidget *body, QWidget *parent)
    : QWidget(parent), m_title(title), m_leading(leading), m_body(body)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kHorizontalInset, kVerticalInset, kHorizontalInset, kVerticalInset);
    column->setSpacing(0);

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(0);
    if (m_leading) {
        titleRow->addWidget(m_leading, 0, Qt::AlignVCenter);
        titleRow->addSpacing(kLeadingGap);
    }
    m_titleLabel = new BrandTextLabel(title, BrandText::h2(AppTheme::onSurface(this), kTitleSize), this);
    m_titleLabel->setObjectName(QStringLiteral("sheetTitle"));
    m_titleLabel->setWordWrap(true);
    m_titleLabel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    titleRow->addWidget(m_titleLabel, 1);
    column->addLayout(titleRow);
    column->addSpacing(kTitleGap);

    m_scroll = new SheetScrollArea(m_body, this);
    m_scroll->setObjectName(QStringLiteral("sheetBody"));
    column->addWidget(m_scroll, 1);
    column->addSpacing(kButtonsGap);

    m_buttonRow = new QHBoxLayout;
    m_buttonRow->setContentsMargins(0, 0, 0, 0);
    m_buttonRow->setSpacing(kButtonSpacing);
    column->addLayout(m_buttonRow);

    followBrightness(this, [this] { refreshInks(); });
}

QPushButton *SheetFrame::makeTextButton(const QString &label, QWidget *parent)
{
    auto *button = new QPushButton(label, parent);
    button->setProperty(AppTheme::variantProperty, QStringLiteral("text"));
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return button;
}

void SheetFrame::addButton(QWidget *button)
{
    m_buttonRow->addWidget(button, 1);
}

void SheetFrame::closeSheet(std::optional<QVariant> value)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    // Only close the route this panel lies in, never a route above it.
    QWidget *top = navigator->topRouteWidget();
    if (top && (top == this || top->isAncestorOf(this)))
        navigator->pop(std::move(value));
}

void SheetFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(topRoundedPath(QRectF(rect()), kTopRadius), AppTheme::themeOf(this).scheme.surface);
}

void SheetFrame::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshInks();
    QWidget::changeEvent(event);
}

void SheetFrame::refreshInks()
{
    const QColor ink = AppTheme::onSurface(this);
    if (m_titleLabel->textStyle().color != ink)
        m_titleLabel->setStyle(BrandText::h2(ink, kTitleSize));
    update();
}

// ------------------------------------------------------------------------------------------- SheetPanel

SheetPanel::SheetPanel(SheetPanelArgs args, QWidget *parent)
    : SheetFrame(args.title, args.leading, args.body, parent), m_onPrimary(std::move(args.onPrimary)),
      m_destructive(args.destructive)
{
    if (args.secondaryLabel) {
        m_secondary = makeTextButton(*args.secondaryLabel, this);
        m_secondary->setObjectName(QStringLiteral("sheetSecondaryButton"));
        connect(m_secondary, &QPushButton::clicked, this, [this] { closeSheet(); });
        buttonRow()->addWidget(m_secondary, 1);
    }
    if (m_destructive) {
        auto *danger = new QPushButton(args.primaryLabel, this);
        danger->setCursor(Qt::PointingHandCursor);
        danger->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(danger, &QPushButton::clicked, this, [this] { primaryPressed(); });
        m_primary = danger;
    } else {
        m_primary = new BrandButton(
            args.primaryLabel, [this] { primaryPressed(); }, BrandButtonVariant::primary, true, this);
    }
    m_primary->setObjectName(QStringLiteral("sheetPrimaryButton"));
    buttonRow()->addWidget(m_primary, 1);
    refreshInks();
}

void SheetPanel::refreshInks()
{
    SheetFrame::refreshInks();
    if (!m_destructive || !m_primary)
        return;
    const TextStyle text = AppTheme::themeOf(this).elevatedButton.text;
    m_primary->setFont(text.font());
    m_primary->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; color: %2; border: none;"
                       " border-radius: 14px; padding: 14px 0px; }")
            .arg(Brand::danger().name(QColor::HexArgb), Brand::onDanger().name(QColor::HexArgb)));
}

void SheetPanel::primaryPressed()
{
    // Close first; the action runs once the sheet is gone from the route stack.
    const auto action = m_onPrimary;
    closeSheet();
    if (action)
        action();
}

} // namespace kav::app
