// The standard message codec: every carried type survives a round trip with its exact type, the
// bytes match the documented format, and malformed input is refused with CodecError, never a crash
// or an out-of-bounds read.
#include <kavengine/codec.h>

#include <QDateTime>
#include <QFile>
#include <QPoint>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <limits>

#include <sys/resource.h>
#include <unistd.h>

using namespace kav::engine;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

QVariant nested(int depth)
{
    QVariant v = QVariantList{};
    for (int i = 1; i < depth; ++i)
        v = QVariantList{v};
    return v;
}

QByteArray nestedBytes(int depth)
{
    QByteArray bytes;
    for (int i = 0; i < depth - 1; ++i)
        bytes += hex("0c01");
    bytes += hex("0c00");
    return bytes;
}

QByteArray nestedMapBytes(int depth)
{
    QByteArray bytes;
    for (int i = 0; i < depth; ++i)
        bytes += hex("0d01070161");
    return bytes + hex("00");
}

// Every level claims as many items as there are bytes left, which the size check lets through; the
// innermost list holds `tail` nulls and the outer ones then run out of input.
QByteArray nestedGreedyListBytes(int depth, int tail)
{
    QByteArray bytes;
    for (int level = 0; level < depth; ++level) {
        const quint32 rest = quint32((depth - level - 1) * 6 + tail);
        bytes += char(0x0c);
        bytes += char(0xff);
        for (int shift = 0; shift < 32; shift += 8)
            bytes += char((rest >> shift) & 0xff);
    }
    return bytes + QByteArray(tail, '\0');
}

// Caps the process's address space at what it uses now plus `headroom` while it lives, so a decode
// that asks for a huge allocation fails instead of quietly reserving it.
class AddressSpaceCap {
public:
    explicit AddressSpaceCap(rlim_t headroom)
    {
        m_active = ::getrlimit(RLIMIT_AS, &m_saved) == 0;
        QFile statm(QStringLiteral("/proc/self/statm"));
        if (!m_active || !statm.open(QIODevice::ReadOnly)) {
            m_active = false;
            return;
        }
        const rlim_t used =
            rlim_t(statm.readAll().split(' ').value(0).toULongLong()) * rlim_t(::sysconf(_SC_PAGESIZE));
        rlimit capped = m_saved;
        capped.rlim_cur = used + headroom;
        if (m_saved.rlim_max != RLIM_INFINITY && capped.rlim_cur > m_saved.rlim_max)
            capped.rlim_cur = m_saved.rlim_max;
        m_active = ::setrlimit(RLIMIT_AS, &capped) == 0;
    }
    ~AddressSpaceCap()
    {
        if (m_active)
            ::setrlimit(RLIMIT_AS, &m_saved);
    }
    AddressSpaceCap(const AddressSpaceCap &) = delete;
    AddressSpaceCap &operator=(const AddressSpaceCap &) = delete;

private:
    rlimit m_saved{};
    bool m_active = false;
};

} // namespace

class TestCodec : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTrip_data();
    void roundTrip();
    void normalisedTypes_data();
    void normalisedTypes();
    void unsupportedValuesRefused_data();
    void unsupportedValuesRefused();
    void wireFormat_data();
    void wireFormat();
    void malformedRejected_data();
    void malformedRejected();
    void everyTruncationRejected();
    void corruptedInputNeverCrashes();
    void methodCallsAndEnvelopes();
    void malformedEnvelopesRejected_data();
    void malformedEnvelopesRejected();
};

