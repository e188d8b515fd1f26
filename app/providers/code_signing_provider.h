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

    // Checks the programs of `commands` (the persistence entries' command lines), one at a time, at
    // most 50 distinct ones; the results replace signedApps() at the end.
    QCoro::Task<> verifyLocalCodeSigning(QStringList commands);
    // The backend's answer for the file's SHA-256; throws the hashing failure, the client's ApiError or
    // the reader's JsonTypeError.
    QCoro::Task<FileReputation> lookupFileOnVirusTotal(QString path);

signals:
    void changed();

private:
    HashLookup m_lookup;
    QList<SignedApp> m_signedApps;
    bool m_verifying = false;
};

} // namespace kav::app
