#include "presentation/navigation/snack_bar.h"

#include "presentation/kit/text_link_button.h"
#include "presentation/navigation/motion.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"

#include <algorithm>

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

namespace kav::app {

namespace {
// The snack-bar text ink of both themes.
const QColor kDefaultTextColor = QColor::fromRgba(0xFFF5F6F8);
// The property that marks a floating bar notices keep clear of.
constexpr char kKeepClearProperty[] = "kavSnackBarKeepsClear";
// The property that marks an overlay that covers the notices shown before it opened.
constexpr char kCoversProperty[] = "kavSnackBarCovered";
} // namespace

void SnackBarHost::keepClearOf(QWidget *bar)
{
    if (bar)
        bar->setProperty(kKeepClearProperty, true);
}

void SnackBarHost::coversNotices(QWidget *overlay)
{
    if (overlay)
        overlay->setProperty(kCoversProperty, true);
}

void SnackBarHost::coverWith(QWidget *overlay)
{
    if (!overlay)
        return;
    coversNotices(overlay);
    overlay->installEventFilter(this);
    if (overlay->isVisible())
        noteCover(overlay, true);
}

void SnackBarHost::noteCover(QWidget *overlay, bool shown)
{
    m_coveredBy.removeIf([overlay](const QPointer<QWidget> &cover) { return !cover || cover == overlay; });
    if (shown && m_showing && !m_hiding) {
        m_coveredBy.append(overlay);
        // An overlay deleted while open uncovers the notice too.
        connect(overlay, &QObject::destroyed, this, &SnackBarHost::dropDeletedCover, Qt::UniqueConnection);
    }
    if (!m_showing)
        return;
    if (!m_coveredBy.isEmpty()) {
        QWidget::hide();
    } else if (!isVisible() && parentWidget() && parentWidget()->isVisible()) {
        place(m_area);
        raise();
        QWidget::show();
    }
}

SnackBarHost::SnackBarHost(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("snackBar"));
    setAttribute(Qt::WA_NoMousePropagation);
    m_label = new QLabel(this);
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    // The action's label fades with the bar, like the text.
    m_actionButton = new TextLinkButton(
        {},
        [this] {
            QColor color = m_current.action ? m_current.action->labelColor : QColor();
            if (!color.isValid())
                color = AppTheme::themeOf(this).snackBar.actionText;
            color.setAlphaF(static_cast<float>(color.alphaF() * m_opacity));
            return BrandText::label(color, 14, 700);
        },
        this);
    m_actionButton->setObjectName(QStringLiteral("snackBarAction"));
    m_actionButton->setInsets(QMargins(8, 4, 8, 4));
    m_actionButton->setOnTap([this] { runAction(); });
    m_actionButton->hide();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    layout->addWidget(m_label, 1);
    layout->addWidget(m_actionButton, 0, Qt::AlignVCenter);

    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &SnackBarHost::hideCurrent);

    m_fade = new QVariantAnimation(this);
    connect(m_fade, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setOpacity(value.toReal()); });
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        if (m_hiding)
            finishHide();
    });
    QWidget::hide();
}

QString SnackBarHost::currentText() const
{
    return m_showing ? m_current.text : QString();
}

QString SnackBarHost::currentActionLabel() const
{
    return m_showing && m_current.action ? m_current.action->label : QString();
}

void SnackBarHost::show(const QString &text, const QColor &background, std::chrono::milliseconds duration,
                        const QColor &textColor, std::optional<SnackBarAction> action)
{
    m_queue.push_back(Notice{text, background, duration, textColor, std::move(action)});
    if (!m_showing)
        showNext();
    else if (m_current.action)
        hideCurrent(); // a notice that waits for its action gives way to the next one
}

void SnackBarHost::runAction()
{
    if (!m_showing || m_hiding || !m_current.action)
        return;
    const std::function<void()> onPressed = m_current.action->onPressed;
    hideCurrent();
    if (onPressed)
        onPressed();
}

