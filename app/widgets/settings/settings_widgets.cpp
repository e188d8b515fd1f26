#include "widgets/settings/settings_widgets.h"

#include "presentation/icons/icon_set.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/kit/text_link_button.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_page.h"
#include "presentation/widgets/kit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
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
    row->setContentsMargins(Space::lg, Space::sm + Space::xxs, Space::lg, Space::sm + Space::xxs);
    row->setSpacing(Space::lg);
    if (!args.icon.isEmpty()) {
        m_icon = new DuotoneIcon(args.icon, args.iconSize, mutedInk(), this);
        row->addWidget(m_icon, 0, Qt::AlignVCenter);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    const bool brand = args.look == Look::Brand;
    m_title = new StyledLabel(args.title, [brand] {
        return brand ? BrandText::title({Brand::text(), TypeSize::bodyLarge, 600})
                     : plainTextStyle(TypeSize::bodyLarge, surfaceInk(), 500);
    });
    m_subtitle = new StyledLabel(args.subtitle, [brand] {
        return brand ? BrandText::body(TypeSize::label, Brand::text2())
                     : plainTextStyle(TypeSize::label, mutedInk());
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
    row->setContentsMargins(Space::lg, Space::md, Space::lg, Space::md);
    row->setSpacing(Space::lg);
    m_icon = new DuotoneIcon(icon, 24, mutedInk(), this);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(Space::xxs);
    m_title = new StyledLabel(title, [destructive] {
        return plainTextStyle(TypeSize::bodyLarge, destructive ? AppColors::errorInk() : surfaceInk(), 500);
    });
    m_subtitle = new StyledLabel(subtitle, [] { return plainTextStyle(TypeSize::label, mutedInk()); });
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
    if (child) {
        layout->addWidget(child);
        child->installEventFilter(this);
    }
    followBrightness(this, [this] { update(); });
}

bool SurfaceBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_child && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        update();
    return QWidget::eventFilter(watched, event);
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
    const QColor fill = m_fill ? m_fill() : settingsSurface();
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    const bool field = qobject_cast<QLineEdit *>(m_child) || qobject_cast<QPlainTextEdit *>(m_child) ||
                       qobject_cast<QTextEdit *>(m_child);
    if (field && m_child->hasFocus())
        paintFocusRing(painter, QRectF(rect()), m_radius, fill);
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
    column->setSpacing(Space::xs);
    m_label = new StyledLabel(label, [] { return plainTextStyle(TypeSize::label, mutedInk()); });
    m_time = new StyledLabel(hourText(hour),
                             [] { return plainTextStyle(TypeSize::pageTitle, surfaceInk(), 700); });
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
// The picker's own dark look, whatever the application's theme: the dark raised surface, and the
// field a shade lighter with the lime outline.
QColor pickerBackground()
{
    return AppTheme::of(Brightness::Dark).inks.raised;
}

QColor pickerField()
{
    // The veil laid over the picker's (opaque) background.
    return AppColors::compositeOver(AppColors::withOpacity(argb(Palette::white), 0.06), pickerBackground());
}

constexpr double kPickerRadius = 22;
constexpr double kFieldRadius = 10;
constexpr double kFieldOutline = 2;
} // namespace

TimePickerDialog::TimePickerDialog(QTime initial, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("timePickerDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    const QColor lime = argb(Palette::lime);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Space::xxl, Space::xl + Space::xxs, Space::xxl, Space::md + Space::xxs);
    column->setSpacing(Space::lg + Space::xxs);
    auto *title = new BrandTextLabel(QStringLiteral("Select time"),
                                     plainTextStyle(TypeSize::small, argb(Palette::grey), 500), this);
    column->addWidget(title);

    // The field: the time edit without a frame of its own on the outlined box painted below.
    m_field = new QWidget(this);
    m_field->setAttribute(Qt::WA_TranslucentBackground);
    auto *fieldLayout = new QVBoxLayout(m_field);
    fieldLayout->setContentsMargins(Space::md, Space::sm, Space::md, Space::sm);
    m_edit = new QTimeEdit(initial, m_field);
    m_edit->setDisplayFormat(QStringLiteral("HH:mm"));
    m_edit->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_edit->setFrame(false);
    m_edit->setAlignment(Qt::AlignCenter);
    m_edit->setWrapping(true);
    m_edit->setFont(plainTextStyle(TypeSize::display, argb(Palette::nearWhite), 600).font());
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::Base, argb(Palette::transparent));
    palette.setColor(QPalette::Button, argb(Palette::transparent));
    palette.setColor(QPalette::Text, argb(Palette::nearWhite));
    palette.setColor(QPalette::Highlight, lime);
    palette.setColor(QPalette::HighlightedText, argb(Palette::nearBlack));
    m_edit->setPalette(palette);
    fieldLayout->addWidget(m_edit);
    column->addWidget(m_field);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto buttonStyle = [] { return plainTextStyle(TypeSize::body, argb(Palette::lime), 600); };
    m_cancel = new TextLinkButton(QStringLiteral("Cancel"), buttonStyle, this);
    m_ok = new TextLinkButton(QStringLiteral("OK"), buttonStyle, this);
    for (TextLinkButton *button : {m_cancel, m_ok}) {
        button->setInsets(QMargins(Space::lg, Space::sm + Space::xxs, Space::lg, Space::sm + Space::xxs));
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
    setMinimumWidth(280);

    // The dialog opens with the keyboard in the field; Enter confirms, Escape cancels (the route).
    setFocusProxy(m_edit);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->pop();
    });
    connect(m_ok, &QAbstractButton::clicked, this, [this] {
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
    painter.setBrush(pickerBackground());
    painter.drawRoundedRect(QRectF(rect()), kPickerRadius, kPickerRadius);
    const double inset = kFieldOutline / 2;
    const QRectF field = QRectF(m_field->geometry()).adjusted(inset, inset, -inset, -inset);
    painter.setPen(QPen(argb(Palette::lime), kFieldOutline));
    painter.setBrush(pickerField());
    painter.drawRoundedRect(field, kFieldRadius, kFieldRadius);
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
    auto *header = new StyledLabel(title, [] { return plainTextStyle(TypeSize::label, mutedInk(), 700); });
    header->setContentsMargins(0, 0, 0, Space::md);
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
    // A screen that has its layout already (a feature screen's) takes the page into it.
    auto *layout = qobject_cast<QBoxLayout *>(screen->layout());
    if (!layout) {
        layout = new QVBoxLayout(screen);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(makeSettingsPage(title, content));
}

SurfaceBox *makeCaptionedCard(const QString &caption, QWidget *control)
{
    auto [inner, column] = makeSettingsColumn();
    column->addWidget(new StyledLabel(caption, [] { return plainTextStyle(TypeSize::label, mutedInk()); }));
    column->addSpacing(Space::sm);
    column->addWidget(control);
    return new SurfaceBox(inner, 12, QMargins(Space::lg, Space::lg, Space::lg, Space::lg));
}

} // namespace kav::app
