#pragma once
// JSON for tests: parsing literal text and reading the recorded backend answers under tests/data/api.
// A sample that cannot be read or parsed stops the test program, since every later check would be
// meaningless.
#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace kav::test {

// `json` parsed as an object.
inline QJsonObject jsonObject(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("Bad test JSON (%s): %s", qPrintable(error.errorString()), json.constData());
    return document.object();
}

// The bytes of tests/data/api/<relativePath>.
inline QByteArray sampleBytes(const QString &relativePath)
{
    QFile file(qEnvironmentVariable("KAV_TEST_SOURCE_DIR") + QStringLiteral("/tests/data/api/") +
               relativePath);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("Cannot read sample %s", qPrintable(file.fileName()));
    return file.readAll();
}

// tests/data/api/<relativePath> read as JSON (an object or an array).
inline QJsonValue sampleJson(const QString &relativePath)
{
    const QJsonDocument document = QJsonDocument::fromJson(sampleBytes(relativePath));
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// tests/data/api/<relativePath> read as a JSON object.
inline QJsonObject sampleObject(const QString &relativePath)
{
    return jsonObject(sampleBytes(relativePath));
}

} // namespace kav::test
