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
    m_signedApps = records;
    m_verifying = false;
    emit changed();
}

QCoro::Task<QJsonObject> CodeSigningProvider::lookupFileOnVirusTotal(QString path)
{
    const HashLookup lookup = m_lookup; // the provider may go while certutil runs
    const QString digest = co_await CodeSigningCheck::sha256(path);
    co_return co_await lookup(digest);
}

} // namespace kav::app
