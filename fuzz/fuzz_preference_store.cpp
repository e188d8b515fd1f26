// The preference store on an arbitrary file. Properties beyond "no crash": reading it never throws;
// when the store can write, what it saves reads back to the same keys, types and values; a file it
// cannot read is never overwritten by a write.
#include "fuzz_support.h"

#include "core/preference_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstring>

using kav::app::PreferenceStore;

namespace {

struct Snapshot {
    QStringList keys;
    QList<int> types;
    QVariantList values;
    bool operator==(const Snapshot &) const = default;
};

QVariant valueOf(const PreferenceStore &store, const QString &key, PreferenceStore::Type type)
{
    switch (type) {
    case PreferenceStore::Type::Bool:
        return QVariant(*store.getBool(key));
    case PreferenceStore::Type::Int:
        return QVariant(*store.getInt(key));
    case PreferenceStore::Type::Double: {
        // Bit for bit: NaN never equals itself, and -0 must stay -0.
        const double value = *store.getDouble(key);
        qint64 bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        return QVariant(bits);
    }
    case PreferenceStore::Type::String:
        return QVariant(*store.getString(key));
    case PreferenceStore::Type::StringList:
        return QVariant(*store.getStringList(key));
    }
    return {};
}

Snapshot snapshotOf(const PreferenceStore &store)
{
    Snapshot snapshot;
    snapshot.keys = store.keys();
    for (const QString &key : std::as_const(snapshot.keys)) {
        const PreferenceStore::Type type = *store.typeOf(key);
        snapshot.types.append(int(type));
        snapshot.values.append(valueOf(store, key, type));
    }
    return snapshot;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kav::fuzz::ensureApplication();
    static QTemporaryDir *dir = new QTemporaryDir;
    // A fresh folder per input: the store may move an unreadable file aside.
    QDir folder(dir->filePath(QStringLiteral("run")));
    folder.removeRecursively();
    QDir().mkpath(folder.path());
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 0;
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }

    PreferenceStore store(path);
    const Snapshot loaded = snapshotOf(store);
    const QString probe = QStringLiteral("fuzz.probe.key");
    if (loaded.keys.contains(probe))
        return 0;
    // A change makes the store write the whole file.
    if (!store.setBool(probe, true) || !store.remove(probe)) {
        // Not writable (the file could not be read nor moved aside): it must be left as it was.
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            kav::fuzz::check(file.readAll() ==
                                 QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)),
                             "an unreadable preference file was overwritten");
        }
        return 0;
    }
    kav::fuzz::check(snapshotOf(store) == loaded, "a write changed the values held");
    PreferenceStore reread(path);
    kav::fuzz::check(snapshotOf(reread) == loaded, "the saved file reads back differently");
    return 0;
}
