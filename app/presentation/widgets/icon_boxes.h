#pragma once
// Square tiles that hold one tinted icon, as used in lists and cards.
#include "presentation/theme/app_colors.h"

#include <QColor>
#include <QString>
#include <QWidget>

namespace kav::app {

class DuotoneIcon;

// A glass tile: `color` at alpha 30 of 255 with a 1-pixel border of `color` at alpha 60, corner
// radius 12, the glyph centred in AppColors::glyphInk(color). A colour too dark for the dark
// interface (AppColors::needsLightTile) gets a light tile instead, its glyph in the colour itself, as
// brand marks are shown on light ground.
class GlassSvgIconBox : public QWidget {
    Q_OBJECT
public:
    GlassSvgIconBox(const QString &iconName, const QColor &color, qreal boxSize, qreal iconSize,
                    QWidget *parent = nullptr);

    QString iconName() const { return m_iconName; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    // The colour the glyph is drawn in now.
    QColor glyphColor() const;
    // Whether the tile is drawn light now (see above).
    bool hasLightTile() const { return AppColors::needsLightTile(m_color); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_iconName;
    QColor m_color;
    qreal m_boxSize;
    qreal m_iconSize;
};

// A flat tile: `color` at alpha 30 of 255, corner radius 10, no border, holding a DuotoneIcon in
// AppColors::glyphInk(color).
class GlassDuotoneIconBox : public QWidget {
    Q_OBJECT
public:
    GlassDuotoneIconBox(const QString &iconName, const QColor &color, qreal boxSize, qreal iconSize,
                        QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    DuotoneIcon *icon() const { return m_icon; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refreshGlyph();
    void placeIcon();

    QColor m_color;
    qreal m_boxSize;
    DuotoneIcon *m_icon;
};

} // namespace kav::app
