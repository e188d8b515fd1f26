#include "screens/sms_protection/sms_detail_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "presentation/kit/color_box.h"
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/spinner.h"
#include "providers/sms_provider.h"
#include "utils/relative_time.h"
#include "widgets/sms/sms_widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace kav::app {

namespace {

// The sender's initial on a round tile of their colour.
QWidget *avatar(const QString &initial, const QColor &colour)
{
    auto *tile = new ColorBox([colour] { return AppColors::withOpacity(colour, 0.2); });
    tile->setFixedSize(48, 48);
    auto *layout = new QVBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(centredText(initial, TextRole::pageTitle, Ink::fixed(colour)), 0, Qt::AlignCenter);
    return tile;
}

TintButton *named(TintButton *button, const QString &name)
{
    button->setObjectName(name);
    return button;
}

} // namespace

QString SmsDetailScreen::timeText(const QDateTime &received, const QDateTime &now)
{
    static const char *const weekdays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    const qint64 days = received.msecsTo(now) / (24 * 3600 * qint64(1000));
    const QString clock = received.time().toString(QStringLiteral("HH:mm"));
    if (days == 0)
        return QStringLiteral("Today at ") + clock;
    if (days == 1)
        return QStringLiteral("Yesterday at ") + clock;
    if (days < 7)
        return QLatin1String(weekdays[received.date().dayOfWeek() - 1]) + QStringLiteral(" at ") + clock;
    const QDate date = received.date();
    return formatShortDate(date) + QStringLiteral(" at ") + clock;
}

SmsDetailScreen::SmsDetailScreen(SmsMessage message, SmsProvider &provider, QWidget *parent)
    : FeatureScreen(QStringLiteral("smsDetailScreen"), parent), m_message(std::move(message)),
      m_provider(provider)
{
    setUpPage(QStringLiteral("Message Details"));
    watch(m_provider);
    m_provider.markAsRead(m_message.id);
    refresh();
    // The page is built in the inks of the theme in force, so a theme switch builds it anew.
    followBrightness(this, [this] { refresh(); });
}

void SmsDetailScreen::render()
{
    for (const SmsMessage &listed : m_provider.messages()) {
        if (listed.id == m_message.id) {
            m_message = listed;
            break;
        }
    }
    // Every control is made anew. The keyboard focus goes back to the control of the same name; while
    // that one is missing (the analyse buttons during an analysis, the banner's Block once the sender
    // is blocked) the page itself holds it. Left alone, it would move on to the Back button, where the
    // next Space or Enter would leave the page.
    Column &list = body();
    if (QWidget *focused = QApplication::focusWidget(); focused && list.content()->isAncestorOf(focused)) {
        m_focusName = focused->objectName();
        setFocus(Qt::OtherFocusReason);
    }
    list.clear();
    const bool blocked = m_provider.isSenderBlocked(m_message.sender);
    list.add(senderCard(blocked));
    list.add(messageCard());
    list.add(verdictPart(blocked));
    list.add(actionRows(blocked));
    list.addStretch();
    if (hasFocus() && !m_focusName.isEmpty()) {
        if (auto *again = list.content()->findChild<QWidget *>(m_focusName)) {
            again->setFocus(Qt::OtherFocusReason);
            m_focusName.clear();
        }
    }
}

QWidget *SmsDetailScreen::senderCard(bool blocked)
{
    // One line as wide as the sender, so that the tag sits beside it; narrower only when the row is
    // full, and then cut with an ellipsis.
    QWidget *name = text(m_message.sender, TextRole::title, Ink::normal, Wrap::oneLine);
    name->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    name->setMinimumWidth(1);
    QList<Item> nameLine{name};
    if (blocked)
        nameLine << badge(QStringLiteral("BLOCKED"), AppColors::errorInk());
    nameLine << stretch();
    QList<Item> items{avatar(smsSenderInitial(m_message.sender), smsSenderColor(m_message)),
                      fill(column(Gap::xxs, {row(Gap::xs, nameLine),
                                             text(timeText(m_message.timestamp, Clock::instance().now()),
                                                  TextRole::label, Ink::muted)}))};
    if (m_message.analysisResult)
        items << new ThreatLevelBadge(m_message.analysisResult->shownLevel(), false);
    return card(row(Gap::sm, items));
}

