#pragma once
// The state of the Intelligence Core page: the first page of the backend's indicators (browsed with a
// type filter and a search), the checks of values against the backend and the verdicts of this visit,
// newest first. It keeps everything in memory; the page that shows it owns it, so nothing outlives
// the visit and a late answer reaches nothing once the page is gone.
#include "models/api/intelligence_models.h"
#include "models/intelligence/indicator_browse.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <optional>

namespace kav::app {

class IntelligenceCoreProvider : public QObject {
    Q_OBJECT
public:
    // How long a Browse load may take before it fails with "Request timed out".
    static constexpr std::chrono::milliseconds kLoadTimeLimit{5000};

    explicit IntelligenceCoreProvider(QObject *parent = nullptr);

    // Loads the first page of indicators (100, no filter). A failure sets error() to "Failed to load
    // indicators: " and its text and keeps the indicators held; it never escapes.
    QCoro::Task<> loadIndicators();
    // Checks every non-blank line of `input` in one request and puts the verdicts, in the backend's
    // order, at the front of the history. Blank input sends nothing and answers false; a sent check
    // answers true. A failed request throws (the history stays as it was).
    QCoro::Task<bool> checkIndicators(QString input);

    void setSelectedType(const QString &label);
    // Stored trimmed and lower-cased.
    void setSearchQuery(const QString &query);

    bool isLoading() const { return m_loading; }
    bool isChecking() const { return m_checking; }
    const std::optional<QString> &error() const { return m_error; }
    const QList<ThreatIndicator> &indicators() const { return m_indicators; }
    const QList<IndicatorCheckResult> &history() const { return m_history; }
    QString selectedType() const { return m_selectedType; }
    QString searchQuery() const { return m_query; }
    // The Browse list after the filter and the search, and the counters of every held indicator.
    QList<ThreatIndicator> shownIndicators() const;
    intel::IndicatorCounters counters() const { return intel::countersOf(m_indicators); }

Q_SIGNALS:
    void changed();

private:
    bool m_loading = false;
    bool m_checking = false;
    std::optional<QString> m_error;
    QList<ThreatIndicator> m_indicators;
    QList<IndicatorCheckResult> m_history;
    QString m_selectedType = QStringLiteral("All");
    QString m_query;
};

} // namespace kav::app
