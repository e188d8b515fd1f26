#pragma once
// The one key-value preference store of the application: typed values under flat keys, kept in a
// JSON file in the user's application-data folder. Every change is written to disk at once,
// atomically. Reads are synchronous (the file is read once, at first use).
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <stdexcept>

namespace kav::app {

// Reading a key as another type than the one stored under it.
class PreferenceTypeError : public std::runtime_error {
public:
    PreferenceTypeError(const QString &key, const char *expected, const char *actual);
    const QString &key() const { return m_key; }

private:
    QString m_key;
};

class PreferenceStore {
public:
    enum class Type { Bool, Int, Double, String, StringList };

    // A store backed by `filePath` (created on the first write).
    explicit PreferenceStore(QString filePath);
    ~PreferenceStore();

    // Getters return nullopt for a missing key and throw PreferenceTypeError for a key of another type.
    std::optional<bool> getBool(const QString &key) const;
    std::optional<qint64> getInt(const QString &key) const;
    std::optional<double> getDouble(const QString &key) const;
    std::optional<QString> getString(const QString &key) const;
    std::optional<QStringList> getStringList(const QString &key) const;

    // Convenience: the value or `fallback` when missing (still throws on a type mismatch).
    bool boolOr(const QString &key, bool fallback) const { return getBool(key).value_or(fallback); }
    qint64 intOr(const QString &key, qint64 fallback) const { return getInt(key).value_or(fallback); }
    double doubleOr(const QString &key, double fallback) const { return getDouble(key).value_or(fallback); }
    QString stringOr(const QString &key, const QString &fallback) const
    {
        return getString(key).value_or(fallback);
    }

    // Setters replace any value (of any type) under the key and write the file at once; setting
    // the value a key already holds writes nothing. They return false when the file could not be
    // written (the value is kept in memory). Text is kept exactly, unpaired surrogates included.
    bool setBool(const QString &key, bool value);
    bool setInt(const QString &key, qint64 value);
    bool setDouble(const QString &key, double value);
    bool setString(const QString &key, const QString &value);
    bool setStringList(const QString &key, const QStringList &value);

    bool remove(const QString &key);
    bool clear(); // removes every key
    bool contains(const QString &key) const;
    QStringList keys() const;
    std::optional<Type> typeOf(const QString &key) const;

    // Re-reads the file (after another process changed it).
    void reload();

    // Groups changes into one write: while a Batch lives, setters change the values in memory and
    // return true; the outermost Batch writes the file once at its end when anything changed.
    class [[nodiscard]] Batch {
    public:
        explicit Batch(PreferenceStore &store);
        ~Batch();
        Batch(const Batch &) = delete;
        Batch &operator=(const Batch &) = delete;
        // Ends the batch now; false when its write failed. Later calls return true.
        bool commit();

    private:
        PreferenceStore *m_store;
    };
    Batch batch() { return Batch(*this); }

    // How many times the file was written since the store was created.
    int writeCount() const { return m_writeCount; }

    const QString &filePath() const { return m_filePath; }

    // The process-wide store in the user's application-data folder, or the one a test installed.
    static PreferenceStore &instance();
    // Installs `store` (not owned) as the process-wide store; nullptr restores the default.
    static void setInstance(PreferenceStore *store);

private:
    struct Entry {
        Type type;
        QVariant value;
    };
    // Reads the file on first use; every public member calls it first.
    void ensureLoaded() const;
    void load() const;
    bool set(const QString &key, Type type, QVariant value);
    bool write();
    bool writeFile();
    bool endBatch();
    const Entry *find(const QString &key, Type expected) const;

    QString m_filePath;
    mutable QHash<QString, Entry> m_entries;
    mutable bool m_loaded = false;
    // Set while the file on disk could neither be read nor moved aside: writing would replace it.
    mutable bool m_writeBlocked = false;
    int m_batchDepth = 0;
    bool m_batchDirty = false;
    int m_writeCount = 0;
};

} // namespace kav::app
