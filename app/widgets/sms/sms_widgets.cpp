#include "widgets/sms/sms_widgets.h"

#include "core/clock.h"
#include "presentation/kit/color_box.h"
#include "presentation/kit/layout.h"
#include "presentation/kit/tint_button.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/spinner.h"
#include "widgets/links/link_parts.h"
#include "widgets/links/url_widgets.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace kav::app {

namespace {

const QColor Pink = QColor::fromRgba(Palette::pink);

// A box filled with `color` at `fillAlpha` and outlined with it at `borderAlpha` (0: no outline).
ColorBox *tintedBox(const QColor &color, int fillAlpha, int borderAlpha, int radius = 12)
{
    auto *box = new ColorBox([color, fillAlpha] { return withAlpha(color, fillAlpha); }, radius);
    box->setObjectName(QStringLiteral("tintedBox"));
    if (borderAlpha > 0)
        box->setBorder([color, borderAlpha] { return withAlpha(color, borderAlpha); });
    return box;
}

// The sender's initial on a round tile of their colour, `side` wide.
QWidget *senderAvatar(const QString &initial, const QColor &colour, int side, TextRole role)
{
    auto *tile = new ColorBox([colour] { return withAlpha(colour, 51); });
    tile->setFixedSize(side, side);
    auto *layout = new QVBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(centredText(initial, role, Ink::fixed(colour)), 0, Qt::AlignCenter);
    return tile;
}

QWidget *wrapCard(QWidget *self, QWidget *content, std::function<void()> onTap = {},
                  std::optional<QColor> tint = std::nullopt)
{
    GlassCard::Params params;
    params.onTap = std::move(onTap);
    params.tintColor = tint;
    auto *card = new GlassCard(content, params);
    columnIn(self, 0)->addWidget(card);
    return card;
}

QWidget *partTitle(const QString &title)
{
    return text(title, TextRole::title);
}

// Pills wrapped onto rows of at most `perRow`.
QWidget *pillRows(const QList<QWidget *> &pills, int perRow = 3)
{
    auto *box = plainBox();
    auto *column = columnIn(box, 6);
    QHBoxLayout *row = nullptr;
    for (int i = 0; i < pills.size(); ++i) {
        if (i % perRow == 0) {
            auto *line = plainBox();
            row = rowIn(line, 6);
            column->addWidget(line);
        }
        row->addWidget(pills.at(i));
        if (i % perRow == perRow - 1 || i == pills.size() - 1)
            row->addStretch(1);
    }
    return box;
}

QString intentIcon(SuspiciousIntent intent)
{
    static const char *const icons[] = {"stopwatch",      "danger_triangle",     "gift",   "question_circle",
                                        "clipboard_text", "users_group_rounded", "dollar", "check_circle"};
    return QString::fromLatin1(icons[int(intent)]);
}

} // namespace

QString smsLevelLabel(SmsThreatLevel level)
{
    switch (level) {
    case SmsThreatLevel::safe:
        return QStringLiteral("Safe");
    case SmsThreatLevel::suspicious:
        return QStringLiteral("Suspicious");
    case SmsThreatLevel::dangerous:
        return QStringLiteral("Dangerous");
    case SmsThreatLevel::critical:
        break;
    }
    return QStringLiteral("Critical");
}

QString smsLevelIcon(SmsThreatLevel level)
{
    switch (level) {
    case SmsThreatLevel::safe:
        return QStringLiteral("check_circle");
    case SmsThreatLevel::suspicious:
        return QStringLiteral("danger_triangle");
    default:
        break;
    }
    return QStringLiteral("danger_circle");
}

QString smsThreatTypeLabel(SmsThreatType type)
{
    switch (type) {
    case SmsThreatType::phishing:
        return QStringLiteral("Phishing");
    case SmsThreatType::smishing:
        return QStringLiteral("SMS Phishing");
    case SmsThreatType::malwareLink:
        return QStringLiteral("Malware Link");
    case SmsThreatType::scam:
        return QStringLiteral("Scam");
    case SmsThreatType::spam:
        return QStringLiteral("Spam");
    case SmsThreatType::executiveImpersonation:
        return QStringLiteral("Executive Impersonation");
    case SmsThreatType::bankingFraud:
        return QStringLiteral("Banking Fraud");
    case SmsThreatType::packageDeliveryScam:
        return QStringLiteral("Package Delivery Scam");
    case SmsThreatType::otpFraud:
        return QStringLiteral("OTP Fraud");
    case SmsThreatType::premiumRate:
        return QStringLiteral("Premium Rate");
    case SmsThreatType::unknown:
        break;
    }
    return QStringLiteral("Unknown");
}

