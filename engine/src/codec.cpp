#include "kavengine/codec.h"

#include <QList>
#include <QMap>
#include <QStringDecoder>
#include <QVariantList>
#include <QVariantMap>
#include <QtEndian>

#include <cstring>
#include <limits>

namespace kav::engine {

namespace {

// Type tags of the wire format (docs/ENGINE.md).
enum Tag : quint8 {
    kNull = 0x00,
    kTrue = 0x01,
    kFalse = 0x02,
    kInt32 = 0x03,
    kInt64 = 0x04,
    kFloat64 = 0x06,
    kString = 0x07,
    kBytes = 0x08,
    kInt32List = 0x09,
    kInt64List = 0x0A,
    kFloat64List = 0x0B,
    kList = 0x0C,
    kMap = 0x0D,
};

enum EnvelopeTag : quint8 { kSuccessEnvelope = 0x00, kErrorEnvelope = 0x01 };

// Containers nested deeper than this are refused both ways, so neither side can be driven into a
// stack overflow.
constexpr int kMaxNestingDepth = 512;

// Items reserved ahead for a list of values before they have been read.
constexpr qsizetype kMaxListReservation = 64;

// ---------------------------------------------------------------------------------------------
// Writing

class Writer {
public:
    explicit Writer(QByteArray &out) : m_out(out) {}

    void byte(quint8 b) { m_out.append(char(b)); }

    template<typename T> void fixed(T value)
    {
        const T le = qToLittleEndian(value);
        m_out.append(reinterpret_cast<const char *>(&le), sizeof le);
    }

    void float64(double value)
    {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        fixed<quint64>(bits);
    }

    void size(qsizetype n)
    {
        if (n < 0 || quint64(n) > std::numeric_limits<quint32>::max())
            throw CodecError("StandardMessageCodec: size too large to encode");
        if (n < 254) {
            byte(quint8(n));
        } else if (n <= 0xFFFF) {
            byte(254);
            fixed<quint16>(quint16(n));
        } else {
            byte(255);
            fixed<quint32>(quint32(n));
        }
    }

    void raw(const char *data, qsizetype n) { m_out.append(data, n); }

    void string(const QString &s)
    {
        const QByteArray utf8 = s.toUtf8();
        byte(kString);
        size(utf8.size());
        raw(utf8.constData(), utf8.size());
    }

    void value(const QVariant &v, int depth);

private:
    template<typename T, typename W> void typedList(quint8 tag, const QList<T> &list, W &&write)
    {
        byte(tag);
        size(list.size());
        for (const T &item : list)
            write(item);
    }

    void enterContainer(int depth)
    {
        if (depth >= kMaxNestingDepth)
            throw CodecError("StandardMessageCodec: value nested too deeply to encode");
    }

    QByteArray &m_out;
};

void Writer::value(const QVariant &v, int depth)
{
    const QMetaType type = v.metaType();
    switch (type.id()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        byte(kNull);
        return;
    case QMetaType::Bool:
        byte(v.toBool() ? kTrue : kFalse);
        return;
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Char:
        byte(kInt32);
        fixed<qint32>(qint32(v.toInt()));
        return;
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        byte(kInt64);
        fixed<qint64>(v.toLongLong());
        return;
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const qulonglong u = v.toULongLong();
        if (u > qulonglong(std::numeric_limits<qint64>::max()))
            throw CodecError("StandardMessageCodec: unsigned value does not fit in int64");
        byte(kInt64);
        fixed<qint64>(qint64(u));
        return;
    }
    case QMetaType::Double:
    case QMetaType::Float:
        byte(kFloat64);
        float64(v.toDouble());
        return;
    case QMetaType::QString:
        string(v.toString());
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        byte(kBytes);
        size(bytes.size());
        raw(bytes.constData(), bytes.size());
        return;
    }
    case QMetaType::QVariantList: {
        enterContainer(depth);
        const QVariantList list = v.toList();
        byte(kList);
        size(list.size());
        for (const QVariant &item : list)
            value(item, depth + 1);
        return;
    }
    case QMetaType::QStringList: {
        enterContainer(depth);
        const QStringList list = v.toStringList();
        byte(kList);
        size(list.size());
        for (const QString &item : list)
            string(item);
        return;
    }
    case QMetaType::QVariantMap: {
        enterContainer(depth);
        const QVariantMap map = v.toMap();
        byte(kMap);
        size(map.size());
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            string(it.key());
            value(it.value(), depth + 1);
        }
        return;
    }
    case QMetaType::QVariantHash: {
        // Written in key order, so equal hashes encode to equal bytes.
        enterContainer(depth);
        const QVariantHash hash = v.toHash();
        QStringList keys = hash.keys();
        keys.sort();
        byte(kMap);
        size(keys.size());
        for (const QString &key : keys) {
            string(key);
            value(hash.value(key), depth + 1);
        }
        return;
    }
    default:
        break;
    }

    if (type == QMetaType::fromType<QList<qint32>>()) {
        typedList(kInt32List, v.value<QList<qint32>>(), [this](qint32 x) { fixed<qint32>(x); });
        return;
    }
    if (type == QMetaType::fromType<QList<qint64>>()) {
        typedList(kInt64List, v.value<QList<qint64>>(), [this](qint64 x) { fixed<qint64>(x); });
        return;
    }
    if (type == QMetaType::fromType<QList<double>>()) {
        typedList(kFloat64List, v.value<QList<double>>(), [this](double x) { float64(x); });
        return;
    }
    throw CodecError(std::string("StandardMessageCodec: cannot encode a value of type ") +
                     (type.name() ? type.name() : "<unknown>"));
}

