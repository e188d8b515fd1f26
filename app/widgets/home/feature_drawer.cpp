#include "widgets/home/feature_drawer.h"

#include "presentation/icons/icon_set.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/navigation/motion.h"
#include "presentation/navigation/snack_bar.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/theme/glass_theme.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_section_header.h"
#include "presentation/widgets/glass_surface.h"
#include "presentation/widgets/kit.h"
#include "widgets/home/home_header.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace kav::app {

namespace {

constexpr QRgb kAccent = Palette::lime;

QColor accent(int alpha)
{
    return AppColors::withAlpha(argb(kAccent), alpha);
}

// The accent ink of the entry icons.
QColor entryIconInk()
{
    return AppColors::accentInk();
}

TextStyle drawerText(double size, int weight, const QColor &color, std::optional<double> letterSpacing = {})
{
    TextStyle s = BrandText::body(size, color, weight);
    s.letterSpacing = letterSpacing;
    s.lineHeight.reset();
    return s;
}

// The card at the top: product icon in its tile, "Kavandor" over "Mobile Security Suite".
class DrawerHeaderCard : public QWidget {
public:
    explicit DrawerHeaderCard(QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("drawerHeaderCard"));
        const bool dark = AppColors::isDarkUi();
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(Space::xl, Space::xl, Space::xl, Space::xl);
        row->setSpacing(Space::lg);

        auto *tile = new IconTile;
        auto *icon = new ProductIcon(36, tile);
        icon->move((IconTile::kSide - 36) / 2, (IconTile::kSide - 36) / 2);
        row->addWidget(tile, 0, Qt::AlignVCenter);

        auto *texts = new QVBoxLayout;
        texts->setSpacing(Space::xxs);
        auto *title = new BrandTextLabel(
            QStringLiteral("Kavandor"),
            drawerText(TypeSize::heading, 700,
                       AppTheme::of(dark ? Brightness::Dark : Brightness::Light).scheme.onSurface, -0.5));
        title->setObjectName(QStringLiteral("drawerTitle"));
        auto *subtitle = new BrandTextLabel(QStringLiteral("Mobile Security Suite"),
                                            drawerText(TypeSize::small, 400, mutedInk()));
        subtitle->setObjectName(QStringLiteral("drawerSubtitle"));
        texts->addStretch(1);
        texts->addWidget(title);
        texts->addWidget(subtitle);
        texts->addStretch(1);
        row->addLayout(texts, 1);
    }

    static QColor mutedInk()
    {
        const ColorScheme &scheme = AppTheme::of(AppColors::uiBrightness()).scheme;
        return scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const bool dark = AppColors::isDarkUi();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QLinearGradient fill(box.topLeft(), box.bottomRight());
        fill.setColorAt(0, accent(dark ? 40 : 25));
        fill.setColorAt(1, accent(dark ? 20 : 12));
        painter.setBrush(fill);
        painter.setPen(QPen(accent(dark ? 60 : 40), 1));
        painter.drawRoundedRect(box, 20, 20);
    }

private:
    class IconTile : public QWidget {
    public:
        static constexpr int kSide = 56;
        IconTile() { setFixedSize(kSide, kSide); }

    protected:
        void paintEvent(QPaintEvent *) override
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setBrush(accent(30));
            painter.setPen(QPen(accent(60), 1));
            painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
        }
    };
};

} // namespace

// ---- DrawerItem

