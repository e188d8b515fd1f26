#include "screens/scan/findings_screen.h"

#include "core/async.h"
#include "models/api/severity_level.h"
#include "models/security/scan_finding.h"
#include "presentation/kit/layout.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/glass_page.h"
#include "presentation/widgets/kit.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>

#include <algorithm>

namespace kav::app {

namespace {

constexpr int kAllClearCircle = 96;

// The all-clear's round tinted disc behind its icon.
class ClearDisc : public QWidget {
public:
    ClearDisc()
    {
        setFixedSize(kAllClearCircle, kAllClearCircle);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(icon(QStringLiteral("shield_check"), IconSize::hero, Ink::accent), 0,
                          Qt::AlignCenter);
        followBrightness(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::accentPill());
        painter.drawEllipse(QRectF(rect()));
    }
};

// Wrapped text cut to `lines` lines, the last ending in an ellipsis when it does not fit.
QString elideToLines(const QString &text, const QFont &font, int width, int lines)
{
    if (width <= 0)
        return text;
    const QFontMetrics metrics(font);
    QString rest = text.simplified();
    QStringList out;
    while (!rest.isEmpty() && out.size() < lines) {
        if (out.size() == lines - 1) {
            out << metrics.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        // The longest run of words that fits.
        int cut = int(rest.size());
        while (cut > 0 && metrics.horizontalAdvance(rest.left(cut)) > width) {
            const int space = int(rest.lastIndexOf(QLatin1Char(' '), cut - 1));
            cut = space > 0 ? space : cut - 1;
        }
        cut = std::max(cut, 1);
        out << rest.left(cut);
        rest = rest.mid(cut).trimmed();
    }
    return out.join(QLatin1Char('\n'));
}

// A label of `role` whose text is re-cut to two lines whenever its width changes (CardBody does it).
BrandTextLabel *twoLineText(const QString &value, TextRole role, Ink ink, const QString &name)
{
    auto *label = new BrandTextLabel;
    label->setObjectName(name);
    label->setStyleFunction([role, ink] { return textStyle(role, ink); });
    label->setToolTip(value);
    label->setPlainText(value);
    label->setWordWrap(false);
    label->setMinimumWidth(1);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setProperty("fullText", value);
    return label;
}

class CardBody : public QWidget {
public:
    using QWidget::QWidget;
    QList<BrandTextLabel *> twoLineLabels;

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        for (BrandTextLabel *label : std::as_const(twoLineLabels)) {
            const QString full = label->property("fullText").toString();
            const QString cut = elideToLines(full, label->font(), label->width(), 2);
            if (cut != label->plainText())
                label->setPlainText(cut);
        }
    }
};

} // namespace

FindingsScreen::FindingsScreen(Params params, QWidget *parent) : QWidget(parent), m_params(std::move(params))
{
    setObjectName(QStringLiteral("findingsScreen"));
    QWidget *body = m_params.threats.isEmpty() ? buildAllClear() : buildFindings();
    m_page = new GlassPage(QStringLiteral("Your results"), body, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);
}

QColor FindingsScreen::severityColor(const QString &severity)
{
    // Any case: the wire severity's own colour, grey for anything else.
    return color(severityLevelFromString(severity.toLower()));
}

QString FindingsScreen::severityIcon(const QString &severity)
{
    const QString upper = severity.toUpper();
    if (upper == QLatin1String("CRITICAL") || upper == QLatin1String("HIGH"))
        return QStringLiteral("danger_triangle");
    if (upper == QLatin1String("MEDIUM"))
        return QStringLiteral("danger_circle");
    return QStringLiteral("info_circle");
}

QString FindingsScreen::allClearLine(int checksRun)
{
    return QStringLiteral("%1 %2 ran clean").arg(checksRun).arg(checksRun == 1 ? "check" : "checks");
}

QString FindingsScreen::findingsHeading(int count)
{
    return QStringLiteral("Your check found %1 %2").arg(count).arg(count == 1 ? "thing" : "things");
}

QString FindingsScreen::notRunLine(const QStringList &stages)
{
    if (stages.isEmpty())
        return QString();
    return QStringLiteral("Couldn't run on this device: ") + stages.join(QStringLiteral(", "));
}

QWidget *FindingsScreen::buildNotRunNote(Qt::Alignment alignment)
{
    if (m_params.notRun.isEmpty())
        return nullptr;
    auto *note =
        static_cast<BrandTextLabel *>(text(notRunLine(m_params.notRun), TextRole::small, Ink::warning));
    note->setObjectName(QStringLiteral("notRunNote"));
    note->setAlignment(alignment);
    return note;
}

void FindingsScreen::close()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop();
}

