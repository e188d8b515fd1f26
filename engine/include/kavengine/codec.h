#pragma once
// The engine's standard message codec: the one binary encoding of every value that travels over a
// channel between the application module and the plug-ins. Format: docs/ENGINE.md.
//
// Values are QVariants of these types (anything else is refused with CodecError):
//   invalid QVariant / std::nullptr_t   null
//   bool                                bool
//   int (32-bit)                        int32      (decodes as int)
//   qlonglong / qint64 (and uint, qulonglong that fit)  int64 (decodes as qlonglong)
//   double                              float64
//   QString                             UTF-8 string
//   QByteArray                          byte array
//   QList<qint32>, QList<qint64>, QList<double>  typed arrays
//   QVariantList                        list
//   QVariantMap                         map with string keys
#include <QByteArray>
#include <QString>
#include <QVariant>

#include <stdexcept>

namespace kav::engine {

class CodecError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class StandardMessageCodec {
public:
    // Throws CodecError for a value of a type the codec does not carry.
    static QByteArray encode(const QVariant &value);
    // Throws CodecError for malformed input (truncated, unknown type tag, absurd length,
    // trailing bytes, non-string map key). Never reads past the buffer.
    static QVariant decode(const QByteArray &bytes);
};

struct MethodCall {
    QString method;
    QVariant arguments;
};

// A failure reported by an existing handler (code, message, details).
class PlatformException : public std::exception {
public:
    PlatformException(QString code, QString message = {}, QVariant details = {});
    const QString &code() const { return m_code; }
    const QString &message() const { return m_message; }
    const QVariant &details() const { return m_details; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_code;
    QString m_message;
    QVariant m_details;
    QByteArray m_what;
};

// No handler is registered for the channel, or the handler does not implement the method.
class MissingPluginException : public std::exception {
public:
    explicit MissingPluginException(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// Method calls and their replies, as envelopes over StandardMessageCodec.
class StandardMethodCodec {
public:
    static QByteArray encodeMethodCall(const MethodCall &call);
    static MethodCall decodeMethodCall(const QByteArray &bytes); // throws CodecError
    static QByteArray encodeSuccessEnvelope(const QVariant &result);
    static QByteArray encodeErrorEnvelope(const QString &code, const QString &message = {},
                                          const QVariant &details = {});
    // Returns the result of a success envelope; throws PlatformException for an error envelope
    // and CodecError for malformed bytes.
    static QVariant decodeEnvelope(const QByteArray &bytes);
};

} // namespace kav::engine
