#include "presentation/widgets/theme_mode_selector.h"

#include "core/async.h"
#include "presentation/icons/icon_set.h"
#include "presentation/navigation/motion.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/theme/glass_theme.h"
#include "presentation/widgets/kit.h"
#include "providers/settings_provider.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVariantAnimation>

#include <cmath>

namespace kav::app {

// ------------------------------------------------------------------------------------- ThemeModeSegment

ThemeModeSegment::ThemeModeSegment(ThemeMode mode, const QString &icon, const QString &label, QWidget *parent)
    : Pressable({}, parent), m_mode(mode), m_icon(icon), m_label(label)
{
    setFeedback(Feedback::tint);
    setCornerRadius(kRadius);
    setCheckable(true);
    setText(label);
    setAccessibleName(label + QStringLiteral(" theme"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setObjectName(QStringLiteral("themeSegment_") + themeModeName(mode));

    m_animation = new QVariantAnimation(this);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_selection = value.toReal();
        update();
    });
    followBrightness(this, [this] { update(); });
}

void ThemeModeSegment::setSelected(bool selected)
{
    if (isChecked() == selected)
        return;
    setChecked(selected);
    const qreal target = selected ? 1.0 : 0.0;
    m_animation->stop();
    const int ms = animationMs(std::chrono::milliseconds(kAnimationMs));
    if (ms > 0 && isVisible()) {
        m_animation->setDuration(ms);
        m_animation->setStartValue(m_selection);
        m_animation->setEndValue(target);
        m_animation->start();
    } else {
        m_selection = target;
    }
    updateGeometry();
    update();
}

QColor ThemeModeSegment::inkColor() const
{
    return isChecked() ? AppColors::accentInk() : AppTheme::onSurfaceMuted(this);
}

QFont ThemeModeSegment::labelFont(bool selected) const
{
    return TextStyle{Brand::fontSans(), kLabelSize,   selected ? 600 : 500,
                     QColor(),          std::nullopt, std::nullopt}
        .font();
}

QSize ThemeModeSegment::sizeHint() const
{
    const QFontMetricsF metrics(labelFont(true));
    const int w =
        static_cast<int>(std::ceil(std::max<double>(kIconSize, metrics.horizontalAdvance(m_label)))) + 8;
    const int h = static_cast<int>(std::ceil(2 * kVerticalInset + kIconSize + kIconGap + metrics.height()));
    return {w, h};
}

QSize ThemeModeSegment::minimumSizeHint() const
{
    return {static_cast<int>(kIconSize), sizeHint().height()};
}

void ThemeModeSegment::paintFace(QPainter &p)
{
    const QRectF box(rect());

    if (m_selection > 0) {
        QColor fill = Brand::navActivePill();
        fill.setAlphaF(fill.alphaF() * m_selection);
        QColor border = AppColors::withOpacity(AppColors::accentInk(), 0.45);
        border.setAlphaF(border.alphaF() * m_selection);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, kRadius, kRadius);
        p.setPen(QPen(border, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5, kRadius - 0.5);
    }

    const QColor ink = inkColor();
    const QFont font = labelFont(isChecked());
    const QFontMetricsF metrics(font);
    const double columnHeight = kIconSize + kIconGap + metrics.height();
    const double top = box.top() + (box.height() - columnHeight) / 2;

    const QPixmap glyph = IconSet::pixmap(m_icon, kIconSize, ink, devicePixelRatioF());
    if (!glyph.isNull()) {
        const QSizeF size = glyph.deviceIndependentSize();
        p.drawPixmap(QPointF(box.center().x() - size.width() / 2, top + (kIconSize - size.height()) / 2),
                     glyph);
    }

    p.setFont(font);
    p.setPen(ink);
    const QRectF labelBox(box.left() + 4, top + kIconSize + kIconGap, box.width() - 8, metrics.height());
    p.drawText(labelBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
               metrics.elidedText(m_label, Qt::ElideRight, labelBox.width()));
}

// ------------------------------------------------------------------------------------- ThemeModeSelector

const std::array<ThemeModeSelector::Entry, 3> &ThemeModeSelector::entries()
{
    static const std::array<Entry, 3> table{{
        {ThemeMode::light, "sun", "Light"},
        {ThemeMode::dark, "moon", "Dark"},
        {ThemeMode::system, "magic_stick", "Auto"},
    }};
    return table;
}

ThemeModeSelector::ThemeModeSelector(ThemeMode mode, std::function<void(ThemeMode)> onChanged,
                                     QWidget *parent)
    : QWidget(parent), m_mode(mode), m_onChanged(std::move(onChanged))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kInset, kInset, kInset, kInset);
    row->setSpacing(0);
    for (const Entry &entry : entries()) {
        auto *segment = new ThemeModeSegment(entry.mode, QString::fromLatin1(entry.icon),
                                             QString::fromLatin1(entry.label), this);
        segment->setSelected(entry.mode == m_mode);
        const ThemeMode segmentMode = entry.mode;
        connect(segment, &QAbstractButton::clicked, this, [this, segmentMode] {
            if (m_onChanged)
                m_onChanged(segmentMode);
            Q_EMIT modeTapped(segmentMode);
        });
        row->addWidget(segment, 1);
        m_segments << segment;
    }
    followBrightness(this, [this] { update(); });
}

ThemeModeSelector *ThemeModeSelector::bindTo(SettingsProvider *provider, QWidget *parent)
{
    auto *selector = new ThemeModeSelector(provider->themeMode(), {}, parent);
    QPointer<SettingsProvider> guard(provider);
    selector->setOnChanged([guard](ThemeMode mode) {
        if (guard)
            startDetached(guard->setThemeMode(mode), "SettingsProvider::setThemeMode");
    });
    connect(provider, &SettingsProvider::changed, selector,
            [selector, provider] { selector->setMode(provider->themeMode()); });
    return selector;
}

void ThemeModeSelector::setMode(ThemeMode mode)
{
    m_mode = mode;
    for (ThemeModeSegment *segment : std::as_const(m_segments))
        segment->setSelected(segment->mode() == mode);
}

ThemeModeSegment *ThemeModeSelector::segment(ThemeMode mode) const
{
    for (ThemeModeSegment *segment : m_segments)
        if (segment->mode() == mode)
            return segment;
    return nullptr;
}

void ThemeModeSelector::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool isDark = AppTheme::isDark(this);
    const QRectF box(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(isDark ? AppColors::withOpacity(argb(Palette::white), 0.05)
                      : AppColors::withOpacity(argb(Palette::black), 0.04));
    p.drawRoundedRect(box, kRadius, kRadius);
    p.setPen(QPen(GlassTheme::glassBorderColor(isDark), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5, kRadius - 0.5);
}

} // namespace kav::app
