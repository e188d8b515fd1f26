// docs/ENDPOINTS.md against the endpoint family headers and sources: the table lists exactly the
// methods the client offers, and each fixed path it names appears in the code that sends requests.
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

namespace {

QString sourceDir()
{
    return qEnvironmentVariable("KAV_TEST_SOURCE_DIR");
}

QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("Cannot read %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

struct DocRow {
    QString method;
    QString verb;
    QString path;
};

// The rows of every endpoint table: first column "`name(…)`", second the HTTP verb, third "`/path`"
// (both "-" for a method that sends nothing).
QList<DocRow> documentedRows()
{
    static const QRegularExpression row(
        QStringLiteral("^\\|\\s*`([A-Za-z0-9_]+)\\(.*?\\|\\s*([A-Z]+|-)\\s*\\|\\s*(?:`([^`]+)`|-)"));
    QList<DocRow> rows;
    const QStringList lines = readText(sourceDir() + QStringLiteral("/docs/ENDPOINTS.md")).split(u'\n');
    for (const QString &line : lines) {
        const auto match = row.match(line);
        if (match.hasMatch())
            rows.append({match.captured(1), match.captured(2), match.captured(3)});
    }
    return rows;
}

QStringList familyFiles(const QString &suffix)
{
    const QDir dir(sourceDir() + QStringLiteral("/app/services/api/endpoints"));
    QStringList files;
    for (const QString &name :
         dir.entryList({QStringLiteral("*_endpoints") + suffix}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

// The public coroutine methods declared by the endpoint family classes.
QSet<QString> declaredMethods()
{
    static const QRegularExpression declaration(QStringLiteral("^\\s*QCoro::Task<.*>\\s+([A-Za-z0-9_]+)\\("),
                                                QRegularExpression::MultilineOption);
    QSet<QString> names;
    for (const QString &header : familyFiles(QStringLiteral(".h"))) {
        QString text = readText(header);
        text = text.left(text.indexOf(QStringLiteral("private:")) < 0
                             ? text.size()
                             : text.indexOf(QStringLiteral("private:")));
        auto it = declaration.globalMatch(text);
        while (it.hasNext())
            names.insert(it.next().captured(1));
    }
    return names;
}

QString allSendingCode()
{
    QString text;
    for (const QString &file : familyFiles(QStringLiteral(".cpp")))
        text += readText(file);
    const QString api = sourceDir() + QStringLiteral("/app/services/api/");
    text += readText(api + QStringLiteral("api_endpoints.h"));
    text += readText(api + QStringLiteral("api_endpoints.cpp"));
    return text;
}

} // namespace

class TestEndpointCatalogueDoc : public QObject {
    Q_OBJECT

private slots:
    void tableListsExactlyTheClientsMethods()
    {
        const QList<DocRow> rows = documentedRows();
        QVERIFY2(rows.size() > 50, "the endpoint tables were not found");
        QSet<QString> documented;
        for (const DocRow &row : rows)
            documented.insert(row.method);
        const QSet<QString> declared = declaredMethods();
        QVERIFY(!declared.isEmpty());

        QStringList undocumented = QSet<QString>(declared).subtract(documented).values();
        QStringList unknown = QSet<QString>(documented).subtract(declared).values();
        undocumented.sort();
        unknown.sort();
        QVERIFY2(undocumented.isEmpty(),
                 qPrintable(QStringLiteral("not in docs/ENDPOINTS.md: ") + undocumented.join(u' ')));
        QVERIFY2(unknown.isEmpty(),
                 qPrintable(QStringLiteral("listed but not declared: ") + unknown.join(u' ')));
    }

    void everyFixedPathIsSentByTheCode()
    {
        static const QSet<QString> verbs{QStringLiteral("GET"), QStringLiteral("POST"), QStringLiteral("PUT"),
                                         QStringLiteral("PATCH"), QStringLiteral("DELETE")};
        const QString code = allSendingCode();
        QStringList missing;
        for (const DocRow &row : documentedRows()) {
            if (row.verb == u'-' && row.path.isEmpty())
                continue;
            QVERIFY2(verbs.contains(row.verb), qPrintable(row.method + QStringLiteral(": ") + row.verb));
            // A path with parameters is built from fixed pieces around them ("/alerts/" and "/read" for
            // "/api/v1/alerts/{alertId}/read"); each piece must be a text in the code, the first with
            // or without the common "/api/v1" prefix.
            static const QRegularExpression parameter(QStringLiteral("\\{[^}]*\\}"));
            const QStringList pieces = row.path.split(parameter, Qt::SkipEmptyParts);
            bool found = !pieces.isEmpty();
            for (qsizetype i = 0; i < pieces.size(); ++i) {
                const QString &piece = pieces.at(i);
                const bool isLast = i == pieces.size() - 1 && !row.path.endsWith(u'}');
                const QString quoted = u'"' + piece + (isLast ? QStringLiteral("\"") : QString());
                const QString unprefixed = u'"' + piece.mid(7) + (isLast ? QStringLiteral("\"") : QString());
                if (!code.contains(quoted) &&
                    !(i == 0 && piece.startsWith(QStringLiteral("/api/v1/")) && code.contains(unprefixed)))
                    found = false;
            }
            if (!found)
                missing << row.method + QStringLiteral(" ") + row.path;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("paths not found in the code: ") +
                                               missing.join(QStringLiteral(", "))));
    }
};

QTEST_GUILESS_MAIN(TestEndpointCatalogueDoc)
#include "tst_endpoint_catalogue_doc.moc"
