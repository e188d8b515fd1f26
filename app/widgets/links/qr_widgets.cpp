#include "widgets/links/qr_widgets.h"

#include "presentation/kit/layout.h"
#include "presentation/kit/tint_button.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_card.h"
#include "widgets/links/link_cards.h"

#include <QPainter>
#include <QPlainTextEdit>

#include <algorithm>

namespace kav::app {

namespace {

QColor levelColor(SmsThreatLevel level)
{
    return color(level);
}

QString shortContentIcon(const QString &type)
{
    const QString word = type.toLower();
    if (word == QLatin1String("url"))
        return QStringLiteral("link");
    if (word == QLatin1String("wifi"))
        return QStringLiteral("wi_fi_router");
    if (word == QLatin1String("phone"))
        return QStringLiteral("smartphone");
    if (word == QLatin1String("email"))
        return QStringLiteral("letter");
    return QStringLiteral("qr_code");
}

} // namespace

QString qrLevelLabel(SmsThreatLevel level)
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

QString qrLevelIcon(SmsThreatLevel level)
{
    switch (level) {
    case SmsThreatLevel::safe:
        return QStringLiteral("shield_check");
    case SmsThreatLevel::suspicious:
        return QStringLiteral("danger_triangle");
    case SmsThreatLevel::dangerous:
    case SmsThreatLevel::critical:
        break;
    }
    return QStringLiteral("danger_circle");
}

QString qrContentTypeIcon(const QString &type)
{
    static const QList<QPair<QString, QString>> icons{
        {QStringLiteral("url"), QStringLiteral("link")},
        {QStringLiteral("text"), QStringLiteral("file_text")},
        {QStringLiteral("email"), QStringLiteral("letter")},
        {QStringLiteral("phone"), QStringLiteral("smartphone")},
        {QStringLiteral("sms"), QStringLiteral("chat_dots")},
        {QStringLiteral("wifi"), QStringLiteral("wi_fi_router")},
        {QStringLiteral("vcard"), QStringLiteral("user_id")},
        {QStringLiteral("geo"), QStringLiteral("map_point")},
        {QStringLiteral("event"), QStringLiteral("calendar")},
        {QStringLiteral("crypto"), QStringLiteral("wallet")},
        {QStringLiteral("app_link"), QStringLiteral("smartphone")},
    };
    const QString word = type.toLower();
    for (const auto &[key, icon] : icons) {
        if (word == key)
            return icon;
    }
    return QStringLiteral("qr_code");
}

QString qrContentPreview(const QString &content)
{
    return content.size() > 50 ? content.left(50) + QStringLiteral("...") : content;
}

QrThreatBadge::QrThreatBadge(SmsThreatLevel level, bool compact, QWidget *parent) : QWidget(parent)
{
    const QColor c = levelColor(level);
    fillWith(this, verdictPill(qrLevelIcon(level), qrLevelLabel(level), c, AppColors::glyphInk(c),
                               compact ? TextRole::caption : TextRole::small));
    setAccessibleName(qrLevelLabel(level));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

bool QrResultCard::showsActions(const QrScanResult &result)
{
    return result.shouldBlock || result.threatLevel != QrThreatLevel::safe;
}

QrResultCard::QrResultCard(const QrScanResult &result, Actions actions, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("qrResultCard"));
    const SmsThreatLevel level = qrDisplayLevel(result.threatLevel);
    const QColor display = level == SmsThreatLevel::safe ? AppColors::accentInk() : levelColor(level);
    QWidget *tile = iconTile(qrContentTypeIcon(result.contentType), argb(Palette::lime), IconSize::medium);
    tile->setObjectName(QStringLiteral("typeTile"));
    QList<Item> items{verdictHead(tile, QrProvider::getContentTypeDisplayName(result.contentType),
                                  qrContentPreview(result.rawContent), new QrThreatBadge(level, false))};

    if (result.hasThreats()) {
        const qsizetype count = result.threats.size();
        QList<ThreatLine> lines;
        for (qsizetype i = 0; i < std::min<qsizetype>(3, count); ++i)
            lines << ThreatLine{result.threats.at(i).description, color(result.threats.at(i).severity)};
        items << threatsBox(QStringLiteral("%1 threat%2 detected")
                                .arg(count)
                                .arg(count >= 2 ? QStringLiteral("s") : QString()),
                            lines, AppColors::withAlpha(AppColors::errorInk(), 25),
                            QStringLiteral("threatsList"));
    }
    if (const auto recommendation = result.recommendation())
        items << tipLine(*recommendation);
    items << riskRow(result.riskScore());

    if (showsActions(result)) {
        auto *block = tintButton(QStringLiteral("Block"), QStringLiteral("forbidden"), Ink::danger, false,
                                 [onBlock = actions.onBlock] {
                                     if (onBlock)
                                         onBlock();
                                 });
        block->setObjectName(QStringLiteral("blockButton"));
        block->setEnabled(bool(actions.onBlock));
        auto *copy = tintButton(QStringLiteral("Copy"), QStringLiteral("copy"), Ink::normal, false,
                                [onCopy = actions.onCopy] {
                                    if (onCopy)
                                        onCopy();
                                });
        copy->setObjectName(QStringLiteral("copyButton"));
        items << row(Gap::md, {fill(block), fill(copy)});
    }

    GlassCard *box = card(column(Gap::md, items));
    box->setTintColor(AppColors::withAlpha(display, 18));
    fillWith(this, box);
}

QString QrHistoryItem::titleFor(const QrScanEntry &entry)
{
    QString type = QStringLiteral("unknown");
    if (entry.contentType)
        type = *entry.contentType;
    else if (entry.result)
        type = entry.result->contentType;
    return QrProvider::getContentTypeDisplayName(type);
}

QrHistoryItem::QrHistoryItem(const QrScanEntry &entry, std::function<void()> onTap,
                             std::function<void()> onDelete, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("qrHistoryItem"));
    HistoryRow parts;
    parts.name = QStringLiteral("qrHistoryCard");
    parts.status = entry.isScanning ? argb(Palette::grey)
                   : entry.isSafe() ? AppColors::accentInk()
                                    : AppColors::errorInk();
    parts.pending = entry.isScanning;
    parts.icon =
        shortContentIcon(entry.contentType.value_or(entry.result ? entry.result->contentType : QString()));
    parts.title = titleFor(entry);
    parts.when = entry.scannedAt;
    if (entry.result && !entry.isScanning) {
        parts.pill = new QrThreatBadge(qrDisplayLevel(entry.result->threatLevel), true);
        parts.onDelete = std::move(onDelete);
    }
    parts.onTap = std::move(onTap);
    fillWith(this, historyRow(parts));
}

