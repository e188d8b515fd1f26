#include "support/await.h"

#include "core/platform_messenger.h"
#include "presentation/kit/text_link_button.h"
#include "presentation/navigation/navigator.h"
#include "presentation/navigation/snack_bar.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/glass_page.h"
#include "screens/legal/legal_screen.h"
#include "screens/legal/legal_texts.h"

#include <kavengine/channels.h>

#include <QRegularExpression>
#include <QTest>

#include <algorithm>

using namespace kav;
using namespace kav::app;

namespace {

// The URL-launcher plug-in: answers canLaunch as told and records what it was asked.
struct FakeLauncher {
    engine::MethodChannel channel;
    QList<engine::MethodCall> calls;
    bool canLaunch = true;
    bool launches = true; // what launch answers
    bool fail = false;

    explicit FakeLauncher(engine::BinaryMessenger *messenger)
        : channel(messenger, QStringLiteral("kavandor/url_launcher"))
    {
        channel.setMethodCallHandler([this](const engine::MethodCall &call, engine::MethodResult result) {
            calls << call;
            if (fail)
                result.error(QStringLiteral("boom"), QStringLiteral("launcher crashed"));
            else if (call.method == QLatin1String("canLaunch"))
                result.success(canLaunch);
            else
                result.success(launches);
        });
    }
    ~FakeLauncher() { channel.setMethodCallHandler({}); }
    QStringList methods() const
    {
        QStringList names;
        for (const auto &call : calls)
            names << call.method;
        return names;
    }
};

} // namespace

Q_DECLARE_METATYPE(kav::app::LegalDoc)

class TestLegalScreen : public QObject {
    Q_OBJECT
private:
    engine::BinaryMessenger m_messenger;

private Q_SLOTS:
    void init() { setPlatformMessenger(&m_messenger); }
    void cleanup() { setPlatformMessenger(nullptr); }

    void showsTheDocument_data()
    {
        QTest::addColumn<LegalDoc>("doc");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("firstLine");
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("path");
        QTest::newRow("terms") << LegalDoc::terms << "Terms of Service"
                               << "Kavandor \u2014 Terms of Service"
                               << "Open full Nexwal Terms of Service"
                               << "/terms";
        QTest::newRow("privacy") << LegalDoc::privacy << "Privacy Policy"
                                 << "Kavandor \u2014 Privacy Policy"
                                 << "Open full Nexwal Privacy Policy"
                                 << "/privacy";
    }

    void showsTheDocument()
    {
        QFETCH(LegalDoc, doc);
        QFETCH(QString, title);
        QFETCH(QString, firstLine);
        QFETCH(QString, link);
        QFETCH(QString, path);

        LegalScreen screen(doc);
        QCOMPARE(screen.findChild<GlassPage *>()->title(), title);
        const QString body = screen.textLabel()->plainText();
        QCOMPARE(body.section(QLatin1Char('\n'), 0, 0), firstLine);
        QCOMPARE(body.section(QLatin1Char('\n'), 1, 1), QStringLiteral("Last updated: July 2026"));
        QCOMPARE(body, body.trimmed());
        QVERIFY(body.endsWith(QStringLiteral("Contact: ") + legal::supportEmail()));
        QCOMPARE(screen.linkButton()->text(), link);
        QCOMPARE(screen.masterUrl().toString(), legal::makerWebsite() + path);
        QVERIFY(screen.masterUrl().isValid() && !screen.masterUrl().scheme().isEmpty());

        // The text can be selected and copied; the link cannot.
        QVERIFY(screen.textLabel()->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(!(screen.linkButton()->inherits("QLabel")));
        // The label wraps the text: a paragraph is one line, and the words are those of the document.
        const QString source = (doc == LegalDoc::terms ? legal::termsText() : legal::privacyText());
        const QRegularExpression blanks(QStringLiteral("\\s+"));
        QCOMPARE(body.split(blanks, Qt::SkipEmptyParts), source.split(blanks, Qt::SkipEmptyParts));
        QCOMPARE(body.count(QStringLiteral("\n\n")), source.trimmed().count(QStringLiteral("\n\n")));
        QVERIFY(screen.textLabel()->wordWrap());
    }

    void reflowJoinsLinesInsideParagraphs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("paragraph") << "Title\n\nOne two\nthree four\nfive."
                                   << "Title\n\nOne two three four five.";
        QTest::newRow("opening block keeps its lines")
            << "Kavandor \u2014 Terms\nLast updated: July 2026\n\nBody\ntext"
            << "Kavandor \u2014 Terms\nLast updated: July 2026\n\nBody text";
        QTest::newRow("bullets and their continuations")
            << "T\n\n1. Information we process.\n\u2022 Account data: your\n  e-mail.\n\u2022 Location."
            << "T\n\n1. Information we process.\n\u2022 Account data: your e-mail.\n\u2022 Location.";
        QTest::newRow("numbered heading starts a line") << "T\n\nend of one\n2. Next. Text"
                                                        << "T\n\nend of one\n2. Next. Text";
        QTest::newRow("number without a dot stays joined")
            << "T\n\nSections 3\u20135 and\n10\u201316 survive."
            << "T\n\nSections 3\u20135 and 10\u201316 survive.";
        QTest::newRow("blank lines kept") << "T\n\n\na\n\nb"
                                          << "T\n\n\na\n\nb";
    }

