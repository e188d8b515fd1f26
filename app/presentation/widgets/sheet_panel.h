#pragma once
// The standard content of an action sheet: a surface panel with rounded top corners holding a title
// row (optional leading graphic), a body that scrolls when the sheet has too little room, and one or
// two buttons. SheetFrame is the panel without buttons, shared with the confirmation sheet.
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QPushButton;
class QScrollArea;

namespace kav::app {

class BrandButton;
class BrandTextLabel;

// Surface panel: top corners of radius 26, insets 22 x 20, title row, 14 px, body (scrolled when
// too tall), 22 px, button row (filled by the subclass).
class SheetFrame : public QWidget {
    Q_OBJECT
public:
    static constexpr double kTopRadius = 26;
    static constexpr int kHorizontalInset = 22;
    static constexpr int kVerticalInset = 20;
    static constexpr int kTitleSize = 21;
    static constexpr int kLeadingGap = 10;
    static constexpr int kTitleGap = 14;
    static constexpr int kButtonsGap = 22;
    static constexpr int kButtonSpacing = 12;

    SheetFrame(const QString &title, QWidget *leading, QWidget *body, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    QWidget *leading() const { return m_leading; }
    QWidget *body() const { return m_body; }
    BrandTextLabel *titleLabel() const { return m_titleLabel; }
    QScrollArea *scrollArea() const { return m_scroll; }

    // A text button (no fill) for cancel-like actions.
    static QPushButton *makeTextButton(const QString &label, QWidget *parent);
    // Puts `button` (taken over) at the end of the button row under the body: it stays whole in view
    // while the body scrolls.
    void addButton(QWidget *button);

protected:
    QHBoxLayout *buttonRow() const { return m_buttonRow; }
    // Pops the route this panel lies in, when there is one, with `value`.
    void closeSheet(std::optional<QVariant> value = std::nullopt);

    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Re-reads the inks of the theme in force.
    virtual void refreshInks();

private:
    QString m_title;
    QWidget *m_leading;
    QWidget *m_body;
    BrandTextLabel *m_titleLabel = nullptr;
    QScrollArea *m_scroll = nullptr;
    QHBoxLayout *m_buttonRow = nullptr;
};

struct SheetPanelArgs {
    QString title;
    // Graphic before the title (an icon, a logo); optional.
    QWidget *leading = nullptr;
    QWidget *body = nullptr;
    QString primaryLabel;
    // Runs after the sheet has closed from the main button.
    std::function<void()> onPrimary;
    // When given, a second button that only closes the sheet.
    std::optional<QString> secondaryLabel;
    // The main button is the red danger button.
    bool destructive = false;
};

class SheetPanel : public SheetFrame {
    Q_OBJECT
public:
    explicit SheetPanel(SheetPanelArgs args, QWidget *parent = nullptr);

    bool isDestructive() const { return m_destructive; }
    // The main button: a BrandButton, or the red elevated QPushButton when destructive.
    QWidget *primaryButton() const { return m_primary; }
    QPushButton *secondaryButton() const { return m_secondary; }

protected:
    void refreshInks() override;

private:
    void primaryPressed();

    std::function<void()> m_onPrimary;
    bool m_destructive;
    QWidget *m_primary = nullptr;
    QPushButton *m_secondary = nullptr;
};

} // namespace kav::app
