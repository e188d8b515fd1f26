#pragma once
// Sign-in links: "kavandor://login?code=<one-time code>" (or any kavandor link with a path segment
// "login"). The handler takes the link that started the application and every later link from the
// deep-link source, extracts the sign-in code and hands it to its owner's callback. It never signs in
// by itself and never shows anything; failures only reach the debug log, and the code never does.
#include "platform/deep_link_source.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

namespace kav::app {

// The sign-in code a link carries: scheme "kavandor" (any case), host "login" (any case) or a path
// segment exactly "login", and a query value "code" that is not blank; the value comes back decoded
// ("+" as a blank) and trimmed. Anything else gives none.
std::optional<QString> magicCodeFromUri(const QUrl &uri);

class MagicLinkDeepLinkHandler : public QObject {
    Q_OBJECT
public:
    using CodeCallback = std::function<QCoro::Task<>(QString code)>;

    // `source` is not owned and must outlive the handler (or be destroyed with it).
    MagicLinkDeepLinkHandler(DeepLinkSource *source, CodeCallback onCode, QObject *parent = nullptr);
    ~MagicLinkDeepLinkHandler() override;

    // Handles the start-up link, if any, then listens to later links. Runs once; never fails.
    QCoro::Task<> start();
    // Stops listening for good (a later start() does nothing).
    void dispose();

    bool isStarted() const { return m_started; }
    bool isListening() const;

private:
    QCoro::Task<> handle(QUrl uri);

    QPointer<DeepLinkSource> m_source;
    CodeCallback m_onCode;
    bool m_started = false;
    bool m_disposed = false;
};

} // namespace kav::app
