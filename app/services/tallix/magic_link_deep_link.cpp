#include "services/tallix/magic_link_deep_link.h"

#include "core/async.h"
#include "core/error_text.h"

#include <QDebug>
#include <QUrlQuery>

#include <exception>

namespace kav::app {

std::optional<QString> magicCodeFromUri(const QUrl &uri)
{
    if (!uri.isValid() || uri.scheme().compare(QLatin1String("kavandor"), Qt::CaseInsensitive) != 0)
        return std::nullopt;
    const bool loginHost = uri.host().compare(QLatin1String("login"), Qt::CaseInsensitive) == 0;
    const bool loginSegment =
        uri.path(QUrl::FullyDecoded).split(QLatin1Char('/')).contains(QLatin1String("login"));
    if (!loginHost && !loginSegment)
        return std::nullopt;
    // Query values decode "+" as a blank, as forms encode them.
    QString query = uri.query(QUrl::FullyEncoded);
    query.replace(QLatin1Char('+'), QLatin1String("%20"));
    const QUrlQuery items(query);
    if (!items.hasQueryItem(QStringLiteral("code")))
        return std::nullopt;
    const QString code = items.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded).trimmed();
    if (code.isEmpty())
        return std::nullopt;
    return code;
}

MagicLinkDeepLinkHandler::MagicLinkDeepLinkHandler(DeepLinkSource *source, CodeCallback onCode,
                                                   QObject *parent)
    : QObject(parent), m_source(source), m_onCode(std::move(onCode))
{
}

MagicLinkDeepLinkHandler::~MagicLinkDeepLinkHandler()
{
    dispose();
}

bool MagicLinkDeepLinkHandler::isListening() const
{
    return m_source && m_source->isListening();
}

QCoro::Task<> MagicLinkDeepLinkHandler::start()
{
    if (m_started)
        co_return;
    m_started = true;

    QPointer<MagicLinkDeepLinkHandler> self(this);
    if (m_source) {
        try {
            const std::optional<QUrl> initial = co_await m_source->initialLink();
            if (self && initial) {
                auto handled = handle(*initial);
                co_await handled;
            }
        } catch (const std::exception &error) {
            qDebug().noquote() << "[Kavandor] initial deep link error: " + errorText(error);
        }
    }
    if (!self || m_disposed || !m_source)
        co_return;

    connect(m_source, &DeepLinkSource::linkReceived, this, [this](const QUrl &link) {
        // Links are not queued behind each other.
        startDetached(handle(link), "MagicLinkDeepLinkHandler.handle");
    });
    connect(m_source, &DeepLinkSource::streamError, this, [](const QString &code, const QString &message) {
        qDebug().noquote() << "[Kavandor] deep link stream error: " + code + QStringLiteral(": ") + message;
    });
    m_source->listen();
}

void MagicLinkDeepLinkHandler::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_started = true;
    if (m_source) {
        disconnect(m_source, nullptr, this, nullptr);
        m_source->cancel();
    }
}

QCoro::Task<> MagicLinkDeepLinkHandler::handle(QUrl uri)
{
    const std::optional<QString> code = magicCodeFromUri(uri);
    if (!code || !m_onCode)
        co_return;
    try {
        auto signIn = m_onCode(*code);
        co_await signIn;
    } catch (const std::exception &error) {
        qDebug().noquote() << "[Kavandor] magic-link deep link sign-in failed: " + errorText(error);
    }
}

} // namespace kav::app
