#include "screens/shields/secure_call_screen.h"

#include "core/async.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_page.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/kit_builders.h"
#include "presentation/widgets/spinner.h"
#include "presentation/widgets/text_label.h"
#include "widgets/home/home_card_parts.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace kav::app {
namespace {

std::function<QColor()> verdictInk(const SecureCallPosture &posture)
{
    switch (posture.verdict()) {
    case CallPostureVerdict::clean:
        return &AppColors::accentInk;
    case CallPostureVerdict::warnings:
        return posture.anyHighSeverity() ? std::function<QColor()>(&AppColors::errorInk)
                                         : std::function<QColor()>(&AppColors::secondaryInk);
    case CallPostureVerdict::cannotCheck:
        break;
    }
    return &mutedInk;
}

std::function<QColor()> tint(const SecureCallCheckItem &item)
{
    switch (item.status) {
    case CallCheckStatus::clear:
        return &AppColors::accentInk;
    case CallCheckStatus::warning:
        return item.isHigh() ? std::function<QColor()>(&AppColors::errorInk)
                             : std::function<QColor()>(&AppColors::secondaryInk);
    case CallCheckStatus::info:
        return &AppColors::secondaryInk;
    case CallCheckStatus::error:
        return &AppColors::amberInk;
    case CallCheckStatus::unavailable:
        break;
    }
    return &mutedInk;
}

QString statusIcon(CallCheckStatus status)
{
    switch (status) {
    case CallCheckStatus::clear:
        return QStringLiteral("check_circle");
    case CallCheckStatus::warning:
        return QStringLiteral("danger_triangle");
    case CallCheckStatus::info:
        return QStringLiteral("info_circle");
    case CallCheckStatus::error:
        return QStringLiteral("danger_circle");
    case CallCheckStatus::unavailable:
        break;
    }
    return QStringLiteral("forbidden_circle");
}

QString checkIcon(CallCheckId id)
{
    static const std::array<const char *, 7> icons{"screencast",     "eye_scan", "routing",   "diploma",
                                                   "shield_keyhole", "bug",      "microphone"};
    return QString::fromLatin1(icons[static_cast<std::size_t>(id)]);
}

BrandTextLabel *wrapped(const QString &text, std::function<TextStyle()> style)
{
    return styledLabel(text, std::move(style), true);
}

} // namespace

SecureCallScreen::SecureCallScreen(SecureCallCheck check, QWidget *parent) : QWidget(parent), m_check(check)
{
    setObjectName(QStringLiteral("secureCallScreen"));
    m_holder = transparentWidget(QStringLiteral("secureCallBody"));
    auto *holderLayout = new QVBoxLayout(m_holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new GlassPage(QStringLiteral("Secure call"), m_holder));
    render();
    QTimer::singleShot(0, this, [this] { startDetached(runCheck(), "SecureCallScreen.run"); });
}

QString SecureCallScreen::headline(const SecureCallPosture &posture)
{
    switch (posture.verdict()) {
    case CallPostureVerdict::clean:
        return QStringLiteral("Your device looks clean for private calls");
    case CallPostureVerdict::warnings:
        return QStringLiteral("A few things to review first");
    case CallPostureVerdict::cannotCheck:
        break;
    }
    return QStringLiteral("These checks need iPhone or Android");
}

QString SecureCallScreen::subline(const SecureCallPosture &posture)
{
    switch (posture.verdict()) {
    case CallPostureVerdict::clean:
        return QStringLiteral(
            "None of the conditions an eavesdropper would need are present on this device.");
    case CallPostureVerdict::warnings: {
        const int n = posture.warningCount();
        return QString::number(n) + QStringLiteral(" condition") + (n == 1 ? "" : "s") +
               QStringLiteral(
                   " below could make eavesdropping possible. Sort them out before a sensitive call.");
    }
    case CallPostureVerdict::cannotCheck:
        break;
    }
    return QStringLiteral("Kavandor runs the device posture check on a phone, not on this platform.");
}

int SecureCallScreen::priority(const SecureCallCheckItem &item)
{
    switch (item.status) {
    case CallCheckStatus::warning:
        return item.isHigh() ? 0 : 1;
    case CallCheckStatus::error:
        return 2;
    case CallCheckStatus::info:
        return 3;
    case CallCheckStatus::clear:
        return 4;
    case CallCheckStatus::unavailable:
        break;
    }
    return 5;
}

QString SecureCallScreen::findingsText(const QStringList &findings)
{
    const QString separator = QStringLiteral("   ·   ");
    QString text = findings.mid(0, 3).join(separator);
    if (findings.size() > 3)
        text += separator + u'+' + QString::number(findings.size() - 3) + QStringLiteral(" more");
    return text;
}

QList<SecureCallCheckItem> SecureCallScreen::sorted(const SecureCallPosture &posture)
{
    QList<SecureCallCheckItem> items = posture.items;
    std::stable_sort(
        items.begin(), items.end(),
        [](const SecureCallCheckItem &a, const SecureCallCheckItem &b) { return priority(a) < priority(b); });
    return items;
}

QCoro::Task<> SecureCallScreen::runCheck()
{
    QPointer<SecureCallScreen> self(this);
    m_running = true;
    render();
    const SecureCallPosture posture = co_await SecureCallCheck(m_check).run();
    if (!self)
        co_return;
    m_posture = posture;
    m_running = false;
    render();
}

