// The layering checker on small fixture trees: it must refuse every way of reaching Qt Widgets or a
// presentation header from the logic, and every upward include, and let the allowed ones pass; and
// the screen rules: each hand-made style, size, spacing or builder in a screen fails, its token form
// passes, a pending entry excuses only the rules it names, and an entry nothing breaks any more fails.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestLayering : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checker_data()
    {
        QTest::addColumn<QString>("file"); // inside the module folder
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("complaint"); // empty: the tree passes
        QTest::addColumn<QString>("pending");   // the pending list's content
        QTest::newRow("class header in services") << "services/scan/picker.cpp"
                                                  << "#include <QComboBox>\n"
                                                  << "logic includes Qt Widgets: QComboBox" << QString();
        QTest::newRow("the whole module in core") << "core/clock.h"
                                                  << "#  include <QtWidgets>\n"
                                                  << "logic includes Qt Widgets: QtWidgets" << QString();
        QTest::newRow("module-qualified header")
            << "providers/p.cpp"
            << "#include <QtWidgets/QLabel>\n"
            << "logic includes Qt Widgets: QtWidgets/QLabel" << QString();
        QTest::newRow("file header") << "platform/p.cpp"
                                     << "#include <qpushbutton.h>\n"
                                     << "logic includes Qt Widgets: qpushbutton.h" << QString();
        QTest::newRow("quoted class header") << "utils/u.cpp"
                                             << "#include \"QWidget\"\n"
                                             << "logic includes Qt Widgets: QWidget" << QString();
        QTest::newRow("screen header in a provider")
            << "providers/p.h"
            << "#include \"screens/home/home_screen.h\"\n"
            << "logic includes a presentation header: screens/home/home_screen.h" << QString();
        QTest::newRow("design kit in a service")
            << "services/s.cpp"
            << "#include \"presentation/widgets/glass_card.h\"\n"
            << "logic includes a presentation header: presentation/widgets/glass_card.h" << QString();
        QTest::newRow("models on services")
            << "models/api/m.h"
            << "#include \"services/api/api_error.h\"\n"
            << "models must not include services: services/api/api_error.h" << QString();
        QTest::newRow("services on providers")
            << "services/home/g.cpp"
            << "#include \"providers/settings_provider.h\"\n"
            << "services must not include providers: providers/settings_provider.h" << QString();
        QTest::newRow("detection on services")
            << "detection/d.h"
            << "#include \"services/security/device_scan_service.h\"\n"
            << "detection must not include services: services/security/device_scan_service.h" << QString();
        QTest::newRow("platform on services")
            << "platform/c.cpp"
            << "#include \"services/api/api_error.h\"\n"
            << "platform must not include services: services/api/api_error.h" << QString();
        QTest::newRow("widgets in a screen") << "screens/s.cpp"
                                             << "#include <QComboBox>\n#include <QtWidgets>\n"
                                             << "" << QString();
        QTest::newRow("a Gui class the widgets folder forwards")
            << "services/s.cpp"
            << "#include <QAction>\n#include <qshortcut.h>\n"
            << "" << QString();
        QTest::newRow("commented out") << "core/c.cpp"
                                       << "// #include <QWidget>\n"
                                       << "" << QString();
        QTest::newRow("downwards") << "providers/p.cpp"
                                   << "#include \"services/api/api_error.h\"\n#include \"models/api/m.h\"\n"
                                      "#include \"platform/permissions.h\"\n#include <QColor>\n"
                                   << "" << QString();

        // Screen rules. A screen: one kit builder copied, style set by hand, no backend of its own.
        const QString builderCopy = QStringLiteral("namespace {\nQWidget *card(const QString &title,\n"
                                                   "               int pad)\n{\n    return nullptr;\n}\n}\n");
        QTest::newRow("kit builder copied")
            << "screens/a/a.cpp" << builderCopy << "app/screens/a/a.cpp:2: kit-copy" << QString();
        QTest::newRow("kit builder named in a member or declared")
            << "widgets/w/w.cpp"
            << "QWidget *card(const QString &title);\nQWidget *Panel::card(int pad)\n{\n    return {};\n}\n"
               "class P {\n    QWidget *card() { return {}; }\n};\nQWidget *cardFor(int) { return {}; }\n"
            << "" << QString();
        QTest::newRow("progress bar") << "widgets/w/w.cpp"
                                      << "void f()\n{\n    auto *bar = new QProgressBar;\n}\n"
                                      << "app/widgets/w/w.cpp:3: progress-bar" << QString();
        QTest::newRow("style sheet") << "screens/s.cpp"
                                     << "void f(QWidget *w)\n{\n    w->setStyleSheet(css);\n}\n"
                                     << "app/screens/s.cpp:3: style-sheet" << QString();
        QTest::newRow("hex colour string") << "screens/s.cpp"
                                           << "const QColor lime(\"#C6FF3D\");\n"
                                           << "app/screens/s.cpp:1: hex-colour" << QString();
        QTest::newRow("hex colour number") << "widgets/w.cpp"
                                           << "const QColor a = QColor(0x20, 0x20, 0x20);\n"
                                           << "app/widgets/w.cpp:1: hex-colour" << QString();
        QTest::newRow("argb constant") << "widgets/w.cpp"
                                       << "constexpr QRgb red = 0xFFFF1744;\n"
                                       << "app/widgets/w.cpp:1: hex-colour" << QString();
        QTest::newRow("body size number") << "screens/s.cpp"
                                          << "auto s = BrandText::body(13, ink);\n"
                                          << "app/screens/s.cpp:1: type-size" << QString();
        QTest::newRow("label size number") << "screens/s.cpp"
                                           << "auto s = BrandText::label(mutedInk(w), 11, 600);\n"
                                           << "app/screens/s.cpp:1: type-size" << QString();
        QTest::newRow("pixel size") << "widgets/w.cpp"
                                    << "void f(QFont &f)\n{\n    f.setPixelSize(12);\n}\n"
                                    << "app/widgets/w.cpp:3: type-size" << QString();
        QTest::newRow("text style size") << "screens/s.cpp"
                                         << "TextStyle s{.size = 18};\n"
                                         << "app/screens/s.cpp:1: type-size" << QString();
        QTest::newRow("spacing number") << "screens/s.cpp"
                                        << "void f(QBoxLayout *l)\n{\n    l->setSpacing(8);\n}\n"
                                        << "app/screens/s.cpp:3: spacing" << QString();
        QTest::newRow("one margin number") << "screens/s.cpp"
                                           << "l->setContentsMargins(0, 8, 0, 0);\n"
                                           << "app/screens/s.cpp:1: spacing" << QString();
        QTest::newRow("margins object") << "widgets/w.cpp"
                                        << "const QMargins m(4, 4, 4, 4), n = QMargins(4, 4, 4, 4);\n"
                                        << "app/widgets/w.cpp:1: spacing" << QString();
        QTest::newRow("raw label") << "screens/s.cpp"
                                   << "auto *l = new QLabel(text);\n"
                                   << "app/screens/s.cpp:1: raw-widget" << QString();
        QTest::newRow("raw button header") << "widgets/w.h"
                                           << "#include <QPushButton>\n"
                                           << "app/widgets/w.h:1: raw-widget" << QString();
        QTest::newRow("backend in a screen") << "screens/s.cpp"
                                             << "#include \"services/api/kavandor_api_client.h\"\n"
                                             << "app/screens/s.cpp:1: backend" << QString();
        QTest::newRow("JSON in a screen") << "screens/s.cpp"
                                          << "const auto o = QJsonDocument::fromJson(b).object();\n"
                                          << "app/screens/s.cpp:1: json" << QString();
        QTest::newRow("second errorText") << "providers/p.cpp"
                                          << "namespace {\nQString errorText(std::exception_ptr e)\n{\n"
                                             "    return {};\n}\n}\n"
                                          << "app/providers/p.cpp:2: error-text" << QString();
        QTest::newRow("kit on a feature widget")
            << "presentation/widgets/k.cpp"
            << "#include \"widgets/home/home_card_parts.h\"\n"
            << "app/presentation/widgets/k.cpp:1: kit-include" << QString();
        QTest::newRow("tokens, zeros, the kit and comments")
            << "screens/s.cpp"
            << "#include \"presentation/widgets/kit.h\"\n#include \"providers/url_provider.h\"\n"
               "// w->setStyleSheet(\"color: #C6FF3D\"); new QLabel;\n"
               "void f(QBoxLayout *l, QWidget *w)\n{\n    l->setSpacing(0);\n    l->setSpacing(Space::sm);\n"
               "    l->setContentsMargins(0, 0, 0, 0);\n    l->setContentsMargins(Space::lg, 0, Space::lg, "
               "0);\n"
               "    auto s = BrandText::body(TypeSize::body, ink);\n    auto t = BrandText::label(ink);\n"
               "    auto *label = new TextLabel(w);\n    const QString at = errorText(error);\n}\n"
            << "" << QString();
        QTest::newRow("errorText of its own file") << "core/error_text.cpp"
                                                   << "QString errorText(const std::exception &error)\n{\n"
                                                      "    return {};\n}\n"
                                                   << "" << QString();

        // The pending list: a file is excused for the rules listed for it, and only those.
        const QString styledScreen = QStringLiteral("void f(QWidget *w)\n{\n    w->setStyleSheet(css);\n"
                                                    "    auto *bar = new QProgressBar;\n}\n");
        QTest::newRow("pending rule excused") << "screens/s.cpp" << styledScreen << ""
                                              << "app/screens/s.cpp style-sheet progress-bar\n";
        QTest::newRow("unlisted rule of a pending file")
            << "screens/s.cpp" << styledScreen << "app/screens/s.cpp:4: progress-bar"
            << "# pending\napp/screens/s.cpp style-sheet\n";
        QTest::newRow("stale pending entry")
            << "screens/s.cpp"
            << "void f(QWidget *w)\n{\n    w->setStyleSheet(css);\n}\n"
            << "pending.txt:1: stale pending entry: app/screens/s.cpp progress-bar"
            << "app/screens/s.cpp progress-bar style-sheet\n";
        QTest::newRow("pending file gone") << "screens/s.cpp"
                                           << ""
                                           << "stale pending entry: app/screens/gone.cpp json"
                                           << "app/screens/gone.cpp json\n";
    }

    void checker()
    {
        QFETCH(QString, file);
        QFETCH(QString, content);
        QFETCH(QString, complaint);
        QFETCH(QString, pending);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString path = root.filePath(file);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile source(path);
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write(content.toUtf8());
        source.close();

        QFile pendingList(root.filePath(QStringLiteral("pending.txt")));
        QVERIFY(pendingList.open(QIODevice::WriteOnly));
        pendingList.write(pending.toUtf8());
        pendingList.close();

        QProcess checker;
        checker.start(QStringLiteral(KAV_LAYERING_CHECKER),
                      {root.path(), QStringLiteral(KAV_QTWIDGETS_INCLUDE_DIR), pendingList.fileName()});
        QVERIFY(checker.waitForFinished(30000));
        const QString output = QString::fromUtf8(checker.readAllStandardOutput());
        if (complaint.isEmpty()) {
            QVERIFY2(checker.exitCode() == 0, qPrintable(output));
        } else {
            QCOMPARE(checker.exitCode(), 1);
            QVERIFY2(output.contains(QStringLiteral("app/%1:").arg(file)) || complaint.contains("stale"),
                     qPrintable(output));
            QVERIFY2(output.contains(complaint), qPrintable(output));
        }
    }
};

QTEST_GUILESS_MAIN(TestLayering)
#include "tst_layering.moc"