void TestCodec::roundTrip_data()
{
    QTest::addColumn<QVariant>("value");

    QTest::newRow("null") << QVariant();
    QTest::newRow("true") << QVariant(true);
    QTest::newRow("false") << QVariant(false);
    QTest::newRow("int32 zero") << QVariant(0);
    QTest::newRow("int32 min") << QVariant(std::numeric_limits<qint32>::min());
    QTest::newRow("int32 max") << QVariant(std::numeric_limits<qint32>::max());
    QTest::newRow("int64 zero stays int64") << QVariant(qlonglong(0));
    QTest::newRow("int64 just past int32") << QVariant(qlonglong(std::numeric_limits<qint32>::max()) + 1);
    QTest::newRow("int64 min") << QVariant(std::numeric_limits<qlonglong>::min());
    QTest::newRow("int64 max") << QVariant(std::numeric_limits<qlonglong>::max());
    QTest::newRow("double") << QVariant(3.141592653589793);
    QTest::newRow("double negative zero") << QVariant(-0.0);
    QTest::newRow("double infinity") << QVariant(std::numeric_limits<double>::infinity());
    QTest::newRow("double denormal") << QVariant(std::numeric_limits<double>::denorm_min());
    QTest::newRow("empty string") << QVariant(QString(""));
    QTest::newRow("unicode string") << QVariant(QStringLiteral("héllo wörld ✓ 😀 مرحبا"));
    QTest::newRow("string with leading BOM") << QVariant(QStringLiteral("\uFEFFkeep me"));
    QTest::newRow("string with NUL") << QVariant(QString::fromUtf8("a\0b", 3));
    QTest::newRow("string 253 bytes") << QVariant(QString(253, QLatin1Char('x')));
    QTest::newRow("string 254 bytes") << QVariant(QString(254, QLatin1Char('x')));
    QTest::newRow("string 65535 bytes") << QVariant(QString(65535, QLatin1Char('x')));
    QTest::newRow("string 65536 bytes") << QVariant(QString(65536, QLatin1Char('x')));
    QTest::newRow("empty bytes") << QVariant(QByteArray(""));
    QTest::newRow("binary bytes") << QVariant(QByteArray("\x00\xff\x01\x80", 4));
    QTest::newRow("int32 list empty") << QVariant::fromValue(QList<qint32>{});
    QTest::newRow("int32 list") << QVariant::fromValue(
        QList<qint32>{std::numeric_limits<qint32>::min(), -1, 0, std::numeric_limits<qint32>::max()});
    QTest::newRow("int64 list") << QVariant::fromValue(
        QList<qint64>{std::numeric_limits<qint64>::min(), 0, std::numeric_limits<qint64>::max()});
    QTest::newRow("float64 list") << QVariant::fromValue(QList<double>{-1.5, 0.0, 1e300});
    QTest::newRow("empty list") << QVariant(QVariantList{});
    QTest::newRow("mixed list") << QVariant(
        QVariantList{QVariant(), 1, qlonglong(2), 3.5, QStringLiteral("four"), QByteArray("5"), false});
    QTest::newRow("empty map") << QVariant(QVariantMap{});
    QTest::newRow("unicode keys") << QVariant(
        QVariantMap{{QStringLiteral("ключ"), 1}, {QStringLiteral(""), 2}});
    QTest::newRow("nested") << QVariant(
        QVariantMap{{QStringLiteral("list"),
                     QVariantList{QVariantMap{{QStringLiteral("deep"), QVariantList{}}}, QVariant()}},
                    {QStringLiteral("map"),
                     QVariantMap{{QStringLiteral("n"), qlonglong(-7)}, {QStringLiteral("m"), QVariantMap{}}}},
                    {QStringLiteral("ints"), QVariant::fromValue(QList<qint32>{1, 2})}});
    QTest::newRow("512 nested lists") << nested(512);
}

void TestCodec::roundTrip()
{
    QFETCH(QVariant, value);
    const QVariant decoded = StandardMessageCodec::decode(StandardMessageCodec::encode(value));
    QCOMPARE(decoded.metaType(), value.metaType());
    QCOMPARE(decoded, value);
    if (value.metaType().id() == QMetaType::Double)
        QCOMPARE(std::signbit(decoded.toDouble()), std::signbit(value.toDouble()));
}

