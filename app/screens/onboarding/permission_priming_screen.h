#pragma once
// The first-run screen that asks for the permissions of the first checkup one step at a time: each
// step explains itself and offers Allow and Skip. "Skip for now" or "Run my first check" (once every
// core step is decided) ends priming: "permissions_primed" is written and `onFinished` is called.
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QVBoxLayout;

namespace kav::app {

class BrandButton;
class BrandTextLabel;
class TextLinkButton;

struct PrimingStep {
    QString id; // the dispatch key: "notifications", "sms", "location", "usage_access", "accessibility"
    QString icon;
    QString title;
    QString body;
    QString actionLabel;
    bool opensSettings = false; // finished in the system settings (an advanced step)
};

// notAvailable: the step's permission does not exist on this system (decided, nothing to ask).
enum class PrimingStepState { idle, requesting, granted, skipped, openedSettings, notAvailable };

// The request behind each step; each answers whether the permission is granted now.
struct PrimingRequests {
    std::function<QCoro::Task<bool>()> requestNotifications;
    std::function<QCoro::Task<bool>()> requestSms;
    std::function<QCoro::Task<bool>()> requestLocation;
    std::function<QCoro::Task<bool>()> requestUsageAccess;
    std::function<QCoro::Task<bool>()> requestAccessibility;
    // Whether the step's permission exists on this system (asked once, as the screen opens); empty:
    // every step's does.
    std::function<QCoro::Task<bool>(QString stepId)> available;

    // The real requests: the notification service and the permission plug-in, and a special-permissions
    // manager of their own for the two special accesses.
    static PrimingRequests production();
};

class PrimingStepCard;

class PermissionPrimingScreen : public QWidget {
    Q_OBJECT
public:
    // The steps of this platform.
    static const QList<PrimingStep> &platformSteps();

    explicit PermissionPrimingScreen(std::function<void()> onFinished, QWidget *parent = nullptr);
    // With other requests and steps (tests).
    PermissionPrimingScreen(std::function<void()> onFinished, PrimingRequests requests,
                            QList<PrimingStep> steps, QWidget *parent = nullptr);
    ~PermissionPrimingScreen() override;

    PrimingStepState stateOf(const QString &stepId) const;
    bool allCoreDecided() const;
    bool isFinishing() const { return m_finishing; }

    // The footer line while core steps are undecided ("1 of 2 decided · change anytime in Settings").
    QString progressText() const;

private:
    void build();
    void allow(const PrimingStep &step);
    QCoro::Task<> runAllow(PrimingStep step);
    QCoro::Task<> checkAvailable(PrimingStep step);
    void skip(const PrimingStep &step);
    void finish();
    QCoro::Task<bool> dispatch(const PrimingStep &step);
    PrimingRequests &requests();
    void setState(const PrimingStep &step, PrimingStepState state);
    void refreshFooter();
    QList<PrimingStep> coreSteps() const;
    QList<PrimingStep> advancedSteps() const;

    std::function<void()> m_onFinished;
    std::unique_ptr<PrimingRequests> m_requests;
    QList<PrimingStep> m_steps;
    QHash<QString, PrimingStepState> m_states;
    bool m_finishing = false;

    QHash<QString, PrimingStepCard *> m_cards;
    BrandButton *m_runButton = nullptr;
    BrandTextLabel *m_progress = nullptr;
};

} // namespace kav::app
