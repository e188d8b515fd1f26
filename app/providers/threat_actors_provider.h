#pragma once
// The state behind the threat actors screen: one page of actor profiles (page 1, at most 50), the
// category chip and the name search that narrow them. A failed load keeps the actors it had (the
// screen shows the failure alone until a load succeeds); the chip and the search survive reloads.
//
// The screen owns its instance; results that arrive after it is gone are dropped.
#include "models/api/intelligence_models.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace kav::app {

class ThreatActorsProvider : public QObject {
    Q_OBJECT
public:
    explicit ThreatActorsProvider(QObject *parent = nullptr);

    QCoro::Task<> load();
    void setCategory(const QString &category);
    // Stored trimmed.
    void setSearchQuery(const QString &query);

    // True from construction until the first load ends.
    bool isLoading() const { return m_loading; }
    std::optional<QString> error() const { return m_error; }
    const QList<ThreatActor> &actors() const { return m_actors; }
    QString category() const { return m_category; }
    QString searchQuery() const { return m_query; }
    // The actors of the chosen category whose name or an alias contains the search, in any letter
    // case; in the order received.
    QList<ThreatActor> visibleActors() const;

    // "All", "APT", "Cybercrime", "Hacktivism", "Nation-State".
    static const QStringList &categories();
    // The label an actor's type files it under ("Unknown" for an unknown type).
    static QString categoryLabel(ActorType type);
    static QColor categoryColour(ActorType type);
    static QString categoryIcon(ActorType type);
    // Month and year unpadded: "3/2021".
    static QString formatMonthYear(const QDateTime &date);

Q_SIGNALS:
    void changed();

private:
    bool m_loading = true;
    int m_generation = 0;
    std::optional<QString> m_error;
    QList<ThreatActor> m_actors;
    QString m_category = QStringLiteral("All");
    QString m_query;
};

} // namespace kav::app
