#include "screens/onboarding/permission_priming_screen.h"

#include "core/async.h"
#include "core/preference_store.h"
#include "models/settings/settings_keys.h"
#include "permissions/permission_manager.h"
#include "permissions/special_permissions_manager.h"
#include "platform/permissions.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/kit/text_link_button.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/glass_section_header.h"
#include "presentation/widgets/icon_boxes.h"
#include "presentation/widgets/kit.h"
#include "services/notifications/notification_service.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kav::app {

// ---- requests

namespace {

QCoro::Task<bool> requestNotificationsProduction()
{
    bool serviceFailed = false;
    try {
        bool ignored = co_await NotificationService::instance().requestNotificationPermission();
        Q_UNUSED(ignored);
    } catch (...) {
        serviceFailed = true;
    }
    if (serviceFailed) {
        try {
            PermissionStatus ignored = co_await Permissions::request(Permission::notification);
            Q_UNUSED(ignored);
        } catch (...) {
        }
    }
    try {
        const PermissionStatus status = co_await Permissions::status(Permission::notification);
        co_return status == PermissionStatus::granted;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<bool> requestGranted(Permission permission)
{
    const PermissionStatus status = co_await hostPermissionRequest(permission);
    co_return status == PermissionStatus::granted;
}

QCoro::Task<bool> stepAvailable(QString stepId)
{
    std::optional<Permission> permission;
    if (stepId == QLatin1String("sms"))
        permission = Permission::sms;
    else if (stepId == QLatin1String("location"))
        permission = Permission::location;
    if (!permission)
        co_return true;
    try {
        const PermissionStatus status = co_await hostPermissionStatus(*permission);
        co_return status != PermissionStatus::notAvailable;
    } catch (...) {
        co_return true; // it could not be told: the step stays to be asked
    }
}

constexpr int kInset = Space::xxl;
constexpr int kContentWidth = 640;

// The "On" pill of a granted step.
class GrantedPill : public QWidget {
public:
    explicit GrantedPill(QWidget *parent = nullptr) : QWidget(parent)
    {
        setObjectName(QStringLiteral("primingGranted"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(Space::md, Space::xs, Space::md, Space::xs);
        row->setSpacing(Space::xs);
        row->addWidget(new DuotoneIcon(QStringLiteral("check_circle"), 14, AppColors::accentInk()));
        row->addWidget(new BrandTextLabel(QStringLiteral("On"),
                                          BrandText::label(AppColors::accentInk(), TypeSize::small, 600)));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::accentPill());
        const qreal radius = std::min<qreal>(38, height() / 2.0);
        painter.drawRoundedRect(QRectF(rect()), radius, radius);
    }
};

} // namespace

PrimingRequests PrimingRequests::production()
{
    auto special = std::make_shared<SpecialPermissionsManager>();
    PrimingRequests requests;
    requests.requestNotifications = [] { return requestNotificationsProduction(); };
    requests.requestSms = [] { return requestGranted(Permission::sms); };
    requests.requestLocation = [] { return requestGranted(Permission::location); };
    requests.requestUsageAccess = [special] { return special->requestUsageStatsPermission(); };
    requests.requestAccessibility = [special] { return special->requestAccessibilityPermission(); };
    requests.available = [](QString stepId) { return stepAvailable(std::move(stepId)); };
    return requests;
}

// ---- step card

class PrimingStepCard : public QWidget {
public:
    PrimingStepCard(const PrimingStep &step, std::function<void()> onAllow, std::function<void()> onSkip)
        : m_step(step), m_onAllow(std::move(onAllow)), m_onSkip(std::move(onSkip))
    {
        setObjectName(QStringLiteral("priming_step_") + step.id);
        auto *outer = new QVBoxLayout(this);
        outer->setContentsMargins(0, 0, 0, 0);

        auto *content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);

        auto *row = new QHBoxLayout;
        row->setSpacing(Space::md);
        row->setContentsMargins(0, 0, 0, 0);
        m_iconBox = new GlassDuotoneIconBox(step.icon, mutedInk(), 44, 22);
        row->addWidget(m_iconBox, 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->setContentsMargins(0, 0, 0, 0);
        m_title = new BrandTextLabel;
        m_title->setPlainText(step.title);
        texts->addWidget(m_title);
        texts->addSpacing(Space::xxs);
        m_body = new BrandTextLabel;
        m_body->setWordWrap(true);
        m_body->setPlainText(step.body);
        texts->addWidget(m_body);
        if (step.opensSettings) {
            texts->addSpacing(Space::xs);
            auto *hint = new QHBoxLayout;
            hint->setSpacing(Space::xs);
            m_settingsIcon = new DuotoneIcon(QStringLiteral("settings"), 13, mutedInk());
            hint->addWidget(m_settingsIcon);
            m_settingsHint = new BrandTextLabel;
            m_settingsHint->setPlainText(QStringLiteral("Opens system Settings"));
            hint->addWidget(m_settingsHint);
            hint->addStretch(1);
            texts->addLayout(hint);
        }
        row->addLayout(texts, 1);
        column->addLayout(row);
        column->addSpacing(Space::md);
        m_actions = new QVBoxLayout;
        m_actions->setContentsMargins(0, 0, 0, 0);
        column->addLayout(m_actions);

        outer->addWidget(new GlassCard(content));

        followBrightness(this, [this] { restyle(); });
        setState(PrimingStepState::idle);
    }

    void setState(PrimingStepState state)
    {
        m_state = state;
        if (m_actionArea) {
            m_actionArea->hide();
            m_actionArea->deleteLater();
        }
        m_actionArea = new QWidget;
        auto *area = new QHBoxLayout(m_actionArea);
        area->setContentsMargins(0, 0, 0, 0);
        area->setSpacing(Space::xs);
        switch (state) {
        case PrimingStepState::idle:
        case PrimingStepState::requesting: {
            auto *allow =
                new BrandButton(m_step.actionLabel, m_onAllow, BrandButtonVariant::secondary, false);
            allow->setObjectName(QStringLiteral("primingAllow"));
            allow->setLoading(state == PrimingStepState::requesting);
            area->addWidget(allow);
            auto *skip =
                new TextLinkButton(QStringLiteral("Skip"), [] { return BrandText::label(mutedInk()); });
            skip->setObjectName(QStringLiteral("primingSkip"));
            skip->setEnabled(state == PrimingStepState::idle);
            QObject::connect(skip, &QAbstractButton::clicked, this, [this] { m_onSkip(); });
            area->addWidget(skip);
            break;
        }
        case PrimingStepState::granted:
            area->addWidget(new GrantedPill);
            break;
        case PrimingStepState::skipped:
        case PrimingStepState::openedSettings:
        case PrimingStepState::notAvailable: {
            auto *note = new BrandTextLabel;
            note->setObjectName(QStringLiteral("primingNote"));
            note->setWordWrap(true);
            note->setPlainText(
                state == PrimingStepState::skipped
                    ? QStringLiteral("Skipped \u2014 you can enable later in Settings")
                : state == PrimingStepState::notAvailable
                    ? notAvailableText()
                    : QStringLiteral("Opened system Settings \u2014 finish turning it on there."));
            m_note = note;
            area->addWidget(note, 1);
            break;
        }
        }
        if (state != PrimingStepState::skipped && state != PrimingStepState::openedSettings &&
            state != PrimingStepState::notAvailable)
            area->addStretch(1); // buttons and the pill keep to the left; a note takes the whole row
        m_actions->addWidget(m_actionArea);
        restyle();
    }

private:
    void restyle()
    {
        const QColor muted = mutedInk();
        m_iconBox->setColor(m_state == PrimingStepState::granted ? AppColors::accentInk() : muted);
        m_title->setStyle(BrandText::title().withColor(surfaceInk()));
        m_body->setStyle(BrandText::body(TypeSize::body, muted));
        if (m_settingsIcon)
            m_settingsIcon->setColor(muted);
        if (m_settingsHint)
            m_settingsHint->setStyle(BrandText::label(muted, TypeSize::label));
        if (m_note)
            m_note->setStyle(BrandText::label(muted));
    }

    PrimingStep m_step;
    std::function<void()> m_onAllow;
    std::function<void()> m_onSkip;
    PrimingStepState m_state = PrimingStepState::idle;
    GlassDuotoneIconBox *m_iconBox = nullptr;
    BrandTextLabel *m_title = nullptr;
    BrandTextLabel *m_body = nullptr;
    DuotoneIcon *m_settingsIcon = nullptr;
    BrandTextLabel *m_settingsHint = nullptr;
    QVBoxLayout *m_actions = nullptr;
    QPointer<QWidget> m_actionArea;
    QPointer<BrandTextLabel> m_note;
};

// ---- screen

const QList<PrimingStep> &PermissionPrimingScreen::platformSteps()
{
    static const QList<PrimingStep> steps{
        {QStringLiteral("notifications"), QStringLiteral("bell"), QStringLiteral("Notifications"),
         QStringLiteral("Get alerted the moment we spot a threat."), QStringLiteral("Allow"), false},
        {QStringLiteral("location"), QStringLiteral("map_point"), QStringLiteral("Location"),
         QStringLiteral("Check that the Wi-Fi network you're on is safe."), QStringLiteral("Allow"), false},
    };
    return steps;
}

PermissionPrimingScreen::PermissionPrimingScreen(std::function<void()> onFinished, QWidget *parent)
    : QWidget(parent), m_onFinished(std::move(onFinished)), m_steps(platformSteps())
{
    build();
}

PermissionPrimingScreen::PermissionPrimingScreen(std::function<void()> onFinished, PrimingRequests requests,
                                                 QList<PrimingStep> steps, QWidget *parent)
    : QWidget(parent), m_onFinished(std::move(onFinished)),
      m_requests(std::make_unique<PrimingRequests>(std::move(requests))), m_steps(std::move(steps))
{
    build();
}

PermissionPrimingScreen::~PermissionPrimingScreen() = default;

PrimingRequests &PermissionPrimingScreen::requests()
{
    if (!m_requests)
        m_requests = std::make_unique<PrimingRequests>(PrimingRequests::production());
    return *m_requests;
}

QList<PrimingStep> PermissionPrimingScreen::coreSteps() const
{
    QList<PrimingStep> core;
    for (const PrimingStep &step : m_steps) {
        if (!step.opensSettings)
            core << step;
    }
    return core;
}

QList<PrimingStep> PermissionPrimingScreen::advancedSteps() const
{
    QList<PrimingStep> advanced;
    for (const PrimingStep &step : m_steps) {
        if (step.opensSettings)
            advanced << step;
    }
    return advanced;
}

PrimingStepState PermissionPrimingScreen::stateOf(const QString &stepId) const
{
    return m_states.value(stepId, PrimingStepState::idle);
}

static bool isDecided(PrimingStepState state)
{
    return state == PrimingStepState::granted || state == PrimingStepState::skipped ||
           state == PrimingStepState::notAvailable;
}

bool PermissionPrimingScreen::allCoreDecided() const
{
    for (const PrimingStep &step : coreSteps()) {
        if (!isDecided(stateOf(step.id)))
            return false;
    }
    return true;
}

QString PermissionPrimingScreen::progressText() const
{
    const QList<PrimingStep> core = coreSteps();
    int decided = 0;
    for (const PrimingStep &step : core) {
        if (isDecided(stateOf(step.id)))
            ++decided;
    }
    return QString::number(decided) + QStringLiteral(" of ") + QString::number(core.size()) +
           QStringLiteral(" decided \u00B7 change anytime in Settings");
}

void PermissionPrimingScreen::build()
{
    setObjectName(QStringLiteral("permissionPrimingScreen"));
    setAttribute(Qt::WA_TranslucentBackground);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, Space::sm, 0, Space::xxl);
    layout->setSpacing(0);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(Space::sm, 0, Space::sm, 0);
    top->addStretch(1);
    auto *skipAll =
        new TextLinkButton(QStringLiteral("Skip for now"), [] { return BrandText::label(mutedInk()); });
    skipAll->setObjectName(QStringLiteral("primingSkipForNow"));
    connect(skipAll, &QAbstractButton::clicked, this, [this] { finish(); });
    top->addWidget(skipAll);
    layout->addLayout(top);

    // The list, in a column of readable width.
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("primingList"));
    list->setAttribute(Qt::WA_TranslucentBackground);
    auto *listRow = new QHBoxLayout(list);
    listRow->setContentsMargins(kInset, 0, kInset, Space::lg);
    auto *column = new QWidget;
    column->setMaximumWidth(kContentWidth);
    auto *content = new QVBoxLayout(column);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(0);
    listRow->addWidget(column);

    auto *headline = new BrandTextLabel;
    headline->setWordWrap(true);
    headline->setPlainText(QStringLiteral("Turn on your protection."));
    content->addWidget(headline);
    content->addSpacing(Space::sm);
    auto *intro = new BrandTextLabel;
    intro->setWordWrap(true);
    intro->setPlainText(
        QStringLiteral("Each permission unlocks part of your first checkup. Allow what you're "
                       "comfortable with \u2014 skip anything, and change your mind later in "
                       "Settings."));
    content->addWidget(intro);
    content->addSpacing(Space::xl);

    auto addCard = [this, content](const PrimingStep &step) {
        auto *card = new PrimingStepCard(
            step, [this, step] { allow(step); }, [this, step] { skip(step); });
        m_cards.insert(step.id, card);
        content->addWidget(card);
    };
    for (const PrimingStep &step : coreSteps())
        addCard(step);

    BrandTextLabel *advancedNote = nullptr;
    if (!advancedSteps().isEmpty()) {
        content->addSpacing(Space::sm);
        content->addWidget(new GlassSectionHeader(QStringLiteral("Advanced \u2014 optional")));
        advancedNote = new BrandTextLabel;
        advancedNote->setWordWrap(true);
        advancedNote->setPlainText(
            QStringLiteral("These two open system Settings \u2014 you finish turning them on there."));
        content->addWidget(advancedNote);
        content->addSpacing(Space::md);
        for (const PrimingStep &step : advancedSteps())
            addCard(step);
    }
    content->addStretch(1);

    hostCardShadows(column, list);
    QScrollArea *scroll = makePageScroll(list);
    scroll->setObjectName(QStringLiteral("primingScroll"));
    layout->addWidget(scroll, 1);

    // The footer.
    auto *footerRow = new QHBoxLayout;
    footerRow->setContentsMargins(kInset, Space::sm, kInset, 0);
    auto *footer = new QWidget;
    footer->setMaximumWidth(kContentWidth);
    auto *footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(0, 0, 0, 0);
    m_runButton = new BrandButton(
        QStringLiteral("Run my first check"), [this] { finish(); }, BrandButtonVariant::primary, true);
    m_runButton->setObjectName(QStringLiteral("primingRunFirstCheck"));
    footerLayout->addWidget(m_runButton);
    m_progress = new BrandTextLabel;
    m_progress->setObjectName(QStringLiteral("primingProgress"));
    m_progress->setAlignment(Qt::AlignHCenter);
    footerLayout->addWidget(m_progress);
    footerRow->addWidget(footer);
    layout->addLayout(footerRow);

    auto restyle = [headline, intro, advancedNote, this] {
        headline->setStyle(BrandText::display(surfaceInk(), TypeSize::display));
        intro->setStyle(BrandText::body(TypeSize::bodyLarge, mutedInk()));
        if (advancedNote)
            advancedNote->setStyle(BrandText::body(TypeSize::small, mutedInk()));
        m_progress->setStyle(BrandText::mono(TypeSize::label, mutedInk()));
    };
    followBrightness(this, restyle);
    refreshFooter();
    if (requests().available) {
        for (const PrimingStep &step : m_steps)
            startDetached(checkAvailable(step), "PermissionPrimingScreen.checkAvailable");
    }
}

void PermissionPrimingScreen::refreshFooter()
{
    const bool done = allCoreDecided();
    m_runButton->setVisible(done);
    m_progress->setVisible(!done);
    m_progress->setPlainText(progressText());
}

void PermissionPrimingScreen::setState(const PrimingStep &step, PrimingStepState state)
{
    m_states.insert(step.id, state);
    if (PrimingStepCard *card = m_cards.value(step.id))
        card->setState(state);
    refreshFooter();
}

QCoro::Task<> PermissionPrimingScreen::checkAvailable(PrimingStep step)
{
    QPointer<PermissionPrimingScreen> self = this;
    const bool available = co_await requests().available(step.id);
    if (self && !available && self->stateOf(step.id) == PrimingStepState::idle)
        self->setState(step, PrimingStepState::notAvailable);
}

void PermissionPrimingScreen::allow(const PrimingStep &step)
{
    const PrimingStepState state = stateOf(step.id);
    if (state == PrimingStepState::requesting || state == PrimingStepState::notAvailable)
        return;
    setState(step, PrimingStepState::requesting);
    startDetached(runAllow(step), "PermissionPrimingScreen.allow");
}

QCoro::Task<> PermissionPrimingScreen::runAllow(PrimingStep step)
{
    QPointer<PermissionPrimingScreen> self = this;
    bool granted = false;
    try {
        granted = co_await dispatch(step);
    } catch (...) {
        granted = false;
    }
    if (!self)
        co_return; // the screen is gone: the answer is dropped
    if (step.opensSettings)
        self->setState(step, PrimingStepState::openedSettings);
    else
        self->setState(step, granted ? PrimingStepState::granted : PrimingStepState::skipped);
}

QCoro::Task<bool> PermissionPrimingScreen::dispatch(const PrimingStep &step)
{
    const QString id = step.id;
    PrimingRequests &r = requests();
    if (id == QLatin1String("notifications")) {
        const bool answer = co_await r.requestNotifications();
        co_return answer;
    }
    if (id == QLatin1String("sms")) {
        const bool answer = co_await r.requestSms();
        co_return answer;
    }
    if (id == QLatin1String("location")) {
        const bool answer = co_await r.requestLocation();
        co_return answer;
    }
    if (id == QLatin1String("usage_access")) {
        const bool answer = co_await r.requestUsageAccess();
        Q_UNUSED(answer);
        co_return false;
    }
    if (id == QLatin1String("accessibility")) {
        const bool answer = co_await r.requestAccessibility();
        Q_UNUSED(answer);
        co_return false;
    }
    co_return false;
}

void PermissionPrimingScreen::skip(const PrimingStep &step)
{
    const PrimingStepState state = stateOf(step.id);
    if (state == PrimingStepState::requesting || state == PrimingStepState::notAvailable)
        return;
    setState(step, PrimingStepState::skipped);
}

void PermissionPrimingScreen::finish()
{
    if (m_finishing)
        return;
    m_finishing = true;
    try {
        PreferenceStore::instance().setBool(QLatin1String(settings_keys::permissionsPrimed), true);
    } catch (...) {
        // The settings store writes the same flag when it hears of the finish.
    }
    if (m_onFinished)
        m_onFinished();
}

} // namespace kav::app
