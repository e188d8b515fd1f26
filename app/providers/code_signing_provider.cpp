#include "providers/code_signing_provider.h"

#include "services/api/kavandor_api_client.h"

#include <QDebug>
#include <QPointer>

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
    for (const QString &path : code_signing::candidatePaths(commands)) {
        try {
            if (auto record = co_await CodeSigningCheck::verify(path))
                records.append(*record);
        } catch (const std::exception &error) {
            // An answer of an unexpected shape leaves the file out.
            qDebug().noquote() << "CodeSigningProvider: cannot read the signature of " + path + ": " +
                                      QString::fromUtf8(error.what());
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
    m_verifying = false;
    emit changed();
}

QCoro::Task<FileReputation> CodeSigningProvider::lookupFileOnVirusTotal(QString path)
{
    const HashLookup lookup = m_lookup; // the provider may go while certutil runs
    const QString digest = co_await CodeSigningCheck::sha256(path);
    const QJsonObject answer = co_await lookup(digest);
    co_return FileReputation::fromJson(answer);
}

} // namespace kav::app
