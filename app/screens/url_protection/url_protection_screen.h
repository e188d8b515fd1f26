#pragma once
// The link protection page: check a link, review past checks and their counters, manage the allow
// and block lists, look up a domain. It owns its own UrlProvider, created with the page and
// initialised when the page opens; the tabs show their content once the stored data is restored.
#include "models/api/link_models.h"
#include "presentation/kit/feature_screen.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;

namespace kav::app {

class TintButton;
class UrlProvider;

// "Check URL Safety": a link field and "Check URL". Enter in the field or the button hands the trimmed
// text to onCheck (nothing for an empty text); the field keeps its text.
class UrlInputWidget : public QWidget {
    Q_OBJECT
public:
    explicit UrlInputWidget(std::function<void(const QString &)> onCheck, QWidget *parent = nullptr);
    void setChecking(bool checking);
    QLineEdit *field() const { return m_field; }
    TintButton *checkButton() const { return m_button; }

private:
    void handleCheck();
    std::function<void(const QString &)> m_onCheck;
    QLineEdit *m_field = nullptr;
    TintButton *m_button = nullptr;
};

class UrlProtectionScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit UrlProtectionScreen(QWidget *parent = nullptr);
    ~UrlProtectionScreen() override;

    UrlProvider &provider() const { return *m_provider; }
    // The stored data is restored and the tabs show it.
    bool isInitialized() const { return m_initialized; }
    UrlInputWidget *input() const { return m_input; }
    const std::optional<UrlReputationResult> &lastResult() const { return m_lastResult; }

    // The screen's actions, for the buttons and tests.
    QCoro::Task<> checkUrl(QString url);
    void setSearchQuery(const QString &text);
    void showListManagementSheet();
    QCoro::Task<> showDomainDetails(QString domain);

protected:
    void render() override;
    void searchChanged(const QString &text) override;

private:
    QCoro::Task<> initProvider();
    void renderCheck(Column &column);
    void renderHistory(Column &column);
    void renderStats(Column &column);
    QWidget *buildCheckExtras();
    void openDomain(const QString &domain);
    void confirmClearHistory();

    UrlProvider *m_provider;
    UrlInputWidget *m_input = nullptr;
    QWidget *m_checkExtras = nullptr;
    bool m_providerReady = false;
    bool m_initialized = false;
    std::optional<UrlReputationResult> m_lastResult;
    QString m_searchQuery;
};

// The allow and block lists in two tabs with one shared field: "Add" adds the field's text to the
// shown list and clears the field at once; each row removes its domain. Follows the provider.
class UrlListSheet : public QWidget {
    Q_OBJECT
public:
    explicit UrlListSheet(UrlProvider &provider, QWidget *parent = nullptr);
    QLineEdit *field() const { return m_field; }
    void showList(bool allowList);
    void addDomain();

private:
    // Rebuilds after the current event (a row's own button may have caused the change).
    void requestRebuild();
    void rebuild();
    UrlProvider &m_provider;
    QLineEdit *m_field = nullptr;
    TintButton *m_allowTab = nullptr;
    TintButton *m_blockTab = nullptr;
    TintButton *m_add = nullptr;
    QWidget *m_rows = nullptr;
    bool m_allowList = true;
    bool m_rebuildPending = false;
};

} // namespace kav::app
