#include <QObject>
#include <QTest>
class TestPersistenceScanner : public QObject {
    Q_OBJECT
};
QTEST_GUILESS_MAIN(TestPersistenceScanner)
#include "tst_persistence_scanner.moc"
