#include "widgets/home/guard_grid.h"

#include "presentation/theme/app_colors.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "widgets/home/home_card_parts.h"

#include <QHBoxLayout>
#include <QHash>
#include <QVBoxLayout>

namespace kav::app {

namespace {

constexpr QRgb kSetUpTone = Palette::amber;

// "On" with a dot on the accent pill, or "+ Set up" on a faint amber pill.
QWidget *makeStateChip(bool active)
{
    auto *chip =
        new ColorBox(active ? ColorBox::ColorFn([] { return AppColors::accentPill(); })
                            : ColorBox::ColorFn([] { return AppColors::withAlpha(argb(kSetUpTone), 26); }));
    chip->setObjectName(active ? QStringLiteral("stateChipOn") : QStringLiteral("stateChipSetUp"));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(Space::sm, Space::xs, Space::sm, Space::xs);
    row->setSpacing(Space::xs);
    if (active) {
        auto *dot = new ColorBox([] { return AppColors::accentInk(); });
        dot->setFixedSize(6, 6);
        row->addWidget(dot, 0, Qt::AlignVCenter);
    }
    auto *text = new BrandTextLabel;
    text->setPlainText(active ? QStringLiteral("On") : QStringLiteral("+ Set up"));
    row->addWidget(text);
    followBrightness(chip, [text, active] {
        text->setStyle(
            BrandText::mono(TypeSize::caption, active ? AppColors::accentInk() : AppColors::amberInk(), 600));
    });
    return chip;
}

QWidget *makeTile(const GuardStatus &status, std::function<void()> onTap)
{
    const bool active = status.state == GuardState::active;
    auto *inner = new QWidget;
    inner->setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *top = new QHBoxLayout;
    top->setSpacing(Space::sm);
    auto *icon = new DuotoneIcon(guardIconFor(status.id), 22);
    icon->setObjectName(QStringLiteral("guardIcon"));
    top->addWidget(icon, 0, Qt::AlignVCenter);
    top->addStretch(1);
    top->addWidget(makeStateChip(active), 0, Qt::AlignVCenter);
    column->addLayout(top);
    column->addSpacing(Space::md);
    auto *title = new TextLabel(status.title);
    title->setObjectName(QStringLiteral("guardTitle"));
    column->addWidget(title);
    column->addSpacing(Space::xxs);
    auto *detail = new TextLabel(status.detail);
    detail->setObjectName(QStringLiteral("guardDetail"));
    column->addWidget(detail);
    column->addStretch(1);

    GlassCard::Params params;
    params.padding = QMargins(Space::md, Space::md, Space::md, Space::md);
    params.margin = QMargins();
    params.onTap = std::move(onTap);
    auto *card = new GlassCard(inner, params);
    card->setObjectName(QStringLiteral("guardTile_") + status.id);
    followBrightness(card, [icon, title, detail, active] {
        icon->setColor(active ? AppColors::accentInk() : mutedInk());
        title->setStyle(BrandText::title({surfaceInk(), TypeSize::body, 600}));
        detail->setStyle(BrandText::body(TypeSize::label, mutedInk()));
    });
    return card;
}

} // namespace

QString guardIconFor(const QString &id)
{
    static const QHash<QString, QString> icons{
        {QStringLiteral("spyware_watch"), QStringLiteral("magnifer_bug")},
        {QStringLiteral("firewall"), QStringLiteral("wi_fi_router")},
        {QStringLiteral("sms_filter"), QStringLiteral("chat_round_check")},
        {QStringLiteral("alerts"), QStringLiteral("bell")},
        {QStringLiteral("breach"), QStringLiteral("global")},
        {QStringLiteral("hidden_vpn"), QStringLiteral("eye_closed")},
        {QStringLiteral("malware_scan"), QStringLiteral("virus")},
        {QStringLiteral("secure_call"), QStringLiteral("phone_calling")},
    };
    return icons.value(id, QStringLiteral("shield_check"));
}

QList<GuardStatus> GuardGrid::shownStatuses(const QList<GuardStatus> &statuses)
{
    QList<GuardStatus> shown;
    for (const GuardStatus &status : statuses) {
        if (status.state != GuardState::unavailable)
            shown << status;
    }
    return shown;
}

GuardGrid::GuardGrid(QList<GuardStatus> statuses, GuardTap onGuardTap, QWidget *parent)
    : QWidget(parent), m_statuses(std::move(statuses)), m_onGuardTap(std::move(onGuardTap)),
      m_column(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("guardGrid"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(Space::md);
    rebuild();
}

void GuardGrid::setStatuses(const QList<GuardStatus> &statuses)
{
    if (statuses == m_statuses)
        return;
    m_statuses = statuses;
    rebuild();
}

void GuardGrid::setShadowHost(QWidget *host)
{
    m_shadowHost = host;
    for (QWidget *tile : m_tiles)
        static_cast<GlassCard *>(tile)->setShadowHost(host);
}

void GuardGrid::rebuild()
{
    // Old tiles go later: this may run from inside a tile's own tap.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    m_tiles.clear();
    m_rows = 0;

    const QList<GuardStatus> shown = shownStatuses(m_statuses);
    for (qsizetype i = 0; i < shown.size(); i += 2) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("guardRow"));
        row->setAttribute(Qt::WA_TranslucentBackground);
        auto *cells = new QHBoxLayout(row);
        cells->setContentsMargins(0, 0, 0, 0);
        cells->setSpacing(Space::md);
        for (qsizetype j = i; j < i + 2; ++j) {
            if (j < shown.size()) {
                const QString id = shown.at(j).id;
                QWidget *tile = makeTile(shown.at(j), [this, id] {
                    if (m_onGuardTap)
                        m_onGuardTap(id);
                });
                m_tiles << tile;
                cells->addWidget(tile, 1);
            } else {
                auto *empty = new QWidget;
                empty->setObjectName(QStringLiteral("guardEmptyCell"));
                cells->addWidget(empty, 1);
            }
        }
        m_column->addWidget(row);
        ++m_rows;
    }
    // Now that the tiles hang under the host, their shadows can move there.
    if (m_shadowHost)
        setShadowHost(m_shadowHost);
    setVisible(!shown.isEmpty());
}

} // namespace kav::app
