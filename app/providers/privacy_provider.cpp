#include "providers/privacy_provider.h"

#include "core/error_text.h"
#include "services/api/api_error.h"
#include "services/api/kavandor_api_client.h"

#include <QDebug>
#include <QPointer>

#include <algorithm>
#include <exception>

namespace kav::app {

PrivacyProvider::PrivacyProvider(QObject *parent) : QObject(parent) {}

PrivacyProvider::~PrivacyProvider() = default;

QCoro::Task<> PrivacyProvider::init()
{
    m_isLoading = true;
    Q_EMIT changed();
    QPointer<PrivacyProvider> self(this);
    co_await loadTrackers();
    if (!self)
        co_return;
    m_isLoading = false;
    Q_EMIT changed();
}

QCoro::Task<> PrivacyProvider::loadTrackers()
{
    QPointer<PrivacyProvider> self(this);
    QList<PrivacyTracker> trackers;
    std::optional<QString> failure;
    try {
        const QList<TrackerInfo> catalogue = co_await KavandorApiClient::instance().getTrackers();
        for (const TrackerInfo &entry : catalogue)
            trackers.append({entry.name, entry.company.value_or(QStringLiteral("Unknown")), entry.category,
                             entry.dataTypes});
    } catch (const ApiError &error) {
        failure = error.message();
    } catch (...) {
        failure = errorText(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        m_trackers.clear();
        m_error = QStringLiteral("Tracker catalogue unavailable: ") + *failure;
        qDebug().noquote() << QStringLiteral("PrivacyProvider: ") + *failure;
    } else {
        m_trackers = trackers;
        m_error.reset();
    }
    Q_EMIT changed();
}

QList<TrackerGroup> PrivacyProvider::groups() const
{
    QList<TrackerGroup> groups;
    for (const PrivacyTracker &tracker : m_trackers) {
        auto group = std::find_if(groups.begin(), groups.end(), [&tracker](const TrackerGroup &g) {
            return g.category == tracker.category;
        });
        if (group == groups.end())
            groups.append({tracker.category, {tracker}});
        else
            group->trackers.append(tracker);
    }
    return groups;
}

QString PrivacyProvider::summaryTitle() const
{
    return QStringLiteral("%1 known trackers").arg(m_trackers.size());
}

} // namespace kav::app
