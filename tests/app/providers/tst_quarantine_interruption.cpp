// The quarantine cut short: a program running one quarantine or restore over fake reg, schtasks and
// sc tools is killed at random moments, again and again; after each kill the next start settles
// what was left, and every item is then either active on the system and listed nowhere, or
// disabled and listed as quarantined with a backup that restores it. Nothing else is left in the
// quarantine folder.
#include "core/iso_date_time.h"
#include "support/fake_tools.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

#include <sys/prctl.h>
#include <sys/wait.h>

using kav::test::FakeTools;

namespace {

const QString kRunKey = QStringLiteral("HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");

// The fake system lives in files of $KAV_FAKE_DATA/system: "value" exists while the Run value does,
// "task" holds the task's status and "service" its start type. Every tool marks itself running
// and sleeps a little around each change, so a kill finds it anywhere.
const QByteArray kPrelude =
    "S=\"$KAV_FAKE_DATA/system\"\n"
    "nap() { sleep 0.0$((RANDOM % 3 + 1)); }\n"
    "put() { printf '%s\\n' \"$2\" > \"$S/$1.new\" && mv \"$S/$1.new\" \"$S/$1\"; }\n";

const QByteArray kReg = "case \"$1\" in\n"
                        "query) [[ -e $S/value ]] && exit 0; exit 1 ;;\n"
                        "export) nap; [[ -e $S/value ]] || exit 1\n"
                        "  printf 'Windows Registry Editor Version 5.00\\r\\n' > \"$3\"; nap\n"
                        "  printf '\"Evil\"=\"C:\\\\evil.exe\"\\r\\n' >> \"$3\"; exit 0 ;;\n"
                        "delete) nap; [[ -e $S/value ]] || { echo 'ERROR: no such value' >&2; exit 1; }\n"
                        "  rm \"$S/value\"; nap; exit 0 ;;\n"
                        "import) nap; grep -q Evil \"$2\" || exit 1; touch \"$S/value\"; nap; exit 0 ;;\n"
                        "esac\n"
                        "exit 2\n";

const QByteArray kSchtasks =
    "case \"$1 $4\" in\n"
    "'/Query '*) printf 'TaskName: \\\\Update\\r\\nStatus: %s\\r\\n' \"$(cat $S/task)\"; exit 0 ;;\n"
    "'/Change /Disable') nap; put task Disabled; nap; echo SUCCESS; exit 0 ;;\n"
    "'/Change /Enable') nap; put task Ready; nap; echo SUCCESS; exit 0 ;;\n"
    "esac\n"
    "exit 1\n";

const QByteArray kSc =
    "case \"$1\" in\n"
    "qc) printf 'SERVICE_NAME: Updater\\r\\n        START_TYPE         : %s\\r\\n' \"$(cat $S/service)\"; "
    "exit 0 ;;\n"
    "config) nap\n"
    "  case \"$4\" in disabled) put service '4   DISABLED' ;; demand) put service '3   DEMAND_START' ;;\n"
    "  *) exit 1 ;; esac\n"
    "  nap; exit 0 ;;\n"
    "esac\n"
    "exit 1\n";

struct Kind {
    QString id;    // in the scan cache
    QString name;  // the item's name
    QString entry; // its quarantine id
};

const QList<Kind> kKinds = {
    {QStringLiteral("run"), QStringLiteral("Evil"), kRunKey + QStringLiteral("\\Evil")},
    {QStringLiteral("task"), QStringLiteral("Update"), QStringLiteral("\\Update")},
    {QStringLiteral("service"), QStringLiteral("Updater"), QStringLiteral("Updater")},
};

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Reaps the tools a killed step left running (they were handed to this process); returns when none
// is left.
void reapOrphans()
{
    while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
    }
}

} // namespace

class TestQuarantineInterruption : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyItemActiveOrListed();

private:
    QString m_home;
    QString m_system;
    bool active(const Kind &kind) const;
    int runStep(const QStringList &arguments, std::optional<int> killAfterMs, bool *killed = nullptr);
    void checkSettled(int round);
};

bool TestQuarantineInterruption::active(const Kind &kind) const
{
    if (kind.id == QStringLiteral("run"))
        return QFile::exists(m_system + QStringLiteral("/value"));
    if (kind.id == QStringLiteral("task"))
        return readAll(m_system + QStringLiteral("/task")).trimmed() == "Ready";
    return !readAll(m_system + QStringLiteral("/service")).startsWith('4');
}

int TestQuarantineInterruption::runStep(const QStringList &arguments, std::optional<int> killAfterMs,
                                        bool *killed)
{
    QProcess step;
    step.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    step.setStandardOutputFile(QProcess::nullDevice());
    step.start(QStringLiteral(QUARANTINE_STEP), QStringList{m_home} + arguments);
    if (!step.waitForStarted(10000))
        return -1;
    if (killAfterMs) {
        if (!step.waitForFinished(*killAfterMs) && step.state() == QProcess::Running) {
            step.kill();
            if (killed)
                *killed = true;
        }
    }
    step.waitForFinished(60000);
    reapOrphans();
    return step.exitStatus() == QProcess::NormalExit ? step.exitCode() : -1;
}