    void reflowJoinsLinesInsideParagraphs()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(legal::reflowForDisplay(text), shown);
    }

    // The real documents: a numbered section is one line and every bullet starts its own line.
    void documentsShowWholeSections()
    {
        LegalScreen terms(LegalDoc::terms);
        const QStringList lines = terms.body().split(QLatin1Char('\n'));
        QVERIFY(std::any_of(lines.cbegin(), lines.cend(), [](const QString &line) {
            return line.startsWith(QStringLiteral("3. YOUR AUTHORIZATION")) &&
                   line.endsWith(QStringLiteral("stalk, harass or track another person."));
        }));
        LegalScreen privacy(LegalDoc::privacy);
        const QStringList privacyLines = privacy.body().split(QLatin1Char('\n'));
        QCOMPARE(privacyLines.filter(QRegularExpression(QStringLiteral("^\u2022 "))).size(), 7);
        QVERIFY(privacyLines.contains(QStringLiteral("1. Information we process.")));
        QVERIFY(privacyLines.contains(QStringLiteral(
            "\u2022 Account data: your e-mail address and sign-in identifiers. You can sign in with "
            "an e-mail link, a password, a passkey, Google or Apple.")));
    }

    void termsNameTheirSections()
    {
        const QString terms = legal::termsText();
        for (const char *heading :
             {"1. Eligibility.", "3. YOUR AUTHORIZATION AND LAWFUL USE (IMPORTANT).",
              "11. LIMITATION OF LIABILITY.", "16. Changes; miscellaneous.", "READ THESE TERMS CAREFULLY."})
            QVERIFY2(terms.contains(QString::fromUtf8(heading)), heading);
        const QString privacy = legal::privacyText();
        for (const char *heading : {"1. Information we process.", "8. Children.", "9. Changes."})
            QVERIFY2(privacy.contains(QString::fromUtf8(heading)), heading);
    }

    void linkOpensTheMakersPageInTheBrowser()
    {
        FakeLauncher launcher(&m_messenger);
        LegalScreen screen(LegalDoc::privacy);
        screen.resize(800, 700);
        screen.show();
        QTest::mouseClick(screen.linkButton(), Qt::LeftButton);
        QTRY_COMPARE(launcher.methods(), (QStringList{"canLaunch", "launch"}));
        const QVariantMap args = launcher.calls.at(1).arguments.toMap();
        QCOMPARE(args.value("url").toString(), legal::makerWebsite() + QStringLiteral("/privacy"));
        QCOMPARE(args.value("mode").toString(), QStringLiteral("externalApplication"));
    }

    // Nothing can open the page (no desktop opener), the launch opens nothing, or the launcher
    // fails: the user is told, with the address to open by hand.
    void failedOpeningIsShown_data()
    {
        QTest::addColumn<bool>("canLaunch");
        QTest::addColumn<bool>("launches");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<QStringList>("methods");
        QTest::newRow("no handler") << false << true << false << QStringList{"canLaunch"};
        QTest::newRow("launch opens nothing") << true << false << false << QStringList{"canLaunch", "launch"};
        QTest::newRow("launcher fails") << true << true << true << QStringList{"canLaunch"};
    }
    void failedOpeningIsShown()
    {
        QFETCH(bool, canLaunch);
        QFETCH(bool, launches);
        QFETCH(bool, fail);
        QFETCH(QStringList, methods);
        FakeLauncher launcher(&m_messenger);
        launcher.canLaunch = canLaunch;
        launcher.launches = launches;
        launcher.fail = fail;
        Navigator navigator;
        navigator.resize(420, 800);
        auto *screen = new LegalScreen(LegalDoc::terms);
        navigator.setHome(screen);
        navigator.show();
        auto opening = screen->openMaster(); // the error stays inside
        kav::test::await(opening);
        QCOMPARE(launcher.methods(), methods);
        QVERIFY(navigator.snackBars()->isShowingNotice());
        QCOMPARE(navigator.snackBars()->currentText(),
                 QStringLiteral("Couldn't open ") + legal::makerWebsite() + QStringLiteral("/terms"));
    }
};

QTEST_MAIN(TestLegalScreen)
#include "tst_legal_screen.moc"
