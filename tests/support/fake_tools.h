#pragma once
// The fake-tools harness: for code that runs command-line tools as child processes. Each fake tool
// is a small script in a temporary folder put first on PATH; it records its arguments and prints
// recorded output. PATH is restored when the harness goes.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kav::test {

class FakeTools {
public:
    FakeTools();
    ~FakeTools();
    FakeTools(const FakeTools &) = delete;
    FakeTools &operator=(const FakeTools &) = delete;

    QString dir() const;

    // A tool that prints `stdoutText` (bytes exactly as given) and `stderrText`, then exits with
    // `exitCode`.
    void add(const QString &name, const QByteArray &stdoutText, int exitCode = 0,
             const QByteArray &stderrText = {});
    // The same, with the output read from a recorded file (for example under tests/data/).
    void addFromFile(const QString &name, const QString &recordedOutputPath, int exitCode = 0);
    // A tool whose output depends on its arguments: `outputs` maps the joined argument text
    // (arguments separated by single spaces) to stdout; anything else prints `otherwise`, exit 1.
    void addByArguments(const QString &name, const QList<QPair<QString, QByteArray>> &outputs,
                        const QByteArray &otherwise = {});
    // How a tool answers one argument list (joined as above): its output and its exit code.
    struct Answer {
        QString arguments;
        QByteArray stdoutText;
        int exitCode = 0;
        QByteArray stderrText;
    };
    // The same with a full answer per argument list, for tools that fail for some arguments.
    void addAnswers(const QString &name, const QList<Answer> &answers, const QByteArray &otherwise = {});
    // A tool with a shell body of its own (bash), for behaviour the above cannot express. The run is
    // logged before the body starts; $KAV_FAKE_DATA names a scratch folder the body may use.
    void addScript(const QString &name, const QByteArray &bashBody);

    // The argument lists of every run of `name`, in order (replacing a tool keeps its earlier runs).
    QList<QStringList> invocations(const QString &name) const;

private:
    QString dataFile(const QString &name, const QString &suffix) const;
    void writeTool(const QString &name, const QByteArray &body);

    QTemporaryDir m_dir;
    QByteArray m_savedPath;
    bool m_hadPath = true;
};

} // namespace kav::test
