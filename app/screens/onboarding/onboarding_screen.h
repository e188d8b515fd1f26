#pragma once
// The first screen of a fresh installation: three swipeable pages on what the product does, page
// dots, a "Skip" link and a primary button ("Next", and "Get started" on the last page). The screen
// never navigates by itself: skipping or finishing calls `onFinished`, and its owner moves on.
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace kav::app {

class BrandButton;
class TextLinkButton;

struct OnboardingPage {
    QString icon;
    QString title; // two lines, separated by a line break
    QString body;
};

// The horizontal pager of the onboarding pages: drag to swipe, released drags settle on the nearest
// page. The position is in pages (0 = first page, fractions while sliding).
class OnboardingPager : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSlideMs = 300;
    static constexpr int kSettleMs = 250;

    explicit OnboardingPager(QWidget *parent = nullptr);

    void addPage(QWidget *page);
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    qreal position() const { return m_position; }
    // The page in the middle of the viewport.
    int currentPage() const;
    // Slides to `page` (clamped to the pages) over `ms` milliseconds with an ease-out cubic curve.
    void animateToPage(int page, int ms = kSlideMs);
    void jumpToPage(int page);
    bool isAnimating() const;

Q_SIGNALS:
    // The page in the middle of the viewport changed.
    void pageChanged(int page);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setPosition(qreal position);
    void layoutPages();

    QList<QWidget *> m_pages;
    qreal m_position = 0;
    int m_reportedPage = 0;
    QVariantAnimation *m_animation = nullptr;
    bool m_dragging = false;
    qreal m_dragStartX = 0;
    qreal m_dragStartPosition = 0;
};

// The three dots under the pager: the current one wide and lime, the others narrow and faint.
class PageDots : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 250;

    explicit PageDots(int count, QWidget *parent = nullptr);
    void setCurrent(int index);
    int current() const { return m_current; }
    // The width a dot is drawn at now.
    qreal dotWidth(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_count;
    int m_current = 0;
    QList<qreal> m_emphasis; // 0 = narrow, 1 = wide
    QList<qreal> m_from;
    QVariantAnimation *m_animation = nullptr;
};

class OnboardingScreen : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingScreen(std::function<void()> onFinished, QWidget *parent = nullptr);

    static const QList<OnboardingPage> &pages();

    int page() const { return m_page; }
    OnboardingPager *pager() const { return m_pager; }
    BrandButton *primaryButton() const { return m_primary; }
    TextLinkButton *skipButton() const { return m_skip; }
    PageDots *dots() const { return m_dots; }

private:
    void next();
    void setPage(int page);

    std::function<void()> m_onFinished;
    int m_page = 0;
    OnboardingPager *m_pager = nullptr;
    PageDots *m_dots = nullptr;
    BrandButton *m_primary = nullptr;
    TextLinkButton *m_skip = nullptr;
};

} // namespace kav::app
