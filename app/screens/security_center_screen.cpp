#include "screens/security_center_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "models/settings/settings_records.h"
#include "presentation/icons/icon_set.h"
#include "presentation/kit/layout.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/kit/state_view.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/theme/decoration.h"
#include "presentation/theme/glass_theme.h"
#include "presentation/theme/protection_verdict.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/haptics.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/kit_builders.h"
#include "providers/dashboard_provider.h"
#include "providers/settings_provider.h"
#include "utils/number_format.h"
#include "utils/relative_time.h"
#include "widgets/dashboard/pull_to_refresh.h"
#include "widgets/home/home_card_parts.h"
#include "widgets/settings/settings_widgets.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <array>
#include <cmath>

namespace kav::app {

namespace security_center {

// The score in a tinted ring with a glow; a spinner until the first data are in.
class ScoreCircle : public QWidget {
public:
    static constexpr int kDiameter = 120;
    static constexpr int kGlowRoom = 15;

    explicit ScoreCircle(QWidget *parent = nullptr) : QWidget(parent), m_spin(new QVariantAnimation(this))
    {
        setObjectName(QStringLiteral("securityScoreCircle"));
        setAttribute(Qt::WA_TranslucentBackground);
        setFixedSize(kDiameter + 2 * kGlowRoom, kDiameter + 2 * kGlowRoom);
        m_spin->setStartValue(0.0);
        m_spin->setEndValue(360.0);
        m_spin->setDuration(1000);
        m_spin->setLoopCount(-1);
        connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_angle = value.toDouble();
            update();
        });
    }

    void setState(bool initialized, int score)
    {
        m_initialized = initialized;
        m_score = score;
        if (!initialized && m_spin->state() != QAbstractAnimation::Running)
            m_spin->start();
        else if (initialized)
            m_spin->stop();
        update();
    }

    QString text() const { return m_score < 0 ? QStringLiteral("—") : QString::number(m_score); }
    bool isSpinning() const { return !m_initialized; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const ProtectionVerdict verdict = ProtectionVerdict::fromScore(m_score);
        const QColor color = verdict.color();
        const QColor ink = verdict.ink();
        const QRectF circle(kGlowRoom, kGlowRoom, kDiameter, kDiameter);
        BoxDecoration decoration;
        decoration.shape = BoxDecoration::Shape::Circle;
        decoration.color = AppColors::withAlpha(color, 25);
        decoration.borderColor = color;
        decoration.borderWidth = 4;
        decoration.shadows = {BoxShadow{AppColors::withAlpha(color, 50), QPointF(0, 0), 20, 2}};
        paintDecoration(painter, circle, decoration);

        if (!m_initialized) {
            const QRectF spinner(circle.center().x() - 15, circle.center().y() - 15, 30, 30);
            painter.setPen(QPen(ink, 2, Qt::SolidLine, Qt::RoundCap));
            painter.setBrush(Qt::NoBrush);
            painter.drawArc(spinner.adjusted(1, 1, -1, -1), int(-m_angle * 16), 270 * 16);
            return;
        }
        // The figure is a third of the ring's height, whatever the ring's size.
        const TextStyle number = BrandText::display(ink, kDiameter / 3.0);
        const TextStyle caption = BrandText::body(TypeSize::label, AppColors::withAlpha(ink, 180));
        const QFontMetricsF numberMetrics(number.font());
        const QFontMetricsF captionMetrics(caption.font());
        const double total = numberMetrics.height() + captionMetrics.height();
        const double top = circle.center().y() - total / 2;
        painter.setFont(number.font());
        painter.setPen(number.color);
        painter.drawText(QRectF(circle.left(), top, circle.width(), numberMetrics.height()), Qt::AlignCenter,
                         text());
        painter.setFont(caption.font());
        painter.setPen(caption.color);
        painter.drawText(
            QRectF(circle.left(), top + numberMetrics.height(), circle.width(), captionMetrics.height()),
            Qt::AlignCenter, QStringLiteral("Score"));
    }

private:
    QVariantAnimation *m_spin;
    double m_angle = 0;
    bool m_initialized = false;
    int m_score = -1;
};

} // namespace security_center

