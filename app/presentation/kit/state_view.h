#pragma once
// The one place a screen (or a part of one) shows that it is loading, has nothing, failed, cannot run
// here, or has its content. Usable as a whole page body or inline in a column: it is as tall as what it
// shows.
//
//   m_view->showLoading(tr("Fetching results..."));
//   m_view->showError(errorText(failure), [this] { retry(); });
//   m_view->showError(errorText(failure), [this] { retry(); }, tr("Graph Unavailable"));
//   m_view->showUnavailable(tr("This check needs the Windows tool netsh."));
//   m_view->showContent(column(Gap::md, {...}));
//
// Tests read the state without this header through the dynamic properties "viewState" ("loading",
// "empty", "error", "unavailable", "content"), "viewMessage" and "viewTitle".
#include <QString>
#include <QWidget>

#include <functional>

class QVBoxLayout;

namespace kav::app {

enum class ViewState { loading, empty, error, unavailable, content };
QString viewStateName(ViewState state);

// A state's button: its label, what it runs, and whether it spans the notice's column rather than
// being as wide as its label.
struct StateViewAction {
    QString label;
    std::function<void()> run;
    bool fullWidth = false;
};

class StateView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString viewState READ viewStateText NOTIFY stateChanged)
    Q_PROPERTY(QString viewMessage READ message NOTIFY stateChanged)
    Q_PROPERTY(QString viewTitle READ title NOTIFY stateChanged)
public:
    using Action = StateViewAction;

    // Starts in the loading state without a message.
    explicit StateView(QWidget *parent = nullptr);

    ViewState state() const { return m_state; }
    QString viewStateText() const { return viewStateName(m_state); }
    // The message shown (loading, empty, error, unavailable; "" for content).
    QString message() const { return m_message; }
    // The title shown over the message (empty, error, unavailable; "" without one).
    QString title() const { return m_title; }
    // The content widget while in the content state, else nullptr.
    QWidget *content() const { return m_content; }

    // The kit's spinner with an optional message under it.
    void showLoading(const QString &message = {});
    // An icon, a title, a message and an optional action button.
    void showEmpty(const QString &icon, const QString &title, const QString &message, Action action = {});
    // The failure's text, under `title` when one is given, and a "Retry" button that runs `retry` (no
    // button without one).
    void showError(const QString &message, std::function<void()> retry = {}, const QString &title = {});
    // The same with a button of the action's own label in place of "Retry".
    void showError(const QString &message, Action action, const QString &title = {});
    // Why the check cannot run on this system; drawn in the warning ink, never like a success. The
    // icon is "info_circle" unless one is named.
    void showUnavailable(const QString &reason, const QString &title = {}, const QString &icon = {});
    // `content` (taken over; the previous one is deleted).
    void showContent(QWidget *content);

Q_SIGNALS:
    void stateChanged();

private:
    void setState(ViewState state, const QString &message, QWidget *body, const QString &title = {});

    ViewState m_state = ViewState::loading;
    QString m_message;
    QString m_title;
    QVBoxLayout *m_layout;
    QWidget *m_body = nullptr;
    QWidget *m_content = nullptr;
};

} // namespace kav::app
