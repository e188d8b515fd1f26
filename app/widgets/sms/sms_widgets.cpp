#include "widgets/sms/sms_widgets.h"

#include "core/clock.h"
#include "models/api/json_reader.h"
#include "presentation/kit/color_box.h"
#include "presentation/kit/layout.h"
#include "presentation/kit/tint_button.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/spinner.h"
#include "widgets/links/link_cards.h"
#include "widgets/links/url_widgets.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

namespace kav::app {

namespace {

// A box filled with `color` at `fillAlpha` and outlined with it at `borderAlpha` (0: no outline).
ColorBox *tintedBox(const QColor &color, int fillAlpha, int borderAlpha, int radius = 12)
{
    auto *box = new ColorBox([color, fillAlpha] { return AppColors::withAlpha(color, fillAlpha); }, radius);
    box->setObjectName(QStringLiteral("tintedBox"));
    if (borderAlpha > 0)
        box->setBorder([color, borderAlpha] { return AppColors::withAlpha(color, borderAlpha); });
    return box;
}

// The sender's initial on a round tile of their colour, `side` wide.
QWidget *senderAvatar(const QString &initial, const QColor &colour, int side, TextRole role)
{
    auto *tile = new ColorBox([colour] { return AppColors::withAlpha(colour, 51); });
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
    fillWith(self, card);
    return card;
}

QWidget *partTitle(const QString &title)
{
    return text(title, TextRole::title);
}

// `content` on a tinted box, padded by `insets`.
QWidget *onTintedBox(ColorBox *box, QWidget *content, Insets insets)
{
    fillWith(box, padded(content, insets));
    return box;
}

// A tinted pill holding an icon and a label in `ink`.
QWidget *iconPill(const QString &iconName, const QString &label, const QColor &colour, const QColor &ink,
                  TextRole role, int fillAlpha, int borderAlpha)
{
    QWidget *pill = onTintedBox(tintedBox(colour, fillAlpha, borderAlpha),
                                row(Gap::xs, {icon(iconName, IconSize::small, Ink::fixed(ink)),
                                              text(label, role, Ink::fixed(ink), Wrap::oneLine)}),
                                Insets::symmetric(Gap::sm, Gap::xxs));
    pill->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return pill;
}

// A figure over its caption, both centred.
QWidget *figure(const QString &label, int value, Ink ink)
{
    return column(Gap::xxs, {centredText(QString::number(value), TextRole::heading, std::move(ink)),
                             centredText(label, TextRole::label, Ink::custom(&AppColors::text2))});
}

// Pills wrapped onto rows of at most `perRow`.
QWidget *pillRows(const QList<QWidget *> &pills, int perRow = 3)
{
    QList<Item> lines;
    QList<Item> line;
    for (int i = 0; i < pills.size(); ++i) {
        line << pills.at(i);
        if (i % perRow == perRow - 1 || i == pills.size() - 1) {
            line << stretch();
            lines << row(Gap::sm, line);
            line.clear();
        }
    }
    return column(Gap::sm, lines);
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
    return historyAgeText(then, now); // the same ages as the link and QR histories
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
    return argb(palette[qHash(message.sender, 0) % 8]);
}

int smsPercent(double fraction)
{
    // A wire value no int can hold as a percentage (1e99) is off the scale at its end.
    if (const auto percent = json::toInteger(fraction * 100))
        return *percent;
    return fraction > 0 ? 100 : 0;
}

QString smsRiskText(double confidence)
{
    return QStringLiteral("Risk: %1%").arg(smsPercent(confidence));
}

// ---- ThreatLevelBadge

ThreatLevelBadge::ThreatLevelBadge(SmsThreatLevel level, bool compact, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("threatLevelBadge"));
    const QColor tint = color(level);
    fillWith(this, iconPill(smsLevelIcon(level), smsLevelLabel(level), tint, AppColors::glyphInk(tint),
                            compact ? TextRole::caption : TextRole::label, 51, 128));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// ---- SmsCard

SmsCard::SmsCard(const SmsMessage &message, std::function<void()> onTap, std::function<void()> onAnalyze,
                 QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("smsCard"));
    const auto &verdict = message.analysisResult;
    const QColor level = verdict ? color(verdict->shownLevel()) : QColor();
    const Ink secondLine = Ink::custom(&AppColors::text2);
    const QColor senderColor = smsSenderColor(message);
    QList<Item> top{senderAvatar(smsSenderInitial(message.sender), senderColor, 40, TextRole::title),
                    fill(column(Gap::xxs, {text(message.sender, TextRole::title, Ink::normal, Wrap::oneLine),
                                           text(smsAgeText(message.timestamp, Clock::instance().now()),
                                                TextRole::label, secondLine, Wrap::oneLine)}))};
    if (message.isAnalyzing) {
        top << new Spinner(iconPx(IconSize::medium), 2);
    } else if (verdict) {
        top << new ThreatLevelBadge(verdict->shownLevel(), true);
    } else if (onAnalyze) {
        QWidget *analyze = iconButton(
            QStringLiteral("shield_check"), QStringLiteral("Analyze"), [onAnalyze] { onAnalyze(); },
            IconSize::medium, Ink::accent);
        analyze->setObjectName(QStringLiteral("analyzeButton"));
        analyze->setFixedSize(Space::xxl, Space::xxl);
        top << analyze;
    }
    QList<Item> items{row(Gap::md, top)};

