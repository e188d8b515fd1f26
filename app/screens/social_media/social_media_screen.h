#pragma once
// The social media monitor page: a username presence scan that the backend answers (Username), the
// accounts watched on this device (Accounts), and the impersonation, privacy and exposure views,
// which say plainly that no analysis source is connected rather than show a made-up result. It reads
// the application's SocialMediaProvider and initialises it on every opening.
#include "models/social/social_models.h"
#include "presentation/kit/feature_screen.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class QLineEdit;

namespace kav::app {

class SocialMediaProvider;
class TintButton;

class SocialMediaScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit SocialMediaScreen(SocialMediaProvider &provider, QWidget *parent = nullptr);
    ~SocialMediaScreen() override;

    // A page that finds the application's provider once the navigator has taken it in.
    static QWidget *createPage();

    QLineEdit *usernameField() const { return m_usernameField; }
    QWidget *scanButton() const;
    // The username scan of the field's trimmed text (nothing for an empty one).
    void runUsernameScan();
    // The add-account sheet, its platform set back to Twitter/X and its field emptied.
    void openAddSheet();
    SocialPlatform selectedPlatform() const { return m_selectedPlatform; }

protected:
    void render() override;

private:
    void renderHeader();
    void renderUsernameResults();
    void renderAccounts(Column &column);
    void renderUnavailable(Column &column, const QString &feature, const QString &reason);
    void renderExposure(Column &column);
    QWidget *presenceCard(const UsernamePresence &entry);
    QWidget *accountCard(const SocialAccount &account);
    void openProfile(const QString &url);
    QWidget *buildAddSheet();
    static QCoro::Task<> addFromSheet(QPointer<SocialMediaScreen> self, QPointer<QWidget> sheet,
                                      SocialPlatform platform, QString username);

    SocialMediaProvider &m_provider;
    QWidget *m_header = nullptr;
    QWidget *m_refreshAction = nullptr;
    QWidget *m_stopAction = nullptr;
    QLineEdit *m_usernameField = nullptr;
    TintButton *m_scanButton = nullptr;
    QWidget *m_usernameResults = nullptr;
    SocialPlatform m_selectedPlatform = SocialPlatform::twitter;
    QLineEdit *m_sheetField = nullptr;
    QList<QPair<SocialPlatform, TintButton *>> m_sheetChips;
    QPointer<TintButton> m_addButton;
};

} // namespace kav::app