namespace {

constexpr QRgb kLime = Palette::lime;
constexpr QRgb kCoral = Palette::coralRed;
constexpr QRgb kOrchid = Palette::lilac;
constexpr QRgb kTeal = Palette::teal;

QColor mutedAt(double opacity)
{
    return AppColors::withOpacity(mutedInk(), opacity);
}

// The page's body clears the home shell's floating header above it and its bottom bar below.
constexpr int kShellHeaderRoom = 90;
constexpr int kShellBarRoom = 88;

// Two columns of cards, each as wide as 1.2 times its height, 12 apart across and down.
class FeatureGrid : public QWidget {
public:
    static constexpr int kGap = 12;
    static constexpr double kAspect = 1.2;

    FeatureGrid()
    {
        setAttribute(Qt::WA_TranslucentBackground);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    void add(QWidget *item)
    {
        item->setParent(this);
        m_items << item;
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        const int rows = int((m_items.size() + 1) / 2);
        return rows * cellHeight(width) + std::max(0, rows - 1) * kGap;
    }
    QSize sizeHint() const override { return {360, heightForWidth(360)}; }

protected:
    void resizeEvent(QResizeEvent *) override
    {
        const int cellWidth = (width() - kGap) / 2;
        const int h = cellHeight(width());
        for (qsizetype i = 0; i < m_items.size(); ++i) {
            const int col = int(i % 2);
            const int row = int(i / 2);
            m_items.at(i)->setGeometry(col * (cellWidth + kGap), row * (h + kGap), cellWidth, h);
        }
    }

private:
    static int cellHeight(int width) { return int(std::floor(((width - kGap) / 2.0) / kAspect)); }

    QList<QWidget *> m_items;
};

struct ProtectionRow {
    QString title;
    QString subtitle;
    QString icon;
    bool (ProtectionSettings::*get)() const;
    ProtectionSettings (ProtectionSettings::*with)(bool) const;
    QString key;
};

const QList<ProtectionRow> &protectionRows()
{
    static const QList<ProtectionRow> rows{
        {QStringLiteral("SMS Protection"), QStringLiteral("Scans messages for phishing"),
         QStringLiteral("chat_dots"), &ProtectionSettings::smsProtectionEnabled,
         &ProtectionSettings::withSmsProtectionEnabled, QStringLiteral("sms")},
        {QStringLiteral("URL Protection"), QStringLiteral("Blocks malicious links"),
         QStringLiteral("link_round"), &ProtectionSettings::urlProtectionEnabled,
         &ProtectionSettings::withUrlProtectionEnabled, QStringLiteral("url")},
        {QStringLiteral("QR Code Protection"), QStringLiteral("Scans QR codes before opening"),
         QStringLiteral("qr_code"), &ProtectionSettings::qrProtectionEnabled,
         &ProtectionSettings::withQrProtectionEnabled, QStringLiteral("qr")},
        {QStringLiteral("Network Protection"), QStringLiteral("Monitors network security"),
         QStringLiteral("wi_fi_router"), &ProtectionSettings::networkProtectionEnabled,
         &ProtectionSettings::withNetworkProtectionEnabled, QStringLiteral("network")},
    };
    return rows;
}

// The severities counted in the bar, most severe first.
constexpr std::array<SeverityLevel, 4> kCountedSeverities{SeverityLevel::critical, SeverityLevel::high,
                                                          SeverityLevel::medium, SeverityLevel::low};

} // namespace

QString SecurityCenterScreen::alertAge(const QDateTime &createdAt, const QDateTime &now)
{
    return formatTimeAgo(createdAt, now);
}

QString SecurityCenterScreen::categoryIcon(const QString &category)
{
    if (category == u"sms")
        return QStringLiteral("chat_dots");
    if (category == u"url")
        return QStringLiteral("link_round");
    if (category == u"qr")
        return QStringLiteral("qr_code");
    if (category == u"app")
        return QStringLiteral("widget");
    if (category == u"network")
        return QStringLiteral("wi_fi_router");
    return QStringLiteral("shield");
}

SecurityCenterScreen::SecurityCenterScreen(SettingsProvider &settings, Destinations destinations,
                                           QWidget *parent)
    : FeatureScreen(QStringLiteral("securityCenterScreen"), parent), m_settings(&settings),
      m_destinations(std::move(destinations)), m_provider(new DashboardProvider(this))
{
    setAttribute(Qt::WA_TranslucentBackground);

    auto *content = transparentWidget();
    auto *column = columnOf(content, 0);
    column->addWidget(styledLabel(QStringLiteral("Security Center"),
                                  [] { return BrandText::heading(TypeSize::display, surfaceInk()); }));
    column->addSpacing(Space::lg);
    column->addWidget(buildScoreCard());
    column->addSpacing(Space::xxl);
    column->addWidget(buildQuickActions());
    column->addSpacing(Space::xxl);
    column->addWidget(buildIntelCard());
    column->addSpacing(Space::xxl);
    column->addWidget(buildProtectionsCard());
    column->addSpacing(Space::xxl);
    column->addWidget(buildActivityCard());
    column->addSpacing(Space::xxl);
    column->addWidget(buildFeatureGrid());
    column->addSpacing(Space::xxxl);
    column->addStretch(1);

    QScrollArea *scroll = makePageScroll(new PageColumn(content, 760),
                                         QMargins(Space::lg, kShellHeaderRoom, Space::lg, kShellBarRoom));
    hostCardShadows(content, scroll->widget());
    // The page's own frame: the home shell's header and bar float over its ends, and it pulls to refresh.
    layout()->addWidget(scroll);

    // Pulling the page down past its top, F5 or Ctrl+R: a visible refresh of the screen's own provider.
    m_pullRefresh = new PullToRefresh(
        scroll, this, [this] { return m_provider->refresh(); }, 74, this);

    // A switch flipped anywhere shows here in the same turn; the rest of the page does not depend on it.
    connect(&settings, &SettingsProvider::changed, this, &SecurityCenterScreen::renderProtections);
    followBrightness(this, [this] { requestRender(); });
    refresh();

    // After the first turn: make sure the settings are loaded (a no-op once they are), and start the
    // screen's own dashboard provider (not at all when the screen is gone by then).
    startProvider(settings, &SettingsProvider::init, "SettingsProvider.init");
    startProvider(*this, &SecurityCenterScreen::initProvider, "SecurityCenterScreen.initProvider");
}

SecurityCenterScreen::~SecurityCenterScreen()
{
    // The provider stops its timer and subscriptions; the shared realtime connection stays.
    m_provider->disconnect(this);
    delete m_provider;
    m_provider = nullptr;
}

QCoro::Task<> SecurityCenterScreen::initProvider()
{
    QPointer<SecurityCenterScreen> self(this);
    QPointer<DashboardProvider> provider(m_provider);
    auto init = provider->init();
    co_await init;
    if (!self || !provider)
        co_return;
    m_initialized = true;
    refresh();
    watch(*provider);
}

QCoro::Task<> SecurityCenterScreen::refreshNow()
{
    auto run = m_pullRefresh->run();
    co_await run;
}

bool SecurityCenterScreen::isPullRefreshing() const
{
    return m_pullRefresh->isRefreshing();
}

int SecurityCenterScreen::securityScore() const
{
    return m_provider ? m_provider->securityScore() : -1;
}

QString SecurityCenterScreen::scoreText() const
{
    return m_circle->text();
}

QString SecurityCenterScreen::statusText() const
{
    return m_status->plainText();
}

bool SecurityCenterScreen::alertStripShown() const
{
    return !m_alertStripBox->isHidden();
}

void SecurityCenterScreen::navigateTo(const ScreenFactory &factory)
{
    if (!factory)
        return; // not part of this build
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    if (QWidget *page = factory())
        navigator->push(page);
}

// --- sections

QWidget *SecurityCenterScreen::buildScoreCard()
{
    auto *inner = transparentWidget();
    auto *column = columnOf(inner, 0);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(-security_center::ScoreCircle::kGlowRoom, 0, 0, 0);
    top->setSpacing(24 - security_center::ScoreCircle::kGlowRoom);
    m_circle = new security_center::ScoreCircle;
    top->addWidget(m_circle, 0, Qt::AlignVCenter);

    auto *right = new QVBoxLayout;
    right->setSpacing(0);
    right->addStretch(1);
    right->addWidget(oneLine(QStringLiteral("Security Status"),
                             [] { return BrandText::heading(TypeSize::heading, surfaceInk()); }));
    right->addSpacing(Space::xs);
    m_status = new BrandTextLabel;
    m_status->setObjectName(QStringLiteral("securityStatusText"));
    m_status->setWordWrap(true);
    right->addWidget(m_status);
    right->addSpacing(Space::lg);

    auto *stats = new WrapRow(Space::lg, Space::sm);
    auto miniStat = [stats](const QString &iconName, const QString &label, const QString &name) {
        auto *box = transparentWidget();
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addWidget(themedIcon(iconName, 18, [] { return AppColors::accentInk(); }), 0, Qt::AlignVCenter);
        row->addSpacing(Space::xs);
        auto *value = styledLabel(QStringLiteral("0"), [] {
            return BrandText::body(TypeSize::bodyLarge, AppColors::accentInk(), 700);
        });
        value->setObjectName(name);
        row->addWidget(value, 0, Qt::AlignVCenter);
        row->addSpacing(Space::xs);
        row->addWidget(styledLabel(label, [] { return BrandText::body(TypeSize::label, mutedInk()); }), 0,
                       Qt::AlignVCenter);
        stats->addWidget(box);
        return value;
    };
    m_blockedToday =
        miniStat(QStringLiteral("shield_check"), QStringLiteral("Blocked"), QStringLiteral("blockedToday"));
    m_pastWeek =
        miniStat(QStringLiteral("history"), QStringLiteral("Past 7 days"), QStringLiteral("pastSevenDays"));
    right->addWidget(stats);
    right->addStretch(1);
    top->addLayout(right, 1);
    column->addLayout(top);

    m_alertStrip = new Pressable([this] {
        Haptics::mediumImpact();
        navigateTo(m_destinations.settings);
    });
    m_alertStrip->setObjectName(QStringLiteral("securityAlertStrip"));
    m_alertStrip->setAccessibleName(
        QStringLiteral("Your device needs attention. Tap to review your protection."));
    m_alertStrip->setCornerRadius(12);
    m_alertStrip->setBackground([](QPainter &painter, const QRectF &box) {
        paintDecoration(painter, box, GlassTheme::tintedGlassDecoration(argb(kCoral), 12, 0.1));
    });
    auto *strip = new QHBoxLayout(m_alertStrip);
    strip->setContentsMargins(Space::md, Space::md, Space::md, Space::md);
    strip->setSpacing(Space::sm);
    strip->addWidget(themedIcon(QStringLiteral("danger_circle"), 22, [] { return AppColors::errorInk(); }));
    strip->addWidget(oneLine(QStringLiteral("Your device needs attention. Tap to review your protection."),
                             [] { return BrandText::body(TypeSize::small, AppColors::errorInk(), 500); }),
                     1);
    strip->addWidget(themedIcon(QStringLiteral("alt_arrow_right"), 18, [] { return AppColors::errorInk(); }));
    auto *stripBox = transparentWidget();
    auto *stripColumn = new QVBoxLayout(stripBox);
    stripColumn->setContentsMargins(0, Space::xl, 0, 0);
    stripColumn->addWidget(m_alertStrip);
    column->addWidget(stripBox);
    m_alertStripBox = stripBox;

    return plainCard(inner, GlassCard::defaultPadding, QStringLiteral("securityScoreCard"));
}

QWidget *SecurityCenterScreen::buildQuickActions()
{
    auto *section = transparentWidget();
    auto *column = columnOf(section, Space::md);
    column->addWidget(text(QStringLiteral("Quick Actions"), TextRole::pageTitle));
    auto *row = new QHBoxLayout;
    row->setSpacing(Space::md);
    struct Action {
        QString label;
        QString icon;
        std::function<QColor()> color;
        ScreenFactory Destinations::*target;
        QString name;
    };
    const QList<Action> actions{
        {QStringLiteral("Scan QR"), QStringLiteral("qr_code"), [] { return AppColors::secondaryInk(); },
         &Destinations::qrScanner, QStringLiteral("quickAction_qr")},
        {QStringLiteral("Check SMS"), QStringLiteral("chat_dots"), [] { return argb(kOrchid); },
         &Destinations::smsProtection, QStringLiteral("quickAction_sms")},
        {QStringLiteral("Check URL"), QStringLiteral("link_round"), [] { return AppColors::amberInk(); },
         &Destinations::urlProtection, QStringLiteral("quickAction_url")},
        {QStringLiteral("Scan Apps"), QStringLiteral("widget"), [] { return AppColors::accentInk(); },
         &Destinations::appSecurity, QStringLiteral("quickAction_apps")},
    };
    for (const Action &action : actions) {
        auto *inner = transparentWidget();
        auto *cardColumn = columnOf(inner, Space::sm);
        cardColumn->addWidget(tileBadge(action.icon, 48, -1, 24, action.color), 0, Qt::AlignHCenter);
        auto *label =
            oneLine(action.label, [] { return BrandText::body(TypeSize::caption, mutedInk(), 600); });
        label->setAlignment(Qt::AlignCenter);
        cardColumn->addWidget(label);
        const auto target = action.target;
        row->addWidget(plainCard(inner, QMargins(Space::sm, Space::md, Space::sm, Space::md), action.name,
                                 [this, target] {
                                     Haptics::lightImpact();
                                     navigateTo(m_destinations.*target);
                                 }),
                       1);
    }
    column->addLayout(row);
    return section;
}

QWidget *SecurityCenterScreen::buildIntelCard()
{
    auto *inner = transparentWidget();
    auto *column = columnOf(inner, 0);

    auto *header = cardHeader(
        QStringLiteral("radar"), [] { return AppColors::secondaryInk(); },
        QStringLiteral("Threat Intelligence"));
    auto *viewAll = new Pressable([this] { navigateTo(m_destinations.intelligenceCore); });
    viewAll->setObjectName(QStringLiteral("intelViewAll"));
    viewAll->setAccessibleName(QStringLiteral("View All"));
    auto *viewAllLayout = new QHBoxLayout(viewAll);
    viewAllLayout->setContentsMargins(Space::xs, Space::xxs, 0, Space::xxs);
    viewAllLayout->addWidget(styledLabel(QStringLiteral("View All"), [] {
        return BrandText::body(TypeSize::small, AppColors::accentInk(), 600);
    }));
    header->addWidget(viewAll);
    column->addLayout(header);
    column->addSpacing(Space::xl);

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(Space::sm);
    auto tile = [tiles](const QString &iconName, std::function<QColor()> colour, const QString &label,
                        const QString &name) {
        auto *box = transparentWidget();
        auto *tileColumn = columnOf(box, 0);
        tileColumn->addWidget(themedIcon(iconName, 24, std::move(colour)), 0, Qt::AlignHCenter);
        tileColumn->addSpacing(Space::sm);
        auto *value = styledLabel(QStringLiteral("0"),
                                  [] { return BrandText::heading(TypeSize::heading, surfaceInk()); });
        value->setObjectName(name);
        value->setAlignment(Qt::AlignHCenter);
        tileColumn->addWidget(value);
        auto *caption = styledLabel(label, [] { return BrandText::body(TypeSize::caption, mutedInk()); });
        caption->setAlignment(Qt::AlignHCenter);
        tileColumn->addWidget(caption);
        tiles->addWidget(box, 1);
        return value;
    };
    m_knownThreats = tile(
        QStringLiteral("code_scan"), [] { return AppColors::secondaryInk(); },
        QStringLiteral("Known Threats"), QStringLiteral("intelKnownThreats"));
    m_last24h = tile(
        QStringLiteral("clock_circle"), [] { return AppColors::accentInk(); }, QStringLiteral("Last 24h"),
        QStringLiteral("intelLast24h"));
    m_last7d = tile(
        QStringLiteral("calendar"), [] { return AppColors::amberInk(); }, QStringLiteral("Last 7d"),
        QStringLiteral("intelLast7d"));
    column->addLayout(tiles);
    column->addSpacing(Space::xl);
    column->addWidget(styledLabel(QStringLiteral("By Severity"),
                                  [] { return BrandText::body(TypeSize::label, mutedInk()); }));
    column->addSpacing(Space::sm);
    m_severityBar = new SegmentBar(8);
    m_severityBar->setObjectName(QStringLiteral("severityBar"));
    column->addWidget(m_severityBar);

    m_severityLabels = transparentWidget();
    m_severityLabels->setObjectName(QStringLiteral("severityLabels"));
    auto *labels = new QHBoxLayout(m_severityLabels);
    labels->setContentsMargins(0, Space::sm, 0, 0);
    labels->setSpacing(0);
    labels->addStretch(1);
    for (const SeverityLevel level : kCountedSeverities) {
        const QColor colour = color(level);
        auto *dot = new ColorBox([colour] { return colour; });
        dot->setFixedSize(8, 8);
        labels->addWidget(dot, 0, Qt::AlignVCenter);
        labels->addSpacing(Space::xs);
        auto *count = styledLabel(QStringLiteral("0"),
                                  [] { return BrandText::body(TypeSize::caption, mutedInk(), 700); });
        count->setObjectName(QStringLiteral("severityCount"));
        m_severityCounts << count;
        labels->addWidget(count, 0, Qt::AlignVCenter);
        labels->addStretch(1);
    }
    column->addWidget(m_severityLabels);

    return plainCard(inner, QMargins(Space::xl, Space::xl, Space::xl, Space::xl),
                     QStringLiteral("threatIntelCard"));
}

QWidget *SecurityCenterScreen::buildProtectionsCard()
{
    auto *inner = transparentWidget();
    auto *column = columnOf(inner, 0);
    column->addLayout(cardHeader(
        QStringLiteral("shield_check"), [] { return AppColors::accentInk(); },
        QStringLiteral("Active Protections")));
    column->addSpacing(Space::lg);

    const QList<ProtectionRow> &rows = protectionRows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const ProtectionRow row = rows.at(i);
        if (i > 0) {
            auto *divider =
                new ColorBox([] { return AppTheme::of(AppColors::uiBrightness()).scheme.outline; }, 0);
            divider->setFixedHeight(1);
            column->addWidget(divider);
        }
        auto *line = transparentWidget();
        line->setObjectName(QStringLiteral("protectionRow_") + row.key);
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, Space::sm, 0, Space::sm);
        layout->setSpacing(Space::md);
        QPointer<SettingsProvider> settings = m_settings;
        auto isOn = [settings, get = row.get] { return settings && (settings->protectionSettings().*get)(); };
        DuotoneIcon *glyph = nullptr;
        auto *badge = iconBadge(
            row.icon, 40, -1, 20,
            [isOn] {
                return isOn() ? AppColors::withAlpha(argb(kLime), 40) : AppColors::withAlpha(mutedInk(), 40);
            },
            [isOn] { return isOn() ? AppColors::accentInk() : mutedInk(); }, &glyph);
        layout->addWidget(badge, 0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(Space::xxs);
        texts->addWidget(
            oneLine(row.title, [] { return BrandText::body(TypeSize::body, surfaceInk(), 600); }));
        auto *subtitle = styledLabel(
            row.subtitle, [] { return BrandText::body(TypeSize::label, mutedInk()); }, true);
        subtitle->setMaximumHeight(40);
        texts->addWidget(subtitle);
        layout->addLayout(texts, 1);
        auto *toggle = new SettingsSwitch;
        toggle->setObjectName(QStringLiteral("protectionSwitch_") + row.key);
        toggle->setAccessibleName(row.title);
        layout->addWidget(toggle, 0, Qt::AlignVCenter);
        connect(toggle, &QAbstractButton::clicked, this, [this, with = row.with](bool checked) {
            if (!m_settings)
                return;
            Haptics::selectionClick();
            ProtectionSettings changed = (m_settings->protectionSettings().*with)(checked);
            act(
                *m_settings,
                [changed](SettingsProvider &settings) { return settings.updateProtection(changed); },
                "SettingsProvider.updateProtection", QStringLiteral("Failed to save settings: "));
        });
        m_switches << toggle;
        m_protectionRestyle << [badge, glyph, isOn] {
            badge->update();
            glyph->setColor(isOn() ? AppColors::accentInk() : mutedInk());
        };
        column->addWidget(line);
    }