// Types carried by conversion decode as the codec's canonical type.
void TestCodec::normalisedTypes_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("short -> int") << QVariant::fromValue(short(-3)) << QVariant(-3);
    QTest::newRow("uint -> int64") << QVariant(uint(4000000000u)) << QVariant(qlonglong(4000000000LL));
    QTest::newRow("qulonglong that fits -> int64") << QVariant(qulonglong(std::numeric_limits<qint64>::max()))
                                                   << QVariant(std::numeric_limits<qlonglong>::max());
    QTest::newRow("float -> double") << QVariant(1.5f) << QVariant(1.5);
    QTest::newRow("nullptr -> null") << QVariant::fromValue(nullptr) << QVariant();
    QTest::newRow("string list -> list") << QVariant(QStringList{QStringLiteral("a"), QStringLiteral("b")})
                                         << QVariant(QVariantList{QStringLiteral("a"), QStringLiteral("b")});
    QTest::newRow("hash -> map") << QVariant(QVariantHash{{QStringLiteral("b"), 2}, {QStringLiteral("a"), 1}})
                                 << QVariant(QVariantMap{{QStringLiteral("a"), 1}, {QStringLiteral("b"), 2}});
}

void TestCodec::normalisedTypes()
{
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    const QVariant decoded = StandardMessageCodec::decode(StandardMessageCodec::encode(value));
    QCOMPARE(decoded.metaType(), expected.metaType());
    QCOMPARE(decoded, expected);
}

void TestCodec::unsupportedValuesRefused_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("point") << QVariant(QPoint(1, 2));
    QTest::newRow("date time") << QVariant(QDateTime::currentDateTimeUtc());
    QTest::newRow("unsigned past int64") << QVariant(std::numeric_limits<qulonglong>::max());
    QTest::newRow("unsupported inside a map")
        << QVariant(QVariantMap{{QStringLiteral("ok"), 1}, {QStringLiteral("bad"), QVariant(QPoint())}});
    QTest::newRow("513 nested lists") << nested(513);
}

void TestCodec::unsupportedValuesRefused()
{
    QFETCH(QVariant, value);
    QVERIFY_THROWS_EXCEPTION(CodecError, StandardMessageCodec::encode(value));
}

// The documented byte layout; a change here breaks every peer.
void TestCodec::wireFormat_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("null") << QVariant() << hex("00");
    QTest::newRow("true") << QVariant(true) << hex("01");
    QTest::newRow("false") << QVariant(false) << hex("02");
    QTest::newRow("int32") << QVariant(-2) << hex("03feffffff");
    QTest::newRow("int64") << QVariant(qlonglong(1) << 40) << hex("040000000000010000");
    QTest::newRow("float64") << QVariant(1.0) << hex("06000000000000f03f");
    QTest::newRow("string") << QVariant(QStringLiteral("é")) << hex("0702c3a9");
    QTest::newRow("bytes") << QVariant(QByteArray("\x01\x02", 2)) << hex("08020102");
    QTest::newRow("int32 list") << QVariant::fromValue(QList<qint32>{1}) << hex("090101000000");
    QTest::newRow("int64 list") << QVariant::fromValue(QList<qint64>{1}) << hex("0a010100000000000000");
    QTest::newRow("float64 list") << QVariant::fromValue(QList<double>{1.0}) << hex("0b01000000000000f03f");
    QTest::newRow("list") << QVariant(QVariantList{QVariant(), true}) << hex("0c020001");
    QTest::newRow("map") << QVariant(QVariantMap{{QStringLiteral("a"), 1}})
                         << hex("0d01070161"
                                "0301000000");
    QTest::newRow("size 254 uses two bytes")
        << QVariant(QByteArray(254, 'x')) << hex("08fefe00") + QByteArray(254, 'x');
    QTest::newRow("size 65536 uses four bytes")
        << QVariant(QByteArray(65536, 'x')) << hex("08ff00000100") + QByteArray(65536, 'x');
}

void TestCodec::wireFormat()
{
    QFETCH(QVariant, value);
    QFETCH(QByteArray, bytes);
    QCOMPARE(StandardMessageCodec::encode(value).toHex(), bytes.toHex());
}

