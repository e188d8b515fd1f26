#pragma once
// The icon widget of the application: a named drawing of the icon set, tinted to one colour and
// centred in a box of exactly `size` x `size`.
#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

namespace kav::app {

class DuotoneIcon : public QWidget {
    Q_OBJECT
public:
    // Without `color` the tint is the theme's icon colour, else the theme's ink.
    DuotoneIcon(const QString &iconName, qreal size, std::optional<QColor> color = std::nullopt,
                QWidget *parent = nullptr);

    QString iconName() const { return m_iconName; }
    void setIconName(const QString &iconName);
    qreal iconSize() const { return m_size; }
    void setIconSize(qreal size);
    std::optional<QColor> color() const { return m_color; }
    void setColor(std::optional<QColor> color);

    // The colour the icon is drawn in now.
    QColor effectiveColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_iconName;
    qreal m_size;
    std::optional<QColor> m_color;
};

} // namespace kav::app
