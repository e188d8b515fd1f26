#include "screens/scan/findings_screen.h"

#include "core/async.h"
#include "models/api/severity_level.h"
#include "models/security/scan_finding.h"
#include "presentation/icons/icon_set.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/app_theme.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/glass_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kav::app {

namespace {

constexpr int kIconTile = 44;
constexpr qreal kTileRadius = 12;
constexpr qreal kTileIcon = 22;
constexpr int kAllClearCircle = 96;
constexpr qreal kAllClearIcon = 48;

QLabel *iconLabel(const QString &name, qreal size, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    const qreal ratio = parent ? parent->devicePixelRatioF() : 1.0;
    label->setPixmap(IconSet::pixmap(name, size, color, ratio));
    label->setFixedSize(int(size), int(size));
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    return label;
}

// A filled rounded tile (or circle) behind one icon.
class IconTile : public QWidget {
public:
    IconTile(int size, qreal radius, const QColor &fill, const QString &icon, qreal iconSize,
             const QColor &ink, QWidget *parent = nullptr)
        : QWidget(parent), m_radius(radius), m_fill(fill)
    {
        setFixedSize(size, size);
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(iconLabel(icon, iconSize, ink, this), 0, Qt::AlignCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        painter.fillPath(path, m_fill);
    }

private:
    qreal m_radius;
    QColor m_fill;
};

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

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

// A label whose text is re-cut to two lines whenever its width changes.
void keepTwoLines(BrandTextLabel *label, const QString &text)
{
    label->setToolTip(text);
    label->setPlainText(text);
    label->setWordWrap(false);
    label->setMinimumWidth(1);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setProperty("fullText", text);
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

QWidget *FindingsScreen::buildNotRunNote()
{
    if (m_params.notRun.isEmpty())
        return nullptr;
    auto *note = new BrandTextLabel(notRunLine(m_params.notRun), BrandText::body(13, AppColors::amberInk()));
    note->setObjectName(QStringLiteral("notRunNote"));
    note->setWordWrap(true);
    return note;
}

void FindingsScreen::close()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->pop();
}

QWidget *FindingsScreen::buildAllClear()
{
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("allClear"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(24, 32, 24, 24);
    column->setSpacing(16);
    column->addStretch(1);
    const QColor lime = AppColors::accentInk();
    column->addWidget(new IconTile(kAllClearCircle, kAllClearCircle / 2.0, AppColors::accentPill(),
                                   QStringLiteral("shield_check"), kAllClearIcon, lime),
                      0, Qt::AlignHCenter);
    auto *heading = new BrandTextLabel(QStringLiteral("All clear"), BrandText::heading(24));
    heading->setAlignment(Qt::AlignHCenter);
    column->addWidget(heading);
    auto *line = new BrandTextLabel(allClearLine(m_params.checksRun),
                                    BrandText::body(15, AppTheme::onSurfaceMuted(this)));
    line->setObjectName(QStringLiteral("allClearLine"));
    line->setAlignment(Qt::AlignHCenter);
    line->setWordWrap(true);
    column->addWidget(line);
    if (QWidget *note = buildNotRunNote()) {
        static_cast<QLabel *>(note)->setAlignment(Qt::AlignHCenter);
        column->addWidget(note);
    }
    m_footer = new BrandButton(
        QStringLiteral("Done"), [this] { close(); }, BrandButtonVariant::primary, true);
    m_footer->setFocusPolicy(Qt::StrongFocus);
    column->addWidget(m_footer);
    column->addStretch(1);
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

    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *heading = new BrandTextLabel(findingsHeading(int(m_params.threats.size())), BrandText::heading(22));
    heading->setObjectName(QStringLiteral("findingsHeading"));
    heading->setWordWrap(true);
    column->addWidget(heading);
    auto *subtitle = new BrandTextLabel(QStringLiteral("\u2014 and here's how to fix each"),
                                        BrandText::body(14, AppTheme::onSurfaceMuted(this)));
    subtitle->setContentsMargins(0, 4, 0, 16);
    column->addWidget(subtitle);
    if (QWidget *note = buildNotRunNote()) {
        note->setContentsMargins(0, 0, 0, 16);
        column->addWidget(note);
    }
    for (const QVariantMap &finding : std::as_const(m_shown))
        column->addWidget(buildCard(finding));
    column->addStretch(1);

    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    QScrollArea *scroll = makePageScroll(list, QMargins(16, 8, 16, 8));
    hostCardShadows(list, scroll->widget());
    layout->addWidget(scroll, 1);
    if (m_params.onFixAll) {
        std::function<void()> fixAll = m_params.onFixAll;
        m_footer = new BrandButton(QStringLiteral("Fix these"), fixAll, BrandButtonVariant::primary, true);
    } else {
        m_footer = new BrandButton(
            QStringLiteral("Done"), [this] { close(); }, BrandButtonVariant::primary, true);
    }
    m_footer->setFocusPolicy(Qt::StrongFocus);
    auto *footer = new QWidget;
    auto *footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(16, 0, 16, 16);
    footerLayout->addWidget(m_footer);
    layout->addWidget(footer);
    return body;
}

QWidget *FindingsScreen::buildCard(const QVariantMap &finding)
{
    const QString severity = findingText(finding, QStringLiteral("severity"));
    const QColor color = severityColor(severity);
    QString name = findingText(finding, QStringLiteral("name"));
    if (name.isEmpty())
        name = QStringLiteral("Unnamed finding");
    const QString description = findingText(finding, QStringLiteral("description"));

    auto *row = new CardBody;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(new IconTile(kIconTile, kTileRadius, withAlpha(color, 0.14), severityIcon(severity),
                                   kTileIcon, AppColors::glyphInk(color)),
                      0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title = new BrandTextLabel(QString(), BrandText::title());
    title->setObjectName(QStringLiteral("findingTitle"));
    keepTwoLines(title, name);
    row->twoLineLabels << title;
    texts->addWidget(title);
    if (!description.isEmpty()) {
        auto *text = new BrandTextLabel(QString(), BrandText::body(13.5, AppTheme::onSurfaceMuted(this)));
        text->setObjectName(QStringLiteral("findingDescription"));
        keepTwoLines(text, description);
        row->twoLineLabels << text;
        texts->addWidget(text);
    }
    layout->addLayout(texts, 1);
    layout->addWidget(iconLabel(QStringLiteral("alt_arrow_right"), 18, AppTheme::onSurfaceMuted(this), row),
                      0, Qt::AlignVCenter);

    GlassCard::Params params;
    QPointer<FindingsScreen> self(this);
    params.onTap = [self, finding] {
        if (self && self->m_params.onFix)
            startDetached(self->m_params.onFix(finding), "FindingsScreen.onFix");
    };
    auto *card = new GlassCard(row, params);
    card->setObjectName(QStringLiteral("findingCard"));
    card->setFocusPolicy(Qt::StrongFocus);
    card->setAccessibleName(name);
    return card;
}

} // namespace kav::app
