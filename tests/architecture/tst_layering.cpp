// The layering checker on small fixture trees: it must refuse every way of reaching Qt Widgets or a
// presentation header from the logic, and every upward include, and let the allowed ones pass.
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
        QTest::newRow("class header in services") << "services/scan/picker.cpp"
                                                  << "#include <QComboBox>\n"
                                                  << "logic includes Qt Widgets: QComboBox";
        QTest::newRow("the whole module in core") << "core/clock.h"
                                                  << "#  include <QtWidgets>\n"
                                                  << "logic includes Qt Widgets: QtWidgets";
        QTest::newRow("module-qualified header") << "providers/p.cpp"
                                                 << "#include <QtWidgets/QLabel>\n"
                                                 << "logic includes Qt Widgets: QtWidgets/QLabel";
        QTest::newRow("file header") << "platform/p.cpp"
                                     << "#include <qpushbutton.h>\n"
                                     << "logic includes Qt Widgets: qpushbutton.h";
        QTest::newRow("quoted class header") << "utils/u.cpp"
                                             << "#include \"QWidget\"\n"
                                             << "logic includes Qt Widgets: QWidget";
        QTest::newRow("screen header in a provider")
            << "providers/p.h"
            << "#include \"screens/home/home_screen.h\"\n"
            << "logic includes a presentation header: screens/home/home_screen.h";
        QTest::newRow("design kit in a service")
            << "services/s.cpp"
            << "#include \"presentation/widgets/glass_card.h\"\n"
            << "logic includes a presentation header: presentation/widgets/glass_card.h";
        QTest::newRow("models on services") << "models/api/m.h"
                                            << "#include \"services/api/api_error.h\"\n"
                                            << "models must not include services: services/api/api_error.h";
        QTest::newRow("services on providers")
            << "services/home/g.cpp"
            << "#include \"providers/settings_provider.h\"\n"
            << "services must not include providers: providers/settings_provider.h";
        QTest::newRow("detection on services")
            << "detection/d.h"
            << "#include \"services/security/device_scan_service.h\"\n"
            << "detection must not include services: services/security/device_scan_service.h";
        QTest::newRow("platform on services")
            << "platform/c.cpp"
            << "#include \"services/api/api_error.h\"\n"
            << "platform must not include services: services/api/api_error.h";
        QTest::newRow("widgets in a screen") << "screens/s.cpp"
                                             << "#include <QComboBox>\n#include <QtWidgets>\n"
                                             << "";
        QTest::newRow("a Gui class the widgets folder forwards")
            << "services/s.cpp"
            << "#include <QAction>\n#include <qshortcut.h>\n"
            << "";
        QTest::newRow("commented out") << "core/c.cpp"
                                       << "// #include <QWidget>\n"
                                       << "";
        QTest::newRow("downwards") << "providers/p.cpp"
                                   << "#include \"services/api/api_error.h\"\n#include \"models/api/m.h\"\n"
                                      "#include \"platform/permissions.h\"\n#include <QColor>\n"
                                   << "";
    }

    void checker()
    {
        QFETCH(QString, file);
        QFETCH(QString, content);
        QFETCH(QString, complaint);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        const QString path = root.filePath(file);
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile source(path);
        QVERIFY(source.open(QIODevice::WriteOnly));
        source.write(content.toUtf8());
        source.close();

        QProcess checker;
        checker.start(QStringLiteral(KAV_LAYERING_CHECKER),
                      {root.path(), QStringLiteral(KAV_QTWIDGETS_INCLUDE_DIR)});
        QVERIFY(checker.waitForFinished(30000));
        const QString output = QString::fromUtf8(checker.readAllStandardOutput());
        if (complaint.isEmpty()) {
            QVERIFY2(checker.exitCode() == 0, qPrintable(output));
        } else {
            QCOMPARE(checker.exitCode(), 1);
            QVERIFY2(output.contains(QStringLiteral("app/%1:").arg(file)), qPrintable(output));
            QVERIFY2(output.contains(complaint), qPrintable(output));
        }
    }
};

QTEST_GUILESS_MAIN(TestLayering)
#include "tst_layering.moc"
