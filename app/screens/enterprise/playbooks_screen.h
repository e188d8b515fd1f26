#pragma once
// The Playbooks page: the response playbooks configured on the server and their runs; a playbook is
// switched on or off from its card and run by hand from its sheet, after a confirmation; the search
// narrows both lists to the playbooks whose name, description or trigger holds it. Its state
// lives in a PlaybooksProvider of its own, dropped when the page closes.
#include "presentation/kit/feature_screen.h"

namespace kav::app {

class PlaybooksProvider;
struct Playbook;

class PlaybooksScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit PlaybooksScreen(QWidget *parent = nullptr);

    PlaybooksProvider &provider() { return *m_provider; }
    void showPlaybook(const Playbook &playbook);
    // Asks for confirmation, then starts a run of `playbookId`.
    void confirmRun(const QString &playbookId);

protected:
    void render() override;

private:
    bool renderState(Column &column);
    void renderPlaybooks(Column &column);
    void renderExecutions(Column &column);
    void showCreateInfo();
    void reload();

    PlaybooksProvider *m_provider;
};

} // namespace kav::app
