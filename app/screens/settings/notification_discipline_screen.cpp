#include "screens/settings/notification_discipline_screen.h"

#include "core/async.h"
#include "core/error_text.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/kit/state_view.h"
#include "presentation/navigation/motion.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/glass_page.h"
#include "presentation/widgets/kit.h"
#include "screens/settings/settings_screen.h"
#include "services/notifications/notification_policy.h"
#include "widgets/settings/settings_widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <exception>

namespace kav::app {

namespace {

const char *const kAbbreviations[] = {"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
const char *const kDayNames[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                 "Friday", "Saturday", "Sunday"};

DuotoneIcon *followingIcon(const QString &name, qreal size, std::function<QColor()> color)
{
    auto *icon = new DuotoneIcon(name, size, color());
    followBrightness(icon, [icon, color] { icon->setColor(color()); });
    return icon;
}

QCoro::Task<> writeCriticalOnly(std::shared_ptr<NotificationPolicy> policy, bool value)
{
    co_await policy->setCriticalOnly(value);
}

QCoro::Task<> writeWeeklySummary(std::shared_ptr<NotificationPolicy> policy, bool value)
{
    co_await policy->setWeeklySummaryEnabled(value);
}

QCoro::Task<> writeSummaryWeekday(std::shared_ptr<NotificationPolicy> policy, int weekday)
{
    co_await policy->setSummaryWeekday(weekday);
}

} // namespace

// ---- WeekdayCell -----------------------------------------------------------------------------------

WeekdayCell::WeekdayCell(int weekday, QWidget *parent)
    : Pressable({}, parent), m_weekday(weekday), m_animation(new QVariantAnimation(this))
{
    setFeedback(Feedback::tint);
    setCornerRadius(8);
    setCheckable(true);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toDouble();
        update();
    });
    connect(this, &QAbstractButton::toggled, this, &WeekdayCell::animateTo);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QString::fromLatin1(kDayNames[weekday - 1]));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    followBrightness(this, [this] { update(); });
}

QString WeekdayCell::abbreviation() const
{
    return QString::fromLatin1(kAbbreviations[m_weekday - 1]);
}

QSize WeekdayCell::sizeHint() const
{
    const QFont font = BrandText::label(QColor(), TypeSize::label, 700).font();
    const QFontMetrics metrics(font);
    return {metrics.horizontalAdvance(abbreviation()) + 8, metrics.height() + 20};
}

void WeekdayCell::animateTo(bool chosen)
{
    m_animation->stop();
    const double target = chosen ? 1.0 : 0.0;
    const int duration = animationMs(std::chrono::milliseconds(150));
    if (duration <= 0 || !isVisible()) {
        m_progress = target;
        update();
        return;
    }
    m_animation->setDuration(duration);
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(target);
    m_animation->start();
}

void WeekdayCell::paintFace(QPainter &painter)
{
    const double t = m_progress;
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (t > 0) {
        // Fill and outline fade in from transparent.
        painter.setPen(QPen(AppColors::withOpacity(AppColors::accentInk(), 0.45 * t), 1));
        painter.setBrush(AppColors::withOpacity(Brand::navActivePill(), Brand::navActivePill().alphaF() * t));
        painter.drawRoundedRect(box, 8, 8);
    }
    const bool chosen = isChecked();
    const QColor muted = mutedInk();
    const QColor accent = AppColors::accentInk();
    const QColor ink = AppColors::lerp(muted, accent, t);
    const TextStyle style = BrandText::label(ink, TypeSize::label, chosen ? 700 : 500);
    painter.setFont(style.font());
    painter.setPen(style.color);
    painter.drawText(rect(), Qt::AlignCenter, abbreviation());
}

// ---- WeekdayPicker ---------------------------------------------------------------------------------

WeekdayPicker::WeekdayPicker(int selected, std::function<void(int)> onChanged, QWidget *parent)
    : QWidget(parent), m_selected(selected), m_onChanged(std::move(onChanged))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::xs + Space::xxs);
    for (int day = 1; day <= 7; ++day) {
        auto *cell = new WeekdayCell(day, this);
        connect(cell, &QAbstractButton::clicked, this, [this, day] {
            if (m_onChanged)
                m_onChanged(day);
        });
        m_cells << cell;
        row->addWidget(cell, 1);
    }
    setSelected(selected);
}