    QWidget *body = text(message.content, TextRole::body);
    body->setMaximumHeight(body->fontMetrics().lineSpacing() * 3 + 2);
    items << body;

    if (verdict && !verdict->threats.isEmpty()) {
        const Ink levelInk = Ink::fixed(AppColors::glyphInk(level));
        QList<Item> lines{row(Gap::sm, {icon(QStringLiteral("danger_triangle"), IconSize::small, levelInk),
                                        fill(text(QStringLiteral("Detected Threats"), TextRole::label,
                                                  levelInk, Wrap::oneLine))})};
        for (qsizetype i = 0; i < verdict->threats.size() && i < 2; ++i) {
            const SmsThreat &threat = verdict->threats.at(i);
            lines << row(Gap::sm, {severityDot(color(threat.threatLevel)),
                                   fill(text(smsThreatTypeLabel(threat.threatType), TextRole::label,
                                             Ink::normal, Wrap::oneLine))});
        }
        if (verdict->threats.size() > 2)
            lines << text(QStringLiteral("+%1 more threats").arg(verdict->threats.size() - 2),
                          TextRole::label, secondLine, Wrap::oneLine);
        items << onTintedBox(tintedBox(level, 26, 0), column(Gap::none, lines),
                             Insets::symmetric(Gap::md, Gap::sm));
    }
    if (verdict && !verdict->urls.isEmpty()) {
        const auto malicious = std::count_if(verdict->urls.begin(), verdict->urls.end(),
                                             [](const ExtractedUrl &url) { return url.isMalicious; });
        if (malicious > 0)
            items << onTintedBox(
                tintedBox(argb(Palette::coralRed), 26, 0),
                row(Gap::sm,
                    {icon(QStringLiteral("link"), IconSize::small, Ink::danger),
                     fill(text(
                         QStringLiteral("%1 malicious URL%2").arg(malicious).arg(malicious >= 2 ? "s" : ""),
                         TextRole::label, Ink::danger, Wrap::oneLine))}),
                Insets::symmetric(Gap::md, Gap::xs));
    }
    QWidget *content = column(Gap::md, items);
    std::optional<QColor> tint;
    if (verdict && verdict->shownLevel() != SmsThreatLevel::safe)
        tint = AppColors::withAlpha(level, 20);
    wrapCard(this, content, std::move(onTap), tint);
}

// ---- SmsStatsCard

SmsStatsCard::SmsStatsCard(const SmsStats &stats, std::function<void()> onScanAll, bool isScanning,
                           QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("smsStatsCard"));
    QList<Item> header{
        icon(QStringLiteral("chat_dots"), IconSize::large, Ink::accent),
        fill(column(Gap::xxs,
                    {text(QStringLiteral("SMS Protection"), TextRole::title, Ink::normal, Wrap::oneLine),
                     text(QStringLiteral("Phishing & scam text detection"), TextRole::label,
                          Ink::custom(&AppColors::text2), Wrap::oneLine)}))};
    if (onScanAll) {
        TintButton *scan = tintButton(isScanning ? QStringLiteral("Scanning...") : QStringLiteral("Scan All"),
                                      {}, Ink::accent, false, [onScanAll] { onScanAll(); });
        scan->setObjectName(QStringLiteral("scanAllButton"));
        scan->setEnabled(!isScanning);
        header << scan;
    }
    QList<Item> items{
        row(Gap::md, header),
        row(Gap::sm, {fill(figure(QStringLiteral("Total"), stats.totalMessages, Ink::normal)),
                      fill(figure(QStringLiteral("Analyzed"), stats.analyzedMessages, Ink::accent)),
                      fill(figure(QStringLiteral("Threats"), stats.threatsDetected,
                                  stats.threatsDetected > 0 ? Ink::warning : Ink::accent)),
                      fill(figure(QStringLiteral("Blocked"), stats.blockedSenders, Ink::danger))})};
    if (stats.criticalThreats > 0 || stats.highThreats > 0)
        items << onTintedBox(
            tintedBox(argb(Palette::coralRed), 26, 0),
            row(Gap::sm, {icon(QStringLiteral("danger_circle"), IconSize::small, Ink::danger),
                          fill(text(QStringLiteral("%1 critical, %2 high severity threats")
                                        .arg(stats.criticalThreats)
                                        .arg(stats.highThreats),
                                    TextRole::strong, Ink::danger, Wrap::oneLine))}),
            Insets::symmetric(Gap::md, Gap::sm));
    QWidget *content = column(Gap::md, items);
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
    fillWith(this, m_button);
}

