#pragma once
// The stored copy of the intelligence: a JSON file in the user's documents folder, and the time of
// the last successful save in the preference store.
#include "intelligence/intelligence_models.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kav::app {

class LocalIntelligenceCache {
public:
    static inline const QString FileName = QStringLiteral("threat_intelligence_cache.json");
    static inline const QString LastUpdateKey = QStringLiteral("threat_intel_last_update");
    // The stored copy is stale after this long.
    static constexpr qint64 MaxAgeSeconds = 86400;

    // `directory`: where the file lives; empty means the user's documents folder.
    explicit LocalIntelligenceCache(QString directory = {});

    QString filePath() const;

    // The stored data; nullopt when there is no file or it cannot be read (logged).
    std::optional<ThreatIntelligenceData> loadIntelligence() const;
    // Replaces the file atomically, then stamps the last-update time. False on failure (logged);
    // a failed write leaves both the old file and the old time.
    bool saveIntelligence(const ThreatIntelligenceData &data);
    // The stored last-update time; nullopt when absent or unreadable.
    std::optional<QDateTime> getLastUpdateTime() const;
    // True when there is no usable last-update time or more than a day has passed since it.
    bool needsUpdate() const;

private:
    QString m_directory;
};

} // namespace kav::app