DrawerItem::DrawerItem(const DrawerEntry &entry, QWidget *parent) : Pressable({}, parent), m_entry(entry)
{
    setObjectName(QStringLiteral("drawerItem"));
    setText(entry.title);
    setAccessibleName(entry.title);
    setAccessibleDescription(entry.subtitle);
    setCornerRadius(kRadius);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize DrawerItem::sizeHint() const
{
    return {FeatureDrawer::kWidth - 24, kHeight};
}

void DrawerItem::paintFace(QPainter &painter)
{
    const bool dark = AppColors::isDarkUi();
    const ColorScheme &scheme = AppTheme::of(AppColors::uiBrightness()).scheme;
    const QColor ink = scheme.onSurface;
    const QColor muted = scheme.onSurfaceVariant.isValid() ? scheme.onSurfaceVariant : scheme.onSurface;

    const QRectF box = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::withOpacity(ink, 0.04));
    painter.drawRoundedRect(box, kRadius, kRadius);

    const double padding = 12;
    const QRectF tile(padding, (height() - kTile) / 2.0, kTile, kTile);
    painter.setBrush(accent(dark ? 25 : 15));
    painter.drawRoundedRect(tile, kTileRadius, kTileRadius);
    const QPixmap icon = IconSet::pixmap(m_entry.icon, kIconSize, entryIconInk(), devicePixelRatioF());
    if (!icon.isNull()) {
        const QSizeF s = icon.deviceIndependentSize();
        painter.drawPixmap(QPointF(tile.center().x() - s.width() / 2, tile.center().y() - s.height() / 2),
                           icon);
    }

    const double chevronLeft = width() - padding - kChevronSize;
    paintChevron(painter, QPointF(chevronLeft + kChevronSize / 2, height() / 2.0), 11, 1.6, Qt::RightArrow,
                 muted);

    const double textLeft = tile.right() + 14;
    const double textWidth = std::max(0.0, chevronLeft - 8 - textLeft);
    const QFont titleFont = drawerText(TypeSize::body, 500, ink, -0.2).font();
    const QFont subtitleFont = drawerText(TypeSize::caption, 400, muted).font();
    const QFontMetricsF titleMetrics(titleFont);
    const QFontMetricsF subtitleMetrics(subtitleFont);
    const double gap = 2;
    const double total = titleMetrics.height() + gap + subtitleMetrics.height();
    const double top = (height() - total) / 2;
    painter.setFont(titleFont);
    painter.setPen(ink);
    painter.drawText(QRectF(textLeft, top, textWidth, titleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(m_entry.title, Qt::ElideRight, textWidth));
    painter.setFont(subtitleFont);
    painter.setPen(muted);
    painter.drawText(QRectF(textLeft, top + titleMetrics.height() + gap, textWidth, subtitleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     subtitleMetrics.elidedText(m_entry.subtitle, Qt::ElideRight, textWidth));
}

// ---- FeatureDrawerPanel

FeatureDrawerPanel::FeatureDrawerPanel(const QList<DrawerEntry> &entries, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("featureDrawerPanel"));
    setAttribute(Qt::WA_NoSystemBackground);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("featureDrawerContent"));
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(Space::xs);
    list->addWidget(new DrawerHeaderCard);
    list->addSpacing(Space::md);

    const QColor captionInk = AppColors::withOpacity(DrawerHeaderCard::mutedInk(), 0.7);
    auto addDivider = [&] {
        list->addSpacing(Space::xs);
        list->addWidget(new GlassDivider);
        list->addSpacing(Space::xs);
    };

    std::optional<DrawerSection> current;
    for (const DrawerEntry &entry : entries) {
        if (entry.section != current) {
            current = entry.section;
            if (entry.section != DrawerSection::top)
                addDivider();
            const QString name = drawerSectionName(entry.section);
            if (!name.isEmpty()) {
                const QString caption = name.toUpper();
                auto *label =
                    new BrandTextLabel(caption, drawerText(TypeSize::caption, 600, captionInk, 1.5));
                label->setObjectName(QStringLiteral("drawerSection"));
                label->setContentsMargins(Space::md, Space::xs, Space::md, Space::xs);
                list->addWidget(label);
                m_captions << caption;
            }
        }
        auto *item = new DrawerItem(entry);
        connect(item, &QAbstractButton::clicked, this, [this, item] { Q_EMIT entryTapped(item->entry()); });
        list->addWidget(item);
        m_items << item;
    }
    list->addStretch(1);

    m_scroll = makePageScroll(content, QMargins(Space::md, Space::lg, Space::md, Space::lg));
    // Scrolled by wheel or drag; a bar would cut into the rounded edge.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);
}

QStringList FeatureDrawerPanel::sectionCaptions() const
{
    return m_captions;
}

void FeatureDrawerPanel::paintEvent(QPaintEvent *)
{
    const bool dark = AppColors::isDarkUi();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The left edge lies on the window's edge: only the right corners are rounded.
    QPainterPath shape;
    shape.addRoundedRect(QRectF(-kOuterRadius, 0, width() + kOuterRadius, height()), kOuterRadius,
                         kOuterRadius);
    painter.setClipPath(shape);

    const GlassBackdrop backdrop = glassBackdropFor(this);
    if (backdrop.page && !backdrop.flat) {
        const QRectF inPage(mapTo(backdrop.page, QPoint(0, 0)), QSizeF(size()));
        BackdropCache::instance().paintBackdrop(painter, QRectF(rect()), inPage, 0, backdrop.page->size(),
                                                backdrop.isDark, GlassTheme::blurFilter());
    } else {
        painter.fillRect(rect(), pageBaseColor(dark));
    }
    painter.fillRect(rect(), dark ? AppColors::withAlpha(argb(Palette::nearBlack), 200)
                                  : AppColors::withAlpha(argb(Palette::white), 240));
}

