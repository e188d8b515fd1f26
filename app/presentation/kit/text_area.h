#pragma once
// The kit's field for several lines of plain text: the look of the theme's line edits (the input fill,
// the rounded border that shows hover, focus and errors, the same padding) around a plain-text edit
// without a frame of its own, `lines` lines high. Tab moves the focus on instead of typing a tab.
#include <QPlainTextEdit>

namespace kav::app {

class TextArea : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TextArea(int lines = 5, QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitLines();

    int m_lines;
};

} // namespace kav::app
