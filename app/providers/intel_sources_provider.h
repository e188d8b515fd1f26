#pragma once
// The state of the Intelligence Sources page: the backend's sources, their switches and the creation
// of a new source. The page owns it; nothing is stored on the device.
#include "models/intelligence/intel_source.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>

#include <optional>

namespace kav::app {

class IntelSourcesProvider : public QObject {
    Q_OBJECT
public:
    explicit IntelSourcesProvider(QObject *parent = nullptr);

    // A failure (also a record that cannot be read) sets error() to "Failed to load intelligence
    // sources: " and its text and keeps the sources held; it never escapes.
    QCoro::Task<> loadSources();
    // Switches the sources of `slug` on or off; the answer's record replaces the first source with
    // that slug. A failure throws, after the spinner of the slug is gone; a source without a slug is
    // refused without a request.
    QCoro::Task<> toggleSource(QString slug, bool enabled);
    // Sends the form's entries (checked first: an invalid entry throws std::invalid_argument with
    // the problem's text) and answers the created source.
    QCoro::Task<IntelSource> createSource(intel::NewSource entries);

    bool isLoading() const { return m_loading; }
    const std::optional<QString> &error() const { return m_error; }
    const QList<IntelSource> &sources() const { return m_sources; }
    bool isToggling(const QString &slug) const { return m_toggling.contains(slug); }

Q_SIGNALS:
    void changed();

private:
    bool m_loading = false;
    std::optional<QString> m_error;
    QList<IntelSource> m_sources;
    QSet<QString> m_toggling;
};

} // namespace kav::app
