// The conditional-access policy reader on arbitrary answer texts (an object of "policies", or one
// policy). Properties beyond "no crash":
//  - a policy reads to a record or a reading error, never anything else, and its compact
//    re-encoding reads the same way;
//  - a record written back (toJson) reads to the same record (the round trip);
//  - the requirement count is the number of summary lines, and sorting by priority keeps every
//    policy and leaves the keys in order.
#include "fuzz_support.h"

#include "models/api/conditional_access_models.h"
#include "models/api/json_reader.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <optional>

using namespace kav::app;

namespace {

std::optional<ConditionalAccessPolicy> read(const QJsonObject &json)
{
    try {
        return ConditionalAccessPolicy::fromJson(json);
    } catch (const JsonTypeError &) {
        return std::nullopt;
    } catch (const JsonFormatError &) {
        return std::nullopt;
    }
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
    const QJsonDocument copy = QJsonDocument::fromJson(document.toJson(QJsonDocument::Compact));
    if (copy != document)
        return 0;

    QList<QJsonObject> objects;
    const QJsonValue list = document.object().value(QStringLiteral("policies"));
    if (list.isArray()) {
        for (const QJsonValue &item : list.toArray())
            if (item.isObject())
                objects.append(item.toObject());
    } else {
        objects.append(document.object());
    }

    QList<ConditionalAccessPolicy> policies;
    for (const QJsonObject &object : objects) {
        const std::optional<ConditionalAccessPolicy> policy = read(object);
        const QJsonObject reencoded = QJsonDocument::fromJson(QJsonDocument(object).toJson()).object();
        kav::fuzz::check(read(reencoded) == policy, "policy of the re-encoded answer");
        if (!policy)
            continue;
        const std::optional<ConditionalAccessPolicy> back = read(policy->toJson());
        kav::fuzz::check(back && *back == *policy, "policy written back");
        kav::fuzz::check(policy->requirementCount() ==
                             policy->conditions.summary().size() + policy->grantControls.summary().size(),
                         "requirement count");
        policies.append(*policy);
    }
    QList<ConditionalAccessPolicy> sorted = policies;
    conditional_access::sortByPriority(sorted);
    kav::fuzz::check(sorted.size() == policies.size(), "sorting keeps every policy");
    for (qsizetype i = 1; i < sorted.size(); ++i) {
        const auto key = [](const ConditionalAccessPolicy &p) {
            return p.priority ? qint64(*p.priority) : conditional_access::kNoPriority;
        };
        kav::fuzz::check(key(sorted.at(i - 1)) <= key(sorted.at(i)), "policies in priority order");
    }
    return 0;
}
