#pragma once
// The state behind the privacy protection screen: the backend's reference catalogue of tracking SDKs
// and analytics services (the backend client keeps the answer for a day). Informational only: nothing
// on this device is intercepted or blocked, and nothing is stored. A failed load empties the catalogue
// and keeps the failure's text until the next successful load.
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace kav::app {

// One entry of the tracker catalogue as the privacy screen shows it.
struct PrivacyTracker {
    QString name;
    QString company = QStringLiteral("Unknown");
    QString category = QStringLiteral("unknown");
    QStringList dataTypes;
    bool operator==(const PrivacyTracker &) const = default;
};

// The trackers of one category text (compared exactly, letter case included), in catalogue order.
struct TrackerGroup {
    QString category;
    QList<PrivacyTracker> trackers;
};

class PrivacyProvider : public QObject {
    Q_OBJECT
public:
    explicit PrivacyProvider(QObject *parent = nullptr);
    ~PrivacyProvider() override;

    // The screen's start-up load, with isLoading() set meanwhile.
    QCoro::Task<> init();
    // Never fails towards its caller.
    QCoro::Task<> loadTrackers();

    QList<PrivacyTracker> trackers() const { return m_trackers; }
    // Groups in the order their category first occurs.
    QList<TrackerGroup> groups() const;
    // "12 known trackers".
    QString summaryTitle() const;
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }

Q_SIGNALS:
    void changed();

private:
    QList<PrivacyTracker> m_trackers;
    bool m_isLoading = false;
    std::optional<QString> m_error;
};

} // namespace kav::app
