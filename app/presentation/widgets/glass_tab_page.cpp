#include "presentation/widgets/glass_tab_page.h"

#include "presentation/icons/icon_set.h"
#include "presentation/navigation/motion.h"
#include "presentation/navigation/snack_bar.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/theme/glass_theme.h"
#include "presentation/widgets/glass_page.h"
#include "presentation/widgets/glass_surface.h"
#include "presentation/widgets/haptics.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/pressable.h"

#include <QApplication>
#include <QEasingCurve>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace kav::app {

namespace {

const QString kDefaultSearchHint = QStringLiteral("Search...");

void paintIcon(QPainter &p, const QWidget *widget, const QString &name, double size, const QColor &color,
               const QPointF &center)
{
    const QPixmap glyph = IconSet::pixmap(name, size, color, widget->devicePixelRatioF());
    if (glyph.isNull())
        return;
    const QSizeF s = glyph.deviceIndependentSize();
    p.drawPixmap(QPointF(center.x() - s.width() / 2, center.y() - s.height() / 2), glyph);
}

// Enter, Return or Space, not repeated: the keys that press a control.
bool isActivationKey(const QKeyEvent *event)
{
    const int key = event->key();
    return !event->isAutoRepeat() && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space);
}

QColor inkAlpha(const QWidget *widget, int alpha)
{
    return AppColors::withAlpha(AppTheme::onSurface(widget), alpha);
}

// A tap: the left button pressed on a widget and released inside it. notePress() on the press,
// isTapRelease() on the release; both accept the event.
void notePress(QMouseEvent *event, bool &pressed)
{
    pressed = event->button() == Qt::LeftButton;
    event->accept();
}

bool isTapRelease(const QWidget *widget, QMouseEvent *event, bool &pressed)
{
    const bool tap =
        pressed && event->button() == Qt::LeftButton && widget->rect().contains(event->position().toPoint());
    pressed = false;
    event->accept();
    return tap;
}

// The search text field: no frame, no fill, the ink at 16 px, the hint in the ink at alpha 100.
class SearchLineEdit : public QLineEdit {
public:
    explicit SearchLineEdit(QWidget *parent) : QLineEdit(parent)
    {
        setFrame(false);
        setAttribute(Qt::WA_MacShowFocusRect, false);
        setTextMargins(0, 0, 0, 0);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        refresh();
    }

    void refresh()
    {
        QFont font = TextStyle{Brand::fontSans(), 16, 400, QColor(), std::nullopt, std::nullopt}.font();
        setFont(font);
        const QColor ink = AppTheme::onSurface(this);
        setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0px;"
                                     " color: %1; }")
                          .arg(ink.name(QColor::HexArgb)));
        QPalette pal = palette();
        pal.setColor(QPalette::Text, ink);
        pal.setColor(QPalette::PlaceholderText, inkAlpha(this, 100));
        setPalette(pal);
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QLineEdit::changeEvent(event);
        if (event->type() == QEvent::PaletteChange && !m_refreshing) {
            m_refreshing = true;
            refresh();
            m_refreshing = false;
        }
    }

private:
    bool m_refreshing = false;
};

} // namespace

// ----------------------------------------------------------------------------------------- shadows

struct ShadowShape {
    std::optional<BoxShadow> shadow;
    BoxDecoration::Shape shape = BoxDecoration::Shape::Rectangle;
    double radius = 0;
};

// A glass part of the bar whose outer shadow is cast by a ShadowProxy in the tab body: the bar is
// only as tall as its parts, so a shadow painted by the bar itself would be cut off at its edges.
// The glass face and the shadow are made anew when the brightness, the size or the palette changes.
class ShadowedPart : public QWidget {
public:
    explicit ShadowedPart(QWidget *parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        followBrightness(this, [this] { refresh(); });
    }

    virtual ShadowShape shadowShape() const = 0;
    std::function<void()> onShadowChanged;

    void refresh()
    {
        m_surface.invalidate();
        emitShadowChanged();
        update();
    }

protected:
    void emitShadowChanged()
    {
        if (onShadowChanged)
            onShadowChanged();
    }
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        refresh();
    }
    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            refresh();
    }

    GlassSurface m_surface;
};