void WeekdayPicker::setSelected(int weekday)
{
    m_selected = weekday;
    for (WeekdayCell *cell : m_cells)
        cell->setChecked(cell->weekday() == weekday);
}

WeekdayCell *WeekdayPicker::cell(int weekday) const
{
    return weekday >= 1 && weekday <= 7 ? m_cells.at(weekday - 1) : nullptr;
}

// ---- NotificationDisciplineScreen ------------------------------------------------------------------

NotificationDisciplineScreen::NotificationDisciplineScreen(QWidget *parent)
    : FeatureScreen(QStringLiteral("notificationDisciplineScreen"), parent),
      m_policy(std::make_shared<NotificationPolicy>())
{
    auto [content, column] = makeSettingsColumn();

    // Header note.
    auto *note = new QWidget;
    auto *noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(0, 0, 0, 0);
    noteRow->setSpacing(Space::md);
    noteRow->addWidget(
        followingIcon(QStringLiteral("shield_check"), 20, [] { return AppColors::accentInk(); }), 0,
        Qt::AlignTop);
    noteRow->addWidget(
        new StyledLabel(QStringLiteral("We only alert you when it's rare, serious, and something you "
                                       "can act on. No promos. Ever."),
                        [] { return BrandText::body(TypeSize::small, AppColors::accentInk()); }),
        1);
    auto *noteBox = new SurfaceBox(note, 12, QMargins(Space::lg, Space::lg, Space::lg, Space::lg));
    noteBox->setFill([] { return AppColors::withAlpha(AppColors::accentInk(), 20); });
    column->addWidget(noteBox);
    column->addSpacing(Space::xxl);

    auto sectionLabel = [&, column = column](const QString &text) {
        auto *label = new StyledLabel(text, [] { return BrandText::label(Brand::text2()); });
        label->setContentsMargins(Space::xs, 0, 0, Space::md);
        column->addWidget(label);
    };

    sectionLabel(QStringLiteral("Alert rules"));
    m_critical = new SettingsSwitchTile({.title = QStringLiteral("Critical alerts only"),
                                         .icon = QStringLiteral("danger_triangle"),
                                         .look = SettingsSwitchTile::Look::Brand},
                                        [this](bool on) { setCriticalOnly(on); });
    column->addWidget(new GlassCard(m_critical, GlassCard::Params{.padding = {}, .margin = {}}));
    column->addSpacing(Space::xxl);

    sectionLabel(QStringLiteral("Weekly summary"));
    auto [weekly, weeklyColumn] = makeSettingsColumn();
    m_weekly = new SettingsSwitchTile(
        {.title = QStringLiteral("Weekly summary"),
         .subtitle = QStringLiteral("One digest a week, on the day you choose below. Never more than one."),
         .icon = QStringLiteral("calendar"),
         .look = SettingsSwitchTile::Look::Brand},
        [this](bool on) { setWeeklySummaryEnabled(on); });
    weeklyColumn->addWidget(m_weekly);
    m_pickerDivider = new SettingsDivider(1);
    weeklyColumn->addWidget(m_pickerDivider);
    m_picker = new WeekdayPicker(m_summaryWeekday, [this](int day) { setSummaryWeekday(day); });
    m_pickerBox = new QWidget;
    auto *pickerLayout = new QVBoxLayout(m_pickerBox);
    pickerLayout->setContentsMargins(Space::lg, Space::lg, Space::lg, Space::lg);
    pickerLayout->addWidget(m_picker);
    weeklyColumn->addWidget(m_pickerBox);
    column->addWidget(new GlassCard(weekly, GlassCard::Params{.padding = {}, .margin = {}}));
    column->addSpacing(Space::xxl);

    // Explainer card.
    auto [explainer, explainerColumn] = makeSettingsColumn();
    auto *explainerTitle = new QHBoxLayout;
    explainerTitle->setSpacing(Space::sm + Space::xxs);
    explainerTitle->addWidget(
        followingIcon(QStringLiteral("info_circle"), 20, [] { return AppColors::secondaryInk(); }));
    explainerTitle->addWidget(
        new StyledLabel(QStringLiteral("What actually earns a notification"),
                        [] {
                            return BrandText::title({Brand::text(), TypeSize::bodyLarge, 600});
                        }),
        1);
    explainerColumn->addLayout(explainerTitle);
    explainerColumn->addSpacing(Space::md);
    const char *const rules[] = {
        "It's high-severity or critical \u2014 never routine.",
        "It's something you can act on right now.",
        "We haven't already alerted for this topic in the last 24 hours.",
        "We haven't sent any other alert today.",
    };
    for (const char *rule : rules) {
        auto *row = new QHBoxLayout;
        row->setSpacing(Space::sm);
        row->addWidget(
            followingIcon(QStringLiteral("check_circle"), 16, [] { return AppColors::accentInk(); }), 0,
            Qt::AlignTop);
        row->addWidget(new StyledLabel(QString::fromUtf8(rule),
                                       [] { return BrandText::body(TypeSize::small, mutedInk()); }),
                       1);
        explainerColumn->addLayout(row);
        explainerColumn->addSpacing(Space::sm);
    }
    explainerColumn->addSpacing(Space::xs);
    explainerColumn->addWidget(
        new StyledLabel(QStringLiteral("Everything else \u2014 routine scans, minor findings, "
                                       "general updates \u2014 stays quiet. Check them anytime "
                                       "in the app."),
                        [] { return BrandText::body(TypeSize::label, mutedInk()); }));
    column->addWidget(new GlassCard(explainer, GlassCard::Params{.margin = {}}));

    // While loading: the spinner in place of the list.
    m_list.reset(makeSettingsScroll(content, QMargins(Space::lg, Space::md, Space::lg, Space::xxl)));
    m_view = new StateView;
    layout()->addWidget(new GlassPage(QStringLiteral("Notification Discipline"), m_view));

    refresh();
    startDetached(load(), "loading the notification discipline");
}

