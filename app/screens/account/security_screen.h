#pragma once
// "Account security": the passkeys of the signed-in account (list, add, rename, delete) and the
// deletion of the account. The screen keeps its own list and working flag, loads when it opens and
// after every change it makes, and only the newest load shows its result.
#include "models/account/account_models.h"
#include "presentation/kit/feature_screen.h"

#include <QList>
#include <QString>

#include <optional>

namespace kav::app {

class AccountProvider;
class StateView;
class TintButton;

class SecurityScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit SecurityScreen(AccountProvider &account, QWidget *parent = nullptr);

    // Newest first; a passkey without a creation time after every dated one.
    static QList<PasskeyInfo> sortedNewestFirst(QList<PasskeyInfo> passkeys);
    // "Added Mar 4, 2025 · last used Mar 5, 2025", "never used", " · synced" when backed up.
    static QString datesLine(const PasskeyInfo &passkey);
    // The confirmation's text for deleting `passkey` out of `list`.
    static QString deleteMessage(const PasskeyInfo &passkey, const QList<PasskeyInfo> &list);
    // The load error's text for a failure of the listing.
    static QString loadErrorText(std::exception_ptr failure);

    const std::optional<QList<PasskeyInfo>> &passkeys() const { return m_passkeys; }
    StateView *passkeyView() const { return m_view; }
    bool isWorking() const { return m_working; }

    QCoro::Task<> reload();

protected:
    void render() override;

private:
    QCoro::Task<> addPasskey();
    QCoro::Task<> renamePasskey(PasskeyInfo passkey);
    QCoro::Task<> deletePasskey(PasskeyInfo passkey);
    QCoro::Task<> deleteAccount();
    QWidget *passkeyRow(const PasskeyInfo &passkey, bool mostRecent);
    void snack(const QString &text);

    AccountProvider &m_account;
    StateView *m_view = nullptr;
    TintButton *m_add = nullptr;
    QWidget *m_unsupported = nullptr;
    QWidget *m_deleteEntry = nullptr;
    std::optional<QList<PasskeyInfo>> m_passkeys;
    std::optional<QString> m_loadError;
    bool m_available = false;
    bool m_working = false;
    int m_generation = 0;
};

} // namespace kav::app
