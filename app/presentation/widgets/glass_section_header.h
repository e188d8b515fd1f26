#pragma once
// The upper-case caption above a group of rows, and the divider line between rows.
#include "presentation/widgets/glass_surface.h"

#include <QColor>
#include <QWidget>

namespace kav::app {

// A caption above a group of rows: the title in capitals, 12 pixels, weight 700, letter spacing 1.2,
// in the muted ink at 70 % opacity, with 4 pixels of space left and right, 16 above and 8 below.
class GlassSectionHeader : public QWidget {
    Q_OBJECT
public:
    explicit GlassSectionHeader(const QString &title, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    void setTitle(const QString &title);
    // The text shown (the title in capitals).
    QString displayedText() const { return m_line.text(); }
    QColor textColor() const { return m_ink; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    QString m_title;
    QColor m_ink;
    ElidedLine m_line;
};

// A full-width hairline, 1 pixel high in the theme's outline colour, with 8 pixels of space above and
// below.
class GlassDivider : public QWidget {
    Q_OBJECT
public:
    explicit GlassDivider(QWidget *parent = nullptr);

    QColor lineColor() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
};

} // namespace kav::app
