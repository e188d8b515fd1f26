#pragma once
// The state holder of the Code Signing tab: the signatures of the executables behind the persistence
// entries, checked on this computer, and the reputation lookup of one file by its SHA-256.
#include "services/desktop/code_signing.h"

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>

namespace kav::app {

// A file of a run whose signature could not be checked on this system, and why.
struct UncheckedFile {
    QString path;
    QString reason;

    bool operator==(const UncheckedFile &) const = default;
};

class CodeSigningProvider : public QObject {
    Q_OBJECT
public:
    using HashLookup = std::function<QCoro::Task<QJsonObject>(QString sha256)>;

    explicit CodeSigningProvider(QObject *parent = nullptr);
    // Replaces the backend lookup (tests); the default asks the backend client.
    void setHashLookup(HashLookup lookup) { m_lookup = std::move(lookup); }

    // The records of the last completed run: unsigned first, then invalid, then valid.
    // A record of another shape is left out.
    const QList<SignedApp> &signedApps() const { return m_signedApps; }
    bool isVerifyingCodeSigning() const { return m_verifying; }
    // The files of the last completed run that could not be checked, in the order they were tried.
    // They are neither clean nor unsigned: nothing is known of them.
    const QList<UncheckedFile> &notChecked() const { return m_notChecked; }
    // Whether the last completed run had files to check and could check none of them.
    bool checkedNothing() const { return m_signedApps.isEmpty() && !m_notChecked.isEmpty(); }
    // Why nothing could be checked: the reasons, each once.
    QString notCheckedReason() const;

    // Checks the programs of `commands` (the persistence entries' command lines), one at a time, at
    // most 50 distinct ones; the results replace signedApps() and notChecked() at the end.
    QCoro::Task<> verifyLocalCodeSigning(QStringList commands);
    // The backend's answer for the file's SHA-256; throws the hashing failure, the client's ApiError or
    // the reader's JsonTypeError.
    QCoro::Task<FileReputation> lookupFileOnVirusTotal(QString path);

signals:
    void changed();

private:
    HashLookup m_lookup;
    QList<SignedApp> m_signedApps;
    QList<UncheckedFile> m_notChecked;
    bool m_verifying = false;
};

} // namespace kav::app