    return plainCard(inner, QMargins(Space::xl, Space::xl, Space::xl, Space::xl),
                     QStringLiteral("activeProtectionsCard"));
}

QWidget *SecurityCenterScreen::buildActivityCard()
{
    auto *inner = transparentWidget();
    auto *column = columnOf(inner, 0);
    column->addLayout(cardHeader(
        QStringLiteral("history"), [] { return AppColors::secondaryInk(); },
        QStringLiteral("Recent Activity")));
    column->addSpacing(Space::lg);
    auto *list = transparentWidget();
    list->setObjectName(QStringLiteral("recentAlerts"));
    m_alertsLayout = new QVBoxLayout(list);
    m_alertsLayout->setContentsMargins(0, 0, 0, 0);
    m_alertsLayout->setSpacing(0);
    column->addWidget(list);

    return plainCard(inner, QMargins(Space::xl, Space::xl, Space::xl, Space::xl),
                     QStringLiteral("recentActivityCard"));
}

QWidget *SecurityCenterScreen::buildFeatureGrid()
{
    auto *section = transparentWidget();
    auto *column = columnOf(section, Space::md);
    column->addWidget(text(QStringLiteral("Security Features"), TextRole::pageTitle));
    auto *grid = new FeatureGrid;
    grid->setObjectName(QStringLiteral("securityFeatures"));
    struct Feature {
        QString title;
        QString subtitle;
        QString icon;
        std::function<QColor()> color;
        ScreenFactory Destinations::*target;
        QString name;
    };
    const QList<Feature> features{
        {QStringLiteral("Spyware Check"), QStringLiteral("Detect Pegasus & stalkerware"),
         QStringLiteral("bug"), [] { return AppColors::errorInk(); }, &Destinations::threatHunting,
         QStringLiteral("feature_spyware")},
        {QStringLiteral("Dark Web Monitor"), QStringLiteral("Check data breaches"),
         QStringLiteral("incognito"), [] { return argb(kOrchid); }, &Destinations::darkWeb,
         QStringLiteral("feature_darkweb")},
        {QStringLiteral("Digital Footprint"), QStringLiteral("Your online exposure"),
         QStringLiteral("map_point_wave"), [] { return AppColors::secondaryInk(); },
         &Destinations::digitalFootprint, QStringLiteral("feature_footprint")},
        {QStringLiteral("Threat Feed"), QStringLiteral("Live threat intelligence"), QStringLiteral("radar"),
         [] { return argb(kTeal); }, &Destinations::intelligenceCore, QStringLiteral("feature_feed")},
    };
    for (const Feature &feature : features) {
        auto *inner = transparentWidget();
        auto *cardColumn = columnOf(inner, 0);
        cardColumn->addWidget(tileBadge(feature.icon, 44, 12, 24, feature.color), 0, Qt::AlignLeft);
        cardColumn->addStretch(1);
        cardColumn->addWidget(
            oneLine(feature.title, [] { return BrandText::body(TypeSize::body, surfaceInk(), 700); }));
        cardColumn->addSpacing(Space::xxs);
        cardColumn->addWidget(
            oneLine(feature.subtitle, [] { return BrandText::body(TypeSize::caption, mutedInk()); }));
        const auto target = feature.target;
        grid->add(plainCard(inner, GlassCard::defaultPadding, feature.name, [this, target] {
            Haptics::lightImpact();
            navigateTo(m_destinations.*target);
        }));
    }
    column->addWidget(grid);
    return section;
}