// Mouse-transparent stand-in laid over a bar part, child of the tab body, casting the part's shadow
// onto the body (above the pages' background, below every child).
class ShadowProxy : public QWidget {
public:
    ShadowProxy(ShadowedPart *part, QWidget *body) : QWidget(body), m_part(part), m_body(body)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_TranslucentBackground);
        setAttribute(Qt::WA_NoSystemBackground);
        m_caster = new GlassShadowCaster(this);
        for (QWidget *w = part; w && w != body; w = w->parentWidget())
            w->installEventFilter(this);
        part->onShadowChanged = [this] { sync(); };
        lower();
        sync();
    }

    ~ShadowProxy() override
    {
        if (m_part)
            m_part->onShadowChanged = nullptr;
    }

    void sync()
    {
        if (!m_part)
            return;
        const bool shown = m_part->isVisibleTo(m_body);
        setGeometry(QRect(m_part->mapTo(m_body, QPoint(0, 0)), m_part->size()));
        const ShadowShape s = m_part->shadowShape();
        m_caster->setShadow(shown ? s.shadow : std::nullopt, QRectF(QPointF(0, 0), QSizeF(m_part->size())),
                            s.shape, s.radius);
        setVisible(shown);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            sync();
            break;
        default:
            break;
        }
        return false;
    }

private:
    QPointer<ShadowedPart> m_part;
    QWidget *m_body;
    GlassShadowCaster *m_caster;
};

// -------------------------------------------------------------------------------------------- GlassPill

// A glass pill (radius 30): glass fill, border, the glass shadow, the blurred page behind it.
class GlassTabPage::GlassPill : public ShadowedPart {
public:
    explicit GlassPill(QWidget *parent) : ShadowedPart(parent) { setFixedHeight(kBarHeight); }

    ShadowShape shadowShape() const
    {
        return {GlassTheme::shadow(AppTheme::isDark(this)), BoxDecoration::Shape::Rectangle, kPillRadius};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool isDark = AppTheme::isDark(this);
        GlassSurfaceLook look;
        look.decoration.color = GlassTheme::glassColor(isDark);
        look.decoration.borderColor = GlassTheme::glassBorderColor(isDark);
        look.decoration.borderWidth = 1;
        look.decoration.radius = kPillRadius;
        look.backdrop = GlassTheme::blurFilter();
        m_surface.paint(p, this, QRectF(rect()), look);
    }
};

// ------------------------------------------------------------------------------------ GlassCircleButton

// A 60 x 60 glass circle (GlassTheme::circularGlassDecoration) showing one icon; a tap runs onTap.
class GlassTabPage::GlassCircleButton : public ShadowedPart {
public:
    GlassCircleButton(double iconSize, std::function<QString()> icon, std::function<QColor()> color,
                      std::function<void()> onTap, QWidget *parent)
        : ShadowedPart(parent), m_iconSize(iconSize), m_icon(std::move(icon)), m_color(std::move(color)),
          m_onTap(std::move(onTap))
    {
        setFixedSize(kBarHeight, kBarHeight);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
        repaintOnFocusAndHover(this);
    }

    ShadowShape shadowShape() const
    {
        const BoxDecoration d = GlassTheme::circularGlassDecoration(AppTheme::isDark(this));
        std::optional<BoxShadow> shadow;
        if (!d.shadows.isEmpty())
            shadow = d.shadows.first();
        return {shadow, BoxDecoration::Shape::Circle, 0};
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        GlassSurfaceLook look;
        look.decoration = GlassTheme::circularGlassDecoration(AppTheme::isDark(this));
        look.decoration.shadows.clear();
        look.backdrop = GlassTheme::blurFilter();
        m_surface.paint(p, this, QRectF(rect()), look);
        if (underMouse()) {
            p.setPen(Qt::NoPen);
            p.setBrush(inkAlpha(this, 12));
            p.drawEllipse(QRectF(rect()));
        }
        paintIcon(p, this, m_icon(), m_iconSize, m_color(), QRectF(rect()).center());
        if (hasFocus())
            paintFocusRing(p, QRectF(rect()), -1);
    }
    void mousePressEvent(QMouseEvent *event) override { notePress(event, m_pressed); }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (isTapRelease(this, event, m_pressed) && m_onTap)
            m_onTap();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (isActivationKey(event)) {
            event->accept();
            if (m_onTap)
                m_onTap();
            return;
        }
        ShadowedPart::keyPressEvent(event);
    }

