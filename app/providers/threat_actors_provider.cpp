#include "providers/threat_actors_provider.h"

#include "core/error_text.h"
#include "services/api/kavandor_api_client.h"

#include <QPointer>

#include <algorithm>

namespace kav::app {

ThreatActorsProvider::ThreatActorsProvider(QObject *parent) : QObject(parent) {}

QCoro::Task<> ThreatActorsProvider::load()
{
    QPointer<ThreatActorsProvider> self(this);
    const int generation = ++m_generation;
    m_loading = true;
    m_error.reset();
    emit changed();
    std::optional<QList<ThreatActor>> page;
    try {
        page = (co_await KavandorApiClient::instance().listActors()).data;
    } catch (...) {
        logFailure("ThreatActorsProvider: load failed: ", std::current_exception());
    }
    if (!self || generation != m_generation)
        co_return;
    if (page)
        m_actors = *page;
    else
        m_error = QStringLiteral("Failed to load threat actors. Please try again.");
    m_loading = false;
    emit changed();
}

void ThreatActorsProvider::setCategory(const QString &category)
{
    if (category == m_category)
        return;
    m_category = category;
    emit changed();
}

void ThreatActorsProvider::setSearchQuery(const QString &query)
{
    const QString trimmed = query.trimmed();
    if (trimmed == m_query)
        return;
    m_query = trimmed;
    emit changed();
}

QList<ThreatActor> ThreatActorsProvider::visibleActors() const
{
    const QString query = m_query.trimmed().toLower();
    QList<ThreatActor> visible;
    for (const ThreatActor &actor : m_actors) {
        if (m_category != QLatin1String("All") && categoryLabel(actor.type) != m_category)
            continue;
        if (!query.isEmpty() && !actor.name.toLower().contains(query) &&
            std::none_of(actor.aliases.cbegin(), actor.aliases.cend(),
                         [&query](const QString &alias) { return alias.toLower().contains(query); }))
            continue;
        visible << actor;
    }
    return visible;
}

const QStringList &ThreatActorsProvider::categories()
{
    static const QStringList list{QStringLiteral("All"), QStringLiteral("APT"), QStringLiteral("Cybercrime"),
                                  QStringLiteral("Hacktivism"), QStringLiteral("Nation-State")};
    return list;
}

QString ThreatActorsProvider::categoryLabel(ActorType type)
{
    switch (type) {
    case ActorType::nationState:
        return QStringLiteral("Nation-State");
    case ActorType::criminalGroup:
        return QStringLiteral("Cybercrime");
    case ActorType::hacktivist:
        return QStringLiteral("Hacktivism");
    case ActorType::insider:
        return QStringLiteral("APT");
    case ActorType::unknown:
        break;
    }
    return QStringLiteral("Unknown");
}

QColor ThreatActorsProvider::categoryColour(ActorType type)
{
    switch (type) {
    case ActorType::nationState:
        return QColor(0xC79BD6);
    case ActorType::criminalGroup:
        return QColor(0xFFB800);
    case ActorType::hacktivist:
        return QColor(0x7FE6A8);
    case ActorType::insider:
        return QColor(0xFF5C6C);
    case ActorType::unknown:
        break;
    }
    return QColor(0xC6FF3D);
}

QString ThreatActorsProvider::categoryIcon(ActorType type)
{
    switch (type) {
    case ActorType::nationState:
        return QStringLiteral("flag");
    case ActorType::criminalGroup:
        return QStringLiteral("dollar");
    case ActorType::hacktivist:
        return QStringLiteral("global");
    case ActorType::insider:
        return QStringLiteral("shield_check");
    case ActorType::unknown:
        break;
    }
    return QStringLiteral("user");
}

QString ThreatActorsProvider::formatMonthYear(const QDateTime &date)
{
    return QStringLiteral("%1/%2").arg(date.date().month()).arg(date.date().year());
}

} // namespace kav::app
