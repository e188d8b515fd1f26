// The preference file (UTF-8 JSON), version 1:
//
//   {
//       "values": {
//           "<key>": { "type": "<type>", "value": <value> },
//           ...
//       },
//       "version": 1
//   }
//
// Every value carries its type, so a read gives back exactly the type that was stored:
//
//   "bool"         true or false
//   "int"          a JSON string with the decimal qint64, e.g. "30", "-9223372036854775808". Not a JSON
//                  number: JSON readers hold numbers as doubles, which lose integers beyond 2^53.
//   "double"       a JSON string with the shortest text that reads back as the same double, e.g. "3",
//                  "0.1", "1e+300", "-0", "inf", "-inf", "nan". The type tag keeps 3.0 a double, and
//                  the text keeps -0, the infinities and NaN, which JSON numbers cannot hold.
//   "string"       a JSON string
//   "string_list"  a JSON array of JSON strings (may be empty)
//
// A file that does not parse, or that breaks this shape anywhere (another version, an unknown type, a
// value of the wrong JSON kind), is damaged: it is renamed to "<file>.corrupt-<yyyyMMdd-HHmmss>" (a
// counter is appended when that name is taken; an existing file is never replaced) and the store
// starts empty. The file is always replaced as a whole through QSaveFile, so a failed or interrupted
// write leaves the previous file as it was.
#include "core/preference_store.h"

#include "core/clock.h"
#include "core/private_files.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kav::app {

namespace {

constexpr int kFormatVersion = 1;
const QString kVersionKey = QStringLiteral("version");
const QString kValuesKey = QStringLiteral("values");
const QString kTypeKey = QStringLiteral("type");
const QString kValueKey = QStringLiteral("value");

PreferenceStore *g_installedStore = nullptr;

// The names used in error messages.
const char *typeName(PreferenceStore::Type type)
{
    switch (type) {
    case PreferenceStore::Type::Bool:
        return "bool";
    case PreferenceStore::Type::Int:
        return "int";
    case PreferenceStore::Type::Double:
        return "double";
    case PreferenceStore::Type::String:
        return "string";
    case PreferenceStore::Type::StringList:
        return "string list";
    }
    return "unknown";
}

// The type tags of the file.
QString typeTag(PreferenceStore::Type type)
{
    switch (type) {
    case PreferenceStore::Type::Bool:
        return QStringLiteral("bool");
    case PreferenceStore::Type::Int:
        return QStringLiteral("int");
    case PreferenceStore::Type::Double:
        return QStringLiteral("double");
    case PreferenceStore::Type::String:
        return QStringLiteral("string");
    case PreferenceStore::Type::StringList:
        return QStringLiteral("string_list");
    }
    return {};
}

std::optional<PreferenceStore::Type> typeFromTag(const QString &tag)
{
    for (auto type : {PreferenceStore::Type::Bool, PreferenceStore::Type::Int, PreferenceStore::Type::Double,
                      PreferenceStore::Type::String, PreferenceStore::Type::StringList}) {
        if (tag == typeTag(type)) {
            return type;
        }
    }
    return std::nullopt;
}

QString withArticle(const char *noun)
{
    const QString text = QString::fromLatin1(noun);
    const bool vowel = !text.isEmpty() && QStringLiteral("aeiou").contains(text.front());
    return (vowel ? QStringLiteral("an ") : QStringLiteral("a ")) + text;
}

QString doubleToText(double value)
{
    if (value == 0.0 && std::signbit(value)) {
        return QStringLiteral("-0"); // QString::number drops the sign of zero
    }
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> doubleFromText(const QString &text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok) {
        return std::nullopt;
    }
    return value;
}

// The file is written by hand rather than through QJsonDocument: it is rewritten on every change,
// and building a QJsonObject of a large store costs several times more than the text itself.
void appendJsonChars(QByteArray &out, QStringView text)
{
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out.append("\\u00");
                out.append("0123456789abcdef"[(c >> 4) & 0xf]);
                out.append("0123456789abcdef"[c & 0xf]);
            } else {
                out.append(c);
            }
        }
    }
}

void appendJsonString(QByteArray &out, const QString &text)
{
    out.append('"');
    // UTF-8 cannot carry an unpaired surrogate (it would become "?"): those are written as \uXXXX
    // escapes, which the JSON reader gives back unchanged.
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        appendJsonChars(out, QStringView(text).mid(start, i - start));
        out.append("\\u").append(QByteArray::number(c.unicode(), 16));
        start = i + 1;
    }
    appendJsonChars(out, QStringView(text).mid(start));
    out.append('"');
}