private:
    double m_iconSize;
    std::function<QString()> m_icon;
    std::function<QColor()> m_color;
    std::function<void()> m_onTap;
    bool m_pressed = false;
};

// ------------------------------------------------------------------------------------------- PagesView

// The tab pages side by side, one viewport wide each; only tab selection moves them (no dragging).
class GlassTabPage::PagesView : public QWidget {
public:
    PagesView(const QList<GlassTab> &tabs, QWidget *parent) : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        for (const GlassTab &tab : tabs) {
            QWidget *child = tab.child ? tab.child : new QWidget;
            child->setParent(this);
            m_children << child;
        }
        m_animation = new QVariantAnimation(this);
        m_animation->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_position = value.toReal();
            layoutPages();
        });
        layoutPages();
    }

    qreal position() const { return m_position; }

    void animateTo(int index)
    {
        m_animation->stop();
        const int ms = animationMs(std::chrono::milliseconds(kPageAnimationMs));
        if (ms <= 0 || !isVisible()) {
            m_position = index;
            layoutPages();
            return;
        }
        m_animation->setDuration(ms);
        m_animation->setStartValue(m_position);
        m_animation->setEndValue(qreal(index));
        m_animation->start();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        layoutPages();
    }

private:
    void layoutPages()
    {
        const int w = width();
        const int h = height();
        for (int i = 0; i < m_children.size(); ++i) {
            const int x = static_cast<int>(std::lround((i - m_position) * w));
            m_children[i]->setGeometry(x, 0, w, h);
            // Pages wholly out of view are hidden so they neither paint nor take focus.
            m_children[i]->setVisible(x > -w && x < w);
        }
    }

    QList<QWidget *> m_children;
    qreal m_position = 0;
    QVariantAnimation *m_animation = nullptr;
};

// ------------------------------------------------------------------------------------------------ Body

// The tab page's body: the column (header, pages, spacer) with the bar and the floating button laid
// over it when standalone, or the column (bar, header, pages) with the floating button when embedded.
class GlassTabPage::Body : public QWidget {
public:
    Body(bool embedded, QWidget *bar, QWidget *header, QWidget *pages, QWidget *fab, QWidget *parent)
        : QWidget(parent), m_embedded(embedded), m_bar(bar), m_fab(fab)
    {
        setAttribute(Qt::WA_TranslucentBackground);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        if (m_embedded) {
            auto *barBox = new QWidget(this);
            barBox->setObjectName(QStringLiteral("tabBarBox"));
            auto *barLayout = new QVBoxLayout(barBox);
            barLayout->setContentsMargins(16, 4, 16, 12);
            barLayout->setSpacing(0);
            bar->setParent(barBox);
            barLayout->addWidget(bar);
            column->addWidget(barBox);
            if (header)
                column->addWidget(header);
            column->addWidget(pages, 1);
        } else {
            if (header)
                column->addWidget(header);
            column->addWidget(pages, 1);
            column->addSpacing(kBarSpacer);
            bar->setParent(this);
        }
        if (m_fab)
            m_fab->setParent(this);
        placeOverlays();
    }

    // Casts the outer shadow of a glass part of the bar onto this body.
    void castShadowOf(ShadowedPart *part)
    {
        if (part)
            new ShadowProxy(part, this);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        placeOverlays();
    }

private:
    void placeOverlays()
    {
        if (!m_embedded) {
            m_bar->setGeometry(16, height() - 12 - kBarHeight, std::max(0, width() - 32), kBarHeight);
            m_bar->raise();
        }
        if (m_fab) {
            const QSize size =
                m_fab->sizeHint().expandedTo(m_fab->minimumSize()).boundedTo(m_fab->maximumSize());
            const int bottom = m_embedded ? 16 : 88;
            m_fab->setGeometry(width() - 20 - size.width(), height() - bottom - size.height(), size.width(),
                               size.height());
            m_fab->raise();
        }
    }

