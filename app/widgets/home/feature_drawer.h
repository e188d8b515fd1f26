#pragma once
// The home shell's side drawer: a glass panel sliding in from the left over a dimming barrier, listing
// the feature screens (drawer_entry.h; the table is in screens/home/feature_drawer_entries.h) under a
// header card. Tapping an entry closes the drawer and pushes the entry's screen as a full page; a tap
// on the barrier or Escape only closes it.
#include "widgets/home/drawer_entry.h"

#include "presentation/widgets/pressable.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

class QScrollArea;
class QVariantAnimation;

namespace kav::app {

// One entry: icon tile, title over subtitle, chevron; a rounded faint background.
class DrawerItem : public Pressable {
    Q_OBJECT
public:
    static constexpr int kHeight = 60;
    static constexpr double kRadius = 14;
    static constexpr int kTile = 36;
    static constexpr double kTileRadius = 10;
    static constexpr double kIconSize = 18;
    static constexpr double kChevronSize = 14;

    explicit DrawerItem(const DrawerEntry &entry, QWidget *parent = nullptr);

    const DrawerEntry &entry() const { return m_entry; }
    QSize sizeHint() const override;

protected:
    void paintFace(QPainter &painter) override;

private:
    DrawerEntry m_entry;
};

// The drawer's content: header card, entries, section captions and dividers, in a scrolling list.
class FeatureDrawerPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr double kOuterRadius = 24;

    // `entries` are shown as given (already filtered for the mode).
    FeatureDrawerPanel(const QList<DrawerEntry> &entries, QWidget *parent = nullptr);

    QList<DrawerItem *> items() const { return m_items; }
    // The section captions shown, top to bottom ("PROTECTION", ...).
    QStringList sectionCaptions() const;
    QScrollArea *scrollArea() const { return m_scroll; }

Q_SIGNALS:
    void entryTapped(const kav::app::DrawerEntry &entry);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<DrawerItem *> m_items;
    QStringList m_captions;
    QScrollArea *m_scroll = nullptr;
};

// The barrier and the sliding panel, laid over the whole of its parent.
class FeatureDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 304;
    static constexpr std::chrono::milliseconds kSlideDuration{250};

    // Lies over `parent`, hidden until opened.
    explicit FeatureDrawer(QWidget *parent);

    // Rebuilds the list with `entries` (already filtered for the mode). While the drawer is closed,
    // the list is built when it opens (or when panel() is asked for).
    void setEntries(const QList<DrawerEntry> &entries);
    // Runs with the entry's screen after the drawer has started closing.
    void setOnOpenScreen(std::function<void(QWidget *screen, const DrawerEntry &entry)> open)
    {
        m_openScreen = std::move(open);
    }

    void open();
    void close();
    bool isOpen() const { return m_open; }
    FeatureDrawerPanel *panel();
    // 0 closed .. 1 open.
    qreal progress() const { return m_progress; }

Q_SIGNALS:
    void openedChanged(bool open);

protected:
    // While open, Tab and Shift+Tab go round the entries only.
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_returnFocus; // had focus before the drawer opened
    void animateTo(qreal target);
    void setProgress(qreal progress);
    void placePanel();
    FeatureDrawerPanel *ensurePanel();
    void onEntryTapped(const DrawerEntry &entry);

    FeatureDrawerPanel *m_panel = nullptr;
    QList<DrawerEntry> m_entries;
    std::function<void(QWidget *, const DrawerEntry &)> m_openScreen;
    QVariantAnimation *m_animation;
    qreal m_progress = 0;
    bool m_open = false;
};

} // namespace kav::app
