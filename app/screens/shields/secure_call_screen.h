#pragma once
// "Secure call": runs the device posture check for private calls when it opens and shows the verdict,
// a button to check again, every check sorted by urgency, and what no app can do.
#include "services/security/secure_call_check.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

namespace kav::app {

class BrandButton;

class SecureCallScreen : public QWidget {
    Q_OBJECT
public:
    explicit SecureCallScreen(SecureCallCheck check = SecureCallCheck(), QWidget *parent = nullptr);

    static QString headline(const SecureCallPosture &posture);
    static QString subline(const SecureCallPosture &posture);
    // The sort rank of an item: high warnings first, unavailable checks last.
    static int priority(const SecureCallCheckItem &item);
    // Up to three findings joined by "   ·   ", then "   ·   +N more".
    static QString findingsText(const QStringList &findings);
    // The items in the order the screen lists them.
    static QList<SecureCallCheckItem> sorted(const SecureCallPosture &posture);

    bool isRunning() const { return m_running; }
    const std::optional<SecureCallPosture> &posture() const { return m_posture; }
    QCoro::Task<> runCheck();

private:
    void render();

    SecureCallCheck m_check;
    QWidget *m_holder;
    QWidget *m_current = nullptr;
    std::optional<SecureCallPosture> m_posture;
    bool m_running = true;
};

} // namespace kav::app
