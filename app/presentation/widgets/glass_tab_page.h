#pragma once
// The frame of feature screens that split their content into tabs: a glass page whose body is a row
// of tab pages and a floating glass tab bar (at the foot of a standalone page, at the top of an
// embedded one). The bar can carry a search button that swaps the tab pill for a search field; the
// field's text goes to the screen through onSearchChanged and searchChanged().
//
// Screens switch tabs from code through animateToTab(). Keep a GlassTabPageKey (a guarded pointer)
// to the page and call GlassTabPage::animateToTab(key, index): nothing happens once the page is gone.
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QVariantAnimation;

namespace kav::app {

class GlassPage;

struct GlassTab {
    QString label;
    QString icon;
    QWidget *child = nullptr;
};

// One item of the tab pill, drawn as a bottom-navigation item: icon over a small label, the active
// pill behind the selected one.
class GlassTabItem : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 250;
    static constexpr double kRadius = 26;
    static constexpr int kMargin = 2;
    static constexpr double kIconSize = 22;
    static constexpr int kIconGap = 3;
    static constexpr double kLabelSize = 9;

    GlassTabItem(int index, const QString &label, const QString &icon, QWidget *parent = nullptr);

    int index() const { return m_index; }
    QString label() const { return m_label; }
    QString iconName() const { return m_icon; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    // Accent ink when selected, else the secondary text ink.
    QColor inkColor() const;

Q_SIGNALS:
    void tapped(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int m_index;
    QString m_label;
    QString m_icon;
    bool m_selected = false;
    bool m_pressed = false;
    qreal m_selection = 0;
    QVariantAnimation *m_animation = nullptr;
};

struct GlassTabPageOptions {
    // "Search..." when absent.
    std::optional<QString> searchHint;
    // Every edit of the search text, and "" whenever the search closes.
    std::function<void(const QString &)> onSearchChanged;
    // Passed to the page's title pill.
    QList<QWidget *> actions;
    // Fixed content shown with the tab pages (under the bar when embedded).
    QWidget *header = nullptr;
    // Placed by the tab layout: 20 from the right, 88 (standalone) or 16 (embedded) from the bottom.
    QWidget *floatingActionButton = nullptr;
    // Bar on top, no page header.
    bool embedded = false;
    bool showBack = true;
    std::optional<QString> backIcon;
    std::function<void()> onBack;
};

class GlassTabPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBarHeight = 60;
    static constexpr int kBarGap = 10;
    static constexpr double kPillRadius = 30;
    static constexpr int kPillInset = 4;
    static constexpr int kBarSpacer = 72;
    static constexpr int kPageAnimationMs = 300;
    static constexpr int kSearchAnimationMs = 350;

    using Options = GlassTabPageOptions;

    // `tabs` must not be empty.
    GlassTabPage(const QString &title, QList<GlassTab> tabs, bool showSearch, Options options = {},
                 QWidget *parent = nullptr);
    ~GlassTabPage() override;

    // Selects tab `index` as a tap on its bar item does; an index out of range or the current one
    // does nothing.
    void animateToTab(int index);
    // The same on a kept page; nothing happens when the page does not exist (any more).
    static void animateToTab(const QPointer<GlassTabPage> &page, int index);

    int currentIndex() const { return m_currentIndex; }
    int tabCount() const { return static_cast<int>(m_tabs.size()); }
    const GlassTab &tab(int index) const { return m_tabs.at(index); }
    QString title() const { return m_title; }
    bool isEmbedded() const { return m_options.embedded; }
    bool showsSearch() const { return m_showSearch; }

    bool isSearchOpen() const { return m_searchOpen; }
    // Opens or closes the search (the search button, the collapsed tab button and the field's close
    // icon all do this).
    void toggleSearch();
    QString searchText() const;
    QString searchHint() const;

    // Parts, for layouts and tests.
    QWidget *tabBar() const { return m_bar; }
    QWidget *tabPill() const;
    QList<GlassTabItem *> tabItems() const { return m_items; }
    QWidget *searchButton() const;
    QWidget *collapsedTabButton() const;
    QWidget *searchFieldPill() const;
    QLineEdit *searchField() const { return m_searchField; }
    QWidget *searchCloseButton() const { return m_searchClose; }
    QWidget *pagesView() const;
    // The page frame (an embedded GlassPage is the tab body alone).
    GlassPage *frame() const { return m_frame; }

Q_SIGNALS:
    void currentIndexChanged(int index);
    void searchChanged(const QString &text);
    void searchOpenChanged(bool open);

protected:
    // Escape while the search is open closes the search, wherever on the page it was pressed,
    // before the page's own Escape goes back.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Body;
    class PagesView;
    class GlassCircleButton;
    class GlassPill;

    void onTabSelected(int index);
    void onSearchEdited(const QString &text);
    void reportSearch(const QString &text);
    void updateBarForm();
    QWidget *buildBar();

    QString m_title;
    QList<GlassTab> m_tabs;
    bool m_showSearch;
    Options m_options;

    int m_currentIndex = 0;
    bool m_searchOpen = false;

    GlassPage *m_frame = nullptr;
    Body *m_body = nullptr;
    PagesView *m_pages = nullptr;
    QWidget *m_bar = nullptr;
    GlassPill *m_pill = nullptr;
    QList<GlassTabItem *> m_items;
    GlassCircleButton *m_searchButton = nullptr;
    GlassCircleButton *m_collapsedButton = nullptr;
    GlassPill *m_searchPill = nullptr;
    QLineEdit *m_searchField = nullptr;
    QWidget *m_searchClose = nullptr;
    QVariantAnimation *m_searchAnimation = nullptr;
};

using GlassTabPageKey = QPointer<GlassTabPage>;

} // namespace kav::app
