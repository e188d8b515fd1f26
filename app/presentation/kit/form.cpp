#include "presentation/kit/form.h"

#include "core/error_text.h"
#include "presentation/kit/layout.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/kit.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace kav::app {

namespace {

QWidget *dangerLine()
{
    QWidget *line = text({}, TextRole::label, Ink::danger);
    setShown(line, false);
    return line;
}

void setMessage(QWidget *line, const QString &message)
{
    static_cast<BrandTextLabel *>(line)->setPlainText(message);
    setShown(line, !message.isEmpty());
}

} // namespace

FormField::FormField(const QString &label, const QString &placeholder, Validator validator, QWidget *parent)
    : QWidget(parent), m_validator(std::move(validator)), m_edit(new QLineEdit), m_message(dangerLine())
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_edit->setPlaceholderText(placeholder);
    m_edit->setAccessibleName(label);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::xs);
    layout->addWidget(text(label, TextRole::strong, Ink::normal, Wrap::oneLine));
    layout->addWidget(m_edit);
    layout->addWidget(m_message);
    // A message goes once the value is edited again.
    connect(m_edit, &QLineEdit::textEdited, this, [this] {
        if (!m_error.isEmpty())
            validate();
    });
}

QString FormField::value() const
{
    return m_edit->text();
}

void FormField::setValue(const QString &value)
{
    m_edit->setText(value);
}

bool FormField::validate()
{
    setError(m_validator ? m_validator(value()) : QString());
    return m_error.isEmpty();
}

void FormField::setError(const QString &message)
{
    m_error = message;
    setMessage(m_message, message);
}

Form::Form(const QString &submitLabel, Submit submit, std::function<void()> onSuccess,
           const QString &failurePrefix, QWidget *parent)
    : QWidget(parent), m_submit(std::move(submit)), m_onSuccess(std::move(onSuccess)),
      m_failurePrefix(failurePrefix), m_fieldsLayout(new QVBoxLayout), m_message(dangerLine())
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_button = new BrandButton(
        submitLabel, [this] { this->submit(); }, BrandButtonVariant::primary, true);
    m_button->setObjectName(QStringLiteral("formSubmit"));
    m_button->setAccessibleName(submitLabel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::lg);
    m_fieldsLayout->setContentsMargins(0, 0, 0, 0);
    m_fieldsLayout->setSpacing(Space::md);
    layout->addLayout(m_fieldsLayout);
    layout->addWidget(m_message);
    layout->addWidget(m_button);
}

FormField *Form::addField(FormField *field)
{
    if (!m_fields.isEmpty()) {
        QLineEdit *previous = m_fields.last()->edit();
        disconnect(previous, &QLineEdit::returnPressed, this, nullptr);
        setTabOrder(previous, field->edit());
        connect(previous, &QLineEdit::returnPressed, field->edit(),
                [field] { field->edit()->setFocus(Qt::TabFocusReason); });
    }
    setTabOrder(field->edit(), m_button);
    connect(field->edit(), &QLineEdit::returnPressed, this, &Form::submit);
    m_fieldsLayout->addWidget(field);
    m_fields << field;
    return field;
}

void Form::submit()
{
    if (m_running)
        return;
    bool valid = true;
    for (FormField *field : std::as_const(m_fields))
        valid = field->validate() && valid;
    if (!valid)
        return;
    m_running = true;
    m_messageText.clear();
    setMessage(m_message, {});
    m_button->setLoading(true);
    startDetached(run(QPointer<Form>(this), m_submit), "Form.submit");
}

QCoro::Task<> Form::run(QPointer<Form> self, Submit submit)
{
    std::exception_ptr failure;
    try {
        co_await submit();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self)
        self->finish(failure);
}

void Form::finish(std::exception_ptr failure)
{
    m_running = false;
    m_button->setLoading(false);
    if (failure) {
        m_messageText = m_failurePrefix + errorText(failure);
        setMessage(m_message, m_messageText);
        Q_EMIT finished(false);
        return;
    }
    Q_EMIT finished(true);
    if (m_onSuccess)
        m_onSuccess();
}

} // namespace kav::app
