#include "screens/sms_protection/sms_detail_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/glass_page.h"
#include "presentation/widgets/kit.h"
#include "providers/sms_provider.h"
#include "widgets/links/link_parts.h"
#include "widgets/screen_boxes.h"
#include "widgets/sms/sms_widgets.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace kav::app {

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
    return QStringLiteral("%1/%2/%3 at %4").arg(date.day()).arg(date.month()).arg(date.year()).arg(clock);
}

SmsDetailScreen::SmsDetailScreen(SmsMessage message, SmsProvider &provider, QWidget *parent)
    : QWidget(parent), m_message(std::move(message)), m_provider(provider)
{
    setObjectName(QStringLiteral("smsDetailScreen"));
    popOnEscape(this);
    m_body = plainBox();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new GlassPage(QStringLiteral("Message Details"), makePageScroll(m_body, QMargins(16, 12, 16, 32))));
    connect(&m_provider, &SmsProvider::changed, this, &SmsDetailScreen::onProviderChanged);
    m_provider.markAsRead(m_message.id);
    // The page is built in the inks of the theme in force, so a theme switch builds it anew.
    followBrightness(this, [this] { rebuild(); });
}

void SmsDetailScreen::onProviderChanged()
{
    for (const SmsMessage &listed : m_provider.messages()) {
        if (listed.id == m_message.id) {
            m_message = listed;
            break;
        }
    }
    rebuild();
}