void TestQuarantineInterruption::checkSettled(int round)
{
    const QString folder = m_home + QStringLiteral("/.kavandor/quarantine");
    const QJsonObject index =
        QJsonDocument::fromJson(readAll(folder + QStringLiteral("/.metadata.json"))).object();
    QStringList expectedFiles{QStringLiteral(".metadata.json")};
    for (const Kind &kind : kKinds) {
        const QString where = QStringLiteral("round %1, %2: ").arg(round).arg(kind.name);
        if (active(kind)) {
            QVERIFY2(!index.contains(kind.entry), qPrintable(where + "active but listed"));
            continue;
        }
        QVERIFY2(index.contains(kind.entry), qPrintable(where + "disabled and not listed"));
        const QJsonObject entry = index.value(kind.entry).toObject();
        QVERIFY2(!entry.contains(QStringLiteral("pending")), qPrintable(where + "left pending"));
        if (kind.id == QStringLiteral("run")) {
            const QString backup = entry.value(QStringLiteral("registry_backup")).toString();
            QVERIFY2(readAll(backup).contains("Evil"), qPrintable(where + "no whole backup"));
            expectedFiles.append(QFileInfo(backup).fileName());
        }
    }
    QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    expectedFiles.sort();
    files.sort();
    QVERIFY2(files == expectedFiles,
             qPrintable(QStringLiteral("round %1: files %2").arg(round).arg(files.join(u' '))));
}

void TestQuarantineInterruption::everyItemActiveOrListed()
{
    // The tools a killed step started keep running, as they would; they come to this process.
    QCOMPARE(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    QTemporaryDir home;
    m_home = home.path();
    FakeTools tools;
    tools.addScript(QStringLiteral("reg"), kPrelude + kReg);
    tools.addScript(QStringLiteral("schtasks"), kPrelude + kSchtasks);
    tools.addScript(QStringLiteral("sc"), kPrelude + kSc);
    m_system = tools.dir() + QStringLiteral("/.data/system");
    QVERIFY(QDir().mkpath(m_system));
    writeAll(m_system + QStringLiteral("/value"), {});
    writeAll(m_system + QStringLiteral("/task"), "Ready\n");
    writeAll(m_system + QStringLiteral("/service"), "3   DEMAND_START\n");

    // The scan the steps start from.
    QJsonArray items;
    for (const auto &[id, type, name, path] :
         {std::tuple{"run", "registryRunKey", "Evil", kRunKey},
          std::tuple{"task", "scheduledTask", "Update", QStringLiteral("\\Update")},
          std::tuple{"service", "windowsService", "Updater", QStringLiteral("C:\\upd.exe")}})
        items.append(QJsonObject{{"id", id},
                                 {"name", name},
                                 {"path", path},
                                 {"command", QJsonValue()},
                                 {"type", type},
                                 {"type_display_name", type},
                                 {"risk", "high"}});
    QVERIFY(QDir().mkpath(m_home + QStringLiteral("/.kavandor/cache")));
    writeAll(m_home + QStringLiteral("/.kavandor/cache/persistence_scan_cache.json"),
             QJsonDocument(QJsonObject{{"cached_at", kav::app::toIsoString(QDateTime::currentDateTime())},
                                       {"platform", "Windows"},
                                       {"items", items}})
                 .toJson());

    // Unkilled, each step does its work.
    QCOMPARE(runStep({QStringLiteral("disable"), QStringLiteral("run")}, std::nullopt), 0);
    QVERIFY(!active(kKinds.at(0)));
    QCOMPARE(runStep({QStringLiteral("restore"), QStringLiteral("Evil")}, std::nullopt), 0);
    QVERIFY(active(kKinds.at(0)));
    checkSettled(0);

    int kills = 0;
    int rounds = 0;
    QRandomGenerator random(20251219);
    for (int round = 1; kills < 120 && round <= 600; ++round) {
        rounds = round;
        const Kind &kind = kKinds.at(random.bounded(int(kKinds.size())));
        const QStringList step = active(kind) ? QStringList{QStringLiteral("disable"), kind.id}
                                              : QStringList{QStringLiteral("restore"), kind.name};
        bool killed = false;
        runStep(step, random.bounded(5, 160), &killed);
        kills += killed ? 1 : 0;
        // The next start settles what the killed one left.
        QCOMPARE(runStep({QStringLiteral("settle")}, std::nullopt), 0);
        checkSettled(round);
        if (QTest::currentTestFailed())
            return;
    }
    qInfo("%d steps killed in %d rounds", kills, rounds);
    QVERIFY2(kills >= 100, qPrintable(QStringLiteral("only %1 kills").arg(kills)));
}

QTEST_GUILESS_MAIN(TestQuarantineInterruption)
#include "tst_quarantine_interruption.moc"
