#include "core/clock.h"
#include "core/preference_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstring>
#include <limits>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

using kav::app::ManualClock;
using kav::app::PreferenceStore;
using kav::app::PreferenceTypeError;
using kav::app::ScopedClock;
using Type = PreferenceStore::Type;

Q_DECLARE_METATYPE(PreferenceStore::Type)

namespace {

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    QVERIFY(file.commit());
}

bool setValue(PreferenceStore &store, const QString &key, Type type, const QVariant &value)
{
    switch (type) {
    case Type::Bool:
        return store.setBool(key, value.toBool());
    case Type::Int:
        return store.setInt(key, value.toLongLong());
    case Type::Double:
        return store.setDouble(key, value.toDouble());
    case Type::String:
        return store.setString(key, value.toString());
    case Type::StringList:
        return store.setStringList(key, value.toStringList());
    }
    return false;
}

// Reads `key` as `type`; an invalid QVariant for a missing key.
QVariant getValue(const PreferenceStore &store, const QString &key, Type type)
{
    switch (type) {
    case Type::Bool:
        return store.getBool(key) ? QVariant(*store.getBool(key)) : QVariant();
    case Type::Int:
        return store.getInt(key) ? QVariant(*store.getInt(key)) : QVariant();
    case Type::Double:
        return store.getDouble(key) ? QVariant(*store.getDouble(key)) : QVariant();
    case Type::String:
        return store.getString(key) ? QVariant(*store.getString(key)) : QVariant();
    case Type::StringList:
        return store.getStringList(key) ? QVariant(*store.getStringList(key)) : QVariant();
    }
    return {};
}

// Exact equality: doubles bit for bit (so -0 differs from 0 and NaN equals itself).
bool sameValue(Type type, const QVariant &actual, const QVariant &expected)
{
    if (!actual.isValid()) {
        return false;
    }
    switch (type) {
    case Type::Bool:
        return actual.typeId() == QMetaType::Bool && actual.toBool() == expected.toBool();
    case Type::Int:
        return actual.typeId() == QMetaType::LongLong && actual.toLongLong() == expected.toLongLong();
    case Type::Double: {
        const double a = actual.toDouble();
        const double b = expected.toDouble();
        return actual.typeId() == QMetaType::Double && std::memcmp(&a, &b, sizeof a) == 0;
    }
    case Type::String:
        return actual.toString() == expected.toString() && !actual.toString().isNull();
    case Type::StringList:
        return actual.toStringList() == expected.toStringList();
    }
    return false;
}

QStringList folderEntries(const QString &path)
{
    return QDir(path).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

const QString kCorruptName = QStringLiteral("preferences.json.corrupt-20260101-120000");

} // namespace