// ---------------------------------------------------------------------------------------------
// Reading. Every read checks the remaining length first; nothing is allocated before the input
// has been shown to hold at least as many bytes as the allocation stands for.

class Reader {
public:
    explicit Reader(const QByteArray &in)
        : m_data(reinterpret_cast<const uchar *>(in.constData())), m_size(in.size())
    {
        m_utf8.resetState();
    }

    qsizetype remaining() const { return m_size - m_pos; }
    bool atEnd() const { return m_pos == m_size; }

    [[noreturn]] static void fail(const char *what)
    {
        throw CodecError(std::string("StandardMessageCodec: ") + what);
    }

    void need(quint64 n) const
    {
        if (n > quint64(remaining()))
            fail("truncated input");
    }

    quint8 byte()
    {
        need(1);
        return m_data[m_pos++];
    }

    template<typename T> T fixed()
    {
        need(sizeof(T));
        const T v = qFromLittleEndian<T>(m_data + m_pos);
        m_pos += sizeof(T);
        return v;
    }

    double float64()
    {
        const quint64 bits = fixed<quint64>();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

    quint32 size()
    {
        const quint8 first = byte();
        if (first < 254)
            return first;
        if (first == 254)
            return fixed<quint16>();
        return fixed<quint32>();
    }

    // A size that must be backed by at least `size * unit` bytes of the remaining input.
    qsizetype boundedSize(quint64 unit)
    {
        const quint32 n = size();
        if (quint64(n) * unit > quint64(remaining()))
            fail("length exceeds the remaining input");
        return qsizetype(n);
    }

    QString stringBody()
    {
        const qsizetype n = boundedSize(1);
        const QByteArrayView bytes(reinterpret_cast<const char *>(m_data + m_pos), n);
        m_pos += n;
        QString s = m_utf8.decode(bytes);
        if (m_utf8.hasError())
            fail("invalid UTF-8 in string");
        return s;
    }

    QVariant value(int depth);

private:
    void enterContainer(int depth)
    {
        if (depth >= kMaxNestingDepth)
            fail("containers nested too deeply");
    }

    template<typename T, typename R> QList<T> typedList(R &&read)
    {
        const qsizetype n = boundedSize(sizeof(T));
        QList<T> list;
        list.reserve(n);
        for (qsizetype i = 0; i < n; ++i)
            list.append(read());
        return list;
    }

    const uchar *m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    // Stateless, and a leading U+FEFF is kept as a character rather than eaten as a BOM.
    QStringDecoder m_utf8{QStringDecoder::Utf8,
                          QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom};
};

QVariant Reader::value(int depth)
{
    const quint8 tag = byte();
    switch (tag) {
    case kNull:
        return QVariant();
    case kTrue:
        return QVariant(true);
    case kFalse:
        return QVariant(false);
    case kInt32:
        return QVariant(int(fixed<qint32>()));
    case kInt64:
        return QVariant(qlonglong(fixed<qint64>()));
    case kFloat64:
        return QVariant(float64());
    case kString:
        return QVariant(stringBody());
    case kBytes: {
        const qsizetype n = boundedSize(1);
        QByteArray bytes(reinterpret_cast<const char *>(m_data + m_pos), n);
        m_pos += n;
        return QVariant(bytes);
    }
    case kInt32List:
        return QVariant::fromValue(typedList<qint32>([this] { return fixed<qint32>(); }));
    case kInt64List:
        return QVariant::fromValue(typedList<qint64>([this] { return fixed<qint64>(); }));
    case kFloat64List:
        return QVariant::fromValue(typedList<double>([this] { return float64(); }));
    case kList: {
        enterContainer(depth);
        const qsizetype n = boundedSize(1); // every element takes at least its tag byte
        QVariantList list;
        // A QVariant is many times the size of its smallest encoding, and every level of a nested
        // list may claim the whole rest of the input: reserving the claimed count up front would let
        // a small message ask for gigabytes. Reserve a little and let the list grow with what is read.
        list.reserve(qMin(n, kMaxListReservation));
        for (qsizetype i = 0; i < n; ++i)
            list.append(value(depth + 1));
        return QVariant(list);
    }
    case kMap: {
        enterContainer(depth);
        const qsizetype n = boundedSize(3); // key tag, key size, value tag at the least
        QVariantMap map;
        for (qsizetype i = 0; i < n; ++i) {
            if (byte() != kString)
                fail("map key is not a string");
            QString key = stringBody();
            QVariant item = value(depth + 1);
            const qsizetype before = map.size();
            // Maps are written in key order, so the end is the right hint almost always.
            map.insert(map.cend(), std::move(key), std::move(item));
            if (map.size() == before)
                fail("duplicate map key");
        }
        return QVariant(map);
    }
    default:
        fail("unknown type tag");
    }
}

QString describe(const QString &code, const QString &message)
{
    return message.isEmpty() ? code : code + QStringLiteral(": ") + message;
}

} // namespace