    bool m_embedded;
    QWidget *m_bar;
    QWidget *m_fab;
};

// -------------------------------------------------------------------------------------------- GlassTabItem

GlassTabItem::GlassTabItem(int index, const QString &label, const QString &icon, QWidget *parent)
    : QWidget(parent), m_index(index), m_label(label), m_icon(icon)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("tabItem_%1").arg(index));
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    repaintOnFocusAndHover(this);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumWidth(2 * kMargin + 8);
    m_animation = new QVariantAnimation(this);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_selection = value.toReal();
        update();
    });
    followBrightness(this, [this] { update(); });
}

void GlassTabItem::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    m_animation->stop();
    const int ms = animationMs(std::chrono::milliseconds(kAnimationMs));
    if (ms > 0 && isVisible()) {
        m_animation->setDuration(ms);
        m_animation->setStartValue(m_selection);
        m_animation->setEndValue(selected ? 1.0 : 0.0);
        m_animation->start();
    } else {
        m_selection = selected ? 1.0 : 0.0;
    }
    update();
}

QColor GlassTabItem::inkColor() const
{
    if (m_selected)
        return AppColors::accentInk();
    return argb(AppColors::isDarkUi() ? 0xFF9A9CA6 : 0xFF5A5C66);
}

void GlassTabItem::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(kMargin, 0, -kMargin, 0);
    if (m_selection > 0) {
        QColor fill = Brand::navActivePill();
        fill.setAlphaF(fill.alphaF() * m_selection);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, kRadius, kRadius);
    }
    if (underMouse() && m_selection < 1) {
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::withOpacity(inkColor(), 0.08));
        p.drawRoundedRect(box, kRadius, kRadius);
    }
    const QColor ink = inkColor();
    TextStyle style{Brand::fontSans(), kLabelSize, m_selected ? 600 : 500, ink, -0.2, std::nullopt};
    const QFont font = style.font();
    const QFontMetricsF metrics(font);
    const double column = kIconSize + kIconGap + metrics.height();
    const double top = box.top() + (box.height() - column) / 2;
    paintIcon(p, this, m_icon, kIconSize, ink, QPointF(box.center().x(), top + kIconSize / 2));
    p.setFont(font);
    p.setPen(ink);
    const QRectF labelBox(box.left() + 2, top + kIconSize + kIconGap, box.width() - 4, metrics.height());
    p.drawText(labelBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
               metrics.elidedText(m_label, Qt::ElideRight, labelBox.width()));
    if (hasFocus())
        paintFocusRing(p, box, kRadius);
}

void GlassTabItem::keyPressEvent(QKeyEvent *event)
{
    if (isActivationKey(event)) {
        event->accept();
        Q_EMIT tapped(m_index);
        return;
    }
    QWidget::keyPressEvent(event);
}

void GlassTabItem::mousePressEvent(QMouseEvent *event)
{
    notePress(event, m_pressed);
}

void GlassTabItem::mouseReleaseEvent(QMouseEvent *event)
{
    if (isTapRelease(this, event, m_pressed))
        Q_EMIT tapped(m_index);
}

// -------------------------------------------------------------------------------------------- GlassTabPage

