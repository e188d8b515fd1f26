#pragma once
// The link protection page: check a link, review past checks and their counters, manage the allow
// and block lists, look up a domain. It owns its own UrlProvider, created with the page and
// initialised when the page opens; the tabs show their content once the stored data is restored.
#include "models/api/link_models.h"
#include "presentation/widgets/glass_tab_page.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QLineEdit;
class QPushButton;

namespace kav::app {

class UrlProvider;

// "Check URL Safety": a link field and "Check URL". Enter in the field or the button hands the trimmed
// text to onCheck (nothing for an empty text); the field keeps its text.
class UrlInputWidget : public QWidget {
    Q_OBJECT
public:
    explicit UrlInputWidget(std::function<void(const QString &)> onCheck, QWidget *parent = nullptr);
    void setChecking(bool checking);
    QLineEdit *field() const { return m_field; }
    QPushButton *checkButton() const { return m_button; }

private:
    void handleCheck();
    std::function<void(const QString &)> m_onCheck;
    QLineEdit *m_field = nullptr;
    QPushButton *m_button = nullptr;
};

class UrlProtectionScreen : public QWidget {
    Q_OBJECT
public:
    explicit UrlProtectionScreen(QWidget *parent = nullptr);
    ~UrlProtectionScreen() override;

    UrlProvider &provider() const { return *m_provider; }
    bool isInitialized() const { return m_initialized; }
    GlassTabPage *page() const { return m_page; }
    UrlInputWidget *input() const { return m_input; }
    const std::optional<UrlReputationResult> &lastResult() const { return m_lastResult; }

    // The screen's actions, for the buttons and tests.
    QCoro::Task<> checkUrl(QString url);
    void setSearchQuery(const QString &text);
    void showListManagementSheet();
    QCoro::Task<> showDomainDetails(QString domain);

private:
    QCoro::Task<> initProvider();
    void buildPage();
    void rebuild();
    QWidget *buildHistoryTab();
    QWidget *buildStatsTab();
    QWidget *buildCheckExtras();
    void confirmClearHistory();

    UrlProvider *m_provider;
    QPointer<GlassTabPage> m_page;
    UrlInputWidget *m_input = nullptr;
    QWidget *m_checkExtras = nullptr;
    QWidget *m_historyBox = nullptr;
    QWidget *m_statsBox = nullptr;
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
    void rebuild();
    UrlProvider &m_provider;
    QLineEdit *m_field = nullptr;
    QPushButton *m_allowTab = nullptr;
    QPushButton *m_blockTab = nullptr;
    QPushButton *m_add = nullptr;
    QWidget *m_rows = nullptr;
    bool m_allowList = true;
};

} // namespace kav::app