QWidget *SmsDetailScreen::messageCard()
{
    QWidget *copy = iconButton(QStringLiteral("copy"), QStringLiteral("Copy"), [this] {
        QGuiApplication::clipboard()->setText(m_message.content);
        showSnackBar(this, QStringLiteral("Message copied to clipboard"));
    });
    copy->setObjectName(QStringLiteral("copyButton"));
    QWidget *content = text(m_message.content, TextRole::body);
    static_cast<BrandTextLabel *>(content)->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                                                    Qt::TextSelectableByKeyboard);
    return card(column(
        Gap::sm, {row(Gap::sm, {fill(text(QStringLiteral("Message"), TextRole::title)), copy}), content}));
}

QWidget *SmsDetailScreen::verdictPart(bool blocked)
{
    const auto &verdict = m_message.analysisResult;
    const auto analyzeNow = [this] { startDetached(analyze(), "SmsDetailScreen.analyze"); };
    if (m_isAnalyzing || m_message.isAnalyzing) {
        auto *spinner = new Spinner(iconPx(IconSize::medium), 2);
        return card(column(
            Gap::sm,
            {row(Gap::sm, {spinner, fill(text(QStringLiteral("Analyzing message..."), TextRole::title))}),
             text(QStringLiteral("Checking for phishing, malware links, and suspicious patterns"),
                  TextRole::small, Ink::muted)}));
    }
    if (!verdict) {
        QWidget *analyzeButton = named(tintButton(QStringLiteral("Analyze Message"),
                                                  QStringLiteral("magnifer"), Ink::accent, true, analyzeNow),
                                       QStringLiteral("analyzeMessageButton"));
        analyzeButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return card(column(
            Gap::sm,
            {aligned(icon(QStringLiteral("shield_check"), IconSize::hero, Ink::accent), Qt::AlignHCenter),
             aligned(text(QStringLiteral("Message not analyzed"), TextRole::title), Qt::AlignHCenter),
             text(QStringLiteral("Analyze this message to detect phishing and other threats"),
                  TextRole::small, Ink::muted),
             analyzeButton}));
    }
    QList<Item> items;
    if (verdict->isThreat && (verdict->threatLevel == SmsThreatLevel::dangerous ||
                              verdict->threatLevel == SmsThreatLevel::critical)) {
        QList<Item> banner{
            icon(QStringLiteral("danger_triangle"), IconSize::medium, Ink::danger),
            fill(text(QStringLiteral("This message should be blocked"), TextRole::strong, Ink::danger))};
        if (!blocked)
            banner << named(
                tintButton(QStringLiteral("Block"), {}, Ink::danger, false, [this] { toggleBlock(); }),
                QStringLiteral("blockButton"));
        GlassCard::Params params;
        params.tintColor = AppColors::withOpacity(AppColors::errorInk(), 0.15);
        params.margin = QMargins();
        items << new GlassCard(row(Gap::sm, banner), params);
    }
    items << new SmsVerdictCard(*verdict);
    QWidget *reanalyze = named(
        tintButton(QStringLiteral("Re-analyze"), QStringLiteral("refresh"), Ink::accent, false, analyzeNow),
        QStringLiteral("analyzeMessageButton"));
    reanalyze->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    items << reanalyze;
    return column(Gap::md, items);
}