GlassTabPage::GlassTabPage(const QString &title, QList<GlassTab> tabs, bool showSearch, Options options,
                           QWidget *parent)
    : QWidget(parent), m_title(title), m_tabs(std::move(tabs)), m_showSearch(showSearch),
      m_options(std::move(options))
{
    Q_ASSERT(!m_tabs.isEmpty());
    setAttribute(Qt::WA_TranslucentBackground);

    m_searchAnimation = new QVariantAnimation(this);
    m_searchAnimation->setDuration(kSearchAnimationMs);
    m_searchAnimation->setStartValue(0.0);
    m_searchAnimation->setEndValue(1.0);

    m_pages = new PagesView(m_tabs, nullptr);
    m_pages->setObjectName(QStringLiteral("tabPages"));
    m_bar = buildBar();
    m_body = new Body(m_options.embedded, m_bar, m_options.header, m_pages, m_options.floatingActionButton,
                      nullptr);
    m_body->castShadowOf(m_pill);
    m_body->castShadowOf(m_searchButton);
    m_body->castShadowOf(m_collapsedButton);
    m_body->castShadowOf(m_searchPill);

    GlassPage::Params params;
    params.onBack = m_options.onBack;
    params.actions = m_options.actions;
    params.showBack = m_options.showBack;
    if (m_options.backIcon)
        params.backIcon = *m_options.backIcon;
    params.embedded = m_options.embedded;
    // The floating button is placed by the tab layout, not by the page.
    m_frame = new GlassPage(m_title, m_body, params, this);
    m_frame->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_frame);
    updateBarForm();
}

GlassTabPage::~GlassTabPage() = default;

bool GlassTabPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_frame && event->type() == QEvent::KeyPress && m_searchOpen) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            event->accept();
            toggleSearch();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QWidget *GlassTabPage::tabPill() const
{
    return m_pill;
}
QWidget *GlassTabPage::searchButton() const
{
    return m_searchButton;
}
QWidget *GlassTabPage::collapsedTabButton() const
{
    return m_collapsedButton;
}
QWidget *GlassTabPage::searchFieldPill() const
{
    return m_searchPill;
}
QWidget *GlassTabPage::pagesView() const
{
    return m_pages;
}

QWidget *GlassTabPage::buildBar()
{
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("tabBar"));
    bar->setAttribute(Qt::WA_TranslucentBackground);
    bar->setFixedHeight(kBarHeight);
    // It floats over the foot of the page like the home shell's bar: notices show above it.
    SnackBarHost::keepClearOf(bar);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kBarGap);

    // Closed form: the tab pill (+ the search button).
    m_pill = new GlassPill(bar);
    m_pill->setObjectName(QStringLiteral("tabPill"));
    auto *items = new QHBoxLayout(m_pill);
    items->setContentsMargins(kPillInset, kPillInset, kPillInset, kPillInset);
    items->setSpacing(0);
    for (int i = 0; i < m_tabs.size(); ++i) {
        auto *item = new GlassTabItem(i, m_tabs[i].label, m_tabs[i].icon, m_pill);
        item->setSelected(i == m_currentIndex);
        connect(item, &GlassTabItem::tapped, this, [this](int index) { onTabSelected(index); });
        items->addWidget(item, 1);
        m_items << item;
    }
    row->addWidget(m_pill, 1);

    if (m_showSearch) {
        m_searchButton = new GlassCircleButton(
            24, [] { return QStringLiteral("magnifer"); }, [this] { return AppTheme::onSurfaceMuted(this); },
            [this] { toggleSearch(); }, bar);
        m_searchButton->setObjectName(QStringLiteral("tabSearchButton"));
        m_searchButton->setAccessibleName(QStringLiteral("Search"));
        row->addWidget(m_searchButton);

        // Open form: the collapsed tab button and the search field.
        m_collapsedButton = new GlassCircleButton(
            26, [this] { return m_tabs.at(m_currentIndex).icon; }, [] { return AppColors::accentInk(); },
            [this] { toggleSearch(); }, bar);
        m_collapsedButton->setObjectName(QStringLiteral("tabCollapsedButton"));
        row->addWidget(m_collapsedButton);

        m_searchPill = new GlassPill(bar);
        m_searchPill->setObjectName(QStringLiteral("tabSearchPill"));
        auto *field = new QHBoxLayout(m_searchPill);
        field->setContentsMargins(16, 0, 16, 0);
        field->setSpacing(0);
        // The magnifier only puts the caret in the field; Tab skips it for the field itself.
        auto *magnifier = new IconButton(
            QStringLiteral("magnifer"), 22, [this] { return inkAlpha(this, 150); },
            [this] { m_searchField->setFocus(Qt::MouseFocusReason); }, m_searchPill);
        magnifier->setFocusPolicy(Qt::NoFocus);
        magnifier->setFeedback(Pressable::Feedback::none);
        magnifier->setCursor(Qt::IBeamCursor);
        field->addWidget(magnifier);
        field->addSpacing(12);
        auto *edit = new SearchLineEdit(m_searchPill);
        m_searchField = edit;
        m_searchField->setObjectName(QStringLiteral("tabSearchField"));
        m_searchField->setPlaceholderText(searchHint());
        connect(m_searchField, &QLineEdit::textEdited, this,
                [this](const QString &text) { onSearchEdited(text); });
        field->addWidget(m_searchField, 1);
        m_searchClose = new IconButton(
            QStringLiteral("close_circle"), 22, [this] { return inkAlpha(this, 150); },
            [this] { toggleSearch(); }, m_searchPill);
        m_searchClose->setObjectName(QStringLiteral("tabSearchClose"));
        m_searchClose->setAccessibleName(QStringLiteral("Close search"));
        field->addWidget(m_searchClose);
        row->addWidget(m_searchPill, 1);
        followBrightness(edit, [edit] { edit->refresh(); });
    }
    return bar;
}

