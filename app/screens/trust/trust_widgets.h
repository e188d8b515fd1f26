#pragma once
// Small pieces shared by the two trust screens.
#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>

namespace kav::app {

class DuotoneIcon;

// A square tile: `color` at alpha 30 of 255 with rounded corners, the icon centred in `color`.
class TrustIconTile : public QWidget {
    Q_OBJECT
public:
    TrustIconTile(const QString &icon, std::function<QColor()> color, qreal radius, QWidget *parent = nullptr);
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
