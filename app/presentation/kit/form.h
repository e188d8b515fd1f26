#pragma once
// Forms of the kit: fields (a label, a line edit styled by the theme, and the validation message in
// the danger ink under it) and a form that checks them and binds its submit button to an action.
// Focus runs field to field and then to the button; Enter in the last field submits.
#include "core/async.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>

class QLineEdit;
class QVBoxLayout;

namespace kav::app {

class BrandButton;

class FormField : public QWidget {
    Q_OBJECT
public:
    // Returns the message to show for a value, or "" when the value is fine.
    using Validator = std::function<QString(const QString &)>;

    FormField(const QString &label, const QString &placeholder = {}, Validator validator = {},
              QWidget *parent = nullptr);

    QString value() const;
    void setValue(const QString &value);
    QLineEdit *edit() const { return m_edit; }
    // Checks the value and shows (or hides) the message; true when it is fine.
    bool validate();
    // The message shown now ("" when none).
    QString error() const { return m_error; }
    void setError(const QString &message);

private:
    Validator m_validator;
    QLineEdit *m_edit;
    QWidget *m_message;
    QString m_error;
};

class Form : public QWidget {
    Q_OBJECT
public:
    using Submit = std::function<QCoro::Task<>()>;

    // `submit` runs once every field is valid; the button is disabled while it runs. A failure is shown
    // as the form's message (`failurePrefix` + its text); `onSuccess` runs after it completes.
    Form(const QString &submitLabel, Submit submit, std::function<void()> onSuccess = {},
         const QString &failurePrefix = {}, QWidget *parent = nullptr);

    // Appends a field (taken over) and chains the focus through it.
    FormField *addField(FormField *field);
    QList<FormField *> fields() const { return m_fields; }
    BrandButton *submitButton() const { return m_button; }
    bool isRunning() const { return m_running; }
    // The form's own message (a failure of the action), "" when none.
    QString message() const { return m_messageText; }
    // Validates and, when every field is fine, starts the action.
    void submit();

Q_SIGNALS:
    void finished(bool success);

private:
    static QCoro::Task<> run(QPointer<Form> self, Submit submit);
    void finish(std::exception_ptr failure);

    Submit m_submit;
    std::function<void()> m_onSuccess;
    QString m_failurePrefix;
    QVBoxLayout *m_fieldsLayout;
    QList<FormField *> m_fields;
    QWidget *m_message;
    QString m_messageText;
    BrandButton *m_button;
    bool m_running = false;
};

} // namespace kav::app