void SecureCallScreen::render()
{
    if (!m_posture) {
        auto *loading = transparentWidget(QStringLiteral("secureCallLoading"));
        auto *column = columnOf(loading, 0);
        column->addStretch(1);
        column->addWidget(new Spinner(36, 3, AppColors::accentInk()), 0, Qt::AlignHCenter);
        column->addStretch(1);
        setChild(m_holder, m_current, loading);
        return;
    }
    const SecureCallPosture posture = *m_posture;
    auto *content = transparentWidget(QStringLiteral("secureCallResult"));
    auto *column = columnOf(content, Space::md);
    auto *intro =
        wrapped(QStringLiteral("This checks your device — not the call itself — for the conditions someone "
                               "would need to listen in."),
                [] { return BrandText::body(14, mutedInk()); });
    intro->setAlignment(Qt::AlignHCenter);
    column->addWidget(intro);

    const auto ink = verdictInk(posture);
    const CallPostureVerdict verdict = posture.verdict();
    const QString icon = verdict == CallPostureVerdict::clean      ? QStringLiteral("shield_check")
                         : verdict == CallPostureVerdict::warnings ? QStringLiteral("shield_warning")
                                                                   : QStringLiteral("shield");
    column->addWidget(iconBadge(
                          icon, 88, -1, 40, [ink] { return AppColors::withAlpha(ink(), 28); }, ink),
                      0, Qt::AlignHCenter);
    auto *title = wrapped(headline(posture), [ink, verdict] {
        return BrandText::heading(22, verdict == CallPostureVerdict::warnings ? ink() : surfaceInk());
    });
    title->setObjectName(QStringLiteral("postureHeadline"));
    title->setAlignment(Qt::AlignHCenter);
    column->addWidget(title);
    auto *sub = wrapped(subline(posture), [] { return BrandText::body(14, mutedInk()); });
    sub->setObjectName(QStringLiteral("postureSubline"));
    sub->setAlignment(Qt::AlignHCenter);
    column->addWidget(sub);

    auto *again = new BrandButton(
        QStringLiteral("Check my device again"),
        m_running ? std::function<void()>() : [this] { startDetached(runCheck(), "SecureCallScreen.run"); },
        BrandButtonVariant::primary, true);
    again->setObjectName(QStringLiteral("checkAgain"));
    again->setEnabled(!m_running);
    column->addWidget(again);

    auto *checks = transparentWidget();
    auto *checksColumn = columnOf(checks, Space::md);
    checksColumn->addWidget(oneLine(QStringLiteral("WHAT WE CHECKED ON THIS DEVICE"),
                                    [] { return BrandText::body(11, mutedInk(), 600); }));
    for (const SecureCallCheckItem &item : sorted(posture)) {
        const auto itemTint = tint(item);
        const int alpha = item.status == CallCheckStatus::unavailable ? 20 : 30;
        auto *row = new QHBoxLayout;
        row->setSpacing(Space::md);
        row->addWidget(iconBadge(
                           checkIcon(item.id), 40, 10, 20,
                           [itemTint, alpha] { return AppColors::withAlpha(itemTint(), alpha); }, itemTint),
                       0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        const bool muted = item.status == CallCheckStatus::unavailable;
        auto *itemTitle = oneLine(item.title, [muted] {
            return BrandText::title({muted ? mutedInk() : surfaceInk(), 15, 600});
        });
        itemTitle->setObjectName(QStringLiteral("checkTitle"));
        texts->addWidget(itemTitle);
        texts->addWidget(wrapped(item.detail, [] { return BrandText::body(12.5, mutedInk()); }));
        if (!item.findings.isEmpty())
            texts->addWidget(
                oneLine(findingsText(item.findings), [itemTint] { return BrandText::mono(12, itemTint()); }));
        row->addLayout(texts, 1);
        row->addWidget(themedIcon(statusIcon(item.status), 20, itemTint), 0, Qt::AlignTop);
        checksColumn->addLayout(row);
    }
    column->addWidget(plainCard(checks, QMargins(16, 16, 16, 16), QStringLiteral("checksCard")));

    auto *honest = transparentWidget();
    auto *honestColumn = columnOf(honest, Space::sm);
    auto *heading = new QHBoxLayout;
    heading->addWidget(themedIcon(QStringLiteral("info_circle"), 18, &AppColors::secondaryInk));
    heading->addWidget(oneLine(QStringLiteral("THE HONEST PART"),
                               [] { return BrandText::body(11, AppColors::secondaryInk(), 600); }),
                       1);
    honestColumn->addLayout(heading);
    honestColumn->addWidget(
        wrapped(QStringLiteral("No app — including Kavandor — can listen inside WhatsApp, Signal, "
                               "Telegram or a normal phone call, or tell you a specific call is being "
                               "tapped. End-to-end encryption and the phone's app sandbox make that "
                               "impossible."),
                [] { return BrandText::body(13, surfaceInk()); }));
    honestColumn->addWidget(
        wrapped(QStringLiteral("What Kavandor can do is check THIS device for the conditions an "
                               "eavesdropper would need first. That is everything listed above."),
                [] { return BrandText::body(13, surfaceInk()); }));
    column->addWidget(plainCard(honest, QMargins(16, 16, 16, 16), QStringLiteral("honestCard")));
    column->addStretch(1);
    setChild(m_holder, m_current,
             makePageScroll(content, QMargins(Space::md, Space::md, Space::md, Space::xxl)));
}

} // namespace kav::app
