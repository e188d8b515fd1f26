#pragma once
// The Authenticode signatures of the executables behind persistence entries, checked one file at a
// time with PowerShell's Get-AuthenticodeSignature, and a file's SHA-256 from certutil for a
// reputation lookup. File paths reach the tools as data (an environment variable or one argument),
// never as part of a script.
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace kav::app {

// One verified file as the Code Signing tab shows it.
struct SignedApp {
    QString name = QStringLiteral("Unknown");
    QString bundleId;
    bool isSigned = false;
    bool isValid = false;
    QString developer;
    std::optional<QString> teamId;
    std::optional<QString> path;
    QString source = QStringLiteral("server");

    enum class State { valid, invalid, unsigned_ };
    State state() const;

    // Missing or null keys take the defaults above; another JSON type throws JsonTypeError.
    static SignedApp fromJson(const QJsonObject &json);
};

// The backend's reputation answer for a file digest.
struct FileReputation {
    bool found = false;
    int detections = 0;
    int totalEngines = 0;
    bool malicious = false;
    QString sha256; // "sha256", else "hash"

    bool flagged() const { return malicious || detections > 0; }
    // Missing or null keys take the defaults; another JSON type, or a count no int can hold, throws
    // JsonTypeError.
    static FileReputation fromJson(const QJsonObject &json);
};

namespace code_signing {

constexpr int kMaxFiles = 50;
// The variable through which PowerShell receives the file to check.
inline const QString kPathVariable = QStringLiteral("KAV_SIGNING_PATH");

// The program path at the start of a command line: the text inside a leading pair of double quotes,
// else the text up to the first space; nullopt for none.
std::optional<QString> extractExecutablePath(const std::optional<QString> &command);
// The distinct paths with a drive letter ("C:\…" or "C:/…"), in order, at most kMaxFiles.
QStringList candidatePaths(const QStringList &commands);
// The signer's common name: the text after "CN=" up to the next comma, else the whole subject.
QString developerFromSubject(const std::optional<QString> &subject);
// The result record of one file from PowerShell's compact JSON answer; nullopt when it is not an
// object or its status is not a whole number in the range of an int.
std::optional<QJsonObject> signingRecord(const QString &path, const QByteArray &answer);
// Unsigned first, then invalid, then valid.
void sortRecords(QList<QJsonObject> &records);
// The digest in certutil's output (one 64-digit line, or byte pairs with blanks), lower case.
std::optional<QString> digestFromCertutil(const QString &output);
// The icon for a file name.
QString appIcon(const QString &name);
QString signingScript();

} // namespace code_signing

// What checking one file gave: its record, or why its signature could not be checked on this system
// (PowerShell is missing, failed or gave an answer that is no record). A file that does not exist
// has neither: there is nothing to check.
struct SigningOutcome {
    std::optional<QJsonObject> record;
    std::optional<QString> notChecked;
};

class CodeSigningCheck {
public:
    static QCoro::Task<SigningOutcome> verify(QString path);
    // Lower-case hexadecimal SHA-256; throws std::runtime_error with certutil's failure.
    static QCoro::Task<QString> sha256(QString path);
};

} // namespace kav::app
