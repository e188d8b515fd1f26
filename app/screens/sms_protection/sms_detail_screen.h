#pragma once
// One message of the SMS inbox: sender, text, and the verdict with its parts, or the offer to analyse
// it; block or unblock the sender, report a wrong verdict, delete the message.
#include "models/sms_inbox.h"
#include "presentation/kit/feature_screen.h"

#include <QCoro/QCoroTask>

namespace kav::app {

class SmsProvider;

class SmsDetailScreen : public FeatureScreen {
    Q_OBJECT
public:
    SmsDetailScreen(SmsMessage message, SmsProvider &provider, QWidget *parent = nullptr);

    // When the message came, by whole 24-hour periods before `now`: "Today at 09:05", "Yesterday at
    // 09:05", a weekday ("Sat at 09:05") within the week (and for a time more than a day ahead), then
    // "7/3/2026 at 09:05".
    static QString timeText(const QDateTime &received, const QDateTime &now);

    const SmsMessage &message() const { return m_message; }
    QCoro::Task<> analyze();
    QCoro::Task<> reportFalsePositive();
    QCoro::Task<> deleteMessage();
    void toggleBlock();

protected:
    void render() override;

private:
    QWidget *senderCard(bool blocked);
    QWidget *messageCard();
    QWidget *verdictPart(bool blocked);
    QWidget *actionRows(bool blocked);

    SmsMessage m_message;
    SmsProvider &m_provider;
    bool m_isAnalyzing = false;
    QString m_focusName; // the control to give the focus back to once a rebuild brings it again
};

} // namespace kav::app