QrStatsCard::QrStatsCard(const QrStats &stats, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("qrStatsCard"));
    fillWith(this, statisticsCard(
                       QStringLiteral("qrStatsPanel"), QStringLiteral("scanner"),
                       QStringLiteral("QR Security"), QStringLiteral("Quishing & malicious QR protection"),
                       {{QStringLiteral("Scanned"), QString::number(stats.totalScanned), Ink::normal},
                        {QStringLiteral("Safe"), QString::number(stats.safeScans), Ink::accent},
                        {QStringLiteral("Flagged"), QString::number(stats.threatsDetected),
                         stats.threatsDetected > 0 ? Ink::danger : Ink::muted}}));
}

QrScanOverlay::QrScanOverlay(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QrScanOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The camera picture under the frame is dimmed the same in both themes.
    painter.fillRect(rect(), AppColors::withAlpha(Qt::black, 128));
    const int side = std::min({scanAreaSize, width() - Space::xxl, height() - Space::xxxl - Space::sm});
    const QRectF frame((width() - side) / 2.0, (height() - side) / 2.0 + Space::md, side, side);
    painter.setPen(QPen(argb(Palette::lime), Space::xxs + 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, Space::lg, Space::lg);
    const TextStyle caption =
        textStyle(TextRole::bodyLarge, Ink::fixed(AppColors::withAlpha(Qt::white, 200)));
    QFont font = caption.font();
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(caption.color);
    painter.drawText(QRectF(0, frame.top() - Space::xxl - Space::xs, width(), Space::xxl), Qt::AlignCenter,
                     QStringLiteral("Scan QR Code"));
}

QrManualInput::QrManualInput(std::function<void(const QString &)> onSubmit, QWidget *parent)
    : QWidget(parent), m_onSubmit(std::move(onSubmit))
{
    setObjectName(QStringLiteral("qrManualInput"));
    m_field = new QPlainTextEdit;
    m_field->setObjectName(QStringLiteral("qrContentField"));
    m_field->setPlaceholderText(QStringLiteral("Paste URL, text, or any QR content..."));
    m_field->setTabChangesFocus(true);
    m_field->setAccessibleName(QStringLiteral("QR content"));
    const QFontMetrics metrics(m_field->font());
    m_field->setFixedHeight(metrics.lineSpacing() * 3 + Space::xl);
    m_button = tintButton(QStringLiteral("Analyze"), QStringLiteral("magnifer"), Ink::accent, true, [this] {
        if (!m_loading && m_onSubmit)
            m_onSubmit(m_field->toPlainText());
    });
    m_button->setObjectName(QStringLiteral("analyzeButton"));
    connect(m_field, &QPlainTextEdit::textChanged, this, &QrManualInput::refresh);
    fillWith(this, checkFormCard(QStringLiteral("qrCheckForm"), QStringLiteral("Check QR Content"),
                                 QStringLiteral("Paste QR code content to analyze for threats"), m_field,
                                 m_button));
    refresh();
}

void QrManualInput::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    refresh();
}

void QrManualInput::refresh()
{
    m_button->setText(m_loading ? QStringLiteral("Analyzing...") : QStringLiteral("Analyze"));
    setEnabledKeepingFocus(m_button, !m_loading && !m_field->toPlainText().isEmpty(), m_field);
}

} // namespace kav::app