// ---- FeatureDrawer

FeatureDrawer::FeatureDrawer(QWidget *parent) : QWidget(parent), m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("featureDrawer"));
    setFocusPolicy(Qt::StrongFocus);
    // Opened over a notice, the drawer covers it like the page beneath.
    SnackBarHost::coversNotices(this);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setProgress(value.toReal()); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (!m_open)
            hide();
    });
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    followBrightness(this, [this] { setEntries(m_entries); });
    setEntries({});
    hide();
}

void FeatureDrawer::setEntries(const QList<DrawerEntry> &entries)
{
    m_entries = entries;
    delete m_panel;
    m_panel = nullptr;
    // A closed drawer builds its list on opening: nothing of it is needed for the first frame.
    if (m_open || isVisible())
        ensurePanel();
}

FeatureDrawerPanel *FeatureDrawer::panel()
{
    return ensurePanel();
}

FeatureDrawerPanel *FeatureDrawer::ensurePanel()
{
    if (m_panel)
        return m_panel;
    m_panel = new FeatureDrawerPanel(m_entries, this);
    connect(m_panel, &FeatureDrawerPanel::entryTapped, this, &FeatureDrawer::onEntryTapped);
    placePanel();
    m_panel->show();
    return m_panel;
}

void FeatureDrawer::open()
{
    if (m_open)
        return;
    m_open = true;
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    ensurePanel();
    show();
    raise();
    m_returnFocus = QApplication::focusWidget();
    // The first entry takes the keyboard, so Enter opens it and Tab walks the list.
    if (!cycleFocusWithin(m_panel, true))
        setFocus(Qt::PopupFocusReason);
    animateTo(1);
    Q_EMIT openedChanged(true);
}

void FeatureDrawer::close()
{
    if (!m_open)
        return;
    m_open = false;
    if (isAncestorOf(QApplication::focusWidget()) || hasFocus()) {
        if (m_returnFocus)
            m_returnFocus->setFocus(Qt::PopupFocusReason);
        else
            clearFocus();
    }
    animateTo(0);
    Q_EMIT openedChanged(false);
}

void FeatureDrawer::animateTo(qreal target)
{
    // The slide continues from where the drawer stands, taking the share of the full duration that
    // is left. A stopped animation reports a new value as soon as its end points change, so those
    // reports are held back while it is set up: the drawer stays where it is until the slide starts.
    const qreal from = m_progress;
    const int duration = static_cast<int>(std::lround(animationMs(kSlideDuration) * std::abs(target - from)));
    m_animation->stop();
    {
        const QSignalBlocker quiet(m_animation);
        m_animation->setStartValue(from);
        m_animation->setEndValue(target);
        m_animation->setDuration(std::max(duration, 1));
    }
    if (duration <= 0) {
        setProgress(target);
        if (!m_open)
            hide();
        return;
    }
    m_animation->start();
}

void FeatureDrawer::setProgress(qreal progress)
{
    m_progress = progress;
    placePanel();
    update();
}

void FeatureDrawer::placePanel()
{
    if (!m_panel)
        return;
    const int w = std::min(kWidth, static_cast<int>(width() * 0.85));
    const int x = static_cast<int>(std::round(-w * (1.0 - m_progress)));
    m_panel->setGeometry(x, 0, w, height());
}

void FeatureDrawer::onEntryTapped(const DrawerEntry &entry)
{
    // A drawer on its way out takes no further entry (a second click while it slides away).
    if (!m_open)
        return;
    close();
    if (m_openScreen && entry.screen) {
        if (QWidget *screen = entry.screen())
            m_openScreen(screen, entry);
    }
}

void FeatureDrawer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The standard drawer scrim: black at 54 %.
    painter.fillRect(
        rect(), AppColors::withAlpha(argb(Palette::black), static_cast<int>(std::round(138 * m_progress))));
}

void FeatureDrawer::mousePressEvent(QMouseEvent *event)
{
    if (m_panel && !m_panel->geometry().contains(event->position().toPoint()))
        close();
    event->accept();
}

bool FeatureDrawer::focusNextPrevChild(bool next)
{
    if (m_open && m_panel && cycleFocusWithin(m_panel, next))
        return true;
    return QWidget::focusNextPrevChild(next);
}

void FeatureDrawer::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool FeatureDrawer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        placePanel();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kav::app
