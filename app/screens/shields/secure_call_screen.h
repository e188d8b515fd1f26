#pragma once
// "Secure call": runs the device posture check for private calls when it opens and shows the verdict,
// a button to check again, every check sorted by urgency, and what no app can do.
#include "presentation/kit/feature_screen.h"
#include "services/security/secure_call_check.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace kav::app {

class SecureCallScreen : public FeatureScreen {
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

    // True while a check runs and until the screen shows its result.
    bool isRunning() const { return m_running || m_resultPending; }
    const std::optional<SecureCallPosture> &posture() const { return m_posture; }
    QCoro::Task<> runCheck();

protected:
    void render() override;

private:
    SecureCallCheck m_check;
    std::optional<SecureCallPosture> m_posture;
    bool m_running = true;
    bool m_resultPending = false; // a result came that render() has not shown yet
};

} // namespace kav::app
