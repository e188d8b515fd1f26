#pragma once
// The ATT&CK matrix behind the MITRE page: the backend's tactics in their order with a short label
// and a position, the techniques grouped by tactic id, the selected technique, and the techniques
// detected on this device (nothing records any yet, so every detection query answers none).
//
// The page creates a provider of its own for each visit and loads it once; the root's registry holds
// one too, which nothing loads.
#include "models/api/intelligence_models.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace kav::app {

namespace mitre {

// The page's own tactic record (the backend's is kav::app::MitreTactic).
struct MitreTactic {
    QString id;
    QString name;
    QString shortName;
    QString description;
    int order = 0; // 1-based position in the backend's list
};

struct MitreTechnique {
    QString id;
    QString name;
    QString description;
    QStringList platforms;
    std::optional<QStringList> mitigations;
};

// A technique found on this device.
struct DetectedTechnique {
    QString techniqueId;
    QString tacticId;
};

// The short label of a tactic without one: two words give the first four letters of the first and
// three of the second ("PrivEsc"), more words the first seven letters of the first ("Command"), one
// word its first eight letters ("Exfiltra").
QString generateShortName(const QString &name);
// The twelve tactics of the mobile matrix, in matrix order ("C2" the short name of Command and
// Control); used to name detections by tactic.
const QList<MitreTactic> &mobileTactics();
MitreTactic tacticFrom(const kav::app::MitreTactic &wire, int index);
MitreTechnique techniqueFrom(const kav::app::MitreTechnique &wire);

} // namespace mitre

class MitreProvider : public QObject {
    Q_OBJECT
public:
    explicit MitreProvider(QObject *parent = nullptr);

    // Loads the tactics, then the techniques. Never fails: a failed tactics request keeps what was
    // held, a failed techniques request leaves the tactics with no techniques, and either sets
    // loadError() to "Failed to load MITRE data: " and its text.
    QCoro::Task<> init();

    const QList<mitre::MitreTactic> &tactics() const { return m_tactics; }
    // Tactic ids in the order first met, each with its techniques in list order.
    const std::vector<std::pair<QString, QList<mitre::MitreTechnique>>> &techniquesByTactic() const
    {
        return m_byTactic;
    }
    QList<mitre::MitreTechnique> getTechniquesForTactic(const QString &tacticId) const;
    // Every grouped technique, those under a tactic id without a column included.
    int totalTechniques() const;
    const QList<mitre::DetectedTechnique> &detectedTechniques() const { return m_detected; }
    std::optional<mitre::DetectedTechnique> getDetectedTechnique(const QString &techniqueId) const;
    // Detections per tactic id, in the order first met.
    QList<std::pair<QString, int>> detectedCountByTactic() const;
    bool isLoading() const { return m_loading; }
    const std::optional<QString> &loadError() const { return m_error; }
    const std::optional<QString> &selectedTechniqueId() const { return m_selected; }
    // Notifies also when the id does not change.
    void selectTechnique(const std::optional<QString> &techniqueId);

Q_SIGNALS:
    void changed();

private:
    QList<mitre::MitreTactic> m_tactics;
    std::vector<std::pair<QString, QList<mitre::MitreTechnique>>> m_byTactic;
    QList<mitre::DetectedTechnique> m_detected;
    bool m_loading = false;
    std::optional<QString> m_error;
    std::optional<QString> m_selected;
};

} // namespace kav::app
