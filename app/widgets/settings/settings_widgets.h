#pragma once
// Building blocks of the settings screens: the toggle switch, switch rows, link rows, surface boxes,
// styled labels that follow the brightness, the hour selector of the quiet hours and its time picker.
//
// Rows show a value they are given and report the user's changes through a callback; the screen
// writes the change to its provider and sets the new value when the provider notifies.
#include "presentation/kit/drop_down.h"
#include "presentation/theme/brand.h"

#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/kit.h"

#include "presentation/widgets/pressable.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoro/QCoroTask>
#include <QMargins>
#include <QString>
#include <QTime>
#include <QWidget>

#include <functional>
#include <optional>

class QScrollArea;
class QTimeEdit;
class QVBoxLayout;
class QVariantAnimation;

namespace kav::app {

class BrandTextLabel;
class DuotoneIcon;
class TextLinkButton;

// A sans text style without its own line height (rows, captions).
TextStyle plainTextStyle(double size, const QColor &color, int weight = 400);

// The colour scheme's surface and highest surface container for the
// brightness in force.
QColor settingsSurface();
QColor settingsRaisedSurface();

// The kit's label, wrapped, in a style that is re-read whenever the brightness changes.
class StyledLabel : public BrandTextLabel {
    Q_OBJECT
public:
    StyledLabel(const QString &text, std::function<TextStyle()> style, QWidget *parent = nullptr);

    QString text() const { return plainText(); }
    void setText(const QString &text);
    void setElided(bool elided); // one line, clipped, instead of wrapping
    BrandTextLabel *label() { return this; }
};

// The on/off switch: a rounded track with a round thumb, in the theme's switch colours. With a
// warning thumb colour, the thumb takes that colour while on. A click toggles it and emits clicked().
class SettingsSwitch : public Pressable {
    Q_OBJECT
public:
    static constexpr int kWidth = 52;
    static constexpr int kHeight = 32;

    explicit SettingsSwitch(QWidget *parent = nullptr);

    void setWarningThumb(std::optional<QColor> color);
    QColor thumbColor() const;
    QColor trackColor() const;

    QSize sizeHint() const override;

protected:
    void paintFace(QPainter &painter) override;
    QColor focusFace() const override { return trackColor(); }

private:
    std::optional<QColor> m_warningThumb;
};

// A row with an optional leading icon, a title, a subtitle and a switch at the end. A click anywhere
// on the row toggles the switch. The row reports the new value through onChanged.
class SettingsSwitchTile : public QWidget {
    Q_OBJECT
public:
    enum class Look {
        Plain, // title in the on-surface ink at weight 500, subtitle 12 px muted
        Brand, // BrandText.title in Brand.text, subtitle BrandText.body 12.5 px in Brand.text2
    };
    struct Args {
        QString title;
        QString subtitle;
        QString icon; // none when empty
        Look look = Look::Plain;
        double iconSize = 24;
        std::optional<QColor> warningThumb; // the thumb colour while on
    };

    SettingsSwitchTile(const Args &args, std::function<void(bool)> onChanged, QWidget *parent = nullptr);

    bool value() const;
    // Shows `value` without reporting it.
    void setValue(bool value);
    void setSubtitle(const QString &subtitle);
    QString title() const;
    QString subtitle() const;
    SettingsSwitch *switchButton() const { return m_switch; }
    DuotoneIcon *icon() const { return m_icon; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void refreshIcon();

    Args m_args;
    std::function<void(bool)> m_onChanged;
    DuotoneIcon *m_icon = nullptr;
    StyledLabel *m_title = nullptr;
    StyledLabel *m_subtitle = nullptr;
    SettingsSwitch *m_switch = nullptr;
};

// A row with a leading icon, a title and a subtitle. With an action the row is tappable and shows a
// trailing arrow; without one it is information only. A destructive row draws icon and title in the
// error ink.
class SettingsLinkTile : public Pressable {
    Q_OBJECT
public:
    // A tile without `onTap` is shown as a plain row: disabled, not a Tab stop, without the arrow.
    SettingsLinkTile(const QString &title, const QString &subtitle, const QString &icon,
                     std::function<void()> onTap = {}, bool destructive = false, QWidget *parent = nullptr);

