#pragma once
// The base of a feature screen. A screen derives from it, sets up its frame once in the constructor
// (one page, or a tab page whose tabs are scrolling columns), watches its providers and writes one
// render() that fills the columns from them:
//
//   class ThingScreen : public FeatureScreen {
//   public:
//       ThingScreen(ThingProvider &provider) : FeatureScreen(QStringLiteral("ThingScreen")), m_p(provider)
//       {
//           setUpTabs(tr("Things"), {{tr("List"), QStringLiteral("list")}, {tr("About"), ...}}, true);
//           watch(m_p);
//           startProvider(m_p, &ThingProvider::init, "ThingProvider.init");
//           refresh();
//       }
//   protected:
//       void render() override { tab(0).clear(); tab(0).add(...); }
//   };
//
// What the base does for every screen:
// - many changed() of watched providers in one turn of the event loop give one render() after the
//   current event (the control that caused a change may be one the render replaces);
// - the provider's start runs after the first turn of the event loop, and not at all once the screen
//   is gone;
// - act() runs a provider action detached, holds screen and provider by QPointer, shows a failure once
//   in a snack bar and renders again afterwards while the screen lives;
// - Escape leaves the screen when it is the navigator's top route; the first Escape in an open search
//   field only closes the search.
#include "core/async.h"
#include "presentation/kit/layout.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/glass_page.h"
#include "presentation/widgets/glass_tab_page.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <exception>
#include <memory>
#include <vector>

namespace kav::app {

class FeatureScreen : public QWidget {
    Q_OBJECT
public:
    struct Tab {
        QString title;
        QString icon;
        // A body of its own (a tab that is a page widget, taken over) instead of a scrolling column;
        // tab() is not asked for its index.
        QWidget *body = nullptr;
    };

    ~FeatureScreen() override;

    // Renders now (a change is otherwise picked up after the current event).
    void refresh();
    // The frame: one of them is set, after set-up.
    GlassTabPage *tabPage() const { return m_tabPage; }
    GlassPage *page() const { return m_page; }
    // The tab page's search text ("" without a search or while it is closed).
    QString searchText() const;
    // How many times render() ran (for tests of the coalescing).
    int renderCount() const { return m_renderCount; }

protected:
    // `objectName` is the screen's object name (the route name tests and the navigator look up).
    explicit FeatureScreen(const QString &objectName, QWidget *parent = nullptr);

    // Fills the screen from the providers; called by refresh() and after changes.
    virtual void render() = 0;
    // Called on every edit of the search text; renders again by default.
    virtual void searchChanged(const QString &text);

    // A single page with a scrolling column as its body.
    Column &setUpPage(const QString &title, const GlassPage::Params &params = {}, Gap gap = Gap::md);
    // The same with `footer` (taken over) fixed under the scrolling column: a bar of the page's actions.
    Column &setUpPage(const QString &title, QWidget *footer, const GlassPage::Params &params = {},
                      Gap gap = Gap::md);
    // A tab page whose tabs are scrolling columns; `options` as GlassTabPage takes them (search hint,
    // header actions, embedded, back).
    void setUpTabs(const QString &title, const QList<Tab> &tabs, bool search,
                   GlassTabPage::Options options = {}, Gap gap = Gap::md);
    // A scrolling column alone, without a title, back button or background of its own: the frame of a
    // screen that another screen shows as one of its tabs (Tab::body), with room at its end for that
    // page's floating tab bar.
    Column &setUpBody(Gap gap = Gap::md);
    // The column of tab `index` (or of the single page: index 0); not of a tab with a body of its own.
    Column &tab(int index);
    Column &body() { return tab(0); }

    // Renders once after the current event, however often it is asked in this turn.
    void requestRender();

    // Every changed() of `provider` requests a render.
    template<class P> void watch(P &provider)
    {
        connect(&provider, &P::changed, this, &FeatureScreen::requestRender);
    }

    // Runs `start` (init, initialize, or any member returning QCoro::Task<>) on `provider` after the
    // first turn of the event loop, while the screen and the provider live.
    template<class P> void startProvider(P &provider, QCoro::Task<> (P::*start)(), const char *what)
    {
        QPointer<P> guard(&provider);
        QTimer::singleShot(0, this, [guard, start, what] {
            if (guard)
                startDetached(((*guard).*start)(), what);
        });
    }

    // Runs `action(provider)` (a callable returning QCoro::Task<>) without awaiting it. A failure is
    // shown once in a snack bar (`failurePrefix` + its text) while the screen lives; afterwards the
    // screen renders again. Nothing is started when the provider is gone.
    template<class P, class F>
    void act(P &provider, F action, const char *what, const QString &failurePrefix = {})
    {
        startDetached(runAction(QPointer<P>(&provider), QPointer<FeatureScreen>(this), std::move(action),
                                failurePrefix, what),
                      what);
    }

    // Asks with a confirmation sheet first; `action` runs as act() runs it only once it is confirmed,
    // and not when the screen or the provider went away meanwhile.
    template<class P, class F>
    void actOnConfirm(ConfirmSheetArgs confirm, P &provider, F action, const char *what,
                      const QString &failurePrefix = {})
    {
        startDetached(confirmThenAct(QPointer<FeatureScreen>(this), QPointer<P>(&provider),
                                     std::move(confirm), std::move(action), failurePrefix, what),
                      what);
    }

    // Shows `error` in a snack bar on the navigator around the screen.
    void showFailure(const QString &prefix, std::exception_ptr error, const char *what);

    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    template<class P, class F>
    static QCoro::Task<> runAction(QPointer<P> provider, QPointer<FeatureScreen> screen, F action,
                                   QString failurePrefix, const char *what)
    {
        if (!provider)
            co_return;
        std::exception_ptr failure;
        try {
            co_await action(*provider);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!screen)
            co_return;
        if (failure)
            screen->showFailure(failurePrefix, failure, what);
        screen->requestRender();
    }

    template<class P, class F>
    static QCoro::Task<> confirmThenAct(QPointer<FeatureScreen> screen, QPointer<P> provider,
                                        ConfirmSheetArgs confirm, F action, QString failurePrefix,
                                        const char *what)
    {
        if (!screen)
            co_return;
        const bool confirmed = co_await showConfirmSheet(screen, std::move(confirm));
        if (confirmed && screen && provider)
            screen->act(*provider, std::move(action), what, failurePrefix);
    }

    void setFrame(QWidget *frame);

    GlassTabPage *m_tabPage = nullptr;
    GlassPage *m_page = nullptr;
    std::vector<std::unique_ptr<Column>> m_columns;
    bool m_renderPending = false;
    int m_renderCount = 0;
};

} // namespace kav::app
