#include "widgets/links/qr_widgets.h"

#include "core/clock.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/kit.h"
#include "widgets/links/link_parts.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace kav::app {

namespace {

const QColor Grey = QColor::fromRgba(Palette::grey);
const QColor Lime = QColor::fromRgba(Palette::lime);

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
    const QColor ink = AppColors::glyphInk(c);
    rowIn(this, 0)->addWidget(
        tintedPill(qrLevelIcon(level), qrLevelLabel(level), c, ink, compact ? 11 : 13, 50, 100));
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
    auto *content = plainBox();
    auto *column = columnIn(content, 12);

    auto *head = plainBox();
    auto *headRow = rowIn(head, 10);
    auto *tile = new QFrame;
    tile->setObjectName(QStringLiteral("typeTile"));
    tile->setFixedSize(44, 44);
    tile->setStyleSheet(QStringLiteral("QFrame#typeTile{background:%1;border-radius:12px;}")
                            .arg(cssColor(withAlpha(Lime, 40))));
    auto *tileLayout = new QHBoxLayout(tile);
    tileLayout->setContentsMargins(0, 0, 0, 0);
    tileLayout->addWidget(iconLabel(qrContentTypeIcon(result.contentType), 22, AppColors::accentInk()), 0,
                          Qt::AlignCenter);
    headRow->addWidget(tile);
    auto *names = plainBox();
    auto *namesColumn = columnIn(names, 2);
    namesColumn->addWidget(
        textLine(QrProvider::getContentTypeDisplayName(result.contentType), 15, surfaceInk(), 700));
    namesColumn->addWidget(textLine(qrContentPreview(result.rawContent), 12, AppColors::text2()));
    headRow->addWidget(names, 1);
    headRow->addWidget(new QrThreatBadge(level, false));
    column->addWidget(head);

    if (result.hasThreats()) {
        auto *box = new QFrame;
        box->setObjectName(QStringLiteral("threatsList"));
        box->setStyleSheet(QStringLiteral("QFrame#threatsList{background:%1;border-radius:10px;}")
                               .arg(cssColor(withAlpha(AppColors::errorInk(), 25))));
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(10, 8, 10, 8);
        auto *countRow = new QHBoxLayout;
        countRow->addWidget(iconLabel(QStringLiteral("danger_triangle"), 16, AppColors::errorInk()));
        const qsizetype count = result.threats.size();
        countRow->addWidget(textLine(QStringLiteral("%1 threat%2 detected")
                                         .arg(count)
                                         .arg(count >= 2 ? QStringLiteral("s") : QString()),
                                     12, AppColors::errorInk(), 600),
                            1);
        boxColumn->addLayout(countRow);
        for (qsizetype i = 0; i < std::min<qsizetype>(3, count); ++i) {
            const QrThreat &threat = result.threats.at(i);
            auto *line = new QHBoxLayout;
            auto *dot = new QFrame;
            dot->setObjectName(QStringLiteral("dot"));
            dot->setFixedSize(4, 4);
            dot->setStyleSheet(QStringLiteral("QFrame#dot{background:%1;border-radius:2px;}")
                                   .arg(cssColor(color(threat.severity))));
            line->addWidget(dot, 0, Qt::AlignVCenter);
            line->addWidget(textLine(threat.description, 11, AppColors::text2(), 400, true), 1);
            boxColumn->addLayout(line);
        }
        column->addWidget(box);
    }

    if (const auto recommendation = result.recommendation()) {
        auto *tip = plainBox();
        auto *tipRow = rowIn(tip, 8);
        tipRow->addWidget(iconLabel(QStringLiteral("lightbulb"), 16, AppColors::amberInk()), 0, Qt::AlignTop);
        tipRow->addWidget(textLine(*recommendation, 12, AppColors::text2(), 400, true), 1);
        column->addWidget(tip);
    }

    column->addWidget(riskRow(result.riskScore()));

    if (showsActions(result)) {
        auto *buttons = plainBox();
        auto *buttonRow = rowIn(buttons, 10);
        auto *block =
            actionButton(QStringLiteral("Block"), QStringLiteral("forbidden"), AppColors::errorInk());
        block->setObjectName(QStringLiteral("blockButton"));
        block->setEnabled(bool(actions.onBlock));
        connect(block, &QPushButton::clicked, this, [onBlock = actions.onBlock] {
            if (onBlock)
                onBlock();
        });
        auto *copy = actionButton(QStringLiteral("Copy"), QStringLiteral("copy"), surfaceInk());
        copy->setObjectName(QStringLiteral("copyButton"));
        connect(copy, &QPushButton::clicked, this, [onCopy = actions.onCopy] {
            if (onCopy)
                onCopy();
        });
        buttonRow->addWidget(block, 1);
        buttonRow->addWidget(copy, 1);
        column->addWidget(buttons);
    }

