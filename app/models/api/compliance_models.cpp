#include "models/api/compliance_models.h"

#include "models/api/enterprise_fields.h"
#include "models/api/json_reader.h"

#include <QSet>

#include <algorithm>

namespace kav::app {

namespace {

std::optional<int> countOf(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (!value.isDouble())
        return std::nullopt;
    return json::toInteger<int>(value.toDouble());
}

} // namespace

ComplianceFramework ComplianceFramework::fromJson(const QJsonObject &json)
{
    ComplianceFramework framework;
    framework.id = json::string(json, QStringLiteral("id"));
    framework.name = json::string(json, QStringLiteral("name"));
    framework.description = json::string(json, QStringLiteral("description"));
    return framework;
}

ComplianceReport ComplianceReport::fromJson(const QJsonObject &json)
{
    ComplianceReport report;
    report.id = wire::anyText(json, QStringLiteral("id"));
    report.name = json::string(json, QStringLiteral("name"), QStringLiteral("Compliance Report"));
    report.description = json::string(json, QStringLiteral("description"));
    report.framework = wire::anyText(json, QStringLiteral("framework")).value_or(QString());
    report.overallStatus = json::optString(json, QStringLiteral("overall_status"));
    if (const QJsonValue score = json.value(QStringLiteral("overall_score")); score.isDouble())
        report.overallScore = score.toDouble();
    report.totalControls = countOf(json, QStringLiteral("total_controls"));
    report.passedControls = countOf(json, QStringLiteral("passed_controls"));
    report.failedControls = countOf(json, QStringLiteral("failed_controls"));
    report.partialControls = countOf(json, QStringLiteral("partial_controls"));
    if (const QJsonValue findings = json.value(QStringLiteral("findings")); findings.isArray())
        report.findingsCount = int(findings.toArray().size());
    if (const auto generated = wire::anyText(json, QStringLiteral("generated_at")))
        report.generatedAt = wire::timeOf(*generated);
    return report;
}

ComplianceControl ComplianceControl::fromJson(const QJsonObject &json)
{
    ComplianceControl control;
    control.controlId = json::string(json, QStringLiteral("control_id"));
    control.controlName = json::string(json, QStringLiteral("control_name"));
    control.description = json::string(json, QStringLiteral("description"));
    control.category = json::string(json, QStringLiteral("category"), QStringLiteral("Uncategorized"));
    control.framework = wire::anyText(json, QStringLiteral("framework")).value_or(QString());
    if (const auto requirements = json::optArray(json, QStringLiteral("requirements")))
        control.requirements = wire::textList(*requirements);
    return control;
}

namespace compliance {

const QStringList &reportableFrameworks()
{
    static const QStringList frameworks{QStringLiteral("gdpr"), QStringLiteral("soc2"),
                                        QStringLiteral("cis")};
    return frameworks;
}

bool isReportable(const QString &id)
{
    return reportableFrameworks().contains(id.toLower());
}

void sortNewestFirst(QList<ComplianceReport> &reports)
{
    const auto key = [](const ComplianceReport &report) {
        return report.generatedAt ? report.generatedAt->toMSecsSinceEpoch() : qint64(0);
    };
    std::stable_sort(
        reports.begin(), reports.end(),
        [&key](const ComplianceReport &a, const ComplianceReport &b) { return key(a) > key(b); });
}

QString statusLabel(const std::optional<QString> &status)
{
    if (!status)
        return QStringLiteral("Not available");
    if (*status == u"compliant")
        return QStringLiteral("Compliant");
    if (*status == u"non_compliant")
        return QStringLiteral("Non-compliant");
    if (*status == u"partial")
        return QStringLiteral("Partial");
    return QStringLiteral("Unknown");
}

int distinctFrameworks(const QList<ComplianceControl> &controls)
{
    QSet<QString> seen;
    for (const ComplianceControl &control : controls)
        seen.insert(control.framework.toLower());
    return int(seen.size());
}

QList<std::pair<QString, QList<ComplianceControl>>> groupByCategory(const QList<ComplianceControl> &controls)
{
    QList<std::pair<QString, QList<ComplianceControl>>> groups;
    for (const ComplianceControl &control : controls) {
        auto it = std::find_if(groups.begin(), groups.end(),
                               [&control](const auto &group) { return group.first == control.category; });
        if (it == groups.end())
            groups.append({control.category, {control}});
        else
            it->second.append(control);
    }
    return groups;
}

} // namespace compliance
} // namespace kav::app