void GlassTabPage::updateBarForm()
{
    const bool open = m_showSearch && m_searchOpen;
    m_pill->setVisible(!open);
    if (!m_showSearch)
        return;
    m_searchButton->setVisible(!open);
    m_collapsedButton->setVisible(open);
    m_searchPill->setVisible(open);
    m_collapsedButton->update();
}

QString GlassTabPage::searchHint() const
{
    return m_options.searchHint.value_or(kDefaultSearchHint);
}

QString GlassTabPage::searchText() const
{
    return m_searchField ? m_searchField->text() : QString();
}

void GlassTabPage::animateToTab(int index)
{
    onTabSelected(index);
}

void GlassTabPage::animateToTab(const QPointer<GlassTabPage> &page, int index)
{
    if (page)
        page->animateToTab(index);
}

void GlassTabPage::onTabSelected(int index)
{
    if (index == m_currentIndex || index < 0 || index >= m_tabs.size())
        return;
    Haptics::selectionClick();
    m_currentIndex = index;
    for (GlassTabItem *item : std::as_const(m_items))
        item->setSelected(item->index() == index);
    if (m_collapsedButton)
        m_collapsedButton->update();
    m_pages->animateTo(index);
    Q_EMIT currentIndexChanged(index);
}

void GlassTabPage::toggleSearch()
{
    if (!m_showSearch)
        return;
    m_searchOpen = !m_searchOpen;
    // The keyboard focus in the closing search goes back to the button that opens it again.
    QWidget *focus = QApplication::focusWidget();
    const bool focusInSearch =
        !m_searchOpen && focus && (focus == m_collapsedButton || m_searchPill->isAncestorOf(focus));
    updateBarForm();
    if (focusInSearch)
        m_searchButton->setFocus(Qt::OtherFocusReason);
    m_searchAnimation->stop();
    if (m_searchOpen) {
        m_searchAnimation->setDirection(QAbstractAnimation::Forward);
        m_searchAnimation->setEasingCurve(QEasingCurve::OutCubic);
        m_searchAnimation->start();
        m_searchField->setFocus(Qt::OtherFocusReason);
    } else {
        m_searchAnimation->setDirection(QAbstractAnimation::Backward);
        m_searchAnimation->setEasingCurve(QEasingCurve::InCubic);
        m_searchAnimation->start();
        m_searchField->clearFocus();
        m_searchField->clear();
        reportSearch(QString());
    }
    Haptics::mediumImpact();
    Q_EMIT searchOpenChanged(m_searchOpen);
}

void GlassTabPage::onSearchEdited(const QString &text)
{
    reportSearch(text);
}

void GlassTabPage::reportSearch(const QString &text)
{
    if (m_options.onSearchChanged)
        m_options.onSearchChanged(text);
    Q_EMIT searchChanged(text);
}

} // namespace kav::app
