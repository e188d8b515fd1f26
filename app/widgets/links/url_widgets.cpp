#include "widgets/links/url_widgets.h"

#include "core/clock.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/kit.h"
#include "widgets/links/link_parts.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kav::app {

namespace {

const QColor Violet = QColor::fromRgba(Palette::lilac);
const QColor Grey = QColor::fromRgba(Palette::grey);

QWidget *wrapInCard(QWidget *self, QWidget *content, std::function<void()> onTap, const QColor &outline)
{
    GlassCard::Params params;
    params.onTap = std::move(onTap);
    auto *card = new GlassCard(content, params);
    if (outline.isValid())
        card->setTintColor(withAlpha(outline, 18));
    auto *layout = columnIn(self, 0);
    layout->addWidget(card);
    return card;
}

} // namespace

QColor urlVerdictColor(bool isSafe, SeverityLevel level)
{
    return isSafe ? AppColors::accentInk() : color(level);
}

QString urlSafetyLabel(bool isSafe, SeverityLevel level)
{
    if (isSafe)
        return QStringLiteral("Safe");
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

QString urlCategoryLabel(UrlCategory category)
{
    switch (category) {
    case UrlCategory::adult:
        return QStringLiteral("Adult Content");
    case UrlCategory::ads:
        return QStringLiteral("Advertising");
    case UrlCategory::parked:
        return QStringLiteral("Parked Domain");
    case UrlCategory::suspiciousTld:
        return QStringLiteral("Suspicious TLD");
    default:
        return displayName(category);
    }
}

QColor urlCategoryColor(UrlCategory category)
{
    switch (category) {
    case UrlCategory::safe:
        return AppColors::accentInk();
    case UrlCategory::phishing:
    case UrlCategory::malware:
    case UrlCategory::scam:
    case UrlCategory::cryptomining:
        return AppColors::errorInk();
    case UrlCategory::spam:
    case UrlCategory::suspiciousTld:
    case UrlCategory::typosquatting:
        return AppColors::secondaryInk();
    case UrlCategory::adult:
    case UrlCategory::gambling:
    case UrlCategory::drugs:
    case UrlCategory::violence:
        return Violet;
    case UrlCategory::ads:
    case UrlCategory::tracking:
        return AppColors::amberInk();
    default:
        return AppColors::text2();
    }
}

QString threatCountText(qsizetype count)
{
    return QStringLiteral("%1 threat%2 detected").arg(count).arg(count > 1 ? QStringLiteral("s") : QString());
}

UrlSafetyBadge::UrlSafetyBadge(bool isSafe, SeverityLevel level, QWidget *parent) : QWidget(parent)
{
    const QColor c = urlVerdictColor(isSafe, level);
    auto *row = rowIn(this, 0);
    row->addWidget(tintedPill(isSafe ? QStringLiteral("shield_check") : QStringLiteral("danger_triangle"),
                              urlSafetyLabel(isSafe, level), c, c, 12, 40, 80));
    setAccessibleName(urlSafetyLabel(isSafe, level));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

UrlCategoryChip::UrlCategoryChip(UrlCategory category, QWidget *parent) : QWidget(parent)
{
    const QColor c = urlCategoryColor(category);
    auto *row = rowIn(this, 0);
    row->addWidget(tintedPill({}, urlCategoryLabel(category), c, c, 11, 30, 60));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

UrlResultCard::UrlResultCard(const UrlReputationResult &result, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("urlResultCard"));
    const QColor verdict = urlVerdictColor(result.isSafe, result.threatLevel);
    auto *content = plainBox();
    auto *column = columnIn(content, 12);

    auto *head = plainBox();
    auto *headRow = rowIn(head, 10);
    headRow->addWidget(iconLabel(
        result.isSafe ? QStringLiteral("check_circle") : QStringLiteral("danger_circle"), 28, verdict));
    auto *names = plainBox();
    auto *namesColumn = columnIn(names, 2);
    namesColumn->addWidget(textLine(result.domain, 15, surfaceInk(), 700));
    namesColumn->addWidget(textLine(result.url, 12, AppColors::text2()));
    headRow->addWidget(names, 1);
    headRow->addWidget(new UrlSafetyBadge(result.isSafe, result.threatLevel));
    column->addWidget(head);

    const QList<UrlCategory> categories = result.categories();
    if (!categories.isEmpty()) {
        auto *chips = plainBox();
        auto *chipRow = rowIn(chips, 6);
        for (qsizetype i = 0; i < std::min<qsizetype>(4, categories.size()); ++i)
            chipRow->addWidget(new UrlCategoryChip(categories.at(i)));
        chipRow->addStretch(1);
        column->addWidget(chips);
    }

    if (!result.threats.isEmpty()) {
        auto *box = new QFrame;
        box->setObjectName(QStringLiteral("threatBox"));
        box->setStyleSheet(QStringLiteral("QFrame#threatBox{background:%1;border-radius:10px;}")
                               .arg(cssColor(withAlpha(QColor::fromRgba(Palette::coralRed), 30))));
        auto *boxColumn = new QVBoxLayout(box);
        boxColumn->setContentsMargins(10, 8, 10, 8);
        auto *countRow = new QHBoxLayout;
        countRow->addWidget(iconLabel(QStringLiteral("danger_triangle"), 16, AppColors::errorInk()));
        countRow->addWidget(textLine(threatCountText(result.threats.size()), 12, AppColors::errorInk(), 600),
                            1);
        boxColumn->addLayout(countRow);
        for (qsizetype i = 0; i < std::min<qsizetype>(2, result.threats.size()); ++i)
            boxColumn->addWidget(textLine(QStringLiteral("• ") + result.threats.at(i).description, 12,
                                          AppColors::text2(), 400, true));
        column->addWidget(box);
    }

    if (result.recommendation) {
        auto *tip = plainBox();
        auto *tipRow = rowIn(tip, 8);
        tipRow->addWidget(iconLabel(QStringLiteral("lightbulb"), 16, AppColors::amberInk()), 0, Qt::AlignTop);
        tipRow->addWidget(textLine(*result.recommendation, 12, AppColors::text2(), 400, true), 1);
        column->addWidget(tip);
    }

    column->addWidget(riskRow(result.riskScore()));
    wrapInCard(this, content, std::move(onTap), verdict);
}

QString UrlHistoryItem::titleFor(const UrlCheckEntry &entry)
{
    if (entry.result)
        return entry.result->domain;
    const QUrl url(entry.url, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty() ? url.host() : entry.url;
}

UrlHistoryItem::UrlHistoryItem(const UrlCheckEntry &entry, std::function<void()> onTap,
                               std::function<void()> onDelete, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("urlHistoryItem"));
    const bool safe = entry.result && entry.result->isSafe;
    const QColor status = entry.isPending ? Grey : safe ? AppColors::accentInk() : AppColors::errorInk();
    auto *content = plainBox();
    auto *row = rowIn(content, 10);
    auto *circle = new QFrame;
    circle->setObjectName(QStringLiteral("statusCircle"));
    circle->setFixedSize(36, 36);
    circle->setStyleSheet(QStringLiteral("QFrame#statusCircle{background:%1;border-radius:18px;}")
                              .arg(cssColor(withAlpha(status, 40))));
    auto *circleLayout = new QHBoxLayout(circle);
    circleLayout->setContentsMargins(0, 0, 0, 0);
    if (entry.isPending) {
        auto *busy = new QProgressBar;
        busy->setObjectName(QStringLiteral("pendingIndicator"));
        busy->setRange(0, 0);
        busy->setTextVisible(false);
        busy->setFixedSize(18, 4);
        circleLayout->addWidget(busy, 0, Qt::AlignCenter);
    } else {
        circleLayout->addWidget(
            iconLabel(safe ? QStringLiteral("check_circle") : QStringLiteral("danger_triangle"), 18, status),
            0, Qt::AlignCenter);
    }
    row->addWidget(circle);
    auto *texts = plainBox();
    auto *column = columnIn(texts, 2);
    column->addWidget(textLine(titleFor(entry), 14, surfaceInk(), 600));
    column->addWidget(
        textLine(historyAgeText(entry.checkedAt, Clock::instance().now()), 11, AppColors::text2()));
    row->addWidget(texts, 1);
    if (entry.result && !entry.isPending) {
        row->addWidget(new UrlSafetyBadge(entry.result->isSafe, entry.result->threatLevel));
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

UrlStatsCard::UrlStatsCard(const UrlStats &stats, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("urlStatsCard"));
    auto *content = plainBox();
    auto *column = columnIn(content, 14);
    column->addWidget(statsCardHead(QStringLiteral("globus"), QStringLiteral("Web Protection"),
                                    QStringLiteral("URL scanning & phishing protection")));

    auto *numbers = plainBox();
    auto *numberRow = rowIn(numbers, 8);
    numberRow->addWidget(
        statItem(QStringLiteral("Checked"), QString::number(stats.totalChecked), surfaceInk()), 1);
    numberRow->addWidget(
        statItem(QStringLiteral("Safe"), QString::number(stats.safeCount), AppColors::accentInk()), 1);
    numberRow->addWidget(
        statItem(QStringLiteral("Blocked"), QString::number(stats.blockedCount), AppColors::errorInk()), 1);
    column->addWidget(numbers);

    if (stats.blockedCount > 0) {
        column->addWidget(textLine(QStringLiteral("Threats Blocked"), 12, AppColors::text2()));
        auto *chips = plainBox();
        chips->setObjectName(QStringLiteral("threatChips"));
        auto *chipRow = rowIn(chips, 6);
        const struct {
            QString label;
            int count;
            QColor color;
        } kinds[] = {{QStringLiteral("Phishing"), stats.phishingCount, AppColors::secondaryInk()},
                     {QStringLiteral("Malware"), stats.malwareCount, AppColors::errorInk()},
                     {QStringLiteral("Scams"), stats.scamCount, Violet}};
        for (const auto &kind : kinds) {
            if (kind.count > 0)
                chipRow->addWidget(tintedPill({}, QStringLiteral("%1 %2").arg(kind.label).arg(kind.count),
                                              kind.color, kind.color, 12, 30, 60, 10));
        }
        chipRow->addStretch(1);
        column->addWidget(chips);
    }
    columnIn(this, 0)->addWidget(new GlassCard(content, GlassCard::Params{}));
}

QColor DomainDetailsCard::scoreColor(int score)
{
    if (score >= 70)
        return AppColors::accentInk();
    if (score >= 40)
        return AppColors::amberInk();
    return AppColors::errorInk();
}

DomainDetailsCard::DomainDetailsCard(const DomainReputation &reputation, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("domainDetailsCard"));
    auto *content = plainBox();
    auto *column = columnIn(content, 10);
    const int score = int(std::floor(reputation.reputationScore() + 1e-9));
    const QColor scoreInk = scoreColor(score);
    auto *head = plainBox();
    auto *headRow = rowIn(head, 8);
    headRow->addWidget(iconLabel(QStringLiteral("info_circle"), 20, AppColors::text2()));
    headRow->addWidget(textLine(QStringLiteral("Domain Information"), 16, surfaceInk(), 700), 1);
    headRow->addWidget(tintedPill({}, QStringLiteral("%1/100").arg(score), scoreInk, scoreInk, 13, 40, 80));
    column->addWidget(head);

    auto infoRow = [&](const QString &label, const QString &value) {
        auto *line = plainBox();
        auto *row = rowIn(line, 8);
        auto *caption = textLine(label + u':', 13, AppColors::text2());
        caption->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        row->addWidget(caption);
        auto *text = textLine(value, 13, surfaceInk(), 600);
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(text, 1);
        column->addWidget(line);
    };
    infoRow(QStringLiteral("Domain"), reputation.domain);
    if (reputation.registrar)
        infoRow(QStringLiteral("Registrar"), *reputation.registrar);
    infoRow(QStringLiteral("Age"), QStringLiteral("%1 days").arg(reputation.ageInDays()));
    if (const auto country = reputation.registrantCountry())
        infoRow(QStringLiteral("Country"), *country);
    if (const auto org = reputation.asnOrg())
        infoRow(QStringLiteral("ASN Org"), *org);

    auto warningRow = [&](const QString &text, const QColor &ink) {
        auto *line = plainBox();
        auto *row = rowIn(line, 8);
        row->addWidget(iconLabel(QStringLiteral("danger_triangle"), 16, ink));
        row->addWidget(textLine(text, 13, ink, 500), 1);
        column->addWidget(line);
    };
    if (reputation.isNewDomain)
        warningRow(QStringLiteral("Newly registered domain (< 30 days)"), AppColors::secondaryInk());
    if (reputation.isBlocked)
        warningRow(QStringLiteral("Domain is on blocklists"), AppColors::errorInk());

    if (const auto ssl = reputation.ssl()) {
        const QColor ink = ssl->isValid() ? AppColors::accentInk() : AppColors::errorInk();
        auto *box = new QFrame;
        box->setObjectName(QStringLiteral("sslSection"));
        box->setStyleSheet(QStringLiteral("QFrame#sslSection{background:%1;border-radius:10px;}")
                               .arg(cssColor(withAlpha(ink, 30))));
        auto *row = new QHBoxLayout(box);
        row->setContentsMargins(10, 8, 10, 8);
        row->addWidget(
            iconLabel(ssl->isValid() ? QStringLiteral("lock") : QStringLiteral("lock_unlocked"), 18, ink));
        auto *lines = plainBox();
        auto *linesColumn = columnIn(lines, 2);
        linesColumn->addWidget(textLine(ssl->isValid() ? QStringLiteral("Valid SSL Certificate")
                                                       : QStringLiteral("No SSL Certificate"),
                                        13, ink, 600));
        if (ssl->issuer)
            linesColumn->addWidget(
                textLine(QStringLiteral("Issued by: ") + *ssl->issuer, 12, AppColors::text2()));
        row->addWidget(lines, 1);
        column->addWidget(box);
    }
    columnIn(this, 0)->addWidget(new GlassCard(content, GlassCard::Params{}));
}

UrlListTile::UrlListTile(const UrlListEntry &entry, std::function<void()> onRemove, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("urlListTile"));
    auto *row = rowIn(this, 10);
    row->setContentsMargins(4, 6, 4, 6);
    row->addWidget(iconLabel(QStringLiteral("globus"), 20, AppColors::text2()));
    auto *texts = plainBox();
    auto *column = columnIn(texts, 2);
    column->addWidget(textLine(entry.domain, 14, surfaceInk(), 600));
    const QDate added = entry.addedAt.toLocalTime().date();
    column->addWidget(
        textLine(QStringLiteral("Added %1/%2/%3").arg(added.day()).arg(added.month()).arg(added.year()), 12,
                 AppColors::text2()));
    row->addWidget(texts, 1);
    auto *remove = iconButton(QStringLiteral("minus_circle"), &AppColors::errorInk,
                              QStringLiteral("Remove ") + entry.domain);
    connect(remove, &QAbstractButton::clicked, this, [onRemove] {
        if (onRemove)
            onRemove();
    });
    row->addWidget(remove);
}

UrlAnalysisCard::UrlAnalysisCard(const ExtractedUrl &url, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("urlAnalysisCard"));
    const QColor tint = QColor::fromRgba(url.isMalicious ? Palette::coralRed : Palette::lime);
    const QColor ink = url.isMalicious ? AppColors::errorInk() : AppColors::accentInk();
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("urlAnalysisBox"));
    box->setStyleSheet(
        QStringLiteral("QFrame#urlAnalysisBox{background:%1;border:1px solid %2;border-radius:8px;}")
            .arg(cssColor(withAlpha(tint, 26)), cssColor(withAlpha(tint, 77))));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(10, 8, 10, 8);
    column->setSpacing(4);
    auto *head = plainBox();
    auto *headRow = rowIn(head, 6);
    headRow->addWidget(iconLabel(QStringLiteral("link"), 16, ink));
    headRow->addWidget(textLine(url.domain.value_or(url.url), 14, ink, 600), 1);
    if (url.isShortened)
        headRow->addWidget(tintedPill({}, QStringLiteral("SHORTENER"), QColor::fromRgba(Palette::pink),
                                      AppColors::secondaryInk(), 9, 51, 0, 6));
    column->addWidget(head);
    auto *full = textLine(url.url, 12, AppColors::text2(), 400, true);
    full->setMaximumHeight(full->fontMetrics().lineSpacing() * 2 + 2);
    column->addWidget(full);
    if (const auto categories = url.categories(); categories && !categories->isEmpty()) {
        auto *chips = plainBox();
        auto *chipRow = rowIn(chips, 6);
        for (const QString &category : categories->mid(0, 3))
            chipRow->addWidget(tintedPill({}, category, Grey, AppColors::text2(), 10, 40, 0, 6));
        chipRow->addStretch(1);
        column->addWidget(chips);
    }
    columnIn(this, 0)->addWidget(box);
}

} // namespace kav::app
