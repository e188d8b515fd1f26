#pragma once
// Reading and writing the home screen's small remembered values (verdict, streak) in the preference
// store.
#include <QDateTime>
#include <QString>

#include <optional>
#include <stdexcept>

namespace kav::app {

class PreferenceStore;

// A value could not be written to the preference store.
class StoredValueWriteError : public std::runtime_error {
public:
    explicit StoredValueWriteError(const QString &key);
};

namespace stored {

// The integer under `key`; `fallback` when it is missing or holds another type (logged).
qint64 intOr(const PreferenceStore &store, const QString &key, qint64 fallback);
// The local date-time stored as ISO-8601 text under `key`; none when missing or unreadable.
std::optional<QDateTime> dateTime(const PreferenceStore &store, const QString &key);

// Throw StoredValueWriteError when the store cannot keep the value.
void writeInt(PreferenceStore &store, const QString &key, qint64 value);
void writeDateTime(PreferenceStore &store, const QString &key, const QDateTime &value);

} // namespace stored
} // namespace kav::app
