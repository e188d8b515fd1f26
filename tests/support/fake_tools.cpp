#include "support/fake_tools.h"

// Layout of the harness folder:
//   <dir>/<tool>                 the fake tool, a bash script (the folder is first on PATH)
//   <dir>/.data/<tool>.*         the tool's recorded output, stored as files and printed with cat,
//                                so every byte (CRs, NULs, invalid UTF-8) comes out as given
//   <dir>/.data/<tool>.log       one record per run: the argument count, then each argument, every
//                                field terminated by a NUL byte (arguments themselves cannot hold one)

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QtGlobal>

namespace kav::test {

namespace {

// A bash word that stands for exactly `text`.
QByteArray shellQuote(const QByteArray &text)
{
    QByteArray quoted = text;
    quoted.replace('\'', "'\\''");
    return '\'' + quoted + '\'';
}

bool writeFile(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qWarning("FakeTools: cannot write %s: %s", qPrintable(path), qPrintable(file.errorString()));
        return false;
    }
    file.write(bytes);
    file.close();
    if (executable) {
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                            QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther |
                            QFileDevice::ExeOther);
    }
    return true;
}

QByteArray exitCodeText(int exitCode)
{
    return QByteArray::number(exitCode & 0xff);
}

} // namespace

FakeTools::FakeTools()
{
    if (!m_dir.isValid()) {
        qWarning("FakeTools: cannot create a temporary folder: %s", qPrintable(m_dir.errorString()));
        return;
    }
    QDir().mkpath(m_dir.filePath(QStringLiteral(".data")));
    m_hadPath = qEnvironmentVariableIsSet("PATH");
    m_savedPath = qgetenv("PATH");
    QByteArray path = QFile::encodeName(m_dir.path());
    if (!m_savedPath.isEmpty())
        path += ':' + m_savedPath;
    qputenv("PATH", path);
}

FakeTools::~FakeTools()
{
    if (!m_dir.isValid())
        return;
    if (m_hadPath)
        qputenv("PATH", m_savedPath);
    else
        qunsetenv("PATH");
}

QString FakeTools::dir() const
{
    return m_dir.path();
}

QString FakeTools::dataFile(const QString &name, const QString &suffix) const
{
    return m_dir.filePath(QStringLiteral(".data/") + name + u'.' + suffix);
}

void FakeTools::writeTool(const QString &name, const QByteArray &body)
{
    if (name.isEmpty() || name.contains(u'/') || name.startsWith(u'.')) {
        qWarning("FakeTools: invalid tool name '%s'", qPrintable(name));
        return;
    }
    const QByteArray data = shellQuote(QFile::encodeName(m_dir.filePath(QStringLiteral(".data"))));
    const QByteArray log = shellQuote(QFile::encodeName(dataFile(name, QStringLiteral("log"))));
    QByteArray script = "#!/bin/bash\n"
                        "KAV_FAKE_DATA=" +
                        data +
                        "\n"
                        "printf '%s\\0' \"$#\" \"$@\" >> " +
                        log + "\n";
    script += body;
    if (!script.endsWith('\n'))
        script += '\n';
    writeFile(m_dir.filePath(name), script, true);
}

void FakeTools::add(const QString &name, const QByteArray &stdoutText, int exitCode,
                    const QByteArray &stderrText)
{
    const QString out = dataFile(name, QStringLiteral("stdout"));
    const QString err = dataFile(name, QStringLiteral("stderr"));
    writeFile(out, stdoutText);
    writeFile(err, stderrText);
    writeTool(name, "/bin/cat -- " + shellQuote(QFile::encodeName(out)) +
                        "\n"
                        "/bin/cat -- " +
                        shellQuote(QFile::encodeName(err)) +
                        " >&2\n"
                        "exit " +
                        exitCodeText(exitCode) + "\n");
}

void FakeTools::addFromFile(const QString &name, const QString &recordedOutputPath, int exitCode)
{
    QFile recorded(recordedOutputPath);
    if (!recorded.open(QIODevice::ReadOnly)) {
        qWarning("FakeTools: cannot read recorded output %s: %s", qPrintable(recordedOutputPath),
                 qPrintable(recorded.errorString()));
        return;
    }
    add(name, recorded.readAll(), exitCode);
}

void FakeTools::addByArguments(const QString &name, const QList<QPair<QString, QByteArray>> &outputs,
                               const QByteArray &otherwise)
{
    QList<Answer> answers;
    answers.reserve(outputs.size());
    for (const auto &[arguments, stdoutText] : outputs)
        answers.append({arguments, stdoutText});
    addAnswers(name, answers, otherwise);
}

void FakeTools::addAnswers(const QString &name, const QList<Answer> &answers, const QByteArray &otherwise)
{
    // "$*" joins the arguments with the first character of IFS. Each key is read back whole by the
    // shell itself (up to a NUL, which an argument cannot hold), trailing newlines included, so that
    // trying many answers starts no process.
    QByteArray body = "IFS=' '\n"
                      "joined=\"$*\"\n";
    for (qsizetype i = 0; i < answers.size(); ++i) {
        const Answer &answer = answers.at(i);
        const QString keyFile = dataFile(name, QStringLiteral("key%1").arg(i));
        const QString outFile = dataFile(name, QStringLiteral("out%1").arg(i));
        const QString errFile = dataFile(name, QStringLiteral("err%1").arg(i));
        writeFile(keyFile, answer.arguments.toUtf8());
        writeFile(outFile, answer.stdoutText);
        writeFile(errFile, answer.stderrText);
        body += "IFS= read -r -d '' key < " + shellQuote(QFile::encodeName(keyFile)) +
                "\n"
                "if [[ \"$joined\" == \"$key\" ]]; then\n"
                "    /bin/cat -- " +
                shellQuote(QFile::encodeName(outFile)) +
                "\n"
                "    /bin/cat -- " +
                shellQuote(QFile::encodeName(errFile)) +
                " >&2\n"
                "    exit " +
                exitCodeText(answer.exitCode) +
                "\n"
                "fi\n";
    }
    const QString otherFile = dataFile(name, QStringLiteral("otherwise"));
    writeFile(otherFile, otherwise);
    body += "/bin/cat -- " + shellQuote(QFile::encodeName(otherFile)) +
            "\n"
            "exit 1\n";
    writeTool(name, body);
}

void FakeTools::addScript(const QString &name, const QByteArray &bashBody)
{
    writeTool(name, bashBody);
}

QList<QStringList> FakeTools::invocations(const QString &name) const
{
    QList<QStringList> runs;
    QFile log(dataFile(name, QStringLiteral("log")));
    if (!log.open(QIODevice::ReadOnly))
        return runs;
    const QByteArray bytes = log.readAll();
    qsizetype pos = 0;
    const auto nextField = [&](QByteArray &field) {
        const qsizetype end = bytes.indexOf('\0', pos);
        if (end < 0)
            return false;
        field = bytes.mid(pos, end - pos);
        pos = end + 1;
        return true;
    };
    QByteArray field;
    while (nextField(field)) {
        bool ok = false;
        const int argc = field.toInt(&ok);
        if (!ok || argc < 0) {
            qWarning("FakeTools: corrupt invocation log for %s", qPrintable(name));
            break;
        }
        QStringList args;
        for (int i = 0; i < argc && nextField(field); ++i)
            args.append(QString::fromUtf8(field));
        runs.append(args);
    }
    return runs;
}

} // namespace kav::test
