#pragma once
// The installed-app inventory in three tabs: the app list with the scan card and the filters, the
// risk sections and the statistics. The page holds nothing itself: it is rebuilt from the
// application's AppSecurityProvider whenever that changes, and every control calls the provider.
#include <QWidget>

class QMenu;
class QToolButton;
class QVBoxLayout;

namespace kav::app {

class AppSecurityProvider;
class GlassTabPage;

class AppSecurityScreen : public QWidget {
    Q_OBJECT
public:
    explicit AppSecurityScreen(AppSecurityProvider &provider, QWidget *parent = nullptr);

    GlassTabPage *tabPage() const { return m_page; }
    QMenu *sortMenu() const { return m_sortMenu; }
    // Rebuilds from the provider now (changes are otherwise picked up after the current event).
    void refresh();

    // " malware app" with the plural from 2: "1 malware app detected!", "3 malware apps detected!".
    static QString malwareBannerText(int count);

private:
    void buildApps();
    void buildRisks();
    void buildStats();
    void buildSortMenu();

    AppSecurityProvider &m_provider;
    GlassTabPage *m_page = nullptr;
    QMenu *m_sortMenu = nullptr;
    QVBoxLayout *m_apps = nullptr;
    QVBoxLayout *m_risks = nullptr;
    QVBoxLayout *m_stats = nullptr;
    bool m_refreshPending = false;
};

} // namespace kav::app
