#pragma once
// The analyst's indicator workbench: Browse (the backend's indicators with a type filter, the header
// search, three counters and a details sheet each), Check (values, one per line, checked in one
// request, and four quick checks) and History (the verdicts of this visit, newest first). Its header
// opens the intelligence sources page. It owns its provider, so leaving it discards everything.
#include "presentation/kit/feature_screen.h"

#include <functional>

namespace kav::app {

class IntelligenceCoreProvider;
class TextArea;
class TintButton;
struct ThreatIndicator;

// The pushed page (no form), the home shell's Intel tab (`homeTab`, its back button the home icon
// running `onHome`), or the page inside the shell's content area (`embedded`, without a header;
// ignored with `homeTab`).
struct IntelligenceCoreForm {
    bool embedded = false;
    bool homeTab = false;
    std::function<void()> onHome;
};

class IntelligenceCoreScreen : public FeatureScreen {
    Q_OBJECT
public:
    using Form = IntelligenceCoreForm;

    explicit IntelligenceCoreScreen(Form form = {}, QWidget *parent = nullptr);

    IntelligenceCoreProvider &provider() const { return *m_provider; }
    TextArea *checkInput() const { return m_input; }
    // Checks what the Check tab's input holds (as its button does); the input is cleared once sent.
    void checkInput(const QString &replacement);
    void runCheck();
    void showIndicatorDetails(const ThreatIndicator &indicator);
    void showQuickCheck(const QString &label);
    void openSources();

protected:
    void render() override;
    void searchChanged(const QString &text) override;

private:
    void renderBrowse(Column &column);
    void buildCheck(Column &column);
    void renderCheckButton();
    void renderHistory(Column &column);

    IntelligenceCoreProvider *m_provider;
    QWidget *m_refresh = nullptr;
    TextArea *m_input = nullptr;
    TintButton *m_checkButton = nullptr;
};

} // namespace kav::app
