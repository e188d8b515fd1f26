#pragma once
// A painted matrix of columns of cells for the analyst screens (a technique matrix: tactics as
// columns, techniques as cells), drawn from plain data. Each cell shows its label and count, tinted
// by its count (the heat ink at an opacity growing with the count against the largest count shown) or
// by the colour it is given.
//
// Embedding: put the view straight into a page column. It asks for the height of its content at the
// width it gets (heightForWidth, plus the horizontal bar when the columns do not fit), so a page's
// vertical scroll area scrolls it with the page; a matrix wider than the page scrolls sideways inside
// the view and never widens the page. Given less height than it asks for, it scrolls vertically too.
//
// Keyboard: one Tab stop. Left and Right move between columns keeping the row where possible (a
// short column takes its last cell, and the next longer column returns to the row), skipping empty
// columns; Up and Down move within the column; Home and End go to the column's first and last cell,
// Ctrl+Home and Ctrl+End to the matrix's first and last. Enter, Return or Space activate the current
// cell; a click makes a cell current and activates it. The current cell is scrolled into view, in
// the view and in the page around it.
#include <QAbstractScrollArea>
#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace kav::app {

struct MatrixCell {
    QString id;
    QString label;
    int count = 0;
    // Absent: tinted by the count in the heat ink.
    std::optional<QColor> colour;
};

struct MatrixColumn {
    QString id;
    QString title;
    QList<MatrixCell> cells;
};

class MatrixView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit MatrixView(QWidget *parent = nullptr);

    // Replaces the matrix; the current cell stays when its id is still there, else becomes the first.
    void setColumns(const QList<MatrixColumn> &columns);
    const QList<MatrixColumn> &columns() const { return m_columns; }

    QString currentCell() const;
    // Makes `id` current (no signal when it already is; unknown ids are ignored).
    void setCurrentCell(const QString &id);

    // The cell's box in viewport coordinates (scrolled); empty for an unknown id.
    QRect cellRect(const QString &id) const;
    // The cell under `point` (viewport coordinates); empty when none.
    QString cellAt(const QPoint &point) const;
    // The fill the cell is painted with, for the brightness in force.
    QColor cellFill(const QString &id) const;
    // The size of the whole matrix, unscrolled.
    QSize contentSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

Q_SIGNALS:
    void cellActivated(const QString &id);
    void currentChanged(const QString &id);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    struct Place {
        int column = -1;
        int row = -1;
        bool valid() const { return column >= 0; }
        bool operator==(const Place &) const = default;
    };

    QRect contentRect(Place place) const;
    Place placeOf(const QString &id) const;
    Place placeAt(const QPoint &point) const;
    const MatrixCell *cellAtPlace(Place place) const;
    QColor fillOf(const MatrixCell &cell) const;
    // Left/right: the next column in `step` direction holding a cell, at the wanted row.
    Place besideOf(Place from, int step) const;
    Place firstPlace() const;
    Place lastPlace() const;
    void moveTo(Place place, bool keepWantedRow = false);
    void ensureCurrentVisible();
    void updateScrollBars();
    void updateAccessibleDescription();

    QList<MatrixColumn> m_columns;
    int m_maxCount = 0;
    int m_tallest = 0;
    Place m_current;
    Place m_hovered;
    Place m_pressed;
    int m_wantedRow = 0;
};

} // namespace kav::app
