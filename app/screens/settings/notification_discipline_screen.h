#pragma once
// How the application decides to alert the user, and the three rules of the notification policy:
// critical alerts only, the weekly summary and its weekday. The screen owns its own policy; every
// change is shown at once and then stored.
#include "presentation/kit/feature_screen.h"
#include "presentation/widgets/pressable.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QVariantAnimation;

namespace kav::app {

class NotificationPolicy;
class SettingsDivider;
class SettingsSwitchTile;
class StateView;

// One day of the weekday picker: the two-letter name, announced with the full day name.
class WeekdayCell : public Pressable {
    Q_OBJECT
public:
    WeekdayCell(int weekday, QWidget *parent = nullptr);

    int weekday() const { return m_weekday; }
    QString abbreviation() const;
    bool isChosen() const { return isChecked(); }

    QSize sizeHint() const override;
    // 0 for the plain look, 1 for the chosen one; between the two while the change animates.
    double chosenProgress() const { return m_progress; }

protected:
    void paintFace(QPainter &painter) override;
    void nextCheckState() override {} // the picker decides the choice

private:
    void animateTo(bool chosen);

    int m_weekday;
    double m_progress = 0;
    QVariantAnimation *m_animation;
};

// Seven equal cells, Monday to Sunday; the cell of `selected` is chosen (none for a value outside
// 1..7). A tap reports the cell's weekday, also when it is chosen already.
class WeekdayPicker : public QWidget {
    Q_OBJECT
public:
    WeekdayPicker(int selected, std::function<void(int)> onChanged, QWidget *parent = nullptr);

    void setSelected(int weekday);
    int selected() const { return m_selected; }
    WeekdayCell *cell(int weekday) const; // 1..7

private:
    int m_selected;
    std::function<void(int)> m_onChanged;
    QList<WeekdayCell *> m_cells;
};

class NotificationDisciplineScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit NotificationDisciplineScreen(QWidget *parent = nullptr);
    ~NotificationDisciplineScreen() override;

    // Until the stored rules have been read (or reading them failed).
    bool isLoading() const { return m_loading; }
    bool criticalOnly() const { return m_criticalOnly; }
    bool weeklySummaryEnabled() const { return m_weeklySummaryEnabled; }
    int summaryWeekday() const { return m_summaryWeekday; }

    SettingsSwitchTile *criticalOnlySwitch() const { return m_critical; }
    SettingsSwitchTile *weeklySummarySwitch() const { return m_weekly; }
    WeekdayPicker *weekdayPicker() const { return m_picker; }

Q_SIGNALS:
    // The stored rules have been read and are shown.
    void loaded();

protected:
    void render() override;

private:
    QCoro::Task<> load();
    void setCriticalOnly(bool value);
    void setWeeklySummaryEnabled(bool value);
    void setSummaryWeekday(int weekday);
    // Runs one of the policy's writes; one that fails is said in a snack bar.
    void save(std::function<QCoro::Task<>()> write);

    bool m_loading = true;
    bool m_criticalOnly = true;
    bool m_weeklySummaryEnabled = true;
    int m_summaryWeekday = 1;
    // Shared with the writes still running, which may outlive the screen.
    std::shared_ptr<NotificationPolicy> m_policy;

    // The spinner, the failure to read the rules, or the list.
    StateView *m_view = nullptr;
    // The list until the rules have been read and it is handed to the view.
    std::unique_ptr<QWidget> m_list;
    SettingsSwitchTile *m_critical = nullptr;
    SettingsSwitchTile *m_weekly = nullptr;
    SettingsDivider *m_pickerDivider = nullptr;
    QWidget *m_pickerBox = nullptr;
    WeekdayPicker *m_picker = nullptr;
};

} // namespace kav::app
