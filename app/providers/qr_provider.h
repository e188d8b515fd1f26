#pragma once
// The state behind QR-code protection: sends the content of a code (read from an image or a
// camera, or typed) to the backend for a verdict, keeps the history of scans newest first with a
// pending entry while a request runs, three counters over it, the 100 newest finished scans stored
// under "qr_scan_history", and reports verdicts the user disputes. One instance lives in the root's
// registry; its constructor starts loading the stored history.
#include "core/millisecond_ids.h"
#include "models/api/link_models.h"
#include "models/api/message_models.h"
#include "providers/stored_history.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace kav::app {

class PreferenceStore;

// QR verdicts shown on the message verdict scale: safe stays safe; low, medium and unknown are
// suspicious; high is dangerous; critical stays critical.
SmsThreatLevel qrDisplayLevel(QrThreatLevel level);

struct QrScanEntry {
    QString id;      // start time in milliseconds since the epoch (made unique per provider)
    QString content; // exactly as read or typed
    std::optional<QString> contentType;
    QDateTime scannedAt;
    std::optional<QrScanResult> result; // none while pending
    bool isScanning = false;

    bool hasThreats() const { return result && result->hasThreats(); }
    bool isSafe() const { return result && qrDisplayLevel(result->threatLevel) == SmsThreatLevel::safe; }
    QrScanEntry copyWith(const std::optional<QString> &newContentType, const QrScanResult &verdict) const;
    bool operator==(const QrScanEntry &) const = default;
};

struct QrStats {
    int totalScanned = 0;
    int threatsDetected = 0;
    int safeScans = 0;
    bool operator==(const QrStats &) const = default;
};

class QrProvider : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxStoredHistory = 100;
    static constexpr int MaxRecentThreats = 10;

    // Starts init() without waiting for it.
    explicit QrProvider(QObject *parent = nullptr);
    ~QrProvider() override;

    QCoro::Task<> init();
    QCoro::Task<> loadHistory();
    // The backend verdict for `content`, or none (empty content, protection off, failure: error()).
    // `contentType` labels the pending entry only.
    QCoro::Task<std::optional<QrScanResult>> scanQrCode(QString content,
                                                        std::optional<QString> contentType = std::nullopt);
    QCoro::Task<bool> reportFalsePositive(QString content);
    void removeFromHistory(const QString &id);
    void clearHistory();

    QList<QrScanEntry> history() const { return m_history; }
    QList<QrScanEntry> recentThreats() const;
    const QrStats &stats() const { return m_stats; }
    bool isScanning() const { return m_isScanning; }
    const std::optional<QString> &error() const { return m_error; }

    // "URL", "Plain Text", "Wi-Fi Network" ... for a content-type word (any case); "Unknown" else.
    static QString getContentTypeDisplayName(const QString &type);
    // The content-type word of a code's content from its prefix (any letter case, no trimming):
    // url, email, phone, sms, wifi, vcard, geo, event, crypto, else text.
    static QString detectContentType(const QString &content);

    // The stored form of one entry and its reader (the verdict goes through QrScanResult::fromJson).
    static QJsonObject entryToJson(const QrScanEntry &entry);
    static QrScanEntry entryFromJson(const QJsonValue &value);

Q_SIGNALS:
    void changed();

private:
    PreferenceStore &prefs();
    bool isProtectionEnabledByUser();
    void updateStats();
    void saveHistory();

    PreferenceStore *m_prefs = nullptr;
    QList<QrScanEntry> m_history;
    QrStats m_stats;
    bool m_isScanning = false;
    std::optional<QString> m_error;
    MillisecondIds m_ids;
    // The stored history; kept on disk when unreadable until the user clears the history.
    StoredHistory m_stored{QStringLiteral("qr_scan_history"), QStringLiteral("QrProvider: "),
                           QStringLiteral("scan history")};
};

} // namespace kav::app
