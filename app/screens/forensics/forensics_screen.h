#pragma once
// The forensic analysis page: start an analysis and read its result (Analyze), the runs of this
// session (History) and the backend's indicator database counts (IOCs). It reads the application's
// ForensicsProvider, rebuilds on every change and fetches the counts again on every opening.
#include <QWidget>

class QVBoxLayout;

namespace kav::app {

class ForensicsProvider;
class GlassTabPage;
struct ForensicAnalysisResult;

class ForensicsScreen : public QWidget {
    Q_OBJECT
public:
    explicit ForensicsScreen(ForensicsProvider &provider, QWidget *parent = nullptr);

    GlassTabPage *tabPage() const { return m_page; }
    // The text of the result card's "View all" button ("" when it has none).
    QString viewAllText() const { return m_viewAllText; }
    // Opens the findings sheet of `result`.
    void showFindings(const ForensicAnalysisResult &result);

private:
public:
    // Rebuilds the tabs from the provider now (changes are otherwise picked up after the current event).
    void refresh();

private:
    void buildAnalyzeTab();
    void buildHistoryTab();
    void buildIocTab();
    QWidget *resultCard(const ForensicAnalysisResult &result);
    void showInfo();

    ForensicsProvider &m_provider;
    GlassTabPage *m_page = nullptr;
    QVBoxLayout *m_analyze = nullptr;
    QVBoxLayout *m_history = nullptr;
    QVBoxLayout *m_iocs = nullptr;
    QString m_viewAllText;
    bool m_refreshPending = false;
};

} // namespace kav::app