QWidget *SmsDetailScreen::actionRows(bool blocked)
{
    QList<QWidget *> actions;
    actions << named(tintButton(blocked ? QStringLiteral("Unblock sender") : QStringLiteral("Block sender"),
                                blocked ? QStringLiteral("check_circle") : QStringLiteral("forbidden"),
                                Ink::custom(blocked ? &AppColors::accentInk : &AppColors::errorInk), false,
                                [this] { toggleBlock(); }),
                     QStringLiteral("blockToggle"));
    if (m_message.analysisResult && !m_message.analysisResult->threats.isEmpty())
        actions << named(
            tintButton(QStringLiteral("Report false positive"), QStringLiteral("flag"),
                       Ink::custom(&AppColors::text2), false,
                       [this] { startDetached(reportFalsePositive(), "SmsDetailScreen.report"); }),
            QStringLiteral("reportButton"));
    actions << named(tintButton(QStringLiteral("Delete"), QStringLiteral("trash_bin_minimalistic"),
                                Ink::danger, false,
                                [this] { startDetached(deleteMessage(), "SmsDetailScreen.delete"); }),
                     QStringLiteral("deleteButton"));
    // Two actions a row: three side by side are wider than a narrow window.
    QList<Item> rows;
    for (qsizetype first = 0; first < actions.size(); first += 2) {
        QList<Item> line;
        for (qsizetype i = first; i < std::min(first + 2, actions.size()); ++i)
            line << actions.at(i);
        line << stretch();
        rows << row(Gap::sm, line);
    }
    return column(Gap::sm, rows);
}

QCoro::Task<> SmsDetailScreen::analyze()
{
    QPointer<SmsDetailScreen> self(this);
    m_isAnalyzing = true;
    refresh();
    co_await m_provider.analyzeMessage(m_message.id);
    if (!self)
        co_return;
    m_isAnalyzing = false;
    refresh();
}

void SmsDetailScreen::toggleBlock()
{
    const QString sender = m_message.sender;
    QPointer<SmsProvider> provider(&m_provider);
    if (m_provider.isSenderBlocked(sender)) {
        startDetached(m_provider.unblockSender(sender), "SmsProvider.unblockSender");
        showSnackBar(this, QStringLiteral("Unblocked ") + sender);
    } else {
        startDetached(m_provider.blockSender(sender), "SmsProvider.blockSender");
        // The notice offers the way back: Undo unblocks the sender again.
        SnackBarAction undo{QStringLiteral("Undo"), {}, [provider, sender] {
                                if (provider)
                                    startDetached(provider->unblockSender(sender),
                                                  "SmsProvider.unblockSender");
                            }};
        showSnackBar(this, QStringLiteral("Blocked ") + sender, {}, std::chrono::milliseconds{4000}, {},
                     std::move(undo));
    }
}

QCoro::Task<> SmsDetailScreen::reportFalsePositive()
{
    QPointer<SmsDetailScreen> self(this);
    ConfirmSheetArgs args;
    args.title = QStringLiteral("Report False Positive");
    args.message =
        QStringLiteral("Are you sure this message is safe? This helps improve our detection accuracy.");
    args.confirmLabel = QStringLiteral("Report");
    args.destructive = false;
    const bool confirmed = co_await showConfirmSheet(this, args);
    if (!self || !confirmed)
        co_return;
    const bool taken = co_await m_provider.reportFalsePositive(m_message.id);
    if (!self)
        co_return;
    // Thanks only for a report the backend took; otherwise the verdict stays and the user hears why.
    showSnackBar(this, taken ? QStringLiteral("Report submitted. Thank you!")
                             : QStringLiteral("Could not submit the report. Please try again later."));
}

QCoro::Task<> SmsDetailScreen::deleteMessage()
{
    QPointer<SmsDetailScreen> self(this);
    ConfirmSheetArgs args;
    args.title = QStringLiteral("Delete Message");
    args.message = QStringLiteral("Are you sure you want to delete this message from Kavandor?");
    args.confirmLabel = QStringLiteral("Delete");
    const bool confirmed = co_await showConfirmSheet(this, args);
    if (!self || !confirmed)
        co_return;
    m_provider.deleteMessage(m_message.id);
    if (auto *navigator = Navigator::of(this))
        navigator->pop();
}

} // namespace kav::app
