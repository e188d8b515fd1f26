#pragma once
// The supply-chain page: the libraries of other makers inside the user's apps, as known
// vulnerabilities (CVEs), trackers by category and all libraries by category, under a summary header
// and with a control that starts a full app scan. It reads the application's SupplyChainProvider,
// rebuilds on every change and initialises the provider on every opening.
#include <QWidget>

class QVBoxLayout;

namespace kav::app {

class GlassTabPage;
class SupplyChainProvider;

class SupplyChainScreen : public QWidget {
    Q_OBJECT
public:
    explicit SupplyChainScreen(SupplyChainProvider &provider, QWidget *parent = nullptr);

    GlassTabPage *tabPage() const { return m_page; }
    // Medium haptic feedback, then a full app scan unless one runs.
    void startScan();
    // Rebuilds from the provider now (changes are otherwise picked up after the current event).
    void refresh();

    // "1 critical vulnerability alert", "5 critical vulnerability alerts".
    static QString alertBannerText(int alerts);

private:
    void buildHeader();
    void buildTabs();

    SupplyChainProvider &m_provider;
    GlassTabPage *m_page = nullptr;
    QVBoxLayout *m_header = nullptr;
    QVBoxLayout *m_cves = nullptr;
    QVBoxLayout *m_trackers = nullptr;
    QVBoxLayout *m_libraries = nullptr;
    bool m_refreshPending = false;
};

} // namespace kav::app