void SmsDetailScreen::rebuild()
{
    // Every control is made anew. The keyboard focus goes back to the control of the same name; while
    // that one is missing (the analyse buttons during an analysis, the banner's Block once the sender
    // is blocked) the page itself holds it. Left alone, it would move on to the Back button, where the
    // next Space or Enter would leave the page.
    if (QWidget *focused = QApplication::focusWidget(); focused && m_body->isAncestorOf(focused)) {
        m_focusName = focused->objectName();
        setFocus(Qt::OtherFocusReason);
    }
    auto *content = plainBox();
    auto *column = columnIn(content, 0);
    const bool blocked = m_provider.isSenderBlocked(m_message.sender);
    const auto &verdict = m_message.analysisResult;

    auto *senderBox = plainBox();
    auto *senderRow = rowIn(senderBox, 10);
    const QColor senderColor = smsSenderColor(m_message);
    auto *avatar = new QLabel(smsSenderInitial(m_message.sender));
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(48, 48);
    avatar->setStyleSheet(
        QStringLiteral("background:%1;color:%2;border-radius:24px;font-weight:700;font-size:18px;")
            .arg(cssColor(withAlpha(senderColor, 51)), cssColor(senderColor)));
    senderRow->addWidget(avatar);
    auto *who = plainBox();
    auto *whoColumn = columnIn(who, 2);
    auto *nameRow = plainBox();
    auto *nameLine = rowIn(nameRow, 6);
    auto *name = textLine(m_message.sender, 16, surfaceInk(), 700);
    // As wide as the sender, so that the tag sits beside it; narrower only when the row is full.
    name->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    name->setMinimumWidth(1);
    nameLine->addWidget(name);
    if (blocked)
        nameLine->addWidget(
            tintedPill({}, QStringLiteral("BLOCKED"), AppColors::errorInk(), AppColors::errorInk(), 9));
    nameLine->addStretch(1);
    whoColumn->addWidget(nameRow);
    whoColumn->addWidget(
        textLine(timeText(m_message.timestamp, Clock::instance().now()), 12, AppColors::text2()));
    senderRow->addWidget(who, 1);
    if (verdict)
        senderRow->addWidget(new ThreatLevelBadge(verdict->threatLevel, false));
    column->addWidget(new GlassCard(senderBox));

    auto *messageBox = plainBox();
    auto *messageColumn = columnIn(messageBox, 8);
    auto *messageHead = plainBox();
    auto *messageHeadRow = rowIn(messageHead, 8);
    messageHeadRow->addWidget(textLine(QStringLiteral("Message"), 15, surfaceInk(), 700), 1);
    auto *copy = iconButton(QStringLiteral("copy"), &AppColors::text2, QStringLiteral("Copy"));
    copy->setObjectName(QStringLiteral("copyButton"));
    connect(copy, &QAbstractButton::clicked, this, [this] {
        QGuiApplication::clipboard()->setText(m_message.content);
        showSnackBar(this, QStringLiteral("Message copied to clipboard"));
    });
    messageHeadRow->addWidget(copy);
    messageColumn->addWidget(messageHead);
    auto *text = textLine(m_message.content, 14, surfaceInk(), 400, true);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    messageColumn->addWidget(text);
    column->addWidget(new GlassCard(messageBox));

    if (m_isAnalyzing || m_message.isAnalyzing) {
        auto *busy = plainBox();
        auto *busyColumn = columnIn(busy, 8);
        auto *bar = new QProgressBar;
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedHeight(4);
        busyColumn->addWidget(bar);
        busyColumn->addWidget(textLine(QStringLiteral("Analyzing message..."), 15, surfaceInk(), 600));
        busyColumn->addWidget(
            textLine(QStringLiteral("Checking for phishing, malware links, and suspicious patterns"), 13,
                     AppColors::text2(), 400, true));
        column->addWidget(new GlassCard(busy));
    } else if (verdict) {
        if (verdict->isThreat && (verdict->threatLevel == SmsThreatLevel::dangerous ||
                                  verdict->threatLevel == SmsThreatLevel::critical)) {
            auto *bannerBox = plainBox();
            auto *bannerRow = rowIn(bannerBox, 8);
            bannerRow->addWidget(iconLabel(QStringLiteral("danger_triangle"), 18, AppColors::errorInk()));
            bannerRow->addWidget(
                textLine(QStringLiteral("This message should be blocked"), 14, AppColors::errorInk(), 600),
                1);
            if (!blocked) {
                auto *block = actionButton(QStringLiteral("Block"), {}, AppColors::errorInk());
                block->setObjectName(QStringLiteral("blockButton"));
                connect(block, &QPushButton::clicked, this, &SmsDetailScreen::toggleBlock);
                bannerRow->addWidget(block);
            }
            GlassCard::Params params;
            params.tintColor = withAlpha(AppColors::errorInk(), 38);
            column->addWidget(new GlassCard(bannerBox, params));
        }
        column->addWidget(new SmsVerdictCard(*verdict));
        auto *reanalyze =
            actionButton(QStringLiteral("Re-analyze"), QStringLiteral("refresh"), AppColors::accentInk());
        reanalyze->setObjectName(QStringLiteral("analyzeMessageButton"));
        connect(reanalyze, &QPushButton::clicked, this,
                [this] { startDetached(analyze(), "SmsDetailScreen.analyze"); });
        column->addWidget(reanalyze);
    } else {
        auto *offer = plainBox();
        auto *offerColumn = columnIn(offer, 8);
        offerColumn->addWidget(iconLabel(QStringLiteral("shield_check"), 40, AppColors::accentInk()), 0,
                               Qt::AlignHCenter);
        offerColumn->addWidget(textLine(QStringLiteral("Message not analyzed"), 16, surfaceInk(), 700), 0,
                               Qt::AlignHCenter);
        offerColumn->addWidget(
            textLine(QStringLiteral("Analyze this message to detect phishing and other threats"), 13,
                     AppColors::text2(), 400, true));
        auto *analyzeButton = actionButton(QStringLiteral("Analyze Message"), QStringLiteral("magnifer"),
                                           AppColors::accentInk(), true);
        analyzeButton->setObjectName(QStringLiteral("analyzeMessageButton"));
        connect(analyzeButton, &QPushButton::clicked, this,
                [this] { startDetached(analyze(), "SmsDetailScreen.analyze"); });
        offerColumn->addWidget(analyzeButton);
        column->addWidget(new GlassCard(offer));
    }

    QList<QPushButton *> actions;
    auto *blockToggle =
        actionButton(blocked ? QStringLiteral("Unblock sender") : QStringLiteral("Block sender"),
                     blocked ? QStringLiteral("check_circle") : QStringLiteral("forbidden"),
                     blocked ? AppColors::accentInk() : AppColors::errorInk());
    blockToggle->setObjectName(QStringLiteral("blockToggle"));
    connect(blockToggle, &QPushButton::clicked, this, &SmsDetailScreen::toggleBlock);
    actions << blockToggle;
    if (verdict && !verdict->threats.isEmpty()) {
        auto *report =
            actionButton(QStringLiteral("Report false positive"), QStringLiteral("flag"), AppColors::text2());
        report->setObjectName(QStringLiteral("reportButton"));
        connect(report, &QPushButton::clicked, this,
                [this] { startDetached(reportFalsePositive(), "SmsDetailScreen.report"); });
        actions << report;
    }
    auto *remove = actionButton(QStringLiteral("Delete"), QStringLiteral("trash_bin_minimalistic"),
                                AppColors::errorInk());
    remove->setObjectName(QStringLiteral("deleteButton"));
    connect(remove, &QPushButton::clicked, this,
            [this] { startDetached(deleteMessage(), "SmsDetailScreen.delete"); });
    actions << remove;
    // Two actions a row: three side by side are wider than a narrow window.
    for (qsizetype first = 0; first < actions.size(); first += 2) {
        auto *line = plainBox();
        auto *row = rowIn(line, 8);
        for (qsizetype i = first; i < std::min(first + 2, actions.size()); ++i)
            row->addWidget(actions.at(i));
        row->addStretch(1);
        column->addSpacing(8);
        column->addWidget(line);
    }
    column->addStretch(1);
    refillBox(m_body, content);
    if (hasFocus() && !m_focusName.isEmpty()) {
        if (auto *again = content->findChild<QWidget *>(m_focusName)) {
            again->setFocus(Qt::OtherFocusReason);
            m_focusName.clear();
        }
    }
}

QCoro::Task<> SmsDetailScreen::analyze()
{
    QPointer<SmsDetailScreen> self(this);
    m_isAnalyzing = true;
    rebuild();
    co_await m_provider.analyzeMessage(m_message.id);
    if (!self)
        co_return;
    m_isAnalyzing = false;
    rebuild();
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
        showSnackBar(this, QStringLiteral("Blocked ") + sender);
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
