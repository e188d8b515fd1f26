#pragma once
// The confirmation sheet put in front of destructive actions: a sheet panel with a title, a body,
// a "Cancel" text button and a confirm button. The sheet is as tall as its content.
#include "presentation/widgets/sheet_panel.h"

#include <QCoro/QCoroTask>
#include <QString>

namespace kav::app {

class BrandButton;

struct ConfirmSheetArgs {
    QString title;
    // The usual body: a text in the muted ink (14.5 px, line height 1.45). Ignored when bodyWidget
    // is given.
    QString message;
    QWidget *bodyWidget = nullptr;
    // Graphic before the title; optional.
    QWidget *leading = nullptr;
    QString confirmLabel;
    QString cancelLabel = QStringLiteral("Cancel");
    // The confirm button is the destructive BrandButton (true) or the primary one.
    bool destructive = true;
};

// The sheet's content: "Cancel" closes the route with false, the confirm button with true.
class ConfirmSheet : public SheetFrame {
    Q_OBJECT
public:
    explicit ConfirmSheet(ConfirmSheetArgs args, QWidget *parent = nullptr);

    QPushButton *cancelButton() const { return m_cancel; }
    BrandButton *confirmButton() const { return m_confirm; }

    // The body text style callers use for a plain message.
    static QWidget *messageBody(const QString &message, QWidget *context);

protected:
    void refreshInks() override;

private:
    QPushButton *m_cancel = nullptr;
    BrandButton *m_confirm = nullptr;
    bool m_plainMessage = false;
};

// Opens the confirmation sheet on the navigator of `context` and completes with true only when the
// user confirmed; cancel, a dismissed sheet and a missing navigator give false.
QCoro::Task<bool> showConfirmSheet(const QWidget *context, ConfirmSheetArgs args);

} // namespace kav::app