class TestPreferenceStore : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;

    QString inDir(const QString &name) const { return m_dir->filePath(name); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = inDir(QStringLiteral("preferences.json"));
    }

    void roundTripsEveryType_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<PreferenceStore::Type>("type");
        QTest::addColumn<QVariant>("value");

        const auto row = [](const char *name, const QString &key, Type type, const QVariant &value) {
            QTest::newRow(name) << key << type << value;
        };
        row("bool true", QStringLiteral("prot_enabled"), Type::Bool, true);
        row("bool false", QStringLiteral("prot_enabled"), Type::Bool, false);
        row("int 3", QStringLiteral("api_timeout"), Type::Int, qint64(3));
        row("int negative", QStringLiteral("streak_days"), Type::Int, qint64(-42));
        row("int max", QStringLiteral("big"), Type::Int, std::numeric_limits<qint64>::max());
        row("int min", QStringLiteral("big"), Type::Int, std::numeric_limits<qint64>::min());
        row("int 2^53 + 1", QStringLiteral("big"), Type::Int, (qint64(1) << 53) + 1);
        row("double 3.0", QStringLiteral("ratio"), Type::Double, 3.0);
        row("double 0.1", QStringLiteral("ratio"), Type::Double, 0.1);
        row("double tiny", QStringLiteral("ratio"), Type::Double, std::numeric_limits<double>::denorm_min());
        row("double max", QStringLiteral("ratio"), Type::Double, std::numeric_limits<double>::max());
        row("double -0", QStringLiteral("ratio"), Type::Double, -0.0);
        row("double inf", QStringLiteral("ratio"), Type::Double, std::numeric_limits<double>::infinity());
        row("double nan", QStringLiteral("ratio"), Type::Double, std::numeric_limits<double>::quiet_NaN());
        row("string", QStringLiteral("api_url"), Type::String,
            QStringLiteral("https://example.test/a?b=\"c\""));
        row("string empty", QStringLiteral("api_url"), Type::String, QString(QLatin1String("")));
        row("string unicode", QStringLiteral("naam"), Type::String,
            QStringLiteral("Grüße, مرحبا, 日本語, emoji \U0001F600, nul\u0001"));
        row("string with escapes", QStringLiteral("esc"), Type::String,
            QStringLiteral("tab\t back\\slash \r\n\b\f\u001f\u007f \"q\" / </script>"));
        row("key with escapes", QStringLiteral("a\"b\\c\nd"), Type::Bool, true);
        row("unicode key", QStringLiteral("identity.größe.日本"), Type::String, QStringLiteral("v"));
        row("string list", QStringLiteral("identity.assets"), Type::StringList,
            QStringList{QStringLiteral("a@example.test"), QString(), QStringLiteral("ü \n x")});
        row("string list empty", QStringLiteral("identity.assets"), Type::StringList, QStringList());
        row("string with unpaired surrogates", QStringLiteral("text"), Type::String,
            QString::fromUtf16(u"a\xd800"
                               u"b\xdc00 \xd83d\xde00 \xdbff"));
        row("string that looks like JSON", QStringLiteral("executive_protection.vips"), Type::String,
            QStringLiteral("[{\"name\":\"x\"}]"));
    }

    void roundTripsEveryType()
    {
        QFETCH(QString, key);
        QFETCH(PreferenceStore::Type, type);
        QFETCH(QVariant, value);

        PreferenceStore store(m_path);
        QVERIFY(!store.contains(key));
        QVERIFY(!getValue(store, key, type).isValid());
        QVERIFY(setValue(store, key, type, value));
        QVERIFY(sameValue(type, getValue(store, key, type), value));

        // A second store on the same file reads back the same type and value.
        PreferenceStore reopened(m_path);
        QCOMPARE(reopened.keys(), QStringList{key});
        QCOMPARE(reopened.typeOf(key), std::optional(type));
        QVERIFY2(sameValue(type, getValue(reopened, key, type), value), readAll(m_path).constData());
        QVERIFY(QJsonDocument::fromJson(readAll(m_path)).isObject());
    }

    void unpairedSurrogatesKeepKeysApart()
    {
        const QString high = QString::fromUtf16(u"a\xd800");
        const QString low = QString::fromUtf16(u"a\xdc00");
        {
            PreferenceStore store(m_path);
            QVERIFY(store.setString(high, QStringLiteral("high")));
            QVERIFY(store.setString(low, QStringLiteral("low")));
        }
        PreferenceStore reopened(m_path);
        QCOMPARE(reopened.keys().size(), 2);
        QCOMPARE(reopened.getString(high), std::optional(QStringLiteral("high")));
        QCOMPARE(reopened.getString(low), std::optional(QStringLiteral("low")));
    }

    void writesOnlyChangesAndOnceABatch()
    {
        PreferenceStore store(m_path);
        QVERIFY(store.setBool(QStringLiteral("notif_sound"), true));
        QVERIFY(store.setDouble(QStringLiteral("ratio"), 0.0));
        QCOMPARE(store.writeCount(), 2);

        // The same values again: nothing to write. -0 is another value than 0.
        QVERIFY(store.setBool(QStringLiteral("notif_sound"), true));
        QVERIFY(store.setDouble(QStringLiteral("ratio"), 0.0));
        QVERIFY(store.remove(QStringLiteral("missing")));
        QCOMPARE(store.writeCount(), 2);
        QVERIFY(store.setDouble(QStringLiteral("ratio"), -0.0));
        QCOMPARE(store.writeCount(), 3);

        {
            PreferenceStore::Batch outer = store.batch();
            for (int i = 0; i < 12; ++i) {
                PreferenceStore::Batch inner = store.batch();
                QVERIFY(store.setInt(QStringLiteral("n%1").arg(i), i));
            }
            QCOMPARE(store.writeCount(), 3);
            QVERIFY(!PreferenceStore(m_path).contains(QStringLiteral("n0")));
        }
        QCOMPARE(store.writeCount(), 4);
        QCOMPARE(PreferenceStore(m_path).getInt(QStringLiteral("n11")), std::optional<qint64>(11));

        // A batch that changes nothing writes nothing.
        {
            PreferenceStore::Batch batch = store.batch();
            QVERIFY(store.setInt(QStringLiteral("n3"), 3));
            QVERIFY(batch.commit());
        }
        QCOMPARE(store.writeCount(), 4);
    }

    void fileIsOwnerOnlyAndUnfinishedWritesAreRemoved()
    {
        // Left behind by writes killed mid-way, beside files that are not ours to remove.
        const QStringList stale{QStringLiteral("preferences.json.aB3xYz"),
                                QStringLiteral("preferences.json.000000")};
        const QStringList kept{QStringLiteral("preferences.json.corrupt-20260101-000000"),
                               QStringLiteral("preferences.json.bak"), QStringLiteral("other.json.aB3xYz")};
        for (const QString &name : stale + kept)
            writeAll(inDir(name), "{}");

        PreferenceStore store(m_path);
        QVERIFY(store.setBool(QStringLiteral("a"), true));
        // The user, group and other bits (the owner is the user running the test).
        QCOMPARE(QFileInfo(m_path).permissions() & 0x0fff, QFileDevice::ReadUser | QFileDevice::WriteUser);
        QStringList expected = kept;
        expected.append(QStringLiteral("preferences.json"));
        expected.sort();
        QCOMPARE(folderEntries(m_dir->path()), expected);
    }

    void intAndDoubleStayApart()
    {
        {
            PreferenceStore store(m_path);
            QVERIFY(store.setInt(QStringLiteral("as_int"), 3));
            QVERIFY(store.setDouble(QStringLiteral("as_double"), 3.0));
        }
        PreferenceStore store(m_path);
        QCOMPARE(store.getInt(QStringLiteral("as_int")), std::optional<qint64>(3));
        QCOMPARE(store.getDouble(QStringLiteral("as_double")), std::optional(3.0));
        QVERIFY_THROWS_EXCEPTION(PreferenceTypeError, store.getDouble(QStringLiteral("as_int")));
        QVERIFY_THROWS_EXCEPTION(PreferenceTypeError, store.getInt(QStringLiteral("as_double")));
    }

    void wrongTypeReadNamesTheKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<PreferenceStore::Type>("stored");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<PreferenceStore::Type>("read");
        QTest::addColumn<QString>("message");

        QTest::newRow("string as int")
            << QStringLiteral("api_timeout") << Type::String << QVariant(QStringLiteral("30")) << Type::Int
            << QStringLiteral("Preference \"api_timeout\" is a string, not an int");
        QTest::newRow("int as double")
            << QStringLiteral("scan_interval") << Type::Int << QVariant(qint64(3)) << Type::Double
            << QStringLiteral("Preference \"scan_interval\" is an int, not a double");
        QTest::newRow("double as int")
            << QStringLiteral("ratio") << Type::Double << QVariant(3.0) << Type::Int
            << QStringLiteral("Preference \"ratio\" is a double, not an int");
        QTest::newRow("bool as string")
            << QStringLiteral("priv_crash") << Type::Bool << QVariant(true) << Type::String
            << QStringLiteral("Preference \"priv_crash\" is a bool, not a string");
        QTest::newRow("list as string")
            << QStringLiteral("identity.assets") << Type::StringList
            << QVariant(QStringList{QStringLiteral("x")}) << Type::String
            << QStringLiteral("Preference \"identity.assets\" is a string list, not a string");
        QTest::newRow("string as list")
            << QStringLiteral("naïve_ключ") << Type::String << QVariant(QStringLiteral("x"))
            << Type::StringList << QStringLiteral("Preference \"naïve_ключ\" is a string, not a string list");
    }

    void wrongTypeReadNamesTheKey()
    {
        QFETCH(QString, key);
        QFETCH(PreferenceStore::Type, stored);
        QFETCH(QVariant, value);
        QFETCH(PreferenceStore::Type, read);
        QFETCH(QString, message);

        PreferenceStore store(m_path);
        QVERIFY(setValue(store, key, stored, value));
        try {
            getValue(store, key, read);
            QFAIL("no PreferenceTypeError");
        } catch (const PreferenceTypeError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), message);
            QCOMPARE(error.key(), key);
        }
        // The fallback helpers do not hide a mismatch either, and the stored value is untouched.
        if (read == Type::Int) {
            QVERIFY_THROWS_EXCEPTION(PreferenceTypeError, store.intOr(key, 0));
        }
        QVERIFY(sameValue(stored, getValue(store, key, stored), value));
    }

    void changesPersistAndReloadRereads()
    {
        PreferenceStore first(m_path);
        QVERIFY(!QFileInfo::exists(m_path)); // nothing is written before the first change
        QCOMPARE(first.boolOr(QStringLiteral("prot_enabled"), true), true);

        QVERIFY(first.setBool(QStringLiteral("prot_enabled"), false));
        QVERIFY(first.setString(QStringLiteral("api_url"), QStringLiteral("https://a.test")));
        QVERIFY(first.setInt(QStringLiteral("gone"), 1));
        QVERIFY(first.remove(QStringLiteral("gone")));
        QVERIFY(first.remove(QStringLiteral("never_there")));

        PreferenceStore second(m_path);
        QCOMPARE(second.keys(), (QStringList{QStringLiteral("api_url"), QStringLiteral("prot_enabled")}));
        QCOMPARE(second.boolOr(QStringLiteral("prot_enabled"), true), false);

        // A setter replaces a value of any type; the other store sees it only after reload().
        QVERIFY(first.setInt(QStringLiteral("api_url"), 7));
        QCOMPARE(second.getString(QStringLiteral("api_url")),
                 std::optional(QStringLiteral("https://a.test")));
        second.reload();
        QCOMPARE(second.typeOf(QStringLiteral("api_url")), std::optional(Type::Int));
        QCOMPARE(second.intOr(QStringLiteral("api_url"), 0), 7);
    }

    void clearRemovesEveryKey()
    {
        PreferenceStore store(m_path);
        QVERIFY(store.setBool(QStringLiteral("a"), true));
        QVERIFY(store.setStringList(QStringLiteral("b"), {QStringLiteral("x")}));
        QVERIFY(store.clear());
        QVERIFY(store.keys().isEmpty());
        QVERIFY(!store.contains(QStringLiteral("a")));

        PreferenceStore reopened(m_path);
        QVERIFY(reopened.keys().isEmpty());
        QVERIFY(reopened.setBool(QStringLiteral("c"), true)); // still a sound file to build on
        QCOMPARE(PreferenceStore(m_path).keys(), QStringList{QStringLiteral("c")});
    }

    void damagedFileIsMovedAside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("garbage bytes") << QByteArray("\x00\xff\x13 not json {{", 16);
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("truncated") << QByteArray("{\"values\": {\"a\": {\"type\": \"bool\", \"val");
        QTest::newRow("array") << QByteArray("[1, 2, 3]");
        QTest::newRow("plain object") << QByteArray("{\"prot_enabled\": true}");
        QTest::newRow("values not an object") << QByteArray("{\"version\": 1, \"values\": []}");
        QTest::newRow("other version") << QByteArray("{\"version\": 2, \"values\": {}}");
        QTest::newRow("unknown type")
            << QByteArray("{\"version\": 1, \"values\": {\"a\": {\"type\": \"date\", \"value\": \"x\"}}}");
        QTest::newRow("int as number")
            << QByteArray("{\"version\": 1, \"values\": {\"a\": {\"type\": \"int\", \"value\": 3}}}");
        QTest::newRow("int out of range") << QByteArray(
            "{\"version\": 1, \"values\": {\"a\": {\"type\": \"int\", \"value\": \"9223372036854775808\"}}}");
        QTest::newRow("list with a number") << QByteArray(
            "{\"version\": 1, \"values\": {\"a\": {\"type\": \"string_list\", \"value\": [\"x\", 1]}}}");
        QTest::newRow("entry not an object") << QByteArray("{\"version\": 1, \"values\": {\"a\": true}}");
    }

    void damagedFileIsMovedAside()
    {
        QFETCH(QByteArray, bytes);
        ManualClock clock;
        ScopedClock scoped(clock);
        writeAll(m_path, bytes);

        PreferenceStore store(m_path);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral(
                                 "^PreferenceStore: .*preferences\\.json is damaged .*moved it to .*")));
        QVERIFY(store.keys().isEmpty());

        const QString aside = inDir(kCorruptName);
        QCOMPARE(folderEntries(m_dir->path()), QStringList{kCorruptName});
        QCOMPARE(readAll(aside), bytes);

        // The store works on: a fresh file, and the damaged one is left alone.
        QVERIFY(store.setBool(QStringLiteral("prot_enabled"), true));
        QCOMPARE(PreferenceStore(m_path).getBool(QStringLiteral("prot_enabled")), std::optional(true));
        QCOMPARE(readAll(aside), bytes);
    }

    void damagedFilesNeverReplaceEachOther()
    {
        ManualClock clock;
        ScopedClock scoped(clock);
        const QList<QByteArray> damaged{"first damage", "second damage", "third damage"};
        for (const QByteArray &bytes : damaged) {
            writeAll(m_path, bytes);
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is damaged")));
            PreferenceStore store(m_path);
            QVERIFY(!store.contains(QStringLiteral("x")));
        }
        QCOMPARE(readAll(inDir(kCorruptName)), damaged[0]);
        QCOMPARE(readAll(inDir(kCorruptName + QStringLiteral("-1"))), damaged[1]);
        QCOMPARE(readAll(inDir(kCorruptName + QStringLiteral("-2"))), damaged[2]);

        // reload() treats damage found later the same way.
        PreferenceStore store(m_path);
        QVERIFY(store.setInt(QStringLiteral("x"), 1));
        writeAll(m_path, "late damage");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is damaged")));
        store.reload();
        QVERIFY(store.keys().isEmpty());
        QCOMPARE(readAll(inDir(kCorruptName + QStringLiteral("-3"))), QByteArray("late damage"));
    }

    void failedWriteKeepsOldFile_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("sizeLimit");
        QTest::addColumn<int>("valueLength");
        QTest::newRow("read-only folder") << QStringLiteral("folder") << 0 << 1000;
        QTest::newRow("large write cut short") << QStringLiteral("size limit") << 4096 << 100000;
        QTest::newRow("small write cut short") << QStringLiteral("size limit") << 200 << 400;
    }

    void failedWriteKeepsOldFile()
    {
        QFETCH(QString, failure);
        QFETCH(int, sizeLimit);
        QFETCH(int, valueLength);

        PreferenceStore store(m_path);
        QVERIFY(store.setString(QStringLiteral("api_url"), QStringLiteral("https://old.test")));
        const QByteArray before = readAll(m_path);
        QVERIFY(before.size() < sizeLimit || failure == QLatin1String("folder"));
        const QString bigValue(valueLength, QLatin1Char('x'));

        if (failure == QLatin1String("folder") && geteuid() == 0) {
            QSKIP("folder permissions do not bind the super-user");
        }
        bool written = true;
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^PreferenceStore: cannot write")));
        if (failure == QLatin1String("folder")) {
            QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::ExeOwner);
            written = store.setString(QStringLiteral("api_url"), bigValue);
            QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        } else {
            // The system refuses to grow any file past the limit: the write stops half-way.
            const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
            rlimit oldLimit{};
            QCOMPARE(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
            rlimit limit = oldLimit;
            limit.rlim_cur = rlim_t(sizeLimit);
            QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
            written = store.setString(QStringLiteral("api_url"), bigValue);
            setrlimit(RLIMIT_FSIZE, &oldLimit);
            std::signal(SIGXFSZ, oldHandler);
        }

        QVERIFY(!written);
        QCOMPARE(store.getString(QStringLiteral("api_url")), std::optional(bigValue)); // kept in memory
        QCOMPARE(readAll(m_path), before);
        QCOMPARE(folderEntries(m_dir->path()), QStringList{QStringLiteral("preferences.json")});

        // The next write that succeeds carries the kept value too.
        QVERIFY(store.setBool(QStringLiteral("later"), true));
        QCOMPARE(PreferenceStore(m_path).getString(QStringLiteral("api_url")), std::optional(bigValue));
    }

    void unreadableFileIsNeverReplaced()
    {
        if (geteuid() == 0) {
            QSKIP("file permissions do not bind the super-user");
        }
        writeAll(m_path, "{\"version\": 1, \"values\": {}}");
        const QByteArray before = readAll(m_path);
        QVERIFY(QFile::setPermissions(m_path, QFileDevice::WriteOwner));

        PreferenceStore store(m_path);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^PreferenceStore: cannot read")));
        QVERIFY(store.keys().isEmpty());
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^PreferenceStore: not saving")));
        QVERIFY(!store.setBool(QStringLiteral("a"), true));

        QVERIFY(QFile::setPermissions(m_path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(readAll(m_path), before);
        store.reload(); // readable again: the store works as usual
        QVERIFY(store.setBool(QStringLiteral("a"), true));
        QCOMPARE(PreferenceStore(m_path).getBool(QStringLiteral("a")), std::optional(true));
    }

    void instanceIsInstallableWithAnAppDataDefault()
    {
        QStandardPaths::setTestModeEnabled(true);
        PreferenceStore mine(m_path);
        PreferenceStore::setInstance(&mine);
        QCOMPARE(&PreferenceStore::instance(), &mine);
        PreferenceStore::setInstance(nullptr);

        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QVERIFY(QDir(folder).removeRecursively());
        QCOMPARE(PreferenceStore::instance().filePath(), folder + QStringLiteral("/preferences.json"));
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(QFileInfo(folder).permissions() & 0x0fff,
                 QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    }
};

QTEST_GUILESS_MAIN(TestPreferenceStore)
#include "tst_preference_store.moc"
