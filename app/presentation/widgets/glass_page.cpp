#include "presentation/widgets/glass_page.h"

#include "presentation/icons/icon_set.h"
#include "presentation/navigation/modal_routes.h"
#include "presentation/navigation/motion.h"
#include "presentation/navigation/navigator.h"
#include "presentation/navigation/snack_bar.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/haptics.h"
#include "presentation/widgets/kit.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace kav::app {

// Sheets and snack bars line up with the content column.
static_assert(SheetRoute::kMaxWidth == GlassPage::maxContentWidth);
static_assert(SnackBarHost::kMaxWidth == GlassPage::maxContentWidth);

namespace {

bool themeEvent(const QEvent *event)
{
    return event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange;
}

} // namespace

// ---- GlassBackButton -----------------------------------------------------------------------------------

GlassBackButton::GlassBackButton(const QString &iconName, std::function<void()> onTap, QWidget *parent)
    : Pressable(std::move(onTap), parent), m_iconName(iconName)
{
    setFeedback(Feedback::shrink);
    setCornerRadius(-1);
    setFixedSize(diameter, diameter);
    setAccessibleName(QStringLiteral("Back"));
    followBrightness(this, [this] { refresh(); });
}

void GlassBackButton::refresh()
{
    const bool isDark = AppTheme::isDark(this);
    m_ink = AppTheme::onSurface(this);
    GlassSurfaceLook look;
    look.decoration = GlassTheme::circularGlassDecoration(isDark);
    // The circle clips its own decoration: the shadow only shows through the glass.
    look.shadowUnderGlass = GlassTheme::shadow(isDark);
    look.backdrop = GlassTheme::blurFilter();
    m_look = std::move(look);
    update();
}

void GlassBackButton::paintFace(QPainter &painter)
{
    m_surface.paint(painter, this, QRectF(0, 0, diameter, diameter), m_look);
    if (m_iconName == QLatin1String("alt_arrow_left")) {
        // The back chevron: 16 tall, a little left of centre so that it looks centred.
        paintChevron(painter, QPointF(diameter / 2.0 - 1, diameter / 2.0), 16, 2.2, Qt::LeftArrow, m_ink);
        return;
    }
    const QPixmap glyph = IconSet::pixmap(m_iconName, iconSize, m_ink, devicePixelRatioF());
    const QSizeF size = glyph.deviceIndependentSize();
    painter.drawPixmap(QPointF((diameter - size.width()) / 2, (diameter - size.height()) / 2), glyph);
}

void GlassBackButton::changeEvent(QEvent *event)
{
    Pressable::changeEvent(event);
    if (themeEvent(event))
        refresh();
}

// ---- GlassTitlePill ------------------------------------------------------------------------------------

class GlassTitlePill::TitleText : public QWidget {
public:
    explicit TitleText(const QString &text, QWidget *parent) : QWidget(parent)
    {
        // Takes whatever width the actions leave.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_line.set(text, TextStyle{Brand::fontSans(), TypeSize::pageTitle, Brand::weight(600), QColor(), -0.3,
                                   std::nullopt}
                             .font());
    }
    void setInk(const QColor &ink)
    {
        m_ink = ink;
        update();
    }
    QString text() const { return m_line.text(); }
    QString shown() { return m_line.shown(width()); }
    QSize sizeHint() const override
    {
        return QSize(int(std::ceil(m_line.naturalWidth())), int(std::ceil(m_line.height())));
    }
    QSize minimumSizeHint() const override { return QSize(0, int(std::ceil(m_line.height()))); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(m_line.font());
        painter.setPen(m_ink);
        painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         m_line.shown(width()));
    }

private:
    ElidedLine m_line;
    QColor m_ink;
};

GlassTitlePill::GlassTitlePill(const QString &title, const QList<QWidget *> &actions, QWidget *parent)
    : QWidget(parent), m_title(new TitleText(title, this)), m_shadow(new GlassShadowCaster(this))
{
    setFixedHeight(pillHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(Space::xl, 0, Space::xl, 0);
    row->setSpacing(0);
    row->addWidget(m_title, 1);
    for (QWidget *action : actions) {
        if (!action)
            continue;
        row->addSpacing(Space::md);
        row->addWidget(action, 0, Qt::AlignVCenter);
    }
    followBrightness(this, [this] { refresh(); });
}

QString GlassTitlePill::title() const
{
    return m_title->text();
}

QString GlassTitlePill::shownTitle() const
{
    return m_title->shown();
}

void GlassTitlePill::refresh()
{
    const bool isDark = AppTheme::isDark(this);
    GlassSurfaceLook look;
    look.decoration.color = GlassTheme::glassColor(isDark);
    look.decoration.borderColor = GlassTheme::glassBorderColor(isDark);
    look.decoration.borderWidth = 1;
    look.decoration.radius = pillRadius;
    look.shadowUnderGlass = GlassTheme::shadow(isDark);
    look.backdrop = GlassTheme::blurFilter();
    m_look = std::move(look);
    m_title->setInk(AppTheme::onSurface(this));
    m_shadow->setShadow(GlassTheme::shadow(isDark), QRectF(rect()), BoxDecoration::Shape::Rectangle,
                        pillRadius);
    update();
}

void GlassTitlePill::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_surface.paint(painter, this, QRectF(rect()), m_look);
}

