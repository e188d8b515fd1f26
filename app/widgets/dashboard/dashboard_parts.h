#pragma once
// Small building blocks shared by the dashboard's cards: the severity and connection-state colours,
// a text line in a brand style, a decorated box, a progress spinner, a tappable row and a button.
#include "models/api/severity_level.h"
#include "presentation/theme/brand.h"
#include "presentation/theme/decoration.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/kit_builders.h"
#include "presentation/widgets/pressable.h"
#include "presentation/widgets/spinner.h"
#include "presentation/widgets/text_label.h"
#include "services/realtime/websocket_state.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

class QTimer;

namespace kav::app {

// The glass card every dashboard card sits in: 16 px padding, no outer margin.
GlassCard::Params dashCardParams();

class DashBox;
// The header tile of a card: 36 x 36, radius 8, filled with `tile` at 20 %, holding `icon` at size 20
// in `ink`.
DashBox *dashHeaderTile(const QString &icon, const QColor &tile, const QColor &ink);

// The grey of disabled, offline and minor things, the same in both brightnesses.
inline constexpr QRgb kDashboardGrey = Palette::grey;

// The colour of a severity in the dashboard's rows: the severity's own colour (color(SeverityLevel))
// from medium up, the grey of info below it.
QColor dashboardSeverityColor(SeverityLevel level);

// The colour of a realtime connection state: accent when connected, amber while connecting or
// reconnecting, the error ink on error, grey when disconnected.
QColor connectionStateColor(WebSocketState state);

// A box painted with a decoration (fill, border, corner radius or circle) behind its children.
class DashBox : public QWidget {
    Q_OBJECT
public:
    explicit DashBox(const BoxDecoration &decoration, QWidget *parent = nullptr);

    const BoxDecoration &decoration() const { return m_decoration; }
    void setDecoration(const BoxDecoration &decoration);

    // A plain fill with a corner radius.
    static BoxDecoration fill(const QColor &color, double radius);
    // A circle filled with `color`, with an optional 1-pixel border.
    static BoxDecoration circle(const QColor &color, const QColor &border = {});

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    BoxDecoration m_decoration;
};

// A row that runs onTap on a click (or Space/Enter when focused), with the kit's hover and press
// tint in corner radius 8 and, optionally, a hairline in Brand.border along its bottom.
class DashTapRow : public Pressable {
    Q_OBJECT
public:
    explicit DashTapRow(std::function<void()> onTap, bool bottomHairline = true, QWidget *parent = nullptr);

protected:
    void paintFace(QPainter &painter) override;

private:
    bool m_hairline;
};

// The dashboard's full-width buttons: height 48, corner radius 12, an icon of size 18-20 before the
// label. Filled (fill colour, foreground for text and icon) or outlined (a 1-pixel outline in the
// foreground colour). A disabled button is drawn at half opacity and ignores taps.
class DashButton : public Pressable {
    Q_OBJECT
public:
    struct Look {
        QColor fill; // invalid: outlined
        QColor foreground;
        double iconSize = 18;
    };

    DashButton(const QString &label, const QString &icon, const Look &look, std::function<void()> onTap,
               QWidget *parent = nullptr);

    QString label() const { return m_label; }
    QString iconName() const { return m_icon; }
    const Look &look() const { return m_look; }
    bool isOutlined() const { return !m_look.fill.isValid(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintFace(QPainter &painter) override;

private:
    QString m_label;
    QString m_icon;
    Look m_look;
};

// A centred column of a spinner with `padding` of room around it, shown in a card's body while the
// card is busy.
QWidget *makeBusyBody(double padding, QWidget *parent = nullptr);

// The line-up of an icon over one or two lines of text, centred (a kit column): the cards' empty
// states. Further items may be added to its QVBoxLayout.
QWidget *makeNoticeBody(const QString &icon, double iconSize, const QColor &iconColor,
                        const QList<QPair<QString, TextStyle>> &lines);

} // namespace kav::app
