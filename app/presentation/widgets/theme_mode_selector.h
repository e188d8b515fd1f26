#pragma once
// The three-segment Light / Dark / Auto picker of the settings screen. It shows the mode it is given
// and reports taps; the settings provider keeps the mode (bindTo() wires both ways).
#include "models/settings/theme_mode.h"

#include "presentation/widgets/pressable.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>

class QVariantAnimation;

namespace kav::app {

class SettingsProvider;

// One segment: icon over label; selected segments have the active pill and an accent outline. A
// tap reports it, also when it is already selected.
class ThemeModeSegment : public Pressable {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 200;
    static constexpr double kRadius = 12;
    static constexpr double kIconSize = 22;
    static constexpr int kIconGap = 4;
    static constexpr double kLabelSize = 12;
    static constexpr int kVerticalInset = 10;

    ThemeModeSegment(ThemeMode mode, const QString &icon, const QString &label, QWidget *parent = nullptr);

    ThemeMode mode() const { return m_mode; }
    QString iconName() const { return m_icon; }
    QString label() const { return m_label; }
    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected);
    // The colour of icon and label now: the accent ink when selected, else the muted ink.
    QColor inkColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintFace(QPainter &painter) override;
    void nextCheckState() override {} // the owner decides the selection

private:
    QFont labelFont(bool selected) const;

    ThemeMode m_mode;
    QString m_icon;
    QString m_label;
    qreal m_selection = 0; // 0 = unselected look, 1 = selected look
    QVariantAnimation *m_animation = nullptr;
};

class ThemeModeSelector : public QWidget {
    Q_OBJECT
public:
    static constexpr int kInset = 4;
    static constexpr double kRadius = 16;

    struct Entry {
        ThemeMode mode;
        const char *icon;
        const char *label;
    };
    // light "sun" "Light", dark "moon" "Dark", system "magic_stick" "Auto".
    static const std::array<Entry, 3> &entries();

    ThemeModeSelector(ThemeMode mode, std::function<void(ThemeMode)> onChanged, QWidget *parent = nullptr);

    // A selector showing the provider's theme mode, writing taps through SettingsProvider::setThemeMode
    // and following the provider's changes.
    static ThemeModeSelector *bindTo(SettingsProvider *provider, QWidget *parent = nullptr);

    ThemeMode mode() const { return m_mode; }
    void setMode(ThemeMode mode);
    void setOnChanged(std::function<void(ThemeMode)> onChanged) { m_onChanged = std::move(onChanged); }
    ThemeModeSegment *segment(ThemeMode mode) const;

Q_SIGNALS:
    // A segment was tapped (also the selected one).
    void modeTapped(kav::app::ThemeMode mode);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ThemeMode m_mode;
    std::function<void(ThemeMode)> m_onChanged;
    QList<ThemeModeSegment *> m_segments;
};

} // namespace kav::app
