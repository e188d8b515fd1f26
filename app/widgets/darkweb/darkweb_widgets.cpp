#include "widgets/darkweb/darkweb_widgets.h"

#include "presentation/kit/color_box.h"
#include "presentation/kit/form.h"
#include "presentation/kit/layout.h"
#include "presentation/kit/tint_button.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "widgets/links/link_cards.h"
#include "widgets/screen_boxes.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace kav::app {

namespace {

const QColor kPink = argb(Palette::pink);

// A centred result panel: an icon on a tinted disc over a title and its lines.
QWidget *resultPanel(bool bad, const QString &title, QList<Item> lines)
{
    const Ink ink = bad ? Ink::danger : Ink::accent;
    QList<Item> items{
        aligned(
            iconTile(bad ? QStringLiteral("danger_triangle") : QStringLiteral("check_circle"), ink.colour()),
            Qt::AlignHCenter),
        centredText(title, TextRole::title, ink)};
    items += lines;
    return card(column(Gap::sm, items), Gap::lg, {}, AppColors::withAlpha(ink.colour(), 18));
}

// A tinted strip: an icon and a line of text in `colour`.
QWidget *strip(const QString &iconName, const QString &line, const QColor &colour)
{
    return card(row(Gap::sm, {icon(iconName, IconSize::small, Ink::fixed(colour)),
                              fill(text(line, TextRole::label, Ink::fixed(colour)))}),
                Gap::sm, {}, AppColors::withAlpha(colour, 30));
}

// A small tinted tag: optional icon and a label in `colour`.
QWidget *tag(const QString &iconName, const QString &label, const QColor &colour)
{
    QList<Item> items;
    if (!iconName.isEmpty())
        items << icon(iconName, IconSize::small, Ink::fixed(colour));
    items << text(label, TextRole::caption, Ink::fixed(colour), Wrap::oneLine);
    auto *box = new ColorBox([colour] { return AppColors::withAlpha(colour, 40); }, -1);
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(Space::sm, Space::xxs, Space::sm, Space::xxs);
    layout->setSpacing(0);
    layout->addWidget(row(Gap::xxs, items));
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return box;
}

// The first letter of a breach's name on a tile.
QWidget *initialTile(const QString &name)
{
    const QColor red = AppColors::errorInk();
    auto *tile = new ColorBox([red] { return AppColors::withAlpha(red, 40); }, Space::sm);
    tile->setFixedSize(int(iconPx(IconSize::xlarge) * 1.4), int(iconPx(IconSize::xlarge) * 1.4));
    auto *layout = new QVBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(centredText(name.isEmpty() ? QStringLiteral("?") : name.left(1).toUpper(),
                                  TextRole::heading, Ink::danger),
                      0, Qt::AlignCenter);
    return tile;
}

} // namespace

// ---- EmailCheckInput

EmailCheckInput::EmailCheckInput(std::function<void(const QString &)> onCheck, QWidget *parent)
    : QWidget(parent), m_onCheck(std::move(onCheck)),
      m_field(new FormField(QStringLiteral("Email address"), QStringLiteral("Enter email address"),
                            &darkweb::emailInputError)),
      m_button(tintButton(QStringLiteral("Check for Breaches"), QStringLiteral("magnifer"),
                          Ink::custom([] { return argb(Palette::lime); }), true, [this] { submit(); }))
{
    setObjectName(QStringLiteral("emailCheckInput"));
    m_field->setObjectName(QStringLiteral("emailCheckField"));
    m_field->edit()->setObjectName(QStringLiteral("emailCheckEdit"));
    m_field->edit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_button->setObjectName(QStringLiteral("checkEmailButton"));
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::md);
    layout->addWidget(m_field);
    layout->addWidget(m_button);
    connect(m_field->edit(), &QLineEdit::returnPressed, this, &EmailCheckInput::submit);
    setTabOrder(m_field->edit(), m_button);
}

void EmailCheckInput::setBusy(bool busy)
{
    m_button->setText(busy ? QStringLiteral("Checking...") : QStringLiteral("Check for Breaches"));
    m_button->setAccessibleName(m_button->text());
    setEnabledKeepingFocus(m_button, !busy, m_field->edit());
}

