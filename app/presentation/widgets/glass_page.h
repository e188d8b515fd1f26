#pragma once
// The frame of every full screen: the page background, a floating glass header (a round back button
// and a glass title pill that can carry action widgets) and the screen's body below it, in one
// top-centred column at most 760 pixels wide. An embedded page (a tab inside another frame) is its
// body alone.
#include "presentation/widgets/glass_surface.h"
#include "presentation/widgets/pressable.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>

class QVariantAnimation;

namespace kav::app {

// The header's back button: a 50 x 50 frosted glass circle with the icon at size 22 in the ink; it
// shrinks while pressed and asks for a selection click before its action.
class GlassBackButton : public Pressable {
    Q_OBJECT
public:
    static constexpr int diameter = 50;
    static constexpr double iconSize = 22;

    explicit GlassBackButton(const QString &iconName, std::function<void()> onTap, QWidget *parent = nullptr);

    QString iconName() const { return m_iconName; }
    QColor ink() const { return m_ink; }

protected:
    void paintFace(QPainter &painter) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    QString m_iconName;
    QColor m_ink;
    GlassSurfaceLook m_look;
    GlassSurface m_surface;
};

// The header's title pill: height 50, glass fill and border, radius 25, the theme's glass shadow, the
// title (17 px, weight 600, one line with an ellipsis) and the actions after it.
class GlassTitlePill : public QWidget {
    Q_OBJECT
public:
    static constexpr int pillHeight = 50;
    static constexpr double pillRadius = 25;

    GlassTitlePill(const QString &title, const QList<QWidget *> &actions, QWidget *parent = nullptr);

    QString title() const;
    // The title as shown now (cut with an ellipsis when it does not fit).
    QString shownTitle() const;
    GlassShadowCaster *shadowCaster() const { return m_shadow; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    class TitleText;
    TitleText *m_title;
    GlassSurfaceLook m_look;
    GlassSurface m_surface;
    GlassShadowCaster *m_shadow;
};

class GlassPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int maxContentWidth = 760;
    static constexpr int fabMargin = 16;

    struct Params {
        // Runs when the back button is tapped; when empty the back button pops the current route of
        // the nearest navigator.
        std::function<void()> onBack;
        QList<QWidget *> actions; // shown in the title pill after the title, in order
        bool showBack = true;
        QString backIcon = QStringLiteral("alt_arrow_left");
        QWidget *floatingActionButton = nullptr;
        bool embedded = false; // the page is its body alone
    };

    GlassPage(const QString &title, QWidget *body, QWidget *parent = nullptr);
    GlassPage(const QString &title, QWidget *body, const Params &params, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QWidget *body() const { return m_body; }
    bool isEmbedded() const { return m_embedded; }
    // The header parts (nullptr when embedded, or without a back button).
    QWidget *header() const { return m_header; }
    GlassBackButton *backButton() const { return m_back; }
    GlassTitlePill *titlePill() const { return m_pill; }
    QWidget *floatingActionButton() const { return m_fab; }
    // The column holding header and body (nullptr when embedded).
    QWidget *column() const { return m_column; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Escape and Alt+Left do what the back button does; a page without one keeps them from the
    // navigator.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void goBack();
    void refresh();
    void placeChildren();

    QString m_title;
    QWidget *m_body;
    bool m_embedded;
    std::function<void()> m_onBack;
    QWidget *m_column = nullptr;
    QWidget *m_header = nullptr;
    GlassBackButton *m_back = nullptr;
    GlassTitlePill *m_pill = nullptr;
    QWidget *m_fab = nullptr;
    bool m_isDark = true;
};

} // namespace kav::app