QString smsThreatTypeIcon(SmsThreatType type)
{
    switch (type) {
    case SmsThreatType::phishing:
        return QStringLiteral("link_round");
    case SmsThreatType::smishing:
        return QStringLiteral("chat_dots");
    case SmsThreatType::malwareLink:
        return QStringLiteral("bug");
    case SmsThreatType::scam:
        return QStringLiteral("wallet");
    case SmsThreatType::spam:
        return QStringLiteral("danger_triangle");
    case SmsThreatType::executiveImpersonation:
        return QStringLiteral("user");
    case SmsThreatType::bankingFraud:
        return QStringLiteral("wallet");
    case SmsThreatType::packageDeliveryScam:
        return QStringLiteral("box");
    case SmsThreatType::otpFraud:
        return QStringLiteral("lock");
    case SmsThreatType::premiumRate:
        return QStringLiteral("dollar_minimalistic");
    case SmsThreatType::unknown:
        break;
    }
    return QStringLiteral("question_circle");
}

QString severityLabel(SeverityLevel level)
{
    switch (level) {
    case SeverityLevel::critical:
        return QStringLiteral("Critical");
    case SeverityLevel::high:
        return QStringLiteral("High");
    case SeverityLevel::medium:
        return QStringLiteral("Medium");
    case SeverityLevel::low:
        return QStringLiteral("Low");
    case SeverityLevel::info:
        return QStringLiteral("Info");
    case SeverityLevel::unknown:
        break;
    }
    return QStringLiteral("Unknown");
}

