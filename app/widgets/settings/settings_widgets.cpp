#include "widgets/settings/settings_widgets.h"

#include "presentation/icons/icon_set.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_page.h"
#include "presentation/widgets/kit.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QStyledItemDelegate>
#include <QTimeEdit>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace kav::app {

namespace {

const ColorScheme &scheme()
{
    return AppTheme::of(AppColors::uiBrightness()).scheme;
}

} // namespace

TextStyle plainTextStyle(double size, const QColor &color, int weight)
{
    return {Brand::fontSans(), size, Brand::weight(weight), color, std::nullopt, std::nullopt};
}

QColor settingsSurface()
{
    return scheme().surface;
}

QColor settingsRaisedSurface()
{
    return scheme().surfaceContainerHighest;
}

// ---- StyledLabel -----------------------------------------------------------------------------------

StyledLabel::StyledLabel(const QString &text, std::function<TextStyle()> style, QWidget *parent)
    : BrandTextLabel(parent)
{
    setWordWrap(true);
    setPlainText(text);
    setStyleFunction(std::move(style));
}

void StyledLabel::setText(const QString &text)
{
    if (text != plainText())
        setPlainText(text);
}

void StyledLabel::setElided(bool elided)
{
    setWordWrap(!elided);
    if (elided)
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

// ---- SettingsSwitch --------------------------------------------------------------------------------

SettingsSwitch::SettingsSwitch(QWidget *parent) : Pressable({}, parent)
{
    setFeedback(Feedback::none);
    setCornerRadius(-1);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    followBrightness(this, [this] { update(); });
}

void SettingsSwitch::setWarningThumb(std::optional<QColor> color)
{
    m_warningThumb = std::move(color);
    update();
}

QColor SettingsSwitch::thumbColor() const
{
    const SwitchStyle &style = AppTheme::of(AppColors::uiBrightness()).switches;
    WidgetStates states;
    if (isChecked())
        states |= WidgetState::Selected;
    if (!isEnabled())
        states |= WidgetState::Disabled;
    if (isChecked() && isEnabled() && m_warningThumb)
        return *m_warningThumb;
    return style.thumb(states);
}

QColor SettingsSwitch::trackColor() const
{
    const SwitchStyle &style = AppTheme::of(AppColors::uiBrightness()).switches;
    return style.track(isChecked() ? WidgetStates(WidgetState::Selected) : WidgetStates());
}

QSize SettingsSwitch::sizeHint() const
{
    return {kWidth, kHeight};
}

void SettingsSwitch::paintFace(QPainter &painter)
{
    const SwitchStyle &style = AppTheme::of(AppColors::uiBrightness()).switches;
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const WidgetStates states = isChecked() ? WidgetStates(WidgetState::Selected) : WidgetStates();
    painter.setPen(QPen(style.trackOutline(states), 1.5));
    painter.setBrush(trackColor());
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    const double diameter = isChecked() ? track.height() - 8 : track.height() - 14;
    const double cx = isChecked() ? track.right() - track.height() / 2 : track.left() + track.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(thumbColor());
    painter.drawEllipse(QPointF(cx, track.center().y()), diameter / 2, diameter / 2);
}

// ---- SettingsSwitchTile ----------------------------------------------------------------------------

SettingsSwitchTile::SettingsSwitchTile(const Args &args, std::function<void(bool)> onChanged, QWidget *parent)
    : QWidget(parent), m_args(args), m_onChanged(std::move(onChanged))
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(args.title);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(16);
    if (!args.icon.isEmpty()) {
        m_icon = new DuotoneIcon(args.icon, args.iconSize, mutedInk(), this);
        row->addWidget(m_icon, 0, Qt::AlignVCenter);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    const bool brand = args.look == Look::Brand;
    m_title = new StyledLabel(args.title, [brand] {
        return brand ? BrandText::title({Brand::text(), 16, 600}) : plainTextStyle(16, surfaceInk(), 500);
    });
    m_subtitle = new StyledLabel(args.subtitle, [brand] {
        return brand ? BrandText::body(12.5, Brand::text2()) : plainTextStyle(12, mutedInk());
    });
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    m_switch = new SettingsSwitch(this);
    m_switch->setAccessibleName(args.title);
    m_switch->setWarningThumb(args.warningThumb);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool checked) {
        refreshIcon();
        if (m_onChanged)
            m_onChanged(checked);
    });
    followBrightness(this, [this] { refreshIcon(); });
}

bool SettingsSwitchTile::value() const
{
    return m_switch->isChecked();
}

void SettingsSwitchTile::setValue(bool value)
{
    if (m_switch->isChecked() != value)
        m_switch->setChecked(value);
    refreshIcon();
}

void SettingsSwitchTile::setSubtitle(const QString &subtitle)
{
    m_subtitle->setText(subtitle);
}

QString SettingsSwitchTile::title() const
{
    return m_title->text();
}

QString SettingsSwitchTile::subtitle() const
{
    return m_subtitle->text();
}

void SettingsSwitchTile::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        m_switch->click();
    QWidget::mouseReleaseEvent(event);
}

