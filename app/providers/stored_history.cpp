#include "providers/stored_history.h"

#include "core/error_text.h"
#include "core/preference_store.h"

#include <QDebug>
#include <QJsonDocument>

namespace kav::app {

StoredHistory::StoredHistory(QString key, QString logPrefix, QString what)
    : m_key(std::move(key)), m_logPrefix(std::move(logPrefix)), m_what(std::move(what))
{
}

void StoredHistory::log(const QString &line) const
{
    qDebug().noquote() << m_logPrefix + line;
}

void StoredHistory::skipped(std::exception_ptr error) const
{
    log(QStringLiteral("skipping corrupt history entry: ") + errorText(error));
}

std::optional<QJsonArray> StoredHistory::readArray(PreferenceStore &prefs)
{
    std::optional<QString> text;
    try {
        text = prefs.getString(m_key);
    } catch (...) {
        log(QStringLiteral("failed to restore %1: %2").arg(m_what, errorText(std::current_exception())));
        m_unreadable = true;
        return std::nullopt;
    }
    if (!text || text->isEmpty())
        return std::nullopt;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        log(QStringLiteral("failed to restore %1: %2")
                .arg(m_what, parseError.error != QJsonParseError::NoError
                                 ? parseError.errorString()
                                 : QStringLiteral("not a JSON array")));
        m_unreadable = true;
        return std::nullopt;
    }
    m_unreadable = false;
    return document.array();
}

void StoredHistory::write(PreferenceStore &prefs, const QJsonArray &entries) const
{
    if (m_unreadable) {
        log(QStringLiteral("not replacing the unreadable stored %1").arg(m_what));
        return;
    }
    const QString text = QString::fromUtf8(QJsonDocument(entries).toJson(QJsonDocument::Compact));
    if (!prefs.setString(m_key, text))
        log(QStringLiteral("failed to persist %1: the preference file could not be written").arg(m_what));
}

} // namespace kav::app