NotificationDisciplineScreen::~NotificationDisciplineScreen() = default;

QCoro::Task<> NotificationDisciplineScreen::load()
{
    QPointer<NotificationDisciplineScreen> self(this);
    std::shared_ptr<NotificationPolicy> policy = m_policy;
    std::exception_ptr failure;
    try {
        co_await policy->load();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        // A stored rule that cannot be read: say so rather than spin for ever, and offer to read again.
        m_loading = false;
        logFailure("Failed to load the notification rules: ", failure);
        m_view->showError(QStringLiteral("Failed to load the notification rules: ") + errorText(failure),
                          [this] {
                              m_loading = true;
                              m_view->showLoading();
                              startDetached(load(), "loading the notification discipline");
                          });
        co_return;
    }
    m_criticalOnly = policy->criticalOnly();
    m_weeklySummaryEnabled = policy->weeklySummaryEnabled();
    m_summaryWeekday = policy->summaryWeekday();
    m_loading = false;
    refresh();
    Q_EMIT loaded();
}

void NotificationDisciplineScreen::setCriticalOnly(bool value)
{
    m_criticalOnly = value;
    refresh();
    save([policy = m_policy, value] { return writeCriticalOnly(policy, value); });
}

void NotificationDisciplineScreen::setWeeklySummaryEnabled(bool value)
{
    m_weeklySummaryEnabled = value;
    refresh();
    save([policy = m_policy, value] { return writeWeeklySummary(policy, value); });
}

void NotificationDisciplineScreen::setSummaryWeekday(int weekday)
{
    m_summaryWeekday = weekday;
    refresh();
    save([policy = m_policy, weekday] { return writeSummaryWeekday(policy, weekday); });
}

void NotificationDisciplineScreen::save(std::function<QCoro::Task<>()> write)
{
    // The policy is the screen's own: the screen stands in as the holder the write is guarded by.
    act(
        *this, [write = std::move(write)](NotificationDisciplineScreen &) { return write(); },
        "saving the notification discipline", kSettingsSaveFailure);
}

void NotificationDisciplineScreen::render()
{
    if (!m_loading && m_list && m_view->state() != ViewState::error)
        m_view->showContent(m_list.release());
    m_critical->setValue(m_criticalOnly);
    m_critical->setSubtitle(
        m_criticalOnly
            ? QStringLiteral("Only the single most severe tier notifies you. Turn off to also allow "
                             "high-severity alerts through the same rare + actionable filter.")
            : QStringLiteral("High-severity and critical alerts can both reach you \u2014 still rare, "
                             "actionable, and capped at once a day."));
    m_weekly->setValue(m_weeklySummaryEnabled);
    m_pickerDivider->setVisible(m_weeklySummaryEnabled);
    m_pickerBox->setVisible(m_weeklySummaryEnabled);
    m_picker->setSelected(m_summaryWeekday);
}

} // namespace kav::app