void SettingsSwitchTile::refreshIcon()
{
    if (m_icon)
        m_icon->setColor(value() ? AppColors::accentInk() : mutedInk());
}

// ---- SettingsLinkTile ------------------------------------------------------------------------------

SettingsLinkTile::SettingsLinkTile(const QString &title, const QString &subtitle, const QString &icon,
                                   std::function<void()> onTap, bool destructive, QWidget *parent)
    : Pressable(onTap, parent), m_tappable(bool(onTap)), m_destructive(destructive)
{
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setCornerRadius(Space::sm);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(16);
    m_icon = new DuotoneIcon(icon, 24, mutedInk(), this);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = new StyledLabel(title, [destructive] {
        return plainTextStyle(16, destructive ? AppColors::errorInk() : surfaceInk(), 500);
    });
    m_subtitle = new StyledLabel(subtitle, [] { return plainTextStyle(12, mutedInk()); });
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    row->addLayout(texts, 1);
    if (m_tappable) {
        m_arrow = new DuotoneIcon(QStringLiteral("alt_arrow_right"), 20, mutedInk(), this);
        row->addWidget(m_arrow, 0, Qt::AlignVCenter);
    } else {
        setFocusPolicy(Qt::NoFocus);
        unsetCursor();
        setEnabled(false);
    }
    followBrightness(this, [this] { refresh(); });
}

QString SettingsLinkTile::title() const
{
    return m_title->text();
}

QString SettingsLinkTile::subtitle() const
{
    return m_subtitle->text();
}

void SettingsLinkTile::setArrowShown(bool shown)
{
    if (m_arrow)
        m_arrow->setVisible(shown);
}

void SettingsLinkTile::refresh()
{
    m_icon->setColor(m_destructive ? AppColors::errorInk() : mutedInk());
    if (m_arrow)
        m_arrow->setColor(mutedInk());
}

// ---- SurfaceBox ------------------------------------------------------------------------------------

SurfaceBox::SurfaceBox(QWidget *child, double radius, const QMargins &padding, QWidget *parent)
    : QWidget(parent), m_child(child), m_radius(radius)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding);
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child);
    followBrightness(this, [this] { update(); });
}

void SurfaceBox::setFill(std::function<QColor()> fill)
{
    m_fill = std::move(fill);
    update();
}

void SurfaceBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_fill ? m_fill() : settingsSurface());
    painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

// ---- SettingsDivider -------------------------------------------------------------------------------

SettingsDivider::SettingsDivider(int height, QWidget *parent) : QWidget(parent)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followBrightness(this, [this] { update(); });
}

void SettingsDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(QRect(0, height() / 2, width(), 1), Brand::border());
}

// ---- HourSelector ----------------------------------------------------------------------------------

HourSelector::HourSelector(const QString &label, int hour, std::function<void()> onTap, QWidget *parent)
    : Pressable(std::move(onTap), parent), m_hour(hour)
{
    setCornerRadius(10);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_label = new StyledLabel(label, [] { return plainTextStyle(12, mutedInk()); });
    m_time = new StyledLabel(hourText(hour), [] { return plainTextStyle(18, surfaceInk(), 700); });
    m_label->label()->setAlignment(Qt::AlignHCenter);
    m_time->label()->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_label);
    column->addWidget(m_time);
    setAccessibleName(label);
}

QString HourSelector::hourText(int hour)
{
    return QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0'));
}

void HourSelector::setHour(int hour)
{
    m_hour = hour;
    m_time->setText(hourText(hour));
}

QString HourSelector::label() const
{
    return m_label->text();
}

QString HourSelector::shownTime() const
{
    return m_time->text();
}

// ---- TimePickerDialog ------------------------------------------------------------------------------

namespace {
// The picker's own dark look, whatever the application's theme.
constexpr QRgb kPickerBackground = 0xFF1C1C21;
constexpr QRgb kPickerField = 0xFF2A2A31;
} // namespace

TimePickerDialog::TimePickerDialog(QTime initial, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("timePickerDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    const QString ink = argb(Palette::nearWhite).name();
    const QString lime = argb(Palette::lime).name();
    setStyleSheet(
        QStringLiteral("QTimeEdit { background: %1; color: %2; border: 2px solid %3; border-radius: 10px;"
                       " padding: 8px 12px; font-size: 30px; font-weight: 600;"
                       " selection-background-color: %3; selection-color: %4; }"
                       "QTimeEdit::up-button, QTimeEdit::down-button { width: 0px; border: none; }"
                       "QPushButton { background: transparent; color: %3; border: none;"
                       " padding: 10px 16px; font-size: 14px; font-weight: 600; }"
                       "QPushButton:hover { background: rgba(198, 255, 61, 30); border-radius: 10px; }")
            .arg(argb(kPickerField).name(), ink, lime, argb(Palette::nearBlack).name()));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 14);
    column->setSpacing(18);
    auto *title =
        new BrandTextLabel(QStringLiteral("Select time"), plainTextStyle(13, argb(Palette::grey), 500), this);
    column->addWidget(title);
    m_edit = new QTimeEdit(initial, this);
    m_edit->setDisplayFormat(QStringLiteral("HH:mm"));
    m_edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setWrapping(true);
    column->addWidget(m_edit);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_cancel->setCursor(Qt::PointingHandCursor);
    m_ok->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ok);
    column->addLayout(buttons);
    setMinimumWidth(280);

    // The dialog opens with the keyboard in the field; Enter confirms, Escape cancels (the route).
    setFocusProxy(m_edit);
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->pop();
    });
    connect(m_ok, &QPushButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->pop(QVariant::fromValue(m_edit->time()));
    });
}

void TimePickerDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        m_ok->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TimePickerDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(argb(kPickerBackground));
    painter.drawRoundedRect(QRectF(rect()), 22, 22);
}

QCoro::Task<std::optional<QTime>> showTimePicker(const QWidget *context, QTime initial)
{
    auto *dialog = new TimePickerDialog(initial);
    const RouteValue value = co_await showAppDialog(context, dialog, QStringLiteral("timePicker"));
    std::optional<QTime> time;
    if (value && value->canConvert<QTime>() && value->value<QTime>().isValid())
        time = value->value<QTime>();
    co_return time;
}

// ---- column ----------------------------------------------------------------------------------------

SettingsColumn makeSettingsColumn()
{
    auto *widget = new QWidget;
    widget->setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return {widget, layout};
}

QScrollArea *makeSettingsScroll(QWidget *content, const QMargins &padding)
{
    QScrollArea *scroll = makePageScroll(content, padding);
    hostCardShadows(content, scroll->widget());
    return scroll;
}

QWidget *makeSettingsPage(const QString &title, QWidget *content, const QMargins &padding)
{
    return new GlassPage(title, makeSettingsScroll(content, padding));
}

StyledLabel *makeSettingsSectionHeader(const QString &title)
{
    auto *header = new StyledLabel(title, [] { return plainTextStyle(12, mutedInk(), 700); });
    header->setContentsMargins(0, 0, 0, 12);
    return header;
}

SurfaceBox *surfaceSwitch(SettingsSwitchTile *tile)
{
    return new SurfaceBox(tile, 12, QMargins());
}

} // namespace kav::app

namespace kav::app {

void placeSettingsPage(QWidget *screen, const QString &title, QWidget *content)
{
    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeSettingsPage(title, content));
}

SurfaceBox *makeCaptionedCard(const QString &caption, QWidget *control)
{
    auto [inner, column] = makeSettingsColumn();
    column->addWidget(new StyledLabel(caption, [] { return plainTextStyle(12, mutedInk()); }));
    column->addSpacing(8);
    column->addWidget(control);
    return new SurfaceBox(inner, 12, QMargins(16, 16, 16, 16));
}

SettingsDropDown::SettingsDropDown(QWidget *parent) : QComboBox(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    // Items are drawn from the style sheet (rounded, the current and the hovered one highlighted),
    // in a popup with rounded corners.
    setItemDelegate(new QStyledItemDelegate(this));
    view()->setMouseTracking(true);
    if (QWidget *popup = view()->window(); popup && popup != window()) {
        popup->setWindowFlag(Qt::FramelessWindowHint);
        popup->setWindowFlag(Qt::NoDropShadowWindowHint);
        popup->setAttribute(Qt::WA_TranslucentBackground);
    }
    followBrightness(this, [this] { restyle(); });
}

void SettingsDropDown::restyle()
{
    setStyleSheet(
        QStringLiteral("QComboBox { background: transparent; border: none; color: %1; font-size: 15px;"
                       " padding: 4px 28px 4px 0; }"
                       "QComboBox::drop-down { border: none; width: 24px; }"
                       "QComboBox::down-arrow { image: none; }"
                       "QComboBox QAbstractItemView { background: %2; color: %1; border: 1px solid %5;"
                       " border-radius: 12px; outline: none; padding: 4px; }"
                       "QComboBox QAbstractItemView::item { min-height: 34px; padding: 0 12px;"
                       " border-radius: 8px; color: %1; }"
                       "QComboBox QAbstractItemView::item:hover { background: %4; }"
                       "QComboBox QAbstractItemView::item:selected { background: %3; color: %1; }")
            .arg(surfaceInk().name(QColor::HexArgb), settingsRaisedSurface().name(QColor::HexArgb),
                 AppColors::withAlpha(AppColors::accentInk(), 50).name(QColor::HexArgb),
                 AppColors::withOpacity(surfaceInk(), 0.08).name(QColor::HexArgb),
                 Brand::border().name(QColor::HexArgb)));
}

void SettingsDropDown::paintEvent(QPaintEvent *event)
{
    QComboBox::paintEvent(event);
    QPainter painter(this);
    paintChevron(painter, QPointF(width() - 11, height() / 2.0), 11, 1.8, Qt::DownArrow, mutedInk());
    if (hasFocus())
        paintFocusRing(painter, QRectF(rect()), 10);
}

} // namespace kav::app