void EmailCheckInput::submit()
{
    if (m_field->validate() && m_onCheck)
        m_onCheck(m_field->value().trimmed());
}

// ---- PasswordCheckInput

PasswordCheckInput::PasswordCheckInput(std::function<void(const QString &)> onCheck, QWidget *parent)
    : QWidget(parent), m_onCheck(std::move(onCheck)), m_edit(new QLineEdit),
      m_button(tintButton(QStringLiteral("Check Password"), QStringLiteral("shield_check"),
                          Ink::custom([] { return argb(Palette::lime); }), true, [this] { submit(); }))
{
    setObjectName(QStringLiteral("passwordCheckInput"));
    m_edit->setObjectName(QStringLiteral("passwordCheckEdit"));
    m_edit->setPlaceholderText(QStringLiteral("Enter password to check"));
    m_edit->setAccessibleName(QStringLiteral("Password to check"));
    m_edit->setEchoMode(QLineEdit::Password);
    m_edit->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    m_button->setObjectName(QStringLiteral("checkPasswordButton"));
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QWidget *reveal = iconButton(
        QStringLiteral("eye_closed"), QStringLiteral("Show password"),
        [this] { m_edit->setEchoMode(isObscured() ? QLineEdit::Normal : QLineEdit::Password); },
        IconSize::medium, Ink::muted);
    reveal->setObjectName(QStringLiteral("revealPasswordButton"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::sm);
    layout->addWidget(
        row(Gap::sm, {icon(QStringLiteral("password"), IconSize::medium, Ink::muted), fill(m_edit), reveal}));
    layout->addWidget(
        text(QStringLiteral("Your password is never sent to our servers."), TextRole::label, Ink::muted));
    layout->addWidget(m_button);
    connect(m_edit, &QLineEdit::returnPressed, this, &PasswordCheckInput::submit);
    setTabOrder(m_edit, reveal);
    setTabOrder(reveal, m_button);
}

bool PasswordCheckInput::isObscured() const
{
    return m_edit->echoMode() == QLineEdit::Password;
}

void PasswordCheckInput::setBusy(bool busy)
{
    m_button->setText(busy ? QStringLiteral("Checking...") : QStringLiteral("Check Password"));
    m_button->setAccessibleName(m_button->text());
    setEnabledKeepingFocus(m_button, !busy, m_edit);
}

void PasswordCheckInput::submit()
{
    const QString password = m_edit->text();
    if (!password.isEmpty() && m_onCheck)
        m_onCheck(password);
}

// ---- cards

QWidget *breachCheckResultCard(const BreachCheckResult &result)
{
    QList<Item> lines{centredText(result.email, TextRole::small, Ink::muted)};
    if (result.isBreached)
        lines << centredText(QStringLiteral("Found in %1 data breach%2")
                                 .arg(result.breachCount)
                                 .arg(result.breachCount >= 2 ? QStringLiteral("es") : QString()),
                             TextRole::body);
    QWidget *panel = resultPanel(
        result.isBreached,
        result.isBreached ? QStringLiteral("Breaches Found") : QStringLiteral("No Breaches Found"), lines);
    panel->setObjectName(QStringLiteral("breachCheckResult"));
    return panel;
}

QWidget *passwordCheckResultCard(const PasswordBreachResult &result)
{
    QList<Item> lines;
    if (result.isBreached) {
        lines << centredText(QStringLiteral("Seen %1 times in data breaches").arg(result.breachCount),
                             TextRole::body)
              << strip(QStringLiteral("info_circle"),
                       QStringLiteral("Change this password immediately if used for any account."),
                       AppColors::errorInk());
    } else {
        lines << centredText(QStringLiteral("This password has not been found in known breaches."),
                             TextRole::small, Ink::muted);
    }
    QWidget *panel = resultPanel(result.isBreached,
                                 result.isBreached ? QStringLiteral("Password Compromised")
                                                   : QStringLiteral("Password Not Found"),
                                 lines);
    panel->setObjectName(QStringLiteral("passwordCheckResult"));
    return panel;
}

QWidget *breachInfoCard(const BreachInfo &breach, std::function<void()> onTap)
{
    QList<Item> head{
        initialTile(breach.name),
        fill(column(Gap::none, {text(breach.name, TextRole::strong, Ink::normal, Wrap::oneLine),
                                text(breach.domain, TextRole::label, Ink::muted, Wrap::oneLine)}))};
    if (breach.isVerified)
        head << tag({}, QStringLiteral("Verified"), kPink);
    QList<Item> items{row(Gap::md, head)};
    QList<Item> facts;
    if (breach.breachDate)
        facts << icon(QStringLiteral("calendar"), IconSize::small, Ink::muted)
              << text(darkweb::breachDateText(breach.breachDate->date()), TextRole::label, Ink::muted,
                      Wrap::oneLine);
    if (breach.pwnCount)
        facts << icon(QStringLiteral("users_group_rounded"), IconSize::small, Ink::muted)
              << text(darkweb::compactCount(*breach.pwnCount), TextRole::label, Ink::muted, Wrap::oneLine);
    if (!facts.isEmpty()) {
        facts << stretch();
        items << row(Gap::xs, facts);
    }
    if (!breach.dataClasses.isEmpty()) {
        QList<Item> tags;
        for (const QString &dataClass : breach.dataClasses.mid(0, 5))
            tags << dataClassTag(dataClass);
        tags << stretch();
        items << sidewaysStrip(row(Gap::xs, tags));
    }
    if (breach.isSensitive)
        items << strip(QStringLiteral("danger_triangle"), QStringLiteral("Sensitive data breach"), kPink);
    GlassCard *box = card(column(Gap::sm, items), Gap::lg, std::move(onTap));
    box->setAccessibleName(breach.name);
    return box;
}

QColor severityColour(SeverityLevel severity)
{
    return color(severity);
}

QWidget *severityTag(SeverityLevel severity)
{
    static const char *const labels[] = {"Critical", "High", "Medium", "Low", "Info", "Unknown"};
    return tag({}, QString::fromLatin1(labels[int(severity)]), severityColour(severity));
}

QWidget *dataClassTag(const QString &dataClass)
{
    return tag(darkweb::dataClassIcon(dataClass), dataClass, AppColors::text2());
}

QWidget *breachAlertCard(const BreachAlert &alert, const QDateTime &now, std::function<void()> onTap,
                         std::function<void()> onDismiss)
{
    const QColor colour = severityColour(alert.severity);
    auto *bar = new ColorBox([colour] { return colour; }, -1);
    bar->setFixedWidth(Space::xs);
    bar->setMinimumHeight(int(iconPx(IconSize::xlarge) * 1.5));
    bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    QWidget *close = iconButton(QStringLiteral("close_circle"), QStringLiteral("Dismiss alert"),
                                std::move(onDismiss), IconSize::medium, Ink::muted);
    QList<Item> lines{row(Gap::sm, {fill(text(alert.breach.name, TextRole::strong,
                                              alert.isRead ? Ink::muted : Ink::normal, Wrap::oneLine)),
                                    severityTag(alert.severity)}),
                      text(alert.assetType.toUpper() + QStringLiteral(": ") + alert.assetValue,
                           TextRole::label, Ink::muted, Wrap::oneLine)};
    const QStringList classes = alert.breach.dataClasses;
    if (!classes.isEmpty())
        lines << text(QStringLiteral("Exposed: ") + classes.mid(0, 3).join(QStringLiteral(", ")) +
                          (classes.size() > 3 ? QStringLiteral("...") : QString()),
                      TextRole::label);
    lines << text(darkweb::alertAge(alert.detectedAt, now), TextRole::caption, Ink::muted);
    GlassCard *box =
        card(row(Gap::md, {bar, fill(column(Gap::xxs, lines)), aligned(close, Qt::AlignTop)}), Gap::md,
             std::move(onTap), alert.isRead ? QColor() : AppColors::withAlpha(colour, 20));
    box->setAccessibleName(alert.breach.name);
    box->setProperty("alertRead", alert.isRead);
    return box;
}

QString assetTypeIcon(darkweb::AssetType type)
{
    switch (type) {
    case darkweb::AssetType::email:
        return QStringLiteral("letter");
    case darkweb::AssetType::phone:
        return QStringLiteral("smartphone");
    case darkweb::AssetType::password:
        return QStringLiteral("password");
    case darkweb::AssetType::domain:
        return QStringLiteral("globus");
    case darkweb::AssetType::username:
        return QStringLiteral("user");
    }
    return QStringLiteral("letter");
}

QWidget *monitoredAssetCard(const darkweb::MonitoredAsset &asset, const QDateTime &now,
                            std::function<void()> onTap, std::function<void()> onToggle,
                            std::function<void()> onDelete)
{
    const bool safe = asset.breachCount < 1;
    const QColor tint = safe ? kPink : AppColors::errorInk();
    QList<Item> kind{text(darkweb::assetTypeLabel(asset.type), TextRole::label, Ink::muted, Wrap::oneLine)};
    if (!asset.isMonitoring)
        kind << tag({}, QStringLiteral("Paused"), argb(Palette::grey));
    kind << stretch();
    QList<Item> lines{row(Gap::xs, kind), text(asset.displayValue(), TextRole::strong,
                                               asset.isMonitoring ? Ink::normal : Ink::muted, Wrap::oneLine)};
    if (asset.lastChecked)
        lines << text(QStringLiteral("Last checked: ") + darkweb::lastCheckedText(*asset.lastChecked, now),
                      TextRole::caption, Ink::muted);
    QWidget *verdict =
        safe ? tag(QStringLiteral("check_circle"), QStringLiteral("Safe"), AppColors::accentInk())
             : tag(QStringLiteral("danger_triangle"), QString::number(asset.breachCount),
                   AppColors::errorInk());
    QWidget *toggle = iconButton(asset.isMonitoring ? QStringLiteral("pause") : QStringLiteral("play"),
                                 asset.isMonitoring ? QStringLiteral("Pause") : QStringLiteral("Resume"),
                                 std::move(onToggle), IconSize::medium, Ink::muted);
    toggle->setObjectName(QStringLiteral("toggleAsset_") + asset.id);
    QWidget *remove = iconButton(QStringLiteral("trash_bin_minimalistic"), QStringLiteral("Remove"),
                                 std::move(onDelete), IconSize::medium, Ink::danger);
    remove->setObjectName(QStringLiteral("removeAsset_") + asset.id);
    GlassCard *box = card(row(Gap::md, {iconTile(assetTypeIcon(asset.type), tint, IconSize::medium),
                                        fill(column(Gap::xxs, lines)), verdict, toggle, remove}),
                          Gap::md, std::move(onTap), safe ? QColor() : AppColors::withAlpha(tint, 18));
    box->setAccessibleName(asset.displayValue());
    box->setObjectName(QStringLiteral("asset_") + asset.id);
    return box;
}

QWidget *darkWebStatsCard(const darkweb::DarkWebStats &stats)
{
    auto tile = [](const char *iconName, int value, const char *label, const QColor &colour) -> Item {
        return fill(
            card(column(Gap::xxs, {icon(QString::fromLatin1(iconName), IconSize::medium, Ink::fixed(colour)),
                                   text(QString::number(value), TextRole::heading, Ink::fixed(colour)),
                                   text(QString::fromLatin1(label), TextRole::label, Ink::muted)}),
                 Gap::md));
    };
    QList<Item> items{
        text(QStringLiteral("Monitoring Overview"), TextRole::title),
        row(Gap::sm, {tile("shield", stats.totalAssets, "Assets", kPink),
                      tile("danger_triangle", stats.totalAlerts, "Breaches", AppColors::amberInk())}),
        row(Gap::sm, {tile("danger_circle", stats.criticalAlerts, "Critical", argb(Palette::deepRed)),
                      tile("danger_triangle", stats.highAlerts, "High", argb(Palette::coralRed))})};
    if (stats.unreadAlerts > 0)
        items << strip(QStringLiteral("bell_bing"),
                       QStringLiteral("%1 unread alert%2")
                           .arg(stats.unreadAlerts)
                           .arg(stats.unreadAlerts >= 2 ? QStringLiteral("s") : QString()),
                       AppColors::errorInk());
    return card(column(Gap::md, items), Gap::lg);
}

} // namespace kav::app
