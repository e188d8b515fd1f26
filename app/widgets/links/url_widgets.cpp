#include "widgets/links/url_widgets.h"

#include "presentation/kit/color_box.h"
#include "presentation/kit/layout.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_card.h"
#include "utils/relative_time.h"
#include "widgets/links/link_cards.h"

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace kav::app {

namespace {

// A verdict card around `content`, tinted with `outline` when it is valid, tappable with `onTap`.
void holdCard(QWidget *owner, QWidget *content, std::function<void()> onTap, const QColor &outline)
{
    GlassCard *box = card(content, Gap::lg, std::move(onTap));
    if (outline.isValid())
        box->setTintColor(AppColors::withAlpha(outline, 18));
    fillWith(owner, box);
}

// A tinted box around `content`, filled and outlined in `tint` at the given alphas.
QWidget *tintedBox(QWidget *content, const QColor &tint, int fillAlpha, int borderAlpha, const QString &name)
{
    auto *box = new ColorBox([tint, fillAlpha] { return AppColors::withAlpha(tint, fillAlpha); }, Space::sm);
    if (borderAlpha > 0)
        box->setBorder([tint, borderAlpha] { return AppColors::withAlpha(tint, borderAlpha); });
    box->setObjectName(name);
    fillWith(box, padded(content, Insets::symmetric(Gap::md, Gap::sm)));
    return box;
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
        return argb(Palette::lilac);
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
    fillWith(this, verdictPill(isSafe ? QStringLiteral("shield_check") : QStringLiteral("danger_triangle"),
                               urlSafetyLabel(isSafe, level), c, c));
    setAccessibleName(urlSafetyLabel(isSafe, level));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

UrlCategoryChip::UrlCategoryChip(UrlCategory category, QWidget *parent) : QWidget(parent)
{
    const QColor c = urlCategoryColor(category);
    fillWith(this, verdictPill({}, urlCategoryLabel(category), c, c, TextRole::caption));
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

UrlResultCard::UrlResultCard(const UrlReputationResult &result, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("urlResultCard"));
    const QColor verdict = urlVerdictColor(result.isSafe, result.threatLevel);
    QList<Item> items{
        verdictHead(icon(result.isSafe ? QStringLiteral("check_circle") : QStringLiteral("danger_circle"),
                         IconSize::xlarge, Ink::fixed(verdict)),
                    result.domain, result.url, new UrlSafetyBadge(result.isSafe, result.threatLevel))};

    const QList<UrlCategory> categories = result.categories();
    if (!categories.isEmpty()) {
        QList<Item> chips;
        for (qsizetype i = 0; i < std::min<qsizetype>(4, categories.size()); ++i)
            chips << new UrlCategoryChip(categories.at(i));
        chips << stretch();
        items << row(Gap::xs, chips);
    }
    if (!result.threats.isEmpty()) {
        QList<ThreatLine> lines;
        for (qsizetype i = 0; i < std::min<qsizetype>(2, result.threats.size()); ++i)
            lines << ThreatLine{result.threats.at(i).description, std::nullopt};
        items << threatsBox(threatCountText(result.threats.size()), lines,
                            AppColors::withAlpha(argb(Palette::coralRed), 30), QStringLiteral("threatBox"));
    }
    if (result.recommendation)
        items << tipLine(*result.recommendation);
    items << riskRow(result.riskScore());
    holdCard(this, column(Gap::md, items), std::move(onTap), verdict);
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
    HistoryRow parts;
    parts.name = QStringLiteral("urlHistoryCard");
    parts.status = entry.isPending ? argb(Palette::grey)
                   : safe          ? AppColors::accentInk()
                                   : AppColors::errorInk();
    parts.pending = entry.isPending;
    parts.icon = safe ? QStringLiteral("check_circle") : QStringLiteral("danger_triangle");
    parts.title = titleFor(entry);
    parts.when = entry.checkedAt;
    if (entry.result && !entry.isPending) {
        parts.pill = new UrlSafetyBadge(entry.result->isSafe, entry.result->threatLevel);
        parts.onDelete = std::move(onDelete);
    }
    parts.onTap = std::move(onTap);
    fillWith(this, historyRow(parts));
}

UrlStatsCard::UrlStatsCard(const UrlStats &stats, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("urlStatsCard"));
    QWidget *extra = nullptr;
    if (stats.blockedCount > 0) {
        const struct {
            QString label;
            int count;
            QColor color;
        } kinds[] = {{QStringLiteral("Phishing"), stats.phishingCount, AppColors::secondaryInk()},
                     {QStringLiteral("Malware"), stats.malwareCount, AppColors::errorInk()},
                     {QStringLiteral("Scams"), stats.scamCount, argb(Palette::lilac)}};
        QList<Item> chips;
        for (const auto &kind : kinds) {
            if (kind.count > 0)
                chips << verdictPill({}, QStringLiteral("%1 %2").arg(kind.label).arg(kind.count), kind.color,
                                     kind.color);
        }
        chips << stretch();
        QWidget *chipRow = row(Gap::xs, chips);
        chipRow->setObjectName(QStringLiteral("threatChips"));
        extra =
            column(Gap::sm, {text(QStringLiteral("Threats Blocked"), TextRole::label, Ink::muted), chipRow});
    }
    fillWith(this, statisticsCard(
                       QStringLiteral("urlStatsPanel"), QStringLiteral("globus"),
                       QStringLiteral("Web Protection"), QStringLiteral("URL scanning & phishing protection"),
                       {{QStringLiteral("Checked"), QString::number(stats.totalChecked), Ink::normal},
                        {QStringLiteral("Safe"), QString::number(stats.safeCount), Ink::accent},
                        {QStringLiteral("Blocked"), QString::number(stats.blockedCount), Ink::danger}},
                       extra));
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
    const int score = int(std::floor(reputation.reputationScore() + 1e-9));
    const QColor scoreInk = scoreColor(score);
    QList<Item> items{
        row(Gap::sm, {icon(QStringLiteral("info_circle"), IconSize::medium, Ink::muted),
                      fill(text(QStringLiteral("Domain Information"), TextRole::title)),
                      verdictPill({}, QStringLiteral("%1/100").arg(score), scoreInk, scoreInk)})};

    const auto infoLine = [&items](const QString &label, const QString &value) {
        auto *valueText = static_cast<BrandTextLabel *>(text(value, TextRole::small, Ink::normal));
        valueText->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        items << row(Gap::sm,
                     {text(label + u':', TextRole::small, Ink::muted, Wrap::oneLine), fill(valueText)});
    };
    infoLine(QStringLiteral("Domain"), reputation.domain);
    if (reputation.registrar)
        infoLine(QStringLiteral("Registrar"), *reputation.registrar);
    infoLine(QStringLiteral("Age"), QStringLiteral("%1 days").arg(reputation.ageInDays()));
    if (const auto country = reputation.registrantCountry())
        infoLine(QStringLiteral("Country"), *country);
    if (const auto org = reputation.asnOrg())
        infoLine(QStringLiteral("ASN Org"), *org);

    const auto warningLine = [&items](const QString &warning, Ink ink) {
        items << row(Gap::sm, {icon(QStringLiteral("danger_triangle"), IconSize::small, ink),
                               fill(text(warning, TextRole::small, ink))});
    };
    if (reputation.isNewDomain)
        warningLine(QStringLiteral("Newly registered domain (< 30 days)"), Ink::secondary);
    if (reputation.isBlocked)
        warningLine(QStringLiteral("Domain is on blocklists"), Ink::danger);

    if (const auto ssl = reputation.ssl()) {
        const QColor ink = ssl->isValid() ? AppColors::accentInk() : AppColors::errorInk();
        QList<Item> lines{text(ssl->isValid() ? QStringLiteral("Valid SSL Certificate")
                                              : QStringLiteral("No SSL Certificate"),
                               TextRole::small, Ink::fixed(ink), Wrap::oneLine)};
        if (ssl->issuer)
            lines << text(QStringLiteral("Issued by: ") + *ssl->issuer, TextRole::label, Ink::muted,
                          Wrap::oneLine);
        items << tintedBox(
            row(Gap::sm, {icon(ssl->isValid() ? QStringLiteral("lock") : QStringLiteral("lock_unlocked"),
                               IconSize::small, Ink::fixed(ink)),
                          fill(column(Gap::xxs, lines))}),
            ink, 30, 0, QStringLiteral("sslSection"));
    }
    fillWith(this, card(column(Gap::md, items)));
}

UrlListTile::UrlListTile(const UrlListEntry &entry, std::function<void()> onRemove, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("urlListTile"));
    const QDate added = entry.addedAt.toLocalTime().date();
    QWidget *remove = iconButton(
        QStringLiteral("minus_circle"), QStringLiteral("Remove ") + entry.domain,
        [onRemove] {
            if (onRemove)
                onRemove();
        },
        IconSize::medium, Ink::danger);
    fillWith(
        this,
        padded(row(Gap::md,
                   {icon(QStringLiteral("globus"), IconSize::medium, Ink::muted),
                    fill(column(Gap::xxs, {text(entry.domain, TextRole::strong, Ink::normal, Wrap::oneLine),
                                           text(QStringLiteral("Added ") + formatShortDate(added),
                                                TextRole::label, Ink::muted, Wrap::oneLine)})),
                    remove}),
               Insets::symmetric(Gap::xs, Gap::xs)));
}

UrlAnalysisCard::UrlAnalysisCard(const ExtractedUrl &url, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("urlAnalysisCard"));
    const QColor tint = argb(url.isMalicious ? Palette::coralRed : Palette::lime);
    const Ink ink = url.isMalicious ? Ink::danger : Ink::accent;
    QList<Item> head{icon(QStringLiteral("link"), IconSize::small, ink),
                     fill(text(url.domain.value_or(url.url), TextRole::strong, ink, Wrap::oneLine))};
    if (url.isShortened)
        head << verdictPill({}, QStringLiteral("SHORTENER"), argb(Palette::pink), AppColors::secondaryInk(),
                            TextRole::micro);
    auto *full = static_cast<BrandTextLabel *>(text(url.url, TextRole::label, Ink::muted));
    full->setMaximumHeight(full->fontMetrics().lineSpacing() * 2 + Space::xxs);
    QList<Item> items{row(Gap::xs, head), full};
    if (const auto categories = url.categories(); categories && !categories->isEmpty()) {
        QList<Item> chips;
        for (const QString &category : categories->mid(0, 3))
            chips << verdictPill({}, category, argb(Palette::grey), AppColors::text2(), TextRole::micro);
        chips << stretch();
        items << row(Gap::xs, chips);
    }
    fillWith(this, tintedBox(column(Gap::xs, items), tint, 26, 77, QStringLiteral("urlAnalysisBox")));
}

} // namespace kav::app