void TestCodec::malformedRejected_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("truncated int32") << hex("030102");
    QTest::newRow("truncated int64") << hex("04010203040506");
    QTest::newRow("truncated float64") << hex("060000");
    QTest::newRow("unknown tag 05") << hex("05");
    QTest::newRow("unknown tag 0e") << hex("0e00");
    QTest::newRow("unknown tag ff") << hex("ff");
    QTest::newRow("truncated size prefix") << hex("07fe01");
    QTest::newRow("string shorter than its size") << hex("0705616263");
    QTest::newRow("string claims 2^31 bytes") << hex("07ff00000080616263646566");
    QTest::newRow("bytes claim 2^32-1") << hex("08ffffffffff0000");
    QTest::newRow("list claims 2^32-1 items") << hex("0cffffffffff00");
    QTest::newRow("map claims 2^31 entries") << hex("0dff00000080070161");
    QTest::newRow("int32 list claims more than present") << hex("090301000000");
    QTest::newRow("int64 list claims 2^30 items") << hex("0aff00000040") + QByteArray(16, '\0');
    QTest::newRow("float64 list truncated") << hex("0b0100");
    QTest::newRow("trailing bytes") << hex("0000");
    QTest::newRow("trailing bytes after map") << hex("0d00"
                                                     "01");
    QTest::newRow("int map key") << hex("0d01"
                                        "0301000000"
                                        "00");
    QTest::newRow("null map key") << hex("0d01"
                                         "00"
                                         "00");
    QTest::newRow("duplicate map key") << hex("0d02"
                                              "070161"
                                              "00"
                                              "070161"
                                              "01");
    QTest::newRow("invalid UTF-8") << hex("0702c328");
    QTest::newRow("UTF-8 surrogate") << hex("0703eda080");
    QTest::newRow("list missing items") << hex("0c03"
                                               "00"
                                               "00");
    QTest::newRow("513 nested lists") << nestedBytes(513);
    QTest::newRow("100000 nested lists") << nestedBytes(100000);
    QTest::newRow("5000 nested maps") << nestedMapBytes(5000);
    QTest::newRow("512 nested lists each claiming the rest") << nestedGreedyListBytes(512, 64 * 1024);
}

void TestCodec::malformedRejected()
{
    QFETCH(QByteArray, bytes);
    // Refused without a large allocation on the way: the input is at most a few hundred kilobytes.
    AddressSpaceCap cap(256u << 20);
    QVERIFY_THROWS_EXCEPTION(CodecError, StandardMessageCodec::decode(bytes));
}

void TestCodec::everyTruncationRejected()
{
    const QByteArray full = StandardMessageCodec::encode(QVariantMap{
        {QStringLiteral("name"), QStringLiteral("Kavandor ✓")},
        {QStringLiteral("ints"), QVariant::fromValue(QList<qint32>{1, 2, 3})},
        {QStringLiteral("longs"), QVariant::fromValue(QList<qint64>{4})},
        {QStringLiteral("reals"), QVariant::fromValue(QList<double>{5.5})},
        {QStringLiteral("list"), QVariantList{qlonglong(1) << 40, 2.5, QByteArray(300, 'b'), QVariant()}},
        {QStringLiteral("flag"), true}});
    QVERIFY(StandardMessageCodec::decode(full).isValid());
    for (qsizetype n = 0; n < full.size(); ++n) {
        // A copy of exactly n bytes, so a read past the end is a read past the allocation.
        const QByteArray prefix(full.constData(), n);
        QVERIFY_THROWS_EXCEPTION(CodecError, StandardMessageCodec::decode(prefix));
    }
}

