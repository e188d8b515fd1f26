#pragma once
// The parts of the home shell's floating header: the product icon, a bare icon action for the title
// pill, and the header row itself (menu button, then the "Kavandor" pill with the coverage shield and
// the about action).
#include "presentation/widgets/pressable.h"

#include <QAbstractButton>
#include <QColor>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QSvgRenderer;

namespace kav::app {

class GlassBackButton;
class GlassTitlePill;

// The product icon, drawn from <assets>/branding/kavandor_icon.svg at `side` x `side`.
class ProductIcon : public QWidget {
    Q_OBJECT
public:
    explicit ProductIcon(int side, QWidget *parent = nullptr);

    static QString filePath();
    // Whether the drawing was found and read.
    bool isLoaded() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSvgRenderer *m_renderer;
    QImage m_picture;
};

// An icon of the title pill that acts on a click; its colour is asked for at every paint, so it
// follows the theme and whatever the colour depends on.
class HeaderIconAction : public Pressable {
    Q_OBJECT
public:
    static constexpr double kIconSize = 22;

    HeaderIconAction(const QString &iconName, const QString &label, std::function<QColor()> color,
                     QWidget *parent = nullptr);

    QString iconName() const { return m_iconName; }
    QColor currentColor() const { return m_color ? m_color() : QColor(); }

    QSize sizeHint() const override;

protected:
    void paintFace(QPainter &painter) override;

private:
    QString m_iconName;
    std::function<QColor()> m_color;
};

// One row: the round menu button, a 12-pixel gap and the title pill filling the rest.
class HomeHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 12;

    struct Actions {
        std::function<void()> openMenu;
        std::function<void()> openPermissionSetup; // the coverage shield
        std::function<void()> openAbout;
        std::function<QColor()> shieldColor;
    };

    explicit HomeHeader(Actions actions, QWidget *parent = nullptr);

    GlassBackButton *menuButton() const { return m_menu; }
    GlassTitlePill *titlePill() const { return m_pill; }
    HeaderIconAction *shieldAction() const { return m_shield; }
    HeaderIconAction *aboutAction() const { return m_about; }

    // Repaints the shield after the coverage changed.
    void refreshShield();

private:
    GlassBackButton *m_menu;
    GlassTitlePill *m_pill;
    HeaderIconAction *m_shield;
    HeaderIconAction *m_about;
};

// Lies over the scrolling tab content and under the floating header: the page colour, solid from the
// top of the page to the header's bottom edge, then fading out over kFade pixels, so content
// scrolled up never shows cut in half above or beside the header. It paints the part of the
// header's shadow that falls on its solid part (the rest falls on the page beneath, as before), and
// takes the clicks that land on it, so hidden content cannot be clicked.
class HeaderScrim : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFade = 16;

    explicit HeaderScrim(QWidget *parent = nullptr);

    void setPageColor(const QColor &color);
    QColor pageColor() const { return m_color; }
    // Covers the page from its top down to `header`'s bottom edge + kFade, `width` wide from `x`;
    // `header` is a sibling.
    void place(int x, int width, const QWidget *header);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QColor m_color;
    QPointer<const QWidget> m_header;
};

} // namespace kav::app
