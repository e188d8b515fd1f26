#include "providers/mitre_provider.h"

#include "core/error_text.h"
#include "services/api/kavandor_api_client.h"

#include <QPointer>

#include <exception>

namespace kav::app {

namespace mitre {

QString generateShortName(const QString &name)
{
    if (name.contains(u' ')) {
        const QStringList parts = name.split(u' ');
        if (parts.size() == 2)
            return parts.at(0).left(4) + parts.at(1).left(3);
        return parts.at(0).left(7);
    }
    return name.left(8);
}

const QList<MitreTactic> &mobileTactics()
{
    static const QList<MitreTactic> tactics{
        {"TA0027", "Initial Access", "Initial Access",
         "Techniques for gaining an initial foothold on a mobile device.", 1},
        {"TA0041", "Execution", "Execution", "Techniques for running malicious code on a mobile device.", 2},
        {"TA0028", "Persistence", "Persistence", "Techniques for maintaining presence on a mobile device.",
         3},
        {"TA0029", "Privilege Escalation", "Privilege Escalation",
         "Techniques for gaining higher-level permissions.", 4},
        {"TA0030", "Defense Evasion", "Defense Evasion", "Techniques for avoiding detection.", 5},
        {"TA0031", "Credential Access", "Credential Access", "Techniques for stealing credentials.", 6},
        {"TA0032", "Discovery", "Discovery", "Techniques for learning about the device environment.", 7},
        {"TA0033", "Lateral Movement", "Lateral Movement", "Techniques for moving through the environment.",
         8},
        {"TA0035", "Collection", "Collection", "Techniques for gathering data of interest.", 9},
        {"TA0037", "Command and Control", "C2", "Techniques for communicating with compromised devices.", 10},
        {"TA0036", "Exfiltration", "Exfiltration", "Techniques for stealing data.", 11},
        {"TA0034", "Impact", "Impact", "Techniques for disrupting availability or integrity.", 12},
    };
    return tactics;
}

MitreTactic tacticFrom(const kav::app::MitreTactic &wire, int index)
{
    return {wire.id, wire.name, wire.shortName ? *wire.shortName : generateShortName(wire.name),
            wire.description.value_or(QString()), index + 1};
}

MitreTechnique techniqueFrom(const kav::app::MitreTechnique &wire)
{
    return {wire.id, wire.name, wire.description.value_or(QString()), wire.platforms, wire.mitigations};
}

} // namespace mitre

MitreProvider::MitreProvider(QObject *parent) : QObject(parent) {}

QCoro::Task<> MitreProvider::init()
{
    QPointer<MitreProvider> self(this);
    m_loading = true;
    m_error.reset();
    Q_EMIT changed();
    std::exception_ptr failure;
    try {
        const QList<kav::app::MitreTactic> tactics = co_await KavandorApiClient::instance().getMitreTactics();
        if (!self)
            co_return;
        QList<mitre::MitreTactic> read;
        for (qsizetype i = 0; i < tactics.size(); ++i)
            read.append(mitre::tacticFrom(tactics.at(i), int(i)));
        m_tactics = read;
        m_byTactic.clear();
        const QList<kav::app::MitreTechnique> techniques =
            co_await KavandorApiClient::instance().getMitreTechniques();
        if (!self)
            co_return;
        for (const kav::app::MitreTechnique &technique : techniques) {
            auto it = std::find_if(m_byTactic.begin(), m_byTactic.end(),
                                   [&](const auto &entry) { return entry.first == technique.tacticId; });
            if (it == m_byTactic.end()) {
                m_byTactic.emplace_back(technique.tacticId, QList<mitre::MitreTechnique>{});
                it = std::prev(m_byTactic.end());
            }
            it->second.append(mitre::techniqueFrom(technique));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        m_error = QStringLiteral("Failed to load MITRE data: ") + errorText(failure);
        logFailure("Failed to load MITRE data: ", failure);
    }
    m_loading = false;
    Q_EMIT changed();
}

QList<mitre::MitreTechnique> MitreProvider::getTechniquesForTactic(const QString &tacticId) const
{
    for (const auto &[id, techniques] : m_byTactic)
        if (id == tacticId)
            return techniques;
    return {};
}

int MitreProvider::totalTechniques() const
{
    int total = 0;
    for (const auto &entry : m_byTactic)
        total += int(entry.second.size());
    return total;
}

std::optional<mitre::DetectedTechnique> MitreProvider::getDetectedTechnique(const QString &techniqueId) const
{
    for (const mitre::DetectedTechnique &detected : m_detected)
        if (detected.techniqueId == techniqueId)
            return detected;
    return std::nullopt;
}

QList<std::pair<QString, int>> MitreProvider::detectedCountByTactic() const
{
    QList<std::pair<QString, int>> counts;
    for (const mitre::DetectedTechnique &detected : m_detected) {
        auto it = std::find_if(counts.begin(), counts.end(),
                               [&](const auto &entry) { return entry.first == detected.tacticId; });
        if (it == counts.end())
            counts.append({detected.tacticId, 1});
        else
            ++it->second;
    }
    return counts;
}

void MitreProvider::selectTechnique(const std::optional<QString> &techniqueId)
{
    m_selected = techniqueId;
    Q_EMIT changed();
}

} // namespace kav::app