QString smsAgeText(const QDateTime &then, const QDateTime &now)
{
    const qint64 seconds = then.secsTo(now);
    if (seconds < 60)
        return QStringLiteral("Just now");
    if (seconds < 3600)
        return QStringLiteral("%1m ago").arg(seconds / 60);
    if (seconds < 86400)
        return QStringLiteral("%1h ago").arg(seconds / 3600);
    if (seconds < 7 * 86400)
        return QStringLiteral("%1d ago").arg(seconds / 86400);
    const QDate date = then.date();
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

QString smsSenderInitial(const QString &sender)
{
    const QString trimmed = sender.trimmed();
    if (trimmed.isEmpty())
        return QStringLiteral("?");
    static const QRegularExpression phone(QStringLiteral(R"(^[\d\s\+\-\(\)]+$)"));
    if (phone.match(trimmed).hasMatch())
        return QStringLiteral("#");
    return trimmed.left(1).toUpper();
}

QColor smsSenderColor(const SmsMessage &message)
{
    if (message.hasThreats())
        return color(message.analysisResult->threatLevel);
    static const QRgb palette[] = {Palette::lime,  Palette::pink,  Palette::teal, Palette::periwinkle,
                                   Palette::lilac, Palette::amber, Palette::mint, Palette::coralRed};
    return QColor::fromRgba(palette[qHash(message.sender, 0) % 8]);
}

QString smsRiskText(double confidence)
{
    return QStringLiteral("Risk: %1%").arg(int(std::trunc(confidence * 100)));
}

// ---- ThreatLevelBadge

ThreatLevelBadge::ThreatLevelBadge(SmsThreatLevel level, bool compact, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("threatLevelBadge"));
    const QColor tint = color(level);
    auto *pill = tintedPill(smsLevelIcon(level), smsLevelLabel(level), tint, AppColors::glyphInk(tint),
                            compact ? 10 : 12, 51, 128, 12);
    columnIn(this, 0)->addWidget(pill);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// ---- SmsCard

SmsCard::SmsCard(const SmsMessage &message, std::function<void()> onTap, std::function<void()> onAnalyze,
                 QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("smsCard"));
    const auto &verdict = message.analysisResult;
    const QColor level = verdict ? color(verdict->threatLevel) : QColor();
    auto *content = plainBox();
    auto *column = columnIn(content, 10);

    auto *top = plainBox();
    auto *row = rowIn(top, 10);
    const QColor senderColor = smsSenderColor(message);
    row->addWidget(senderAvatar(smsSenderInitial(message.sender), senderColor, 40, TextRole::title));
    auto *who = plainBox();
    auto *whoColumn = columnIn(who, 2);
    whoColumn->addWidget(textLine(message.sender, 15, surfaceInk(), 600));
    whoColumn->addWidget(
        textLine(smsAgeText(message.timestamp, Clock::instance().now()), 12, AppColors::text2()));
    row->addWidget(who, 1);
    if (message.isAnalyzing) {
        row->addWidget(new Spinner(iconPx(IconSize::medium), 2));
    } else if (verdict) {
        row->addWidget(new ThreatLevelBadge(verdict->threatLevel, true));
    } else if (onAnalyze) {
        auto *analyze =
            iconButton(QStringLiteral("shield_check"), &AppColors::accentInk, QStringLiteral("Analyze"));
        analyze->setObjectName(QStringLiteral("analyzeButton"));
        connect(analyze, &QAbstractButton::clicked, this, [onAnalyze] { onAnalyze(); });
        row->addWidget(analyze);
    }
    column->addWidget(top);

    auto *text = textLine(message.content, 14, surfaceInk(), 400, true);
    text->setMaximumHeight(text->fontMetrics().lineSpacing() * 3 + 2);
    column->addWidget(text);

    if (verdict && !verdict->threats.isEmpty()) {
        auto *box = tintedBox(level, 26, 0);
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(Space::md, Space::sm, Space::md, Space::sm);
        auto *head = plainBox();
        auto *headRow = rowIn(head, 6);
        headRow->addWidget(iconLabel(QStringLiteral("danger_triangle"), 14, AppColors::glyphInk(level)));
        headRow->addWidget(textLine(QStringLiteral("Detected Threats"), 12, AppColors::glyphInk(level), 600),
                           1);
        boxColumn->addWidget(head);
        for (qsizetype i = 0; i < verdict->threats.size() && i < 2; ++i) {
            const SmsThreat &threat = verdict->threats.at(i);
            auto *line = plainBox();
            auto *lineRow = rowIn(line, 6);
            lineRow->addWidget(severityDot(color(threat.threatLevel)));
            lineRow->addWidget(textLine(smsThreatTypeLabel(threat.threatType), 12, surfaceInk()), 1);
            boxColumn->addWidget(line);
        }
        if (verdict->threats.size() > 2)
            boxColumn->addWidget(textLine(QStringLiteral("+%1 more threats").arg(verdict->threats.size() - 2),
                                          12, AppColors::text2()));
        column->addWidget(box);
    }
    if (verdict && !verdict->urls.isEmpty()) {
        const auto malicious = std::count_if(verdict->urls.begin(), verdict->urls.end(),
                                             [](const ExtractedUrl &url) { return url.isMalicious; });
        if (malicious > 0) {
            auto *box = tintedBox(QColor::fromRgba(Palette::coralRed), 26, 0);
            auto *boxRow = new QHBoxLayout(box);
            boxRow->setContentsMargins(Space::md, Space::xs, Space::md, Space::xs);
            boxRow->addWidget(iconLabel(QStringLiteral("link"), 14, AppColors::errorInk()));
            boxRow->addWidget(
                textLine(QStringLiteral("%1 malicious URL%2").arg(malicious).arg(malicious >= 2 ? "s" : ""),
                         12, AppColors::errorInk(), 600),
                1);
            column->addWidget(box);
        }
    }
    std::optional<QColor> tint;
    if (verdict && verdict->threatLevel != SmsThreatLevel::safe)
        tint = withAlpha(level, 20);
    wrapCard(this, content, std::move(onTap), tint);
}

// ---- SmsStatsCard

