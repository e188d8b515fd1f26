#pragma once
// The five-step protection verdict shared by the home panel, the Security Center and the dashboard:
// derived from a 0-100 protection score, with its label, its tone and its ink.
#include <QColor>
#include <QString>

namespace kav::app {

// In this order; the order is that of the label and colour look-ups.
enum class ProtectionLevel { notAssessed, excellent, good, attention, atRisk };

class ProtectionVerdict {
public:
    explicit ProtectionVerdict(ProtectionLevel level = ProtectionLevel::notAssessed) : m_level(level) {}

    // Any negative score (conventionally -1) means no score: not assessed. Then 90 and up excellent,
    // 70 and up good, 50 and up attention, anything lower at risk. A NaN score is not assessed.
    static ProtectionVerdict fromScore(double score);

    ProtectionLevel level() const { return m_level; }
    // "Excellent protection", "Good protection", "Needs attention", "At risk", "Not assessed yet".
    QString label() const;
    // The tone for fills, rings and glows; the same in both brightnesses.
    QColor color() const;
    // The colour for text and icons on glass; follows AppColors::uiBrightness() at each call.
    QColor ink() const;

    bool operator==(const ProtectionVerdict &) const = default;

private:
    ProtectionLevel m_level;
};

// The level's name ("notAssessed", "excellent", ...).
QString protectionLevelName(ProtectionLevel level);

// The level's icon: "shield_check" for excellent and good, "danger_triangle" for at risk, "shield"
// otherwise.
QString protectionLevelIcon(ProtectionLevel level);

} // namespace kav::app
