#pragma once
// A list of rows beside the detail of the chosen one. Activating a row (click, Enter or Space) shows
// its detail in a side pane when the list is at least `wideWidth` wide, else in a bottom sheet
// (Escape closes it); the pane shows a hint until a row is chosen, and the layout follows resizes.
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QBoxLayout;
class QVBoxLayout;

namespace kav::app {

class Pressable;

// What a list row shows: a leading icon (or a dot in `colour` without one), a title, a subtitle, and
// at its end a badge (`badge` in `colour`) or a plain value, then a chevron.
struct ListRow {
    QString title;
    QString subtitle;
    QString icon;
    QColor colour;
    QString badge;
    QString value;
};

// One row as a Pressable (Tab stop, focus ring, Enter/Space), named by its title and subtitle.
Pressable *listRow(const ListRow &row, std::function<void()> onTap);

class ListDetail : public QWidget {
    Q_OBJECT
public:
    static constexpr int wideWidth = 900;
    using DetailFactory = std::function<QWidget *()>;

    explicit ListDetail(const QString &emptyHint, QWidget *parent = nullptr);

    // Removes every row (and closes nothing: a sheet already open stays).
    void clear();
    void addRow(const ListRow &row, DetailFactory detail);
    // Shows the detail of row `index` as a click on it does.
    void activate(int index);

    bool isWide() const { return m_wide; }
    QList<Pressable *> rows() const { return m_rows; }
    // The side pane (hidden while narrow) and the detail shown in it (nullptr before a choice).
    QWidget *pane() const { return m_pane; }
    QWidget *paneDetail() const { return m_paneDetail; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeFor(int width);

    QString m_hint;
    QBoxLayout *m_layout;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QWidget *m_pane;
    QWidget *m_paneDetail = nullptr;
    QList<Pressable *> m_rows;
    QList<DetailFactory> m_details;
    bool m_wide = false;
    int m_chosen = -1;
};

} // namespace kav::app