void GlassTitlePill::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_shadow->setShadow(GlassTheme::shadow(AppTheme::isDark(this)), QRectF(rect()),
                        BoxDecoration::Shape::Rectangle, pillRadius);
}

void GlassTitlePill::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (themeEvent(event))
        refresh();
}

// ---- GlassPage -----------------------------------------------------------------------------------------

GlassPage::GlassPage(const QString &title, QWidget *body, QWidget *parent)
    : GlassPage(title, body, Params{}, parent)
{
}

GlassPage::GlassPage(const QString &title, QWidget *body, const Params &params, QWidget *parent)
    : QWidget(parent), m_title(title), m_body(body), m_embedded(params.embedded), m_onBack(params.onBack)
{
    if (m_embedded) {
        // The body alone: no header, background or floating button of its own.
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        if (m_body)
            layout->addWidget(m_body);
        for (QWidget *action : params.actions)
            delete action;
        delete params.floatingActionButton;
        return;
    }

    m_column = new QWidget(this);
    m_column->setObjectName(QStringLiteral("glassPageColumn"));
    auto *column = new QVBoxLayout(m_column);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header = new QWidget(m_column);
    m_header->setObjectName(QStringLiteral("glassPageHeader"));
    auto *row = new QHBoxLayout(m_header);
    row->setContentsMargins(Space::lg, Space::md, Space::lg, Space::md);
    row->setSpacing(0);
    if (params.showBack) {
        m_back = new GlassBackButton(
            params.backIcon, [this] { goBack(); }, m_header);
        row->addWidget(m_back);
        row->addSpacing(Space::md);
    }
    m_pill = new GlassTitlePill(title, params.actions, m_header);
    // The pill's shadow falls over the top of the body: the column paints it.
    m_pill->shadowCaster()->setHost(m_column);
    row->addWidget(m_pill, 1);
    column->addWidget(m_header);
    if (m_body)
        column->addWidget(m_body, 1);
    else
        column->addStretch(1);

    if (params.floatingActionButton) {
        m_fab = params.floatingActionButton;
        m_fab->setParent(this);
        m_fab->raise();
    }
    followBrightness(this, [this] { refresh(); });
}

void GlassPage::keyPressEvent(QKeyEvent *event)
{
    if (!m_embedded && Navigator::isBackKey(event)) {
        event->accept();
        if (m_back)
            goBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

void GlassPage::goBack()
{
    if (m_onBack) {
        const std::function<void()> onBack = m_onBack;
        onBack();
        return;
    }
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop();
}

void GlassPage::refresh()
{
    if (m_embedded)
        return;
    m_isDark = AppTheme::isDark(this);
    setGlassBackdropSource(this, true, m_isDark);
    update();
}

QSize GlassPage::sizeHint() const
{
    if (m_embedded || !m_column)
        return QWidget::sizeHint();
    QSize hint = m_column->sizeHint();
    hint.setWidth(std::min(hint.width(), maxContentWidth));
    return hint;
}

QSize GlassPage::minimumSizeHint() const
{
    if (m_embedded || !m_column)
        return QWidget::minimumSizeHint();
    QSize hint = m_column->minimumSizeHint();
    hint.setWidth(std::min(hint.width(), maxContentWidth));
    return hint;
}

void GlassPage::placeChildren()
{
    if (!m_column)
        return;
    const int w = std::min(width(), maxContentWidth);
    m_column->setGeometry((width() - w) / 2, 0, w, height());
    if (m_fab) {
        const QSize size = m_fab->sizeHint().expandedTo(m_fab->minimumSize()).boundedTo(m_fab->maximumSize());
        // At the foot of the column's right edge, as the tab pages place theirs, not in the window's
        // corner far from the content on a wide window.
        const int right = m_column->geometry().right() + 1;
        m_fab->setGeometry(right - fabMargin - size.width(), height() - fabMargin - size.height(),
                           size.width(), size.height());
        m_fab->raise();
    }
}

void GlassPage::paintEvent(QPaintEvent *event)
{
    if (m_embedded)
        return;
    QPainter painter(this);
    painter.fillRect(event->rect(), pageBaseColor(m_isDark));
}

void GlassPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChildren();
}

void GlassPage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (themeEvent(event))
        refresh();
}

} // namespace kav::app
