#pragma once
// The views of the dark-web monitor's screen: the e-mail and password check forms, the two result
// cards, the cards of a breach, a breach alert and a monitored asset, the statistics panel, and the
// severity and data-class tags. Each is built from what it is handed; actions are callbacks.
#include "models/api/exposure_models.h"
#include "models/exposure/darkweb_models.h"

#include <QDateTime>
#include <QWidget>

#include <functional>

class QLineEdit;

namespace kav::app {

class FormField;
class TintButton;

// One e-mail field ("Enter email address") and "Check for Breaches". The button or Enter in the field
// validates ("Please enter an email", "Please enter a valid email") and hands the trimmed address on.
class EmailCheckInput : public QWidget {
    Q_OBJECT
public:
    explicit EmailCheckInput(std::function<void(const QString &)> onCheck, QWidget *parent = nullptr);

    // While busy the button is disabled and reads "Checking..." (Enter still submits).
    void setBusy(bool busy);
    void submit();
    FormField *field() const { return m_field; }
    TintButton *button() const { return m_button; }

private:
    std::function<void(const QString &)> m_onCheck;
    FormField *m_field;
    TintButton *m_button;
};

// One hidden password field ("Enter password to check") with a button that shows it, the note that the
// password is never sent, and "Check Password". A non-empty text is handed on exactly as typed.
class PasswordCheckInput : public QWidget {
    Q_OBJECT
public:
    explicit PasswordCheckInput(std::function<void(const QString &)> onCheck, QWidget *parent = nullptr);

    void setBusy(bool busy);
    void submit();
    QLineEdit *edit() const { return m_edit; }
    TintButton *button() const { return m_button; }
    bool isObscured() const;

private:
    std::function<void(const QString &)> m_onCheck;
    QLineEdit *m_edit;
    TintButton *m_button;
};

QWidget *breachCheckResultCard(const BreachCheckResult &result);
QWidget *passwordCheckResultCard(const PasswordBreachResult &result);
// A known breach; tappable.
QWidget *breachInfoCard(const BreachInfo &breach, std::function<void()> onTap);
// One breach alert as of `now`: tapping the card runs `onTap`, its close button `onDismiss`.
QWidget *breachAlertCard(const BreachAlert &alert, const QDateTime &now, std::function<void()> onTap,
                         std::function<void()> onDismiss);
// One monitored asset with its pause or resume and remove buttons.
QWidget *monitoredAssetCard(const darkweb::MonitoredAsset &asset, const QDateTime &now,
                            std::function<void()> onTap, std::function<void()> onToggle,
                            std::function<void()> onDelete);
QWidget *darkWebStatsCard(const darkweb::DarkWebStats &stats);
// The colour of an alert's severity.
QColor severityColour(SeverityLevel severity);
QWidget *severityTag(SeverityLevel severity);
QWidget *dataClassTag(const QString &dataClass);
// The icon of an asset kind.
QString assetTypeIcon(darkweb::AssetType type);

} // namespace kav::app
