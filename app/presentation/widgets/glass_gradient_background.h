#pragma once
// The background behind every route: the flat page base of the theme, the brand's two glows and, in
// the light theme only, the shading bands at the top and bottom. Glass panels inside it show this
// background blurred. The painting is cached per size, brightness and pixel ratio.
#include <QImage>
#include <QWidget>

#include <optional>

namespace kav::app {

class GlassGradientBackground : public QWidget {
    Q_OBJECT
public:
    // Dark or light as given; the owner passes the brightness of the theme in force.
    GlassGradientBackground(bool isDark, QWidget *child, QWidget *parent = nullptr);
    // Follows the theme in force for this widget.
    explicit GlassGradientBackground(QWidget *child = nullptr, QWidget *parent = nullptr);

    bool isDark() const;
    // A fixed brightness, or none to follow the theme.
    void setDark(std::optional<bool> isDark);

    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    std::optional<bool> m_isDark;
    QWidget *m_child = nullptr;
};

} // namespace kav::app