// True when `a` and `b` are the same stored value (a double to the bit: -0 is not 0).
bool sameValue(PreferenceStore::Type type, const QVariant &a, const QVariant &b)
{
    if (type == PreferenceStore::Type::Double) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    return a == b;
}

void appendJsonValue(QByteArray &out, PreferenceStore::Type type, const QVariant &value)
{
    switch (type) {
    case PreferenceStore::Type::Bool:
        out.append(value.toBool() ? "true" : "false");
        return;
    case PreferenceStore::Type::Int:
        out.append('"').append(QByteArray::number(value.toLongLong())).append('"');
        return;
    case PreferenceStore::Type::Double:
        appendJsonString(out, doubleToText(value.toDouble()));
        return;
    case PreferenceStore::Type::String:
        appendJsonString(out, value.toString());
        return;
    case PreferenceStore::Type::StringList: {
        out.append('[');
        const QStringList list = value.toStringList();
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i > 0) {
                out.append(", ");
            }
            appendJsonString(out, list.at(i));
        }
        out.append(']');
        return;
    }
    }
}

// The stored value for `json` under `type`, or an invalid QVariant when it does not have that shape.
QVariant valueFromJson(PreferenceStore::Type type, const QJsonValue &json)
{
    switch (type) {
    case PreferenceStore::Type::Bool:
        return json.isBool() ? QVariant(json.toBool()) : QVariant();
    case PreferenceStore::Type::Int: {
        bool ok = false;
        const qint64 value = json.isString() ? json.toString().toLongLong(&ok) : 0;
        return ok ? QVariant(value) : QVariant();
    }
    case PreferenceStore::Type::Double: {
        const auto value = json.isString() ? doubleFromText(json.toString()) : std::nullopt;
        return value ? QVariant(*value) : QVariant();
    }
    case PreferenceStore::Type::String:
        return json.isString() ? QVariant(json.toString()) : QVariant();
    case PreferenceStore::Type::StringList: {
        if (!json.isArray()) {
            return {};
        }
        QStringList list;
        for (const QJsonValue &item : json.toArray()) {
            if (!item.isString()) {
                return {};
            }
            list.append(item.toString());
        }
        return list;
    }
    }
    return {};
}

// Moves a damaged file out of the way under a name that is not taken yet. Returns the new name, or
// an empty string when the file could not be moved.
QString moveAside(const QString &filePath)
{
    const QString base = filePath + QStringLiteral(".corrupt-") +
                         Clock::instance().now().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const QString target = attempt == 0 ? base : base + QLatin1Char('-') + QString::number(attempt);
        if (QFileInfo::exists(target)) {
            continue;
        }
        // QFile::rename never replaces an existing file.
        if (QFile::rename(filePath, target)) {
            return target;
        }
        if (!QFileInfo::exists(filePath)) {
            break;
        }
    }
    return {};
}

QString defaultFilePath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (!makePrivateFolder(folder, true)) {
        qWarning().noquote() << QStringLiteral("PreferenceStore: cannot create the folder %1").arg(folder);
    }
    return folder + QStringLiteral("/preferences.json");
}

} // namespace

PreferenceTypeError::PreferenceTypeError(const QString &key, const char *expected, const char *actual)
    : std::runtime_error(QStringLiteral("Preference \"%1\" is %2, not %3")
                             .arg(key, withArticle(actual), withArticle(expected))
                             .toStdString()),
      m_key(key)
{
}

PreferenceStore::PreferenceStore(QString filePath) : m_filePath(std::move(filePath)) {}

PreferenceStore::~PreferenceStore() = default;

std::optional<bool> PreferenceStore::getBool(const QString &key) const
{
    const Entry *entry = find(key, Type::Bool);
    return entry ? std::optional(entry->value.toBool()) : std::nullopt;
}

std::optional<qint64> PreferenceStore::getInt(const QString &key) const
{
    const Entry *entry = find(key, Type::Int);
    return entry ? std::optional(entry->value.toLongLong()) : std::nullopt;
}

std::optional<double> PreferenceStore::getDouble(const QString &key) const
{
    const Entry *entry = find(key, Type::Double);
    return entry ? std::optional(entry->value.toDouble()) : std::nullopt;
}