// --- rendering

void SecurityCenterScreen::render()
{
    const int score = securityScore();
    const ProtectionVerdict verdict = ProtectionVerdict::fromScore(score);
    m_circle->setState(m_initialized, score);
    m_status->setPlainText(verdict.label());
    m_status->setStyle(BrandText::body(TypeSize::bodyLarge, verdict.ink(), 600));
    m_status->setMaximumHeight(int(std::ceil(QFontMetricsF(m_status->textStyle().font()).lineSpacing() * 2)) +
                               2);
    m_blockedToday->setPlainText(QString::number(m_provider->threatsBlockedToday()));
    m_pastWeek->setPlainText(QString::number(m_provider->threatsBlockedWeek()));
    const bool strip = verdict.level() == ProtectionLevel::atRisk;
    m_alertStripBox->setVisible(strip);

    const std::optional<ThreatStats> &stats = m_provider->stats();
    m_knownThreats->setPlainText(formatCompactNumber(stats ? stats->totalIndicators : 0));
    m_last24h->setPlainText(formatCompactNumber(stats ? stats->todayNewIocs : 0));
    m_last7d->setPlainText(formatCompactNumber(stats ? stats->weeklyNewIocs : 0));

    QList<QPair<double, QColor>> segments;
    qint64 total = 0;
    for (qsizetype i = 0; i < qsizetype(kCountedSeverities.size()); ++i) {
        const SeverityLevel level = kCountedSeverities.at(size_t(i));
        const qint64 count = m_provider->getThreatsBySeverity(level);
        total += count;
        m_severityCounts.at(i)->setPlainText(QString::number(count));
        if (count > 0)
            segments << qMakePair(double(count), color(level));
    }
    m_severityBar->setTrackColor(total > 0 ? QColor(Qt::transparent) : Brand::surface2());
    m_severityBar->setSegments(segments);
    m_severityLabels->setVisible(total > 0);

    renderProtections();
    renderAlerts();
}

