#pragma once
// Floating one-line notices at the bottom of the navigator. One shows at a time; a notice asked for
// while another shows waits for it. Each hides itself after its display time, except one that carries
// an action: that one stays until its action is used, the user clicks the bar away, or a later notice
// takes its place.
#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>

class QLabel;
class QTimer;
class QVariantAnimation;

namespace kav::app {

class TextLinkButton;

// The text button at the end of a notice. Using it hides the notice, then runs `onPressed`.
struct SnackBarAction {
    QString label;
    QColor labelColor; // invalid: the theme's snack-bar action colour
    std::function<void()> onPressed;
};

class SnackBarHost : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCornerRadius = 16;
    static constexpr int kMargin = 16;
    // No wider than the content column of a page (GlassPage::maxContentWidth); centred when the
    // window is wider.
    static constexpr int kMaxWidth = 760;
    static constexpr std::chrono::milliseconds kFadeDuration{250};

    explicit SnackBarHost(QWidget *parent);

    // Marks `bar` as a bar that floats over the foot of its page (a tab bar): while it can be seen,
    // notices show above it, so they never cover it or take its clicks.
    static void keepClearOf(QWidget *bar);
    // Marks `overlay` (a drawer, a sheet, a dialog) as one that covers a notice already up when it
    // opens: while it is open that notice is hidden, its time running on, and it comes back when the
    // overlay closes. A notice that shows while the overlay is open shows over it. Overlays below the
    // host's parent are found by themselves; coverWith also takes one that opens now.
    static void coversNotices(QWidget *overlay);
    void coverWith(QWidget *overlay);
    // An overlay opened after the notice hides it now.
    bool isCovered() const { return !m_coveredBy.isEmpty(); }

    // With an action the notice ignores `duration` and stays (see above).
    void show(const QString &text, const QColor &background, std::chrono::milliseconds duration,
              const QColor &textColor, std::optional<SnackBarAction> action = std::nullopt);
    // Hides the notice on screen now; the next waiting one follows.
    void hideCurrent();

    bool isShowingNotice() const { return m_showing; }
    QString currentText() const;
    // The label of the notice's action, empty when it has none.
    QString currentActionLabel() const;
    // The action's button (named "snackBarAction"); hidden while the notice has no action.
    TextLinkButton *actionButton() const { return m_actionButton; }
    QColor currentBackground() const { return m_current.background; }
    QColor currentTextColor() const { return m_current.textColor; }
    int pendingCount() const { return static_cast<int>(m_queue.size()); }

    // Places the bar along the bottom of `area` (the navigator's rectangle), above any bar marked
    // with keepClearOf that shows there.
    void place(const QRect &area);

signals:
    void noticeShown(const QString &text);
    void noticeHidden(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A click on the bar dismisses the notice.
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Notice {
        QString text;
        QColor background;
        std::chrono::milliseconds duration{0};
        QColor textColor;
        std::optional<SnackBarAction> action;
    };

    void showNext();
    void runAction();
    void finishHide();
    void setOpacity(qreal opacity);
    // Notes a covering overlay's showing or hiding, and hides or shows the notice to match.
    void noteCover(QWidget *overlay, bool shown);
    void dropDeletedCover(QObject *overlay);
    QColor defaultBackground() const;

    std::deque<Notice> m_queue;
    Notice m_current;
    bool m_showing = false;
    bool m_hiding = false;
    qreal m_opacity = 1.0;
    QLabel *m_label = nullptr;
    TextLinkButton *m_actionButton = nullptr;
    QTimer *m_timer = nullptr;
    QVariantAnimation *m_fade = nullptr;
    QRect m_area;
    QList<QPointer<QWidget>> m_coveredBy;
};

} // namespace kav::app
