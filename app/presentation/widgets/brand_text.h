#pragma once
// A label drawn in one of the brand's text styles (font, colour, letter spacing, line height).
#include "presentation/theme/brand.h"

#include <QLabel>

#include <functional>

namespace kav::app {

class BrandTextLabel : public QLabel {
    Q_OBJECT
public:
    explicit BrandTextLabel(const QString &text, const TextStyle &style, QWidget *parent = nullptr);
    explicit BrandTextLabel(QWidget *parent = nullptr);

    void setStyle(const TextStyle &style);
    // A style asked for now and again at every brightness change (it reads the inks in force).
    void setStyleFunction(std::function<TextStyle()> style);
    const TextStyle &textStyle() const { return m_style; }
    // Plain text only: the text is never interpreted as markup.
    void setPlainText(const QString &text);
    QString plainText() const { return m_text; }

protected:
    // Puts the style's colour back when a palette or style change (an ancestor's style sheet being
    // polished, a theme switch) replaced it.
    void changeEvent(QEvent *event) override;
    // A selectable label whose long runs got break points copies the text as given.
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    void render();
    void copySelection() const;

    TextStyle m_style;
    std::function<TextStyle()> m_styleFunction;
    bool m_followsBrightness = false;
    QString m_text;
    bool m_rendering = false;
    // The shown text carries break points that are not in m_text.
    bool m_broken = false;
};

} // namespace kav::app