void SnackBarHost::showNext()
{
    if (m_queue.empty())
        return;
    m_current = m_queue.front();
    m_queue.pop_front();
    if (!m_current.background.isValid())
        m_current.background = defaultBackground();
    if (!m_current.textColor.isValid()) {
        const QColor themed = AppTheme::themeOf(this).snackBar.content.color;
        m_current.textColor = themed.isValid() ? themed : kDefaultTextColor;
    }
    m_showing = true;
    m_hiding = false;
    // A new notice shows over whatever is open now.
    m_coveredBy.clear();

    // Theme tokens are read when a notice shows: the theme may have changed since the last one.
    const TextStyle &style = AppTheme::themeOf(this).snackBar.content;
    if (!style.family.isEmpty()) {
        m_label->setFont(style.font());
    } else {
        QFont font = m_label->font();
        font.setPixelSize(14);
        m_label->setFont(font);
    }
    m_label->setText(m_current.text);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, m_current.textColor);
    m_label->setPalette(palette);
    if (m_current.action) {
        m_actionButton->setText(m_current.action->label);
        m_actionButton->setAccessibleName(m_current.action->label);
        m_actionButton->show();
    } else {
        m_actionButton->hide();
    }
    place(m_area);
    raise();
    QWidget::show();

    m_fade->stop();
    const int fadeMs = animationMs(kFadeDuration);
    if (fadeMs > 0) {
        m_fade->setStartValue(0.0);
        m_fade->setEndValue(1.0);
        m_fade->setDuration(fadeMs);
        m_fade->start();
    } else {
        setOpacity(1.0);
    }
    if (!m_current.action)
        m_timer->start(static_cast<int>(m_current.duration.count()));
    emit noticeShown(m_current.text);
}

void SnackBarHost::hideCurrent()
{
    if (!m_showing || m_hiding)
        return;
    m_timer->stop();
    m_hiding = true;
    m_fade->stop();
    const int fadeMs = animationMs(kFadeDuration);
    if (fadeMs <= 0) {
        finishHide();
        return;
    }
    m_fade->setStartValue(m_opacity);
    m_fade->setEndValue(0.0);
    m_fade->setDuration(fadeMs);
    m_fade->start();
}

void SnackBarHost::finishHide()
{
    m_hiding = false;
    m_showing = false;
    QWidget::hide();
    const QString text = m_current.text;
    m_current = Notice{};
    emit noticeHidden(text);
    showNext();
}

void SnackBarHost::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    // The label carries the text colour with the bar's opacity; the bar paints its own fill.
    QColor text = m_current.textColor;
    text.setAlphaF(static_cast<float>(text.alphaF() * opacity));
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, text);
    m_label->setPalette(palette);
    update();
}

QColor SnackBarHost::defaultBackground() const
{
    const ThemeData &theme = AppTheme::themeOf(this);
    if (theme.snackBar.background.isValid())
        return theme.snackBar.background;
    return QColor::fromRgba(theme.isDark ? 0xFF1C1C21 : 0xFF131316);
}

void SnackBarHost::place(const QRect &area)
{
    m_area = area;
    if (area.isEmpty())
        return;
    const int width = std::clamp(area.width() - 2 * kMargin, 0, kMaxWidth);
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                     : layout()->totalSizeHint().height();
    const int left = area.left() + (area.width() - width) / 2;
    int bottom = area.bottom() + 1 - kMargin;
    if (QWidget *host = parentWidget()) {
        // The bars are watched from the first placing on, so the notice follows them as they come,
        // go and move.
        for (QWidget *bar : host->findChildren<QWidget *>()) {
            if (bar->property(kCoversProperty).toBool())
                bar->installEventFilter(this);
            if (!bar->property(kKeepClearProperty).toBool())
                continue;
            bar->installEventFilter(this);
            if (!bar->isVisible())
                continue;
            const QRect box(bar->mapTo(host, QPoint(0, 0)), bar->size());
            // Only a bar that the notice would overlap at its resting place pushes it up.
            if (box.right() < left || box.left() >= left + width || box.bottom() < bottom - height)
                continue;
            bottom = std::min(bottom, box.top() - kMargin / 2);
        }
    }
    setGeometry(left, bottom - height, width, height);
}

void SnackBarHost::dropDeletedCover(QObject *overlay)
{
    // A widget says it is destroyed before guards to it are cleared: compare the objects.
    m_coveredBy.removeIf([overlay](const QPointer<QWidget> &cover) {
        return !cover || static_cast<QObject *>(cover.data()) == overlay;
    });
    noteCover(nullptr, false);
}

bool SnackBarHost::eventFilter(QObject *watched, QEvent *event)
{
    if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) &&
        watched->property(kCoversProperty).toBool() && watched->isWidgetType())
        noteCover(static_cast<QWidget *>(watched), event->type() == QEvent::Show);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        if (m_showing && watched->property(kKeepClearProperty).toBool())
            place(m_area);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void SnackBarHost::mousePressEvent(QMouseEvent *event)
{
    event->accept(); // the release comes here
}

void SnackBarHost::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        hideCurrent();
    event->accept();
}

void SnackBarHost::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor fill = m_current.background;
    fill.setAlphaF(static_cast<float>(fill.alphaF() * m_opacity));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
}

} // namespace kav::app
