#include "services/tallix/magic_link_deep_link.h"

#include <QTest>

using namespace kav::app;

class TestMagicLinkDeepLink : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void codeFromUri_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("code"); // null: none

        QTest::newRow("host login") << "kavandor://login?code=abc123"
                                    << "abc123";
        QTest::newRow("blanks trimmed") << "kavandor://login?code=%20%20abc%20"
                                        << "abc";
        QTest::newRow("path login, no host") << "kavandor:///login?code=xyz"
                                             << "xyz";
        QTest::newRow("login segment, other host") << "kavandor://auth/v1/login?code=q"
                                                   << "q";
        QTest::newRow("capital scheme and host") << "KAVANDOR://LOGIN?code=k"
                                                 << "k";
        QTest::newRow("escape and plus decoded") << "kavandor://login?code=a%2Fb+c"
                                                 << "a/b c";
        QTest::newRow("capitals, escapes and plus together") << "KAVANDOR://LOGIN?code=%20a+b%20"
                                                             << "a b";
        QTest::newRow("other parameters") << "kavandor://login?next=home&code=zz"
                                          << "zz";
        QTest::newRow("no code") << "kavandor://login?token=abc" << QString();
        QTest::newRow("blank code") << "kavandor://login?code=+%20+" << QString();
        QTest::newRow("empty code") << "kavandor://login?code=" << QString();
        QTest::newRow("other scheme") << "https://login?code=abc" << QString();
        QTest::newRow("no login") << "kavandor://settings?code=abc" << QString();
        QTest::newRow("segment only similar") << "kavandor://x/logins?code=abc" << QString();
    }
    void codeFromUri()
    {
        QFETCH(QString, link);
        QFETCH(QString, code);
        const std::optional<QString> got = magicCodeFromUri(QUrl(link));
        if (code.isNull())
            QVERIFY2(!got, qPrintable(got.value_or(QString())));
        else
            QCOMPARE(got.value_or(QStringLiteral("<none>")), code);
    }
};

QTEST_GUILESS_MAIN(TestMagicLinkDeepLink)
#include "tst_magic_link_deep_link.moc"