QWidget *FindingsScreen::buildAllClear()
{
    auto *line = static_cast<BrandTextLabel *>(
        centredText(allClearLine(std::max(0, m_params.checksRun - int(m_params.notRun.size()))),
                    TextRole::body, Ink::muted));
    line->setObjectName(QStringLiteral("allClearLine"));
    QList<Item> items{stretch(), aligned(new ClearDisc, Qt::AlignHCenter),
                      centredText(QStringLiteral("All clear"), TextRole::heading), line};
    if (QWidget *note = buildNotRunNote(Qt::AlignHCenter))
        items << note;
    m_footer = new BrandButton(
        QStringLiteral("Done"), [this] { close(); }, BrandButtonVariant::primary, true);
    m_footer->setFocusPolicy(Qt::StrongFocus);
    items << m_footer << stretch();
    QWidget *content = padded(column(Gap::lg, items), {Gap::xxl, Gap::xxxl, Gap::xxl, Gap::xxl});
    content->setObjectName(QStringLiteral("allClear"));
    QScrollArea *scroll = makePageScroll(content);
    // Centred: the column takes the whole height the scroll area offers.
    if (auto *holder = qobject_cast<QBoxLayout *>(scroll->widget()->layout())) {
        holder->setStretch(0, 1);
        holder->setStretch(1, 0);
    }
    return scroll;
}

QWidget *FindingsScreen::buildFindings()
{
    m_shown = sortedBySeverity(m_params.threats);

    QWidget *heading = text(findingsHeading(int(m_params.threats.size())), TextRole::heading);
    heading->setObjectName(QStringLiteral("findingsHeading"));
    QList<Item> items{column(Gap::xs, {heading, text(QStringLiteral("\u2014 and here's how to fix each"),
                                                     TextRole::body, Ink::muted)})};
    if (QWidget *note = buildNotRunNote(Qt::AlignLeft))
        items << note;
    for (const QVariantMap &finding : std::as_const(m_shown))
        items << buildCard(finding);
    QWidget *list = column(Gap::lg, items);
    QScrollArea *scroll = makePageScroll(list, QMargins(Space::lg, Space::sm, Space::lg, Space::sm));
    hostCardShadows(list, scroll->widget());

    if (m_params.onFixAll) {
        std::function<void()> fixAll = m_params.onFixAll;
        m_footer = new BrandButton(QStringLiteral("Fix these"), fixAll, BrandButtonVariant::primary, true);
    } else {
        m_footer = new BrandButton(
            QStringLiteral("Done"), [this] { close(); }, BrandButtonVariant::primary, true);
    }
    m_footer->setFocusPolicy(Qt::StrongFocus);
    return column(Gap::md, {fill(scroll), padded(m_footer, {Gap::lg, Gap::none, Gap::lg, Gap::lg})});
}

QWidget *FindingsScreen::buildCard(const QVariantMap &finding)
{
    const QString severity = findingText(finding, QStringLiteral("severity"));
    const QColor colour = severityColor(severity);
    QString name = findingText(finding, QStringLiteral("name"));
    if (name.isEmpty())
        name = QStringLiteral("Unnamed finding");
    const QString description = findingText(finding, QStringLiteral("description"));

    auto *body = new CardBody;
    BrandTextLabel *title = twoLineText(name, TextRole::title, Ink::normal, QStringLiteral("findingTitle"));
    body->twoLineLabels << title;
    QList<Item> texts{title};
    if (!description.isEmpty()) {
        BrandTextLabel *line =
            twoLineText(description, TextRole::small, Ink::muted, QStringLiteral("findingDescription"));
        body->twoLineLabels << line;
        texts << line;
    }
    auto *layout = new QHBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row(Gap::md, {aligned(iconTile(severityIcon(severity), colour), Qt::AlignTop),
                                    fill(column(Gap::xs, texts)),
                                    icon(QStringLiteral("alt_arrow_right"), IconSize::medium, Ink::muted)}));

    QPointer<FindingsScreen> self(this);
    GlassCard *tile = card(body, Gap::lg, [self, finding] {
        if (self && self->m_params.onFix)
            startDetached(self->m_params.onFix(finding), "FindingsScreen.onFix");
    });
    tile->setObjectName(QStringLiteral("findingCard"));
    tile->setFocusPolicy(Qt::StrongFocus);
    tile->setAccessibleName(name);
    return tile;
}

} // namespace kav::app