SmsStatsCard::SmsStatsCard(const SmsStats &stats, std::function<void()> onScanAll, bool isScanning,
                           QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("smsStatsCard"));
    auto *content = plainBox();
    auto *column = columnIn(content, 14);
    auto *header = plainBox();
    auto *headerRow = rowIn(header, 10);
    headerRow->addWidget(iconLabel(QStringLiteral("chat_dots"), 24, AppColors::accentInk()));
    auto *titles = plainBox();
    auto *titleColumn = columnIn(titles, 2);
    titleColumn->addWidget(textLine(QStringLiteral("SMS Protection"), 16, surfaceInk(), 700));
    titleColumn->addWidget(
        textLine(QStringLiteral("Phishing & scam text detection"), 12, AppColors::text2()));
    headerRow->addWidget(titles, 1);
    if (onScanAll) {
        TintButton *scan = tintButton(isScanning ? QStringLiteral("Scanning...") : QStringLiteral("Scan All"),
                                      {}, Ink::accent, false, [onScanAll] { onScanAll(); });
        scan->setObjectName(QStringLiteral("scanAllButton"));
        scan->setEnabled(!isScanning);
        headerRow->addWidget(scan);
    }
    column->addWidget(header);

    auto *figures = plainBox();
    auto *figureRow = rowIn(figures, 8);
    auto item = [](const QString &label, int value, const QColor &ink) {
        auto *box = plainBox();
        auto *boxColumn = columnIn(box, 2);
        auto *number = textLine(QString::number(value), 24, ink, 700);
        number->setAlignment(Qt::AlignCenter);
        auto *caption = textLine(label, 12, AppColors::text2());
        caption->setAlignment(Qt::AlignCenter);
        boxColumn->addWidget(number);
        boxColumn->addWidget(caption);
        return box;
    };
    figureRow->addWidget(item(QStringLiteral("Total"), stats.totalMessages, surfaceInk()), 1);
    figureRow->addWidget(item(QStringLiteral("Analyzed"), stats.analyzedMessages, AppColors::accentInk()), 1);
    figureRow->addWidget(item(QStringLiteral("Threats"), stats.threatsDetected,
                              stats.threatsDetected > 0 ? AppColors::amberInk() : AppColors::accentInk()),
                         1);
    figureRow->addWidget(item(QStringLiteral("Blocked"), stats.blockedSenders, AppColors::errorInk()), 1);
    column->addWidget(figures);
    if (stats.criticalThreats > 0 || stats.highThreats > 0) {
        auto *banner = tintedBox(QColor::fromRgba(Palette::coralRed), 26, 0);
        auto *bannerRow = new QHBoxLayout(banner);
        bannerRow->setContentsMargins(Space::md, Space::sm, Space::md, Space::sm);
        bannerRow->addWidget(iconLabel(QStringLiteral("danger_circle"), 16, AppColors::errorInk()));
        bannerRow->addWidget(textLine(QStringLiteral("%1 critical, %2 high severity threats")
                                          .arg(stats.criticalThreats)
                                          .arg(stats.highThreats),
                                      13, AppColors::errorInk(), 600),
                             1);
        column->addWidget(banner);
    }
    wrapCard(this, content);
}

// ---- SmsFilterChip

SmsFilterChip::SmsFilterChip(SmsFilter filter, SmsFilter selected, std::function<void(SmsFilter)> onSelected,
                             QWidget *parent)
    : QWidget(parent)
{
    const bool isSelected = filter == selected;
    m_button =
        tintButton(label(filter), {}, Ink::custom(isSelected ? &AppColors::accentInk : &AppColors::text2),
                   false, [filter, onSelected] { onSelected(filter); });
    m_button->setObjectName(QStringLiteral("filterChip_") + label(filter));
    m_button->setCheckable(true);
    m_button->setChecked(isSelected);
    columnIn(this, 0)->addWidget(m_button);
}

// ---- SenderAnalysisCard