std::optional<QString> PreferenceStore::getString(const QString &key) const
{
    const Entry *entry = find(key, Type::String);
    return entry ? std::optional(entry->value.toString()) : std::nullopt;
}

std::optional<QStringList> PreferenceStore::getStringList(const QString &key) const
{
    const Entry *entry = find(key, Type::StringList);
    return entry ? std::optional(entry->value.toStringList()) : std::nullopt;
}

bool PreferenceStore::setBool(const QString &key, bool value)
{
    return set(key, Type::Bool, value);
}

bool PreferenceStore::setInt(const QString &key, qint64 value)
{
    return set(key, Type::Int, value);
}

bool PreferenceStore::setDouble(const QString &key, double value)
{
    return set(key, Type::Double, value);
}

bool PreferenceStore::setString(const QString &key, const QString &value)
{
    return set(key, Type::String, value);
}

bool PreferenceStore::setStringList(const QString &key, const QStringList &value)
{
    return set(key, Type::StringList, value);
}

bool PreferenceStore::remove(const QString &key)
{
    ensureLoaded();
    if (!m_entries.remove(key)) {
        return true;
    }
    return write();
}

bool PreferenceStore::clear()
{
    ensureLoaded();
    m_entries.clear();
    return write();
}

bool PreferenceStore::contains(const QString &key) const
{
    ensureLoaded();
    return m_entries.contains(key);
}

QStringList PreferenceStore::keys() const
{
    ensureLoaded();
    QStringList keys = m_entries.keys();
    std::sort(keys.begin(), keys.end());
    return keys;
}

std::optional<PreferenceStore::Type> PreferenceStore::typeOf(const QString &key) const
{
    ensureLoaded();
    const auto it = m_entries.constFind(key);
    return it == m_entries.cend() ? std::nullopt : std::optional(it->type);
}

void PreferenceStore::reload()
{
    load();
}

PreferenceStore &PreferenceStore::instance()
{
    if (g_installedStore) {
        return *g_installedStore;
    }
    static PreferenceStore store(defaultFilePath());
    return store;
}

void PreferenceStore::setInstance(PreferenceStore *store)
{
    g_installedStore = store;
}

void PreferenceStore::ensureLoaded() const
{
    if (!m_loaded) {
        load();
    }
}

void PreferenceStore::load() const
{
    m_loaded = true;
    m_entries.clear();
    m_writeBlocked = false;

    // A write killed mid-way leaves its temporary file behind; nobody else would remove it.
    if (const int removed = removeStaleSaveFiles(m_filePath); removed > 0) {
        qWarning().noquote() << QStringLiteral("PreferenceStore: removed %1 unfinished write(s) of %2")
                                    .arg(removed)
                                    .arg(m_filePath);
    }

    QFile file(m_filePath);
    if (!file.exists()) {
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        // Not known to be damaged: keep it, and keep it from being replaced by this empty store.
        qWarning().noquote() << QStringLiteral(
                                    "PreferenceStore: cannot read %1 (%2); changes will not be saved")
                                    .arg(m_filePath, file.errorString());
        m_writeBlocked = true;
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        qWarning().noquote() << QStringLiteral(
                                    "PreferenceStore: cannot read %1 (%2); changes will not be saved")
                                    .arg(m_filePath, file.errorString());
        m_writeBlocked = true;
        return;
    }
    file.close();

    QString problem;
    QHash<QString, Entry> entries;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        problem =
            QStringLiteral("not JSON: %1 at offset %2").arg(parseError.errorString()).arg(parseError.offset);
    } else if (!document.isObject()) {
        problem = QStringLiteral("not a JSON object");
    } else {
        const QJsonObject root = document.object();
        const QJsonValue version = root.value(kVersionKey);
        const QJsonValue values = root.value(kValuesKey);
        if (!version.isDouble() || version.toDouble() != kFormatVersion) {
            problem = QStringLiteral("unknown version");
        } else if (!values.isObject()) {
            problem = QStringLiteral("no \"values\" object");
        } else {
            const QJsonObject valueObject = values.toObject();
            for (auto it = valueObject.begin(); it != valueObject.end(); ++it) {
                const QJsonObject entry = it.value().toObject();
                const auto type = typeFromTag(entry.value(kTypeKey).toString());
                QVariant value = type ? valueFromJson(*type, entry.value(kValueKey)) : QVariant();
                if (!it.value().isObject() || !value.isValid()) {
                    // The key itself is left out of the log: it could be anything.
                    problem = QStringLiteral("an entry of the wrong shape");
                    break;
                }
                entries.insert(it.key(), Entry{*type, std::move(value)});
            }
        }
    }

    if (problem.isEmpty()) {
        m_entries = std::move(entries);
        return;
    }

    const QString aside = moveAside(m_filePath);
    if (aside.isEmpty()) {
        qWarning().noquote() << QStringLiteral(
                                    "PreferenceStore: %1 is damaged (%2) and could not be moved aside; "
                                    "starting empty, changes will not be saved")
                                    .arg(m_filePath, problem);
        m_writeBlocked = true;
        return;
    }
    qWarning().noquote() << QStringLiteral(
                                "PreferenceStore: %1 is damaged (%2); moved it to %3 and started empty")
                                .arg(m_filePath, problem, aside);
}

