#include "screens/shields/secure_call_screen.h"

#include "core/async.h"
#include "presentation/kit/color_box.h"
#include "presentation/kit/layout.h"
#include "presentation/kit/state_view.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/kit_builders.h"

#include <QPointer>
#include <QTimer>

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

// The large round badge under the introduction.
QWidget *verdictBadge(const QString &name, const std::function<QColor()> &ink)
{
    return iconBadge(
        name, int(iconPx(IconSize::hero)) + Space::xxxl, -1, iconPx(IconSize::xlarge) + Space::sm,
        [ink] { return AppColors::withAlpha(ink(), 28); }, ink);
}

QWidget *checkRow(const SecureCallCheckItem &item)
{
    const auto itemTint = tint(item);
    const bool muted = item.status == CallCheckStatus::unavailable;
    const int alpha = muted ? 20 : 30;
    QWidget *tile = iconBadge(
        checkIcon(item.id), int(iconPx(IconSize::medium)) * 2, Space::sm, iconPx(IconSize::medium),
        [itemTint, alpha] { return AppColors::withAlpha(itemTint(), alpha); }, itemTint);
    QWidget *title = text(item.title, TextRole::strong, muted ? Ink::muted : Ink::normal, Wrap::oneLine);
    title->setObjectName(QStringLiteral("checkTitle"));
    QList<Item> texts{title, text(item.detail, TextRole::label, Ink::muted)};
    if (!item.findings.isEmpty())
        texts << text(SecureCallScreen::findingsText(item.findings), TextRole::mono, Ink::custom(itemTint),
                      Wrap::oneLine);
    return row(Gap::md, {aligned(tile, Qt::AlignTop), fill(column(Gap::none, texts)),
                         aligned(icon(statusIcon(item.status), IconSize::medium, Ink::custom(itemTint)),
                                 Qt::AlignTop)});
}

} // namespace

SecureCallScreen::SecureCallScreen(SecureCallCheck check, QWidget *parent)
    : FeatureScreen(QStringLiteral("secureCallScreen"), parent), m_check(check)
{
    setUpPage(QStringLiteral("Secure call"));
    refresh();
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
    requestRender();
    const SecureCallPosture posture = co_await SecureCallCheck(m_check).run();
    if (!self)
        co_return;
    m_posture = posture;
    m_running = false;
    m_resultPending = true;
    requestRender();
}

void SecureCallScreen::render()
{
    m_resultPending = false;
    Column &page = body();
    page.clear();
    if (!m_posture) {
        auto *loading = new StateView;
        loading->setObjectName(QStringLiteral("secureCallLoading"));
        page.add(loading);
        page.addStretch();
        return;
    }
    const SecureCallPosture posture = *m_posture;
    page.add(centredText(QStringLiteral("This checks your device — not the call itself — for the conditions "
                                        "someone would need to listen in."),
                         TextRole::body, Ink::muted));

    const auto ink = verdictInk(posture);
    const CallPostureVerdict verdict = posture.verdict();
    if (verdict == CallPostureVerdict::cannotCheck) {
        // Nothing ran here: the checks below are listed as unavailable, never as a clean result.
        auto *state = new StateView;
        state->setObjectName(QStringLiteral("postureState"));
        state->showUnavailable(subline(posture), headline(posture));
        page.add(state);
    } else {
        page.add(verdictBadge(verdict == CallPostureVerdict::clean ? QStringLiteral("shield_check")
                                                                   : QStringLiteral("shield_warning"),
                              ink),
                 0, Qt::AlignHCenter);
        QWidget *title =
            centredText(headline(posture), TextRole::heading,
                        verdict == CallPostureVerdict::warnings ? Ink::custom(ink) : Ink(Ink::normal));
        title->setObjectName(QStringLiteral("postureHeadline"));
        page.add(title);
        QWidget *sub = centredText(subline(posture), TextRole::body, Ink::muted);
        sub->setObjectName(QStringLiteral("postureSubline"));
        page.add(sub);
    }

    auto *again = new BrandButton(
        QStringLiteral("Check my device again"),
        m_running ? std::function<void()>() : [this] { startDetached(runCheck(), "SecureCallScreen.run"); },
        BrandButtonVariant::primary, true);
    again->setObjectName(QStringLiteral("checkAgain"));
    again->setEnabled(!m_running);
    page.add(again);

    QList<Item> checks{
        text(QStringLiteral("WHAT WE CHECKED ON THIS DEVICE"), TextRole::caption, Ink::muted, Wrap::oneLine)};
    for (const SecureCallCheckItem &item : sorted(posture))
        checks << checkRow(item);
    GlassCard *checksCard = card(column(Gap::md, checks));
    checksCard->setObjectName(QStringLiteral("checksCard"));
    page.add(checksCard);

    GlassCard *honest = card(column(
        Gap::sm, {row(Gap::sm, {icon(QStringLiteral("info_circle"), IconSize::small, Ink::secondary),
                                fill(text(QStringLiteral("THE HONEST PART"), TextRole::caption,
                                          Ink::secondary, Wrap::oneLine))}),
                  text(QStringLiteral("No app — including Kavandor — can listen inside WhatsApp, Signal, "
                                      "Telegram or a normal phone call, or tell you a specific call is being "
                                      "tapped. End-to-end encryption and the phone's app sandbox make that "
                                      "impossible."),
                       TextRole::small),
                  text(QStringLiteral("What Kavandor can do is check THIS device for the conditions an "
                                      "eavesdropper would need first. That is everything listed above."),
                       TextRole::small)}));
    honest->setObjectName(QStringLiteral("honestCard"));
    page.add(honest);
    page.addStretch();
}

} // namespace kav::app
