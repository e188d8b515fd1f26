#include "services/habit/stored_values.h"

#include "core/iso_date_time.h"
#include "core/preference_store.h"

#include <QDebug>

namespace kav::app {

StoredValueWriteError::StoredValueWriteError(const QString &key)
    : std::runtime_error(QStringLiteral("Cannot store %1").arg(key).toStdString())
{
}

namespace stored {

qint64 intOr(const PreferenceStore &store, const QString &key, qint64 fallback)
{
    try {
        return store.intOr(key, fallback);
    } catch (const PreferenceTypeError &error) {
        // A value of another type (written by something else) must not block the feature for good.
        qDebug().noquote()
            << QStringLiteral("Ignoring stored %1: %2").arg(key, QString::fromUtf8(error.what()));
        return fallback;
    }
}

std::optional<QDateTime> dateTime(const PreferenceStore &store, const QString &key)
{
    std::optional<QString> text;
    try {
        text = store.getString(key);
    } catch (const PreferenceTypeError &error) {
        qDebug().noquote()
            << QStringLiteral("Ignoring stored %1: %2").arg(key, QString::fromUtf8(error.what()));
        return std::nullopt;
    }
    if (!text)
        return std::nullopt;
    return parseIsoDateTime(*text);
}

void writeInt(PreferenceStore &store, const QString &key, qint64 value)
{
    if (!store.setInt(key, value))
        throw StoredValueWriteError(key);
}

void writeDateTime(PreferenceStore &store, const QString &key, const QDateTime &value)
{
    if (!store.setString(key, toIsoString(value)))
        throw StoredValueWriteError(key);
}

} // namespace stored
} // namespace kav::app