void TestCodec::corruptedInputNeverCrashes()
{
    const QByteArray valid = StandardMessageCodec::encode(
        QVariantList{QVariantMap{{QStringLiteral("k"), QVariantList{1, qlonglong(2), 3.0}}},
                     QStringLiteral("text"), QVariant::fromValue(QList<qint64>{1, 2}), QByteArray("bytes")});
    QRandomGenerator random(20240611);
    int refused = 0;
    for (int round = 0; round < 5000; ++round) {
        QByteArray bytes = valid;
        const int flips = 1 + int(random.bounded(4));
        for (int i = 0; i < flips; ++i)
            bytes[random.bounded(int(bytes.size()))] = char(random.bounded(256));
        try {
            StandardMessageCodec::decode(bytes);
        } catch (const CodecError &) {
            ++refused;
        }
    }
    QVERIFY(refused > 0);
}

void TestCodec::methodCallsAndEnvelopes()
{
    const MethodCall call{QStringLiteral("getStatus"), QVariantMap{{QStringLiteral("id"), qlonglong(7)}}};
    const QByteArray callBytes = StandardMethodCodec::encodeMethodCall(call);
    QCOMPARE(callBytes.toHex(),
             (hex("0709676574537461747573") + StandardMessageCodec::encode(call.arguments)).toHex());
    const MethodCall decoded = StandardMethodCodec::decodeMethodCall(callBytes);
    QCOMPARE(decoded.method, call.method);
    QCOMPARE(decoded.arguments, call.arguments);

    QCOMPARE(StandardMethodCodec::encodeSuccessEnvelope(5).toHex(), hex("00"
                                                                        "0305000000")
                                                                        .toHex());
    QCOMPARE(StandardMethodCodec::decodeEnvelope(StandardMethodCodec::encodeSuccessEnvelope(qlonglong(5))),
             QVariant(qlonglong(5)));

    const QByteArray errorBytes =
        StandardMethodCodec::encodeErrorEnvelope(QStringLiteral("E"), QString(), QVariant());
    QCOMPARE(errorBytes.toHex(), hex("01"
                                     "070145"
                                     "00"
                                     "00")
                                     .toHex());
    try {
        StandardMethodCodec::decodeEnvelope(
            StandardMethodCodec::encodeErrorEnvelope(QStringLiteral("UNAVAILABLE"), QStringLiteral("No SIM"),
                                                     QVariantMap{{QStringLiteral("slot"), 1}}));
        QFAIL("an error envelope must throw");
    } catch (const PlatformException &e) {
        QCOMPARE(e.code(), QStringLiteral("UNAVAILABLE"));
        QCOMPARE(e.message(), QStringLiteral("No SIM"));
        QCOMPARE(e.details(), QVariant(QVariantMap{{QStringLiteral("slot"), 1}}));
        QVERIFY(QByteArray(e.what()).contains("UNAVAILABLE"));
    }
}

void TestCodec::malformedEnvelopesRejected_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("isMethodCall");

    QTest::newRow("envelope empty") << QByteArray() << false;
    QTest::newRow("envelope unknown kind") << hex("0200") << false;
    QTest::newRow("success without value") << hex("00") << false;
    QTest::newRow("success trailing bytes") << hex("000000") << false;
    QTest::newRow("error code not a string") << hex("01"
                                                    "0301000000"
                                                    "00"
                                                    "00")
                                             << false;
    QTest::newRow("error message not a string") << hex("01"
                                                       "070145"
                                                       "01"
                                                       "00")
                                                << false;
    QTest::newRow("error without details") << hex("01"
                                                  "070145"
                                                  "00")
                                           << false;
    QTest::newRow("call empty") << QByteArray() << true;
    QTest::newRow("call name not a string") << hex("00"
                                                   "00")
                                            << true;
    QTest::newRow("call without arguments") << hex("070161") << true;
    QTest::newRow("call trailing bytes") << hex("070161"
                                                "00"
                                                "00")
                                         << true;
}

void TestCodec::malformedEnvelopesRejected()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, isMethodCall);
    if (isMethodCall)
        QVERIFY_THROWS_EXCEPTION(CodecError, StandardMethodCodec::decodeMethodCall(bytes));
    else
        QVERIFY_THROWS_EXCEPTION(CodecError, StandardMethodCodec::decodeEnvelope(bytes));
}

QTEST_GUILESS_MAIN(TestCodec)
#include "tst_codec.moc"