// ---- SenderAnalysisCard

SenderAnalysisCard::SenderAnalysisCard(const SenderAnalysis &analysis, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("senderAnalysisCard"));
    const Ink secondLine = Ink::custom(&AppColors::text2);
    QList<Item> lines{text(QStringLiteral("Sender Analysis"), TextRole::strong, Ink::normal, Wrap::oneLine)};
    auto line = [&](const QString &iconName, const QString &label, const QString &value,
                    const QColor &valueColor) {
        lines << kav::app::row(
            Gap::sm,
            {icon(iconName, IconSize::small, secondLine),
             text(label + u':', TextRole::small, secondLine, Wrap::oneLine),
             fill(text(value, TextRole::strong, valueColor.isValid() ? Ink::fixed(valueColor) : Ink::normal,
                       Wrap::oneLine))});
    };
    line(QStringLiteral("smartphone"), QStringLiteral("Sender"), analysis.sender, {});
    if (analysis.isKnownSpammer)
        line(QStringLiteral("forbidden"), QStringLiteral("Status"), QStringLiteral("Known Spammer"),
             AppColors::errorInk());
    if (analysis.isSpoofed)
        line(QStringLiteral("danger_triangle"), QStringLiteral("Spoofed"),
             analysis.spoofTarget.value_or(QStringLiteral("Yes")), AppColors::secondaryInk());
    if (analysis.isShortCode)
        line(QStringLiteral("chat_dots"), QStringLiteral("Type"), QStringLiteral("Short Code"), {});
    if (analysis.isAlphanumeric)
        line(QStringLiteral("file_text"), QStringLiteral("Type"), QStringLiteral("Alphanumeric ID"), {});
    const QColor riskInk = analysis.riskScore >= 0.7   ? AppColors::errorInk()
                           : analysis.riskScore >= 0.4 ? AppColors::amberInk()
                                                       : AppColors::accentInk();
    line(QStringLiteral("chart_2"), QStringLiteral("Risk Score"),
         QStringLiteral("%1%").arg(smsPercent(analysis.riskScore)), riskInk);
    for (const QString &note : analysis.notes.value_or(QStringList())) {
        lines << kav::app::row(Gap::sm,
                               {icon(QStringLiteral("danger_triangle"), IconSize::small, Ink::secondary),
                                fill(text(note, TextRole::label, secondLine))});
    }
    wrapCard(this, column(Gap::sm, lines));
}