    QString title() const;
    QString subtitle() const;
    bool isTappable() const { return m_tappable; }
    bool hasArrow() const { return m_arrow && !m_arrow->isHidden(); }
    // A tappable row that leads nowhere (an action in place) may leave the arrow out.
    void setArrowShown(bool shown);
    DuotoneIcon *icon() const { return m_icon; }

    QSize sizeHint() const override { return QWidget::sizeHint(); }
    QSize minimumSizeHint() const override { return QWidget::minimumSizeHint(); }

private:
    void refresh();

    bool m_tappable;
    bool m_destructive;
    DuotoneIcon *m_icon;
    StyledLabel *m_title;
    StyledLabel *m_subtitle;
    DuotoneIcon *m_arrow = nullptr;
};

// A box filled with the theme's surface colour (or a given colour) around a child.
class SurfaceBox : public QWidget {
    Q_OBJECT
public:
    SurfaceBox(QWidget *child, double radius, const QMargins &padding, QWidget *parent = nullptr);

    // A fixed fill instead of the theme's surface (re-read on brightness changes).
    void setFill(std::function<QColor()> fill);
    QWidget *child() const { return m_child; }

protected:
    // A box round a text field (framed by the box alone) shows the focus ring while the field has
    // the keyboard focus.
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_child;
    double m_radius;
    std::function<QColor()> m_fill;
};

// A full-width line `height` high (the line itself 1 pixel, centred) in Brand.border.
class SettingsDivider : public QWidget {
    Q_OBJECT
public:
    explicit SettingsDivider(int height = 1, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The label over an hour shown as "HH:00"; a tap runs onTap.
class HourSelector : public Pressable {
    Q_OBJECT
public:
    HourSelector(const QString &label, int hour, std::function<void()> onTap, QWidget *parent = nullptr);

    static QString hourText(int hour); // 7 -> "07:00"
    int hour() const { return m_hour; }
    void setHour(int hour);
    QString label() const;
    QString shownTime() const;

private:
    int m_hour;
    StyledLabel *m_label;
    StyledLabel *m_time;
};

// The time picker dialog: hours and minutes, "Cancel" and "OK", always in the dark look with the lime
// accent. "OK" closes its route with the chosen QTime; "Cancel" closes it with nothing.
class TimePickerDialog : public QWidget {
    Q_OBJECT
public:
    explicit TimePickerDialog(QTime initial, QWidget *parent = nullptr);

    QTimeEdit *timeEdit() const { return m_edit; }
    TextLinkButton *okButton() const { return m_ok; }
    TextLinkButton *cancelButton() const { return m_cancel; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTimeEdit *m_edit;
    QWidget *m_field;
    TextLinkButton *m_ok;
    TextLinkButton *m_cancel;
};

// Opens the time picker on the navigator of `context`; nothing when dismissed or cancelled.
QCoro::Task<std::optional<QTime>> showTimePicker(const QWidget *context, QTime initial);

// The usual page body of a settings screen: a column on a transparent widget.
struct SettingsColumn {
    QWidget *widget;
    QVBoxLayout *layout;
};
SettingsColumn makeSettingsColumn();

// The scrolling list of a settings page: `content` inset by `padding`, with a slim scroll bar in the
// inks of the brightness in force. The outer shadows of the cards in `content` are painted by the
// full-width scroll content, so the column's edges do not cut them.
QScrollArea *makeSettingsScroll(QWidget *content, const QMargins &padding);

// The page of a settings sub-screen: `title` in the header with the back button, `content` in a
// scrolling list inset by `padding`.
QWidget *makeSettingsPage(const QString &title, QWidget *content, const QMargins &padding = {16, 12, 16, 24});

// The caption above a group of switches: 12 px, bold, muted, with 12 of space below.
StyledLabel *makeSettingsSectionHeader(const QString &title);

// Fills `screen` with the page of makeSettingsPage.
void placeSettingsPage(QWidget *screen, const QString &title, QWidget *content);

// A card on the surface colour (radius 12, inset 16): a 12 px muted caption, 8 of space and `control`.
SurfaceBox *makeCaptionedCard(const QString &caption, QWidget *control);

// The drop-down of the settings cards: the kit's drop-down.
using SettingsDropDown = DropDown;

// A switch row on the surface colour (corner radius 12).
SurfaceBox *surfaceSwitch(SettingsSwitchTile *tile);

} // namespace kav::app