    GlassCard::Params params;
    params.tintColor = withAlpha(display, 18);
    columnIn(this, 0)->addWidget(new GlassCard(content, params));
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
    const QColor status = entry.isScanning ? Grey
                          : entry.isSafe() ? AppColors::accentInk()
                                           : AppColors::errorInk();
    auto *content = plainBox();
    auto *row = rowIn(content, 10);
    auto *circle = new QFrame;
    circle->setObjectName(QStringLiteral("statusCircle"));
    circle->setFixedSize(36, 36);
    circle->setStyleSheet(QStringLiteral("QFrame#statusCircle{background:%1;border-radius:18px;}")
                              .arg(cssColor(withAlpha(status, 40))));
    auto *circleLayout = new QHBoxLayout(circle);
    circleLayout->setContentsMargins(0, 0, 0, 0);
    if (entry.isScanning) {
        auto *busy = new QProgressBar;
        busy->setObjectName(QStringLiteral("pendingIndicator"));
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedSize(18, 4);
        circleLayout->addWidget(busy, 0, Qt::AlignCenter);
    } else {
        const QString type = entry.contentType.value_or(entry.result ? entry.result->contentType : QString());
        circleLayout->addWidget(iconLabel(shortContentIcon(type), 18, status), 0, Qt::AlignCenter);
    }
    row->addWidget(circle);
    auto *texts = plainBox();
    auto *column = columnIn(texts, 2);
    column->addWidget(textLine(titleFor(entry), 14, surfaceInk(), 600));
    column->addWidget(
        textLine(historyAgeText(entry.scannedAt, Clock::instance().now()), 11, AppColors::text2()));
    row->addWidget(texts, 1);
    if (entry.result && !entry.isScanning) {
        row->addWidget(new QrThreatBadge(qrDisplayLevel(entry.result->threatLevel), true));
        if (onDelete) {
            auto *remove =
                iconButton(QStringLiteral("close_circle"), &AppColors::text2, QStringLiteral("Remove"));
            connect(remove, &QAbstractButton::clicked, this, [onDelete] { onDelete(); });
            row->addWidget(remove);
        }
    }
    GlassCard::Params params;
    params.padding = QMargins(12, 10, 12, 10);
    params.margin = QMargins(0, 0, 0, 8);
    params.onTap = std::move(onTap);
    columnIn(this, 0)->addWidget(new GlassCard(content, params));
}

QrStatsCard::QrStatsCard(const QrStats &stats, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("qrStatsCard"));
    auto *content = plainBox();
    auto *column = columnIn(content, 14);
    column->addWidget(statsCardHead(QStringLiteral("scanner"), QStringLiteral("QR Security"),
                                    QStringLiteral("Quishing & malicious QR protection")));
    auto *numbers = plainBox();
    auto *numberRow = rowIn(numbers, 8);
    numberRow->addWidget(
        statItem(QStringLiteral("Scanned"), QString::number(stats.totalScanned), surfaceInk()), 1);
    numberRow->addWidget(
        statItem(QStringLiteral("Safe"), QString::number(stats.safeScans), AppColors::accentInk()), 1);
    numberRow->addWidget(statItem(QStringLiteral("Flagged"), QString::number(stats.threatsDetected),
                                  stats.threatsDetected > 0 ? AppColors::errorInk() : AppColors::text2()),
                         1);
    column->addWidget(numbers);
    columnIn(this, 0)->addWidget(new GlassCard(content, GlassCard::Params{}));
}

QrScanOverlay::QrScanOverlay(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void QrScanOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0, 0, 0, 128));
    const int side = std::min({scanAreaSize, width() - 24, height() - 40});
    const QRectF frame((width() - side) / 2.0, (height() - side) / 2.0 + 12, side, side);
    painter.setPen(QPen(Lime, 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, 16, 16);
    QFont font = painter.font();
    font.setPixelSize(16);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 200));
    painter.drawText(QRectF(0, frame.top() - 28, width(), 24), Qt::AlignCenter,
                     QStringLiteral("Scan QR Code"));
}

QrManualInput::QrManualInput(std::function<void(const QString &)> onSubmit, QWidget *parent)
    : QWidget(parent), m_onSubmit(std::move(onSubmit))
{
    setObjectName(QStringLiteral("qrManualInput"));
    auto *content = plainBox();
    auto *column = columnIn(content, 10);
    column->addWidget(textLine(QStringLiteral("Check QR Content"), 16, surfaceInk(), 700));
    column->addWidget(textLine(QStringLiteral("Paste QR code content to analyze for threats"), 13,
                               AppColors::text2(), 400, true));
    m_field = new QPlainTextEdit;
    m_field->setObjectName(QStringLiteral("qrContentField"));
    m_field->setPlaceholderText(QStringLiteral("Paste URL, text, or any QR content..."));
    m_field->setTabChangesFocus(true);
    m_field->setAccessibleName(QStringLiteral("QR content"));
    const QFontMetrics metrics(m_field->font());
    m_field->setFixedHeight(metrics.lineSpacing() * 3 + 20);
    m_field->setStyleSheet(
        QStringLiteral("QPlainTextEdit{color:%1;background:%2;border:1px solid %3;border-radius:12px;"
                       "padding:4px;}QPlainTextEdit:focus{border:2px solid %4;}")
            .arg(cssColor(surfaceInk()), cssColor(withAlpha(surfaceInk(), 12)),
                 cssColor(withAlpha(surfaceInk(), 40)), cssColor(AppColors::accentInk())));
    column->addWidget(m_field);
    m_button =
        actionButton(QStringLiteral("Analyze"), QStringLiteral("magnifer"), AppColors::accentInk(), true);
    m_button->setObjectName(QStringLiteral("analyzeButton"));
    column->addWidget(m_button);
    connect(m_field, &QPlainTextEdit::textChanged, this, &QrManualInput::refresh);
    connect(m_button, &QPushButton::clicked, this, [this] {
        if (!m_loading && m_onSubmit)
            m_onSubmit(m_field->toPlainText());
    });
    columnIn(this, 0)->addWidget(new GlassCard(content, GlassCard::Params{}));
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
