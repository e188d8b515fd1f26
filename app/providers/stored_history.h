#pragma once
// A provider's history kept as one JSON array text under a preference key (the link and QR
// providers). Reading gives the entries that still decode, skipping the others one by one; a text
// that cannot be read at all is left on disk: nothing replaces it until the user clears the history.
#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

namespace kav::app {

class PreferenceStore;

class StoredHistory {
public:
    // `key`: the preference key; `logPrefix`: the owner's log prefix ("UrlProvider: "); `what`: the
    // history's name in log lines ("check history").
    StoredHistory(QString key, QString logPrefix, QString what);

    // The stored array; nullopt when nothing is stored, or when the preference or its text cannot be
    // read (unreadable() is then true until a readable text is read or the history is cleared).
    std::optional<QJsonArray> readArray(PreferenceStore &prefs);
    // The entries of `array` that `decode` accepts (it throws for the others, which are logged and
    // skipped).
    template<class Entry, class Decode> QList<Entry> decodeEach(const QJsonArray &array, Decode decode) const
    {
        QList<Entry> entries;
        for (const QJsonValue &value : array) {
            try {
                entries.append(decode(value));
            } catch (...) {
                skipped(std::current_exception());
            }
        }
        return entries;
    }
    // Stores `entries` as compact JSON, unless the stored text was unreadable.
    void write(PreferenceStore &prefs, const QJsonArray &entries) const;
    // The user cleared the history: whatever was stored may be replaced.
    void cleared() { m_unreadable = false; }
    bool unreadable() const { return m_unreadable; }

private:
    void log(const QString &line) const;
    void skipped(std::exception_ptr error) const;

    QString m_key;
    QString m_logPrefix;
    QString m_what;
    bool m_unreadable = false;
};

} // namespace kav::app
