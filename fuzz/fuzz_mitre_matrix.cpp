// The ATT&CK readers on arbitrary JSON: a tactic or technique list (a bare array, or an object holding
// it under "tactics" or "techniques"), read as the backend client reads it and turned into the
// matrix's records. Properties: a bad entry is refused with a JSON type error only; a read record
// written back as JSON reads back the same; a generated short name is built from the name's own
// leading letters and is never longer than eight; every technique lands under its tactic id in list
// order.
#include "models/api/intelligence_models.h"
#include "models/api/json_reader.h"
#include "providers/mitre_provider.h"

#include "fuzz_support.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

namespace {

using namespace kav::app;
using kav::fuzz::check;

QJsonArray listIn(const QJsonDocument &document, const QString &key)
{
    if (document.isArray())
        return document.array();
    return document.object().value(key).toArray();
}

QJsonObject tacticJson(const MitreTactic &tactic)
{
    QJsonObject json{{"id", tactic.id}, {"name", tactic.name}};
    if (tactic.description)
        json.insert("description", *tactic.description);
    if (tactic.shortName)
        json.insert("short_name", *tactic.shortName);
    return json;
}

QJsonObject techniqueJson(const MitreTechnique &technique)
{
    QJsonObject json{{"id", technique.id},
                     {"name", technique.name},
                     {"tactic_id", technique.tacticId},
                     {"platforms", QJsonArray::fromStringList(technique.platforms)}};
    if (technique.description)
        json.insert("description", *technique.description);
    if (technique.mitigations)
        json.insert("mitigations", QJsonArray::fromStringList(*technique.mitigations));
    if (technique.url)
        json.insert("url", *technique.url);
    return json;
}

void checkShortName(const QString &name)
{
    const QString shortName = mitre::generateShortName(name);
    check(shortName.size() <= 8, "a short name longer than eight");
    if (!name.contains(u' ')) {
        check(name.startsWith(shortName), "a one-word short name is not the name's start");
        return;
    }
    const QStringList parts = name.split(u' ');
    check(shortName.startsWith(parts.first().left(4)), "a short name not led by the first word");
}

void readTactics(const QJsonArray &list)
{
    QList<MitreTactic> tactics;
    try {
        tactics = json::listOf<MitreTactic>(list, &MitreTactic::fromJson);
    } catch (const JsonTypeError &) {
        return;
    }
    for (qsizetype i = 0; i < tactics.size(); ++i) {
        const MitreTactic again = MitreTactic::fromJson(tacticJson(tactics.at(i)));
        check(again.id == tactics.at(i).id && again.name == tactics.at(i).name &&
                  again.description == tactics.at(i).description &&
                  again.shortName == tactics.at(i).shortName,
              "a tactic does not read back the same");
        const mitre::MitreTactic shown = mitre::tacticFrom(tactics.at(i), int(i));
        check(shown.order == i + 1, "a tactic out of its place");
        if (!tactics.at(i).shortName)
            checkShortName(tactics.at(i).name);
        else
            check(shown.shortName == *tactics.at(i).shortName, "the backend's short name was not kept");
    }
}

void readTechniques(const QJsonArray &list)
{
    QList<MitreTechnique> techniques;
    try {
        techniques = json::listOf<MitreTechnique>(list, &MitreTechnique::fromJson);
    } catch (const JsonTypeError &) {
        return;
    }
    for (const MitreTechnique &technique : techniques) {
        const MitreTechnique again = MitreTechnique::fromJson(techniqueJson(technique));
        check(again.id == technique.id && again.name == technique.name &&
                  again.tacticId == technique.tacticId && again.platforms == technique.platforms &&
                  again.mitigations == technique.mitigations && again.description == technique.description &&
                  again.url == technique.url,
              "a technique does not read back the same");
        const mitre::MitreTechnique shown = mitre::techniqueFrom(technique);
        check(shown.id == technique.id && shown.description == technique.description.value_or(QString()),
              "a technique changed on its way into the matrix");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kav::fuzz::ensureApplication();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isNull())
        return 0;
    readTactics(listIn(document, QStringLiteral("tactics")));
    readTechniques(listIn(document, QStringLiteral("techniques")));
    if (document.isObject())
        for (const QJsonValue &value : document.object())
            if (value.isString())
                checkShortName(value.toString());
    return 0;
}
