#include "providers/code_signing_provider.h"

#include "services/api/kavandor_api_client.h"

#include <QDebug>
#include <QPointer>
#include <QStringList>

#include <exception>

namespace kav::app {

CodeSigningProvider::CodeSigningProvider(QObject *parent)
    : QObject(parent),
      m_lookup([](QString sha256) { return KavandorApiClient::instance().vtLookupHash(sha256); })
{
}

QCoro::Task<> CodeSigningProvider::verifyLocalCodeSigning(QStringList commands)
{
    QPointer<CodeSigningProvider> self(this);
    m_verifying = true;
    emit changed();
    QList<QJsonObject> records;
    QList<UncheckedFile> unchecked;
    for (const QString &path : code_signing::candidatePaths(commands)) {
        try {
            SigningOutcome outcome = co_await CodeSigningCheck::verify(path);
            if (outcome.record)
                records.append(*outcome.record);
            else if (outcome.notChecked)
                unchecked.append({path, *outcome.notChecked});
        } catch (const std::exception &error) {
            qDebug().noquote() << "CodeSigningProvider: cannot read the signature of " + path + ": " +
                                      QString::fromUtf8(error.what());
            unchecked.append({path, QString::fromUtf8(error.what())});
        }
        if (!self)
            co_return;
    }
    code_signing::sortRecords(records);
    QList<SignedApp> apps;
    for (const QJsonObject &record : std::as_const(records)) {
        try {
            apps.append(SignedApp::fromJson(record));
        } catch (const std::exception &error) {
            qDebug().noquote() << "CodeSigningProvider: a signature record of another shape: " +
                                      QString::fromUtf8(error.what());
        }
    }
    m_signedApps = apps;
    m_notChecked = unchecked;
    m_verifying = false;
    emit changed();
}

QString CodeSigningProvider::notCheckedReason() const
{
    QStringList reasons;
    for (const UncheckedFile &file : m_notChecked)
        if (!reasons.contains(file.reason))
            reasons.append(file.reason);
    return QStringLiteral("Code signatures cannot be checked on this system: ") +
           reasons.join(QStringLiteral("; ")) + u'.';
}

QCoro::Task<FileReputation> CodeSigningProvider::lookupFileOnVirusTotal(QString path)
{
    const HashLookup lookup = m_lookup; // the provider may go while certutil runs
    const QString digest = co_await CodeSigningCheck::sha256(path);
    const QJsonObject answer = co_await lookup(digest);
    co_return FileReputation::fromJson(answer);
}

} // namespace kav::app
