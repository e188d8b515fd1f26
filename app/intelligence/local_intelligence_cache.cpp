#include "intelligence/local_intelligence_cache.h"

#include "core/clock.h"
#include "core/iso_date_time.h"
#include "core/preference_store.h"
#include "core/private_files.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QStandardPaths>

#include <exception>

namespace kav::app {

LocalIntelligenceCache::LocalIntelligenceCache(QString directory) : m_directory(std::move(directory))
{
    if (m_directory.isEmpty())
        m_directory = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString LocalIntelligenceCache::filePath() const
{
    return m_directory + u'/' + FileName;
}

std::optional<ThreatIntelligenceData> LocalIntelligenceCache::loadIntelligence() const
{
    // A save killed mid-way leaves a full-size temporary copy that nothing else removes.
    removeStaleSaveFiles(filePath());
    QFile file(filePath());
    if (!file.exists())
        return std::nullopt;
    try {
        if (!file.open(QIODevice::ReadOnly))
            throw IntelligenceFormatError(file.errorString());
        return ThreatIntelligenceData::fromJsonText(file.readAll(), ThreatIntelligenceData::BadRecords::Skip);
    } catch (const std::exception &error) {
        qDebug().noquote() << "[Cache] Error loading intelligence: " + QString::fromUtf8(error.what());
    }
    return std::nullopt;
}

bool LocalIntelligenceCache::saveIntelligence(const ThreatIntelligenceData &data)
{
    try {
        // The documents folder is the user's: only the folders created here are made owner-only.
        if (!makePrivateFolder(m_directory, false))
            throw IntelligenceFormatError(QStringLiteral("cannot create the folder %1").arg(m_directory));
        QSaveFile file(filePath());
        if (!file.open(QIODevice::WriteOnly))
            throw IntelligenceFormatError(file.errorString());
        makeOwnerOnly(file);
        qsizetype written = 0;
        const QByteArray bytes = data.toJsonText(&written);
        if (file.write(bytes) != bytes.size()) {
            file.cancelWriting();
            file.commit();
            throw IntelligenceFormatError(file.errorString());
        }
        if (!file.commit())
            throw IntelligenceFormatError(file.errorString());

        if (!PreferenceStore::instance().setString(LastUpdateKey, toIsoString(Clock::instance().now())))
            throw IntelligenceFormatError(QStringLiteral("the last-update time could not be stored"));
        // What the file holds: an indicator that cannot be written was left out.
        qDebug().noquote() << QStringLiteral("[Cache] Saved %1 indicators").arg(written);
        return true;
    } catch (const std::exception &error) {
        qDebug().noquote() << "[Cache] Error saving intelligence: " + QString::fromUtf8(error.what());
    }
    return false;
}

std::optional<QDateTime> LocalIntelligenceCache::getLastUpdateTime() const
{
    try {
        if (const auto text = PreferenceStore::instance().getString(LastUpdateKey))
            return parseIsoDateTime(*text);
    } catch (const std::exception &error) {
        qDebug().noquote() << "[Cache] Cannot read the last-update time:" << error.what();
    }
    return std::nullopt;
}

bool LocalIntelligenceCache::needsUpdate() const
{
    const auto last = getLastUpdateTime();
    if (!last || !last->isValid())
        return true;
    // Strictly more than a day, to the millisecond (whole seconds would let up to a second more pass).
    return last->msecsTo(Clock::instance().now()) > MaxAgeSeconds * 1000;
}

} // namespace kav::app
