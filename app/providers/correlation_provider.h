#pragma once
// The state of the correlation page: the backend's correlation results, the engine filter and the
// runs started from the page. The page owns it; nothing is stored on the device.
#include "models/intelligence/correlation_result.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

namespace kav::app {

class CorrelationProvider : public QObject {
    Q_OBJECT
public:
    explicit CorrelationProvider(QObject *parent = nullptr);

    // A failed request sets error() to "Failed to load correlation results: " and its text and keeps
    // the results; a result that cannot be read empties them. Never escapes.
    QCoro::Task<> loadResults();
    // Runs the engines on the backend and answers the summary to show ("Correlation run complete —
    // ..."), then loads the results again. A failed run throws and leaves results and error alone.
    QCoro::Task<QString> runCorrelation();

    void setSelectedEngine(const QString &engine);

    bool isLoading() const { return m_loading; }
    bool isRunning() const { return m_running; }
    const std::optional<QString> &error() const { return m_error; }
    const QList<CorrelationResult> &results() const { return m_results; }
    QString selectedEngine() const { return m_engine; }
    QList<CorrelationResult> shownResults() const { return correlation::filtered(m_results, m_engine); }

Q_SIGNALS:
    void changed();

private:
    bool m_loading = false;
    bool m_running = false;
    std::optional<QString> m_error;
    QList<CorrelationResult> m_results;
    QString m_engine = QStringLiteral("All");
};

} // namespace kav::app
