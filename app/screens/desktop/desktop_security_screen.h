#pragma once
// The Windows host-security page (also the home shell's Scan tab): persistence entries with the scan
// and its report, the live connections, the browser extensions and the quarantine. A thin view over
// DesktopSecurityProvider; the shared state of the tabs lives here.
#include "presentation/kit/feature_screen.h"
#include "presentation/navigation/snack_bar.h"
#include "providers/desktop_security_provider.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

namespace kav::app {

class CodeSigningProvider;
class FirewallTab;
class HostFirewallProvider;

class DesktopSecurityScreen : public FeatureScreen {
    Q_OBJECT
public:
    // How far below the top of the home shell's tab area the embedded page starts.
    static constexpr int kEmbeddedTopOffset = 74;
    static inline const QString kNothingToExport = DesktopSecurityProvider::kNothingToExport;

    // The holders of the firewall and code-signing tabs; a tab whose holder is missing is left out.
    struct HostTabs {
        HostFirewallProvider *firewall = nullptr;
        CodeSigningProvider *codeSigning = nullptr;
    };

    // `embedded`: shown as the home shell's Scan tab (the page keeps the same behaviour either way).
    DesktopSecurityScreen(DesktopSecurityProvider &provider, bool embedded, QWidget *parent = nullptr);
    DesktopSecurityScreen(DesktopSecurityProvider &provider, HostTabs hostTabs, bool embedded,
                          QWidget *parent = nullptr);

    // The screen's actions (also reachable from its controls).
    QCoro::Task<> loadData();
    QCoro::Task<> runScan();
    void exportResults();
    // Opens the details sheet of `item`, as a tap on its card does.
    void showDetails(const PersistenceItem &item);

    // State, for tests.
    bool isLoading() const { return m_isLoading; }
    bool isScanning() const { return m_isScanning; }
    const std::optional<QString> &loadError() const { return m_error; }
    const QList<PersistenceItem> &persistenceItems() const { return m_persistenceItems; }
    QString lastMessage() const { return m_lastMessage; }
    // Finishes when the quarantine tab's list has been (re)loaded and drawn.
    QCoro::Task<> reloadQuarantine();

Q_SIGNALS:
    void messageShown(const QString &text);

protected:
    void showEvent(QShowEvent *event) override;
    void render() override;

private:
    void renderPersistence(Column &column);
    void renderNetwork(Column &column);
    void renderBrowser(Column &column);
    void renderQuarantine(Column &column);
    // Empties `column` at once; its widgets are deleted later (the click that asked may be theirs).
    static void empty(Column &column);
    void showMessage(const QString &text, const QColor &background,
                     std::optional<SnackBarAction> action = std::nullopt);
    // Lists a scan's items in place of the backend's.
    void showScanned(const QList<DesktopPersistenceItem> &items);
    QCoro::Task<> quarantine(PersistenceItem item);
    QCoro::Task<> restore(QuarantinedItem item);
    QCoro::Task<> remove(QuarantinedItem item);
    QCoro::Task<> start();

    DesktopSecurityProvider &m_provider;
    FirewallTab *m_firewallTab = nullptr;
    int m_networkIndex = 0;
    int m_browserIndex = 0;
    int m_quarantineIndex = 0;

    bool m_started = false;
    bool m_isLoading = false;
    bool m_isScanning = false;
    std::optional<QString> m_error;
    QList<PersistenceItem> m_persistenceItems;
    bool m_listFromScan = false;
    // The list holds an answer, the backend's or a scan's; until then it has no counts to show.
    bool m_listKnown = false;
    QList<QuarantinedItem> m_quarantined;
    int m_quarantineLoad = 0;
    QString m_lastMessage;
};

// The quarantine folder as the Quarantine tab shows it ("~" when no home folder is set).
QString quarantineLocationText();

} // namespace kav::app
