#pragma once
// Floating one-line notices at the bottom of the navigator. One shows at a time; a notice asked for
// while another shows waits for it. Each hides itself after its display time.
#include <QColor>
#include <QString>
#include <QWidget>

#include <chrono>
#include <deque>

class QLabel;
class QTimer;
class QVariantAnimation;

namespace kav::app {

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

    void show(const QString &text, const QColor &background, std::chrono::milliseconds duration,
              const QColor &textColor);
    // Hides the notice on screen now; the next waiting one follows.
    void hideCurrent();

    bool isShowingNotice() const { return m_showing; }
    QString currentText() const;
    QColor currentBackground() const { return m_current.background; }
    QColor currentTextColor() const { return m_current.textColor; }
    int pendingCount() const { return static_cast<int>(m_queue.size()); }

    // Places the bar along the bottom of `area` (the navigator's rectangle).
    void place(const QRect &area);

signals:
    void noticeShown(const QString &text);
    void noticeHidden(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Notice {
        QString text;
        QColor background;
        std::chrono::milliseconds duration{0};
        QColor textColor;
    };

    void showNext();
    void finishHide();
    void setOpacity(qreal opacity);
    QColor defaultBackground() const;

    std::deque<Notice> m_queue;
    Notice m_current;
    bool m_showing = false;
    bool m_hiding = false;
    qreal m_opacity = 1.0;
    QLabel *m_label = nullptr;
    QTimer *m_timer = nullptr;
    QVariantAnimation *m_fade = nullptr;
    QRect m_area;
};

} // namespace kav::app