void SecurityCenterScreen::renderProtections()
{
    if (!m_settings)
        return;
    const ProtectionSettings &protection = m_settings->protectionSettings();
    const QList<ProtectionRow> &rows = protectionRows();
    for (qsizetype i = 0; i < rows.size() && i < m_switches.size(); ++i) {
        QSignalBlocker block(m_switches.at(i));
        m_switches.at(i)->setChecked((protection.*(rows.at(i).get))());
    }
    for (const auto &restyle : m_protectionRestyle)
        restyle();
}

void SecurityCenterScreen::renderAlerts()
{
    while (QLayoutItem *item = m_alertsLayout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    const QList<RecentAlert> alerts = m_provider->recentAlerts();
    if (alerts.isEmpty()) {
        auto *state = new StateView;
        // Until the first answers are in there is nothing to say about the activity yet.
        if (!m_initialized || m_provider->loadState() == DashboardLoadState::initial ||
            m_provider->loadState() == DashboardLoadState::loading) {
            state->setObjectName(QStringLiteral("recentActivityLoading"));
            state->showLoading();
        } else {
            state->setObjectName(QStringLiteral("noRecentActivity"));
            state->showEmpty(QStringLiteral("check_circle"), QStringLiteral("No recent security activity"),
                             QStringLiteral("Your recent scans will appear here"));
        }
        m_alertsLayout->addWidget(state);
        return;
    }
    const QDateTime now = Clock::instance().now();
    for (qsizetype i = 0; i < alerts.size() && i < 3; ++i) {
        const RecentAlert &alert = alerts.at(i);
        const bool severe =
            alert.severity == SeverityLevel::critical || alert.severity == SeverityLevel::high;
        auto *entry = transparentWidget();
        entry->setObjectName(QStringLiteral("recentAlert"));
        auto *row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, Space::md);
        row->setSpacing(Space::md);
        row->addWidget(iconBadge(
                           categoryIcon(alert.category), 40, -1, 20,
                           [severe] { return AppColors::withAlpha(argb(severe ? kCoral : kLime), 40); },
                           [severe] { return severe ? AppColors::errorInk() : AppColors::accentInk(); }),
                       0, Qt::AlignVCenter);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(Space::xxs);
        auto *title = oneLine(alert.title, [severe] {
            return BrandText::body(TypeSize::body, severe ? AppColors::errorInk() : surfaceInk(), 600);
        });
        title->setObjectName(QStringLiteral("recentAlertTitle"));
        texts->addWidget(title);
        texts->addWidget(
            oneLine(alert.description, [] { return BrandText::body(TypeSize::label, mutedInk()); }));
        row->addLayout(texts, 1);
        auto *age = styledLabel(alertAge(alert.createdAt, now),
                                [] { return BrandText::body(TypeSize::caption, mutedAt(0.7)); });
        age->setObjectName(QStringLiteral("recentAlertAge"));
        row->addWidget(age, 0, Qt::AlignVCenter);
        m_alertsLayout->addWidget(entry);
    }
}

} // namespace kav::app
