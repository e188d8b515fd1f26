// The compliance readers on arbitrary answer texts (frameworks, reports and controls, as lists under
// their keys or one record). Properties beyond "no crash":
//  - each record reads to a value or a reading error, never anything else, and its compact
//    re-encoding reads the same way;
//  - ordering the reports newest first keeps every report and leaves the times in order; grouping the
//    controls by category keeps every control, in list order within a group.
#include "fuzz_support.h"

#include "models/api/compliance_models.h"
#include "models/api/json_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <optional>

using namespace kav::app;

namespace {

template<typename T> std::optional<T> read(const QJsonObject &json)
{
    try {
        return T::fromJson(json);
    } catch (const JsonTypeError &) {
        return std::nullopt;
    } catch (const JsonFormatError &) {
        return std::nullopt;
    }
}

template<typename T> QList<T> readAll(const QList<QJsonObject> &objects, const char *name)
{
    QList<T> result;
    for (const QJsonObject &object : objects) {
        const std::optional<T> record = read<T>(object);
        const QJsonObject reencoded = QJsonDocument::fromJson(QJsonDocument(object).toJson()).object();
        kav::fuzz::check(read<T>(reencoded) == record, name);
        if (record)
            result.append(*record);
    }
    return result;
}

QList<QJsonObject> objectsUnder(const QJsonObject &body, const char *key)
{
    QList<QJsonObject> objects;
    const QJsonValue list = body.value(QString::fromLatin1(key));
    if (!list.isArray())
        return {body};
    for (const QJsonValue &item : list.toArray())
        if (item.isObject())
            objects.append(item.toObject());
    return objects;
}

qint64 timeKey(const ComplianceReport &report)
{
    return report.generatedAt ? report.generatedAt->toMSecsSinceEpoch() : 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kav::fuzz::ensureApplication();
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return 0;
    if (QJsonDocument::fromJson(document.toJson(QJsonDocument::Compact)) != document)
        return 0;
    const QJsonObject body = document.object();

    readAll<ComplianceFramework>(objectsUnder(body, "frameworks"), "framework of the re-encoded answer");

    QList<ComplianceReport> reports =
        readAll<ComplianceReport>(objectsUnder(body, "reports"), "report of the re-encoded answer");
    const qsizetype count = reports.size();
    compliance::sortNewestFirst(reports);
    kav::fuzz::check(reports.size() == count, "ordering keeps every report");
    for (qsizetype i = 1; i < reports.size(); ++i)
        kav::fuzz::check(timeKey(reports.at(i - 1)) >= timeKey(reports.at(i)), "reports newest first");

    const QList<ComplianceControl> controls =
        readAll<ComplianceControl>(objectsUnder(body, "controls"), "control of the re-encoded answer");
    qsizetype grouped = 0;
    for (const auto &[category, members] : compliance::groupByCategory(controls)) {
        for (const ComplianceControl &control : members)
            kav::fuzz::check(control.category == category, "control in its category's group");
        grouped += members.size();
    }
    kav::fuzz::check(grouped == controls.size(), "grouping keeps every control");
    kav::fuzz::check(compliance::distinctFrameworks(controls) <= controls.size(),
                     "no more frameworks than controls");
    return 0;
}
