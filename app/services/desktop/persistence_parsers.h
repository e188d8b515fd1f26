#pragma once
// The persistence scanner's pure parts: the fixed lists, the rating rules and the readers of each
// tool's output. Nothing here starts a process or touches the disk, so every reader can be fed
// recorded output (tests, benchmarks, fuzzing).
#include "services/desktop/persistence_model.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace kav::app::persistence {

// The scanner's fixed lists.
const QStringList &suspiciousPatterns();     // 32 command fragments, in test order
const QSet<QString> &knownSystemProcesses(); // lower-cased file names
const QStringList &knownPublishers();        // lower-cased
const QSet<QString> &knownMalwareHashes();   // lower-cased SHA-256 texts (64 hex digits only)
// Builds the digest set from `candidates`: each lower-cased; any text that is not 64 hexadecimal
// characters is dropped with a log line.
QSet<QString> validDigests(const QStringList &candidates);

// One value line of `reg query` output: trimmed, split at runs of two or more blanks; needs at least
// three parts. The data is the third and later parts joined with one space.
struct RegValue {
    QString name;
    QString type;
    QString data;
};
std::optional<RegValue> splitRegValueLine(QStringView line);
// The same split without copying: the rest still holds its blank runs.
struct RegValueView {
    QStringView name;
    QStringView type;
    QStringView rest;
};
std::optional<RegValueView> splitRegValueView(QStringView line);

// A line of CSV: quotes toggle quoting and are dropped; commas outside quotes separate fields.
QStringList parseCsvLine(QStringView line);

// The executable a command line starts: the first double-quoted text ending in ".exe", else the first
// drive path ("X:\...") running up to ".exe" before a blank. Case-sensitive.
std::optional<QString> extractPathFromCommand(QStringView command);

// `prefix` + a decimal hash of `text` that is the same in every run and on every machine.
QString itemId(QStringView prefix, QStringView text);

WindowsItemRisk assessCommandRisk(QStringView command);
WindowsItemRisk assessFileRisk(QStringView fileName);
// True when the text names one of the known publishers as whole words ("Dell Inc." does,
// "Camden Tools" does not).
bool isKnownPublisher(const std::optional<QString> &text);

// What a signature query printed: the Status property, and (for a valid signature) the signer's
// subject.
enum class SignatureVerdict { valid, notSigned, invalid, unknown };
SignatureVerdict signatureVerdict(QStringView statusOutput);
WindowsSigningStatus signingStatusForValid(QStringView subjectOutput);

// A finding of a reader: the item, and the path whose signature the scanner checks (none: no check,
// the status stays unknown).
struct Finding {
    WindowsPersistenceItem item;
    std::optional<QString> signingPath;
};

// Readers of each source's output (the text as the tool printed it, CR LF line ends included).
QList<Finding> parseRunKey(const QString &key, QStringView output);
QList<Finding> parseScheduledTasks(QStringView output);
QList<Finding> parseServices(QStringView output);
std::optional<Finding> parseWmiConsumers(const QString &output);
QList<Finding> parseComObjects(QStringView output);
QList<Finding> parseIfeo(QStringView output);
QList<Finding> parseWinlogon(const QString &key, QStringView output);
std::optional<Finding> parseAppInitDlls(const QString &output);
// `systemRoot` resolves a monitor DLL given by file name only.
QList<Finding> parsePrintMonitors(const QString &output, const QString &systemRoot);
QList<Finding> parseLsaPackages(const QString &key, const QString &output);
QList<Finding> parseBootExecute(const QString &output);
QList<Finding> parseNetshHelpers(const QString &output);
QList<Finding> parseOfficeAddins(QStringView output);
QList<Finding> parseActiveSetup(QStringView output);

// Rating of a PowerShell profile's text (any case).
struct ProfileAssessment {
    WindowsItemRisk risk = WindowsItemRisk::medium;
    QStringList indicators;
};
ProfileAssessment assessProfileText(const QString &text);

// Calls `visit` with each line of `text` (split at line feeds; a carriage return stays on its line).
template<typename Visit> void forEachLine(QStringView text, Visit &&visit)
{
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        visit(text.mid(start, end - start));
        start = end + 1;
    }
}

} // namespace kav::app::persistence
