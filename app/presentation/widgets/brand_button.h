#pragma once
// The brand push button: three looks (lime primary, glass secondary, red destructive), hover and
// press looks, a busy state showing a spinner, and a disabled state. The button is disabled when it
// has no action or while it is busy; a disabled button ignores taps.
//
// The action runs on release over the button; a press that ends away from it is cancelled.
#include <QColor>
#include <QMarginsF>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QTimer;
class QVariantAnimation;

namespace kav::app {

class GlassShadowCaster;
class GlassSurface;

enum class BrandButtonVariant { primary, secondary, destructive };

class BrandButton : public QWidget {
    Q_OBJECT
public:
    static constexpr double kRadius = 14;
    static constexpr int kMinHeight = 44;
    static constexpr int kAnimationMs = 120;
    static QMarginsF defaultPadding() { return {24, 15, 24, 15}; }
    static constexpr double kIconSize = 20;
    static constexpr double kIconGap = 8;

    // `expand`: take the full width of the parent (true) or be as wide as the content (false).
    ~BrandButton() override;

    BrandButton(const QString &label, std::function<void()> onPressed, BrandButtonVariant variant,
                bool expand, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    void setLabel(const QString &label);
    // An icon (by name) before the label, drawn in the label's colour; none when empty.
    QString icon() const { return m_icon; }
    void setIcon(const QString &name);
    // An empty action disables the button.
    void setOnPressed(std::function<void()> onPressed);
    bool hasAction() const { return static_cast<bool>(m_onPressed); }
    BrandButtonVariant variant() const { return m_variant; }
    void setVariant(BrandButtonVariant variant);
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading);
    bool expands() const { return m_expand; }
    void setExpand(bool expand);
    QMarginsF padding() const { return m_padding; }
    void setPadding(const QMarginsF &padding);

    // Without an action, or while loading.
    bool isDisabledState() const { return !m_onPressed || m_loading; }
    bool isHovered() const { return m_hovered; }
    bool isPressed() const { return m_pressed; }

    // The colours for the current state (the fill animates toward fillColor()).
    QColor fillColor() const;
    QColor labelColor() const;
    // Whether the current look has a shadow (primary and destructive while enabled).
    bool hasShadow() const;
    // The veil of a secondary button over its glass (transparent when there is none).
    QColor veilColor() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // After the action ran for a tap.
    void activated();

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Runs the action and reports it (the action may delete this button).
    void runAction();
    void updateShadow();
    void refresh(bool animate);
    void updateCursor();
    void updateSpinner();
    QFont labelFont() const;

    QString m_label;
    QString m_icon;
    std::function<void()> m_onPressed;
    BrandButtonVariant m_variant;
    bool m_expand;
    bool m_loading = false;
    QMarginsF m_padding = defaultPadding();
    bool m_hovered = false;
    bool m_pressed = false;

    QColor m_shownFill;
    QVariantAnimation *m_fillAnimation = nullptr;
    GlassShadowCaster *m_shadow = nullptr;
    std::unique_ptr<GlassSurface> m_glass;
    QTimer *m_spinTimer = nullptr;
    int m_spinAngle = 0;
};

} // namespace kav::app