bool PreferenceStore::set(const QString &key, Type type, QVariant value)
{
    ensureLoaded();
    const auto it = m_entries.constFind(key);
    if (it != m_entries.cend() && it->type == type && sameValue(type, it->value, value)) {
        return true;
    }
    m_entries.insert(key, Entry{type, std::move(value)});
    return write();
}

PreferenceStore::Batch::Batch(PreferenceStore &store) : m_store(&store)
{
    ++store.m_batchDepth;
}

PreferenceStore::Batch::~Batch()
{
    commit();
}

bool PreferenceStore::Batch::commit()
{
    PreferenceStore *store = std::exchange(m_store, nullptr);
    return store ? store->endBatch() : true;
}

bool PreferenceStore::endBatch()
{
    if (--m_batchDepth > 0 || !m_batchDirty) {
        return true;
    }
    m_batchDirty = false;
    return writeFile();
}

bool PreferenceStore::write()
{
    if (m_batchDepth > 0) {
        m_batchDirty = true;
        return true;
    }
    return writeFile();
}

bool PreferenceStore::writeFile()
{
    if (m_writeBlocked) {
        qWarning().noquote() << QStringLiteral(
                                    "PreferenceStore: not saving %1: the file on disk was not read")
                                    .arg(m_filePath);
        return false;
    }

    // Sorted keys, one entry a line: a stable file that is easy to read and to compare.
    QStringList keys = m_entries.keys();
    std::sort(keys.begin(), keys.end());
    QByteArray bytes;
    bytes.reserve(64 + keys.size() * 64);
    bytes.append("{\n    \"values\": {");
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const Entry &entry = *m_entries.constFind(keys.at(i));
        bytes.append(i > 0 ? ",\n        " : "\n        ");
        appendJsonString(bytes, keys.at(i));
        bytes.append(": {\"type\": ");
        appendJsonString(bytes, typeTag(entry.type));
        bytes.append(", \"value\": ");
        appendJsonValue(bytes, entry.type, entry.value);
        bytes.append('}');
    }
    bytes.append(keys.isEmpty() ? "},\n" : "\n    },\n");
    bytes.append("    \"version\": ").append(QByteArray::number(kFormatVersion)).append("\n}\n");

    ++m_writeCount;
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning().noquote()
            << QStringLiteral("PreferenceStore: cannot write %1 (%2)").arg(m_filePath, file.errorString());
        return false;
    }
    makeOwnerOnly(file);
    // A short write (disk full, file size limit) is not an error to QSaveFile: it would commit the
    // truncated file. Check that every byte reached the temporary file before replacing the old one.
    if (file.write(bytes) != bytes.size() || !file.flush() || file.size() != bytes.size()) {
        qWarning().noquote()
            << QStringLiteral("PreferenceStore: cannot write %1 (%2)").arg(m_filePath, file.errorString());
        file.cancelWriting();
        file.commit(); // discards the temporary file
        return false;
    }
    if (!file.commit()) {
        qWarning().noquote()
            << QStringLiteral("PreferenceStore: cannot write %1 (%2)").arg(m_filePath, file.errorString());
        return false;
    }
    return true;
}

const PreferenceStore::Entry *PreferenceStore::find(const QString &key, Type expected) const
{
    ensureLoaded();
    const auto it = m_entries.constFind(key);
    if (it == m_entries.cend()) {
        return nullptr;
    }
    if (it->type != expected) {
        throw PreferenceTypeError(key, typeName(expected), typeName(it->type));
    }
    return &*it;
}

} // namespace kav::app
