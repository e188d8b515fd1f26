#pragma once
// The floating glass tab bar at the foot of the home shell: one item per NavItem, equally wide, the
// item at currentIndex on the lime pill. The bar keeps no selection of its own: a tap (on any item,
// the highlighted one too) asks for a selection click and reports the index; the owner sets the new
// currentIndex.
#include "presentation/widgets/glass_surface.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <vector>

class QVariantAnimation;

namespace kav::app {

struct NavItem {
    QString label;
    QString icon;
    bool operator==(const NavItem &) const = default;
};

class GlassBottomNavBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int barHeight = 60;
    static constexpr int sideMargin = 16;
    static constexpr int bottomMargin = 12; // above the bottom system inset (none on a desktop)
    static constexpr int barInset = 4;
    static constexpr double barRadius = 38;
    static constexpr int itemMarginH = 2;
    static constexpr double itemRadius = 26;
    static constexpr double iconSize = 22;
    static constexpr double iconLabelGap = 3;
    static constexpr double labelSize = 9;
    static constexpr std::chrono::milliseconds pillDuration{250};

    GlassBottomNavBar(const QList<NavItem> &items, int currentIndex, std::function<void(int)> onTap = {},
                      QWidget *parent = nullptr);

    QList<NavItem> items() const { return m_items; }
    void setItems(const QList<NavItem> &items);
    int currentIndex() const { return m_currentIndex; }
    // An index that matches no item highlights none.
    void setCurrentIndex(int index);
    void setOnTap(std::function<void(int)> onTap) { m_onTap = std::move(onTap); }

    // Geometry and inks, for the owner and tests.
    QRect barRect() const;
    QRect itemRect(int index) const;
    int itemAt(const QPoint &pos) const;
    QColor itemInk(int index) const;
    // 0 (transparent) to 1 (full pill) for item `index` now.
    double pillProgress(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void tapped(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    // Asks for the selection click, then reports the tap of item `index`.
    void tapItem(int index);
    void refresh();
    void rebuildLabels();
    void animatePill();

    QList<NavItem> m_items;
    int m_currentIndex = 0;
    std::function<void(int)> m_onTap;
    int m_pressedIndex = -1;
    int m_hoverIndex = -1;
    int m_focusIndex = 0; // the item Enter taps while the bar has the keyboard

    // Pill animation: every item moves from its start value to its target together.
    std::vector<double> m_pill, m_pillFrom, m_pillTo;
    QVariantAnimation *m_pillAnimation;

    std::vector<ElidedLine> m_labels;
    QFont m_selectedFont, m_plainFont;
    QColor m_accentInk, m_plainInk, m_pillColor;
    GlassSurfaceLook m_look;
    GlassSurface m_surface;
    GlassShadowCaster *m_shadow;
};

} // namespace kav::app