SenderAnalysisCard::SenderAnalysisCard(const SenderAnalysis &analysis, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("senderAnalysisCard"));
    auto *content = plainBox();
    auto *column = columnIn(content, 8);
    column->addWidget(textLine(QStringLiteral("Sender Analysis"), 14, surfaceInk(), 700));
    auto row = [&](const QString &icon, const QString &label, const QString &value,
                   const QColor &valueColor) {
        auto *line = plainBox();
        auto *lineRow = rowIn(line, 8);
        lineRow->addWidget(iconLabel(icon, 16, AppColors::text2()));
        lineRow->addWidget(textLine(label + u':', 13, AppColors::text2()));
        lineRow->addWidget(textLine(value, 13, valueColor.isValid() ? valueColor : surfaceInk(), 600), 1);
        column->addWidget(line);
    };
    row(QStringLiteral("smartphone"), QStringLiteral("Sender"), analysis.sender, {});
    if (analysis.isKnownSpammer)
        row(QStringLiteral("forbidden"), QStringLiteral("Status"), QStringLiteral("Known Spammer"),
            AppColors::errorInk());
    if (analysis.isSpoofed)
        row(QStringLiteral("danger_triangle"), QStringLiteral("Spoofed"),
            analysis.spoofTarget.value_or(QStringLiteral("Yes")), AppColors::secondaryInk());
    if (analysis.isShortCode)
        row(QStringLiteral("chat_dots"), QStringLiteral("Type"), QStringLiteral("Short Code"), {});
    if (analysis.isAlphanumeric)
        row(QStringLiteral("file_text"), QStringLiteral("Type"), QStringLiteral("Alphanumeric ID"), {});
    const QColor riskInk = analysis.riskScore >= 0.7   ? AppColors::errorInk()
                           : analysis.riskScore >= 0.4 ? AppColors::amberInk()
                                                       : AppColors::accentInk();
    row(QStringLiteral("chart_2"), QStringLiteral("Risk Score"),
        QStringLiteral("%1%").arg(int(std::trunc(analysis.riskScore * 100))), riskInk);
    for (const QString &note : analysis.notes.value_or(QStringList())) {
        auto *line = plainBox();
        auto *lineRow = rowIn(line, 8);
        lineRow->addWidget(iconLabel(QStringLiteral("danger_triangle"), 14, AppColors::secondaryInk()));
        lineRow->addWidget(textLine(note, 12, AppColors::text2(), 400, true), 1);
        column->addWidget(line);
    }
    wrapCard(this, content);
}

// ---- ThreatDetailCard

ThreatDetailCard::ThreatDetailCard(const SmsThreat &threat, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("threatDetailCard"));
    const QColor tint = color(threat.threatLevel);
    auto *box = tintedBox(tint, 26, 77);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(Space::md, Space::sm, Space::md, Space::sm);
    column->setSpacing(Space::xs);
    auto *head = plainBox();
    auto *headRow = rowIn(head, 8);
    headRow->addWidget(iconLabel(smsThreatTypeIcon(threat.threatType), 18, AppColors::glyphInk(tint)));
    headRow->addWidget(textLine(smsThreatTypeLabel(threat.threatType), 14, AppColors::glyphInk(tint), 700),
                       1);
    headRow->addWidget(
        tintedPill({}, severityLabel(threat.threatLevel), tint, AppColors::glyphInk(tint), 11, 51, 0, 8));
    column->addWidget(head);
    if (!threat.description.isEmpty())
        column->addWidget(textLine(threat.description, 13, surfaceInk(), 400, true));
    columnIn(this, 0)->addWidget(box);
}

// ---- SmsVerdictCard