QByteArray StandardMessageCodec::encode(const QVariant &value)
{
    QByteArray out;
    Writer writer(out);
    writer.value(value, 0);
    return out;
}

QVariant StandardMessageCodec::decode(const QByteArray &bytes)
{
    Reader reader(bytes);
    QVariant v = reader.value(0);
    if (!reader.atEnd())
        Reader::fail("trailing bytes after the value");
    return v;
}

PlatformException::PlatformException(QString code, QString message, QVariant details)
    : m_code(std::move(code)), m_message(std::move(message)), m_details(std::move(details)),
      m_what(QStringLiteral("PlatformException(%1)").arg(describe(m_code, m_message)).toUtf8())
{
}

MissingPluginException::MissingPluginException(QString message)
    : m_message(std::move(message)),
      m_what(QStringLiteral("MissingPluginException(%1)").arg(m_message).toUtf8())
{
}

QByteArray StandardMethodCodec::encodeMethodCall(const MethodCall &call)
{
    QByteArray out;
    Writer writer(out);
    writer.string(call.method);
    writer.value(call.arguments, 0);
    return out;
}

MethodCall StandardMethodCodec::decodeMethodCall(const QByteArray &bytes)
{
    Reader reader(bytes);
    if (reader.byte() != kString)
        Reader::fail("method name is not a string");
    MethodCall call;
    call.method = reader.stringBody();
    call.arguments = reader.value(0);
    if (!reader.atEnd())
        Reader::fail("trailing bytes after the method call");
    return call;
}

QByteArray StandardMethodCodec::encodeSuccessEnvelope(const QVariant &result)
{
    QByteArray out;
    Writer writer(out);
    writer.byte(kSuccessEnvelope);
    writer.value(result, 0);
    return out;
}

QByteArray StandardMethodCodec::encodeErrorEnvelope(const QString &code, const QString &message,
                                                    const QVariant &details)
{
    QByteArray out;
    Writer writer(out);
    writer.byte(kErrorEnvelope);
    writer.string(code);
    if (message.isNull())
        writer.byte(kNull);
    else
        writer.string(message);
    writer.value(details, 0);
    return out;
}

QVariant StandardMethodCodec::decodeEnvelope(const QByteArray &bytes)
{
    Reader reader(bytes);
    const quint8 kind = reader.byte();
    if (kind == kSuccessEnvelope) {
        QVariant result = reader.value(0);
        if (!reader.atEnd())
            Reader::fail("trailing bytes after the envelope");
        return result;
    }
    if (kind != kErrorEnvelope)
        Reader::fail("unknown envelope kind");
    if (reader.byte() != kString)
        Reader::fail("error code is not a string");
    QString code = reader.stringBody();
    QString message;
    const quint8 messageTag = reader.byte();
    if (messageTag == kString)
        message = reader.stringBody();
    else if (messageTag != kNull)
        Reader::fail("error message is neither a string nor null");
    QVariant details = reader.value(0);
    if (!reader.atEnd())
        Reader::fail("trailing bytes after the envelope");
    throw PlatformException(std::move(code), std::move(message), std::move(details));
}

} // namespace kav::engine
