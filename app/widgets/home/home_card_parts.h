#pragma once
// Small building blocks shared by the home panel's and the Security Center's cards: a filled rounded
// box, a tap target, a one-line text that ends in an ellipsis, a segmented bar and a wrapping row.
#include "presentation/kit/color_box.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/pressable.h"
#include "presentation/widgets/text_label.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

#include <functional>

class QPainter;

namespace kav::app {

// A horizontal bar with rounded ends: a track, and over it coloured segments laid left to right, each
// as wide as its value's share of `total` (the sum of the values when total is 0).
class SegmentBar : public QWidget {
    Q_OBJECT
public:
    explicit SegmentBar(int height = 8, QWidget *parent = nullptr);

    void setTrackColor(const QColor &color);
    void setSegments(const QList<QPair<double, QColor>> &segments, double total = 0);
    const QList<QPair<double, QColor>> &segments() const { return m_segments; }
    QColor trackColor() const { return m_track; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_track;
    QList<QPair<double, QColor>> m_segments;
    double m_total = 0;
};

// Lays its child widgets out left to right at their size hints and wraps onto further lines when the
// width runs out.
class WrapRow : public QWidget {
    Q_OBJECT
public:
    explicit WrapRow(int spacing, int runSpacing, QWidget *parent = nullptr);

    void addWidget(QWidget *widget);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    int place(int width, bool apply) const;

    QList<QWidget *> m_items;
    int m_spacing;
    int m_runSpacing;
};

// Holds a page's column of cards (`inner`, taken over) centred and at most `maxWidth` wide. Its height
// for a width is that of the narrower column, so a scroll area above it leaves no empty room.
class PageColumn : public QWidget {
    Q_OBJECT
public:
    PageColumn(QWidget *inner, int maxWidth, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void place();

    QWidget *m_inner;
    int m_maxWidth;
};

} // namespace kav::app
