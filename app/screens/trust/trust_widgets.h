#pragma once
// Small pieces shared by the two trust screens.
#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace kav::app {

class BrandTextLabel;
class DuotoneIcon;
struct TextStyle;

// The steps that give a trust page the looks of the brightness in force.
using TrustRestyles = QList<std::function<void()>>;

// A label showing `text` in `style()`; the style is applied by a step added to `restyles`.
BrandTextLabel *trustLabel(TrustRestyles &restyles, const QString &text, std::function<TextStyle()> style,
                           bool wrap = true);

// Fills `screen` with a GlassPage titled `title` over `content` in a page scroll (the cards' shadows
// painted on the whole scrolling width), and runs `restyles` now and on every brightness change.
void placeTrustPage(QWidget *screen, const QString &title, QWidget *content, const TrustRestyles &restyles);

// A square tile: `color` at alpha 30 of 255 with rounded corners, the icon centred in `color`.
class TrustIconTile : public QWidget {
    Q_OBJECT
public:
    TrustIconTile(const QString &icon, std::function<QColor()> color, qreal radius,
                  QWidget *parent = nullptr);
    QColor color() const { return m_color(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refresh();

    std::function<QColor()> m_color;
    qreal m_radius;
    DuotoneIcon *m_icon;
};

} // namespace kav::app
