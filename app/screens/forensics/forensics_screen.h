#pragma once
// The forensic analysis page: start an analysis and read its result (Analyze), the runs of this
// session (History) and the backend's indicator database counts (IOCs). It reads the application's
// ForensicsProvider, renders again on every change and fetches the counts again on every opening.
#include "presentation/kit/feature_screen.h"

namespace kav::app {

class ForensicsProvider;
struct ForensicAnalysisResult;

class ForensicsScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit ForensicsScreen(ForensicsProvider &provider, QWidget *parent = nullptr);

    // The text of the result card's "View all" button ("" when it has none).
    QString viewAllText() const { return m_viewAllText; }
    // Opens the findings sheet of `result`.
    void showFindings(const ForensicAnalysisResult &result);

protected:
    void render() override;

private:
    void renderAnalyze(Column &column);
    void renderHistory(Column &column);
    void renderIocs(Column &column);
    QWidget *resultCard(const ForensicAnalysisResult &result);
    void showInfo();

    ForensicsProvider &m_provider;
    QString m_viewAllText;
};

} // namespace kav::app
