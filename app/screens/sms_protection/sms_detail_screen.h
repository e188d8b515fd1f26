#pragma once
// One message of the SMS inbox: sender, text, and the verdict with its parts, or the offer to analyse
// it; block or unblock the sender, report a wrong verdict, delete the message.
#include "models/sms_inbox.h"

#include <QCoro/QCoroTask>
#include <QWidget>

namespace kav::app {

class SmsProvider;

class SmsDetailScreen : public QWidget {
    Q_OBJECT
public:
    SmsDetailScreen(SmsMessage message, SmsProvider &provider, QWidget *parent = nullptr);

    const SmsMessage &message() const { return m_message; }
    QCoro::Task<> analyze();
    QCoro::Task<> reportFalsePositive();
    QCoro::Task<> deleteMessage();
    void toggleBlock();

private:
    void onProviderChanged();
    void rebuild();

    SmsMessage m_message;
    SmsProvider &m_provider;
    QWidget *m_body = nullptr;
    bool m_isAnalyzing = false;
};

} // namespace kav::app