// ---- ThreatDetailCard

ThreatDetailCard::ThreatDetailCard(const SmsThreat &threat, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("threatDetailCard"));
    const QColor tint = color(threat.threatLevel);
    const Ink tintInk = Ink::fixed(AppColors::glyphInk(tint));
    QList<Item> lines{row(
        Gap::sm, {icon(smsThreatTypeIcon(threat.threatType), IconSize::small, tintInk),
                  fill(text(smsThreatTypeLabel(threat.threatType), TextRole::strong, tintInk, Wrap::oneLine)),
                  badge(severityLabel(threat.threatLevel), tint)})};
    if (!threat.description.isEmpty())
        lines << text(threat.description, TextRole::small);
    fillWith(this, onTintedBox(tintedBox(tint, 26, 77), column(Gap::xs, lines),
                               Insets::symmetric(Gap::md, Gap::sm)));
}

// ---- SmsVerdictCard

SmsVerdictCard::SmsVerdictCard(const SmsAnalysisResult &result, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("smsVerdictCard"));
    const SmsThreatLevel shown = result.shownLevel(); // never "Safe" beside a warning sign
    const QColor level = color(shown);
    QWidget *risk =
        text(smsRiskText(result.confidence), TextRole::strong, Ink::fixed(AppColors::glyphInk(level)));
    risk->setObjectName(QStringLiteral("riskText"));
    if (auto *label = qobject_cast<BrandTextLabel *>(risk))
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QList<Item> items{row(Gap::sm, {new ThreatLevelBadge(shown, false), fill(risk)})};
    if (const auto recommendation = result.recommendation())
        items << onTintedBox(tintedBox(level, 26, 0),
                             row(Gap::sm, {icon(QStringLiteral("lightbulb"), IconSize::small,
                                                Ink::fixed(AppColors::glyphInk(level))),
                                           fill(text(recommendation->section(u'\n', 0, 0), TextRole::small,
                                                     Ink::normal, Wrap::oneLine))}),
                             Insets::symmetric(Gap::md, Gap::sm));
    if (!result.threats.isEmpty()) {
        items << partTitle(QStringLiteral("Detected Threats"));
        for (const SmsThreat &threat : result.threats)
            items << new ThreatDetailCard(threat);
    }
    if (const auto intents = result.detectedIntents(); !intents.isEmpty()) {
        items << partTitle(QStringLiteral("Suspicious Intents"));
        QList<QWidget *> pills;
        for (SuspiciousIntent intent : intents)
            pills << iconPill(intentIcon(intent), label(intent).toUpper(), argb(Palette::pink),
                              AppColors::secondaryInk(), TextRole::caption, 50, 75);
        items << pillRows(pills, 4);
    }
    if (!result.urls.isEmpty()) {
        items << partTitle(QStringLiteral("Extracted URLs"));
        for (const ExtractedUrl &url : result.urls)
            items << new UrlAnalysisCard(url);
    }
    if (result.senderAnalysis)
        items << new SenderAnalysisCard(*result.senderAnalysis);
    if (const QStringList patterns = result.matchedPatterns(); !patterns.isEmpty()) {
        items << partTitle(QStringLiteral("Matched Patterns"));
        QList<QWidget *> pills;
        for (const QString &name : patterns)
            pills << badge(name, mutedInk());
        items << pillRows(pills);
    }
    QWidget *content = column(Gap::md, items);
    wrapCard(this, content, {}, AppColors::withAlpha(level, 24));
}

// ---- SmsInputWidget

SmsInputWidget::SmsInputWidget(Analyze onAnalyze, QWidget *parent)
    : QWidget(parent), m_onAnalyze(std::move(onAnalyze))
{
    setObjectName(QStringLiteral("smsInputWidget"));
    auto *content =
        column(Gap::md, {text(QStringLiteral("Check a Message"), TextRole::title, Ink::normal, Wrap::oneLine),
                         text(QStringLiteral("Paste a suspicious message to analyze"), TextRole::small,
                              Ink::custom(&AppColors::text2), Wrap::oneLine)});
    auto *column = qobject_cast<QVBoxLayout *>(content->layout());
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