SmsVerdictCard::SmsVerdictCard(const SmsAnalysisResult &result, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("smsVerdictCard"));
    const QColor level = color(result.threatLevel);
    auto *content = plainBox();
    auto *column = columnIn(content, 10);
    auto *top = plainBox();
    auto *topRow = rowIn(top, 8);
    topRow->addWidget(new ThreatLevelBadge(result.threatLevel, false));
    auto *risk = textLine(smsRiskText(result.confidence), 14, AppColors::glyphInk(level), 700);
    risk->setObjectName(QStringLiteral("riskText"));
    risk->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    topRow->addWidget(risk, 1);
    column->addWidget(top);
    if (const auto recommendation = result.recommendation()) {
        auto *box = tintedBox(level, 26, 0);
        auto *boxRow = new QHBoxLayout(box);
        boxRow->setContentsMargins(Space::md, Space::sm, Space::md, Space::sm);
        boxRow->addWidget(iconLabel(QStringLiteral("lightbulb"), 16, AppColors::glyphInk(level)));
        boxRow->addWidget(textLine(recommendation->section(u'\n', 0, 0), 13, surfaceInk()), 1);
        column->addWidget(box);
    }
    if (!result.threats.isEmpty()) {
        column->addWidget(partTitle(QStringLiteral("Detected Threats")));
        for (const SmsThreat &threat : result.threats)
            column->addWidget(new ThreatDetailCard(threat));
    }
    if (const auto intents = result.detectedIntents(); !intents.isEmpty()) {
        column->addWidget(partTitle(QStringLiteral("Suspicious Intents")));
        QList<QWidget *> pills;
        for (SuspiciousIntent intent : intents)
            pills << tintedPill(intentIcon(intent), label(intent).toUpper(), Pink, AppColors::secondaryInk(),
                                11, 50, 75, 12);
        column->addWidget(pillRows(pills, 4));
    }
    if (!result.urls.isEmpty()) {
        column->addWidget(partTitle(QStringLiteral("Extracted URLs")));
        for (const ExtractedUrl &url : result.urls)
            column->addWidget(new UrlAnalysisCard(url));
    }
    if (result.senderAnalysis)
        column->addWidget(new SenderAnalysisCard(*result.senderAnalysis));
    if (const QStringList patterns = result.matchedPatterns(); !patterns.isEmpty()) {
        column->addWidget(partTitle(QStringLiteral("Matched Patterns")));
        QList<QWidget *> pills;
        for (const QString &name : patterns)
            pills << tintedPill({}, name, mutedInk(), AppColors::text2(), 11, 20, 40, 10);
        column->addWidget(pillRows(pills));
    }
    wrapCard(this, content, {}, withAlpha(level, 24));
}

// ---- SmsInputWidget

SmsInputWidget::SmsInputWidget(Analyze onAnalyze, QWidget *parent)
    : QWidget(parent), m_onAnalyze(std::move(onAnalyze))
{
    setObjectName(QStringLiteral("smsInputWidget"));
    auto *content = plainBox();
    auto *column = columnIn(content, 10);
    column->addWidget(textLine(QStringLiteral("Check a Message"), 16, surfaceInk(), 700));
    column->addWidget(
        textLine(QStringLiteral("Paste a suspicious message to analyze"), 13, AppColors::text2()));
    m_sender = new QLineEdit;
    m_sender->setObjectName(QStringLiteral("senderField"));
    m_sender->setPlaceholderText(QStringLiteral("Sender (optional)"));
    column->addWidget(m_sender);
    m_content = new QPlainTextEdit;
    m_content->setObjectName(QStringLiteral("contentField"));
    m_content->setAccessibleName(QStringLiteral("Message content"));
    m_content->setPlaceholderText(QStringLiteral("Paste message content here..."));
    m_content->setTabChangesFocus(true);
    m_content->setFixedHeight(m_content->fontMetrics().lineSpacing() * 4 + 16);
    column->addWidget(m_content);
    m_analyze = tintButton(QStringLiteral("Analyze"), QStringLiteral("magnifer"), Ink::accent, true, [this] {
        const QString sender = m_sender->text();
        m_onAnalyze(m_content->toPlainText(),
                    sender.isEmpty() ? std::nullopt : std::optional<QString>(sender));
    });
    m_analyze->setObjectName(QStringLiteral("analyzeButton"));
    m_analyze->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(m_analyze);
    connect(m_content, &QPlainTextEdit::textChanged, this, &SmsInputWidget::refreshButton);
    refreshButton();
    wrapCard(this, content);
    setTabOrder(m_sender, m_content);
    setTabOrder(m_content, m_analyze);
}

void SmsInputWidget::setAnalyzing(bool analyzing)
{
    m_analyzing = analyzing;
    refreshButton();
}

void SmsInputWidget::refreshButton()
{
    m_analyze->setText(m_analyzing ? QStringLiteral("Analyzing...") : QStringLiteral("Analyze"));
    m_analyze->setAccessibleName(m_analyze->text());
    setEnabledKeepingFocus(m_analyze, !m_analyzing && !m_content->toPlainText().isEmpty(), m_content);
}

} // namespace kav::app
