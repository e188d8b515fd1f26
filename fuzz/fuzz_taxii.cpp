// The TAXII 2.1 readers on arbitrary answer texts: a page of a collection's objects (a bare array or
// an envelope with its paging) and the server, collection and object records read from it.
// Properties beyond "no crash":
//  - the page read from the text and from its compact re-encoding agree (objects, more, next);
//  - an envelope written back from a page reads to the same page (the round trip);
//  - the records read through the answer's number scan agree with the plain reading whenever the scan
//    accepts them, and every reader ends with records or a reading error, never anything else.
#include "fuzz_support.h"

#include "core/clock.h"
#include "models/api/taxii_models.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

using namespace kav::app;

namespace {

template<typename T> using Outcome = std::variant<QList<T>, std::string>;

template<typename T> Outcome<T> read(const JsonListWithNumbers &list)
{
    try {
        return T::listFromJson(list);
    } catch (const JsonTypeError &error) {
        return std::string(error.what());
    } catch (const JsonFormatError &error) {
        return std::string(error.what());
    }
}

bool samePage(const StixObjectsPage &a, const StixObjectsPage &b)
{
    return a.objects.items == b.objects.items && a.more == b.more && a.next == b.next;
}

template<typename T> void records(const StixObjectsPage &page, const char *name)
{
    const Outcome<T> plain = read<T>(JsonListWithNumbers{page.objects.items, {}});
    const Outcome<T> scanned = read<T>(page.objects);
    if (scanned.index() == 0)
        kav::fuzz::check(plain.index() == 0 && std::get<0>(plain) == std::get<0>(scanned), name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kav::fuzz::ensureApplication();
    static ManualClock clock; // dates missing from an answer take "now": keep it fixed
    static ScopedClock scoped(clock);

    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return 0;
    const QByteArray compact = document.toJson(QJsonDocument::Compact);
    const QJsonDocument copy = QJsonDocument::fromJson(compact);
    if (copy != document) // raw control characters inside strings re-encode differently
        return 0;
    const QJsonValue body = document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());

    const StixObjectsPage page = StixObjectsPage::fromAnswer(body, text);
    const StixObjectsPage again = StixObjectsPage::fromAnswer(body, compact);
    kav::fuzz::check(samePage(page, again), "page of the re-encoded answer");
    kav::fuzz::check(!page.next || !page.next->isEmpty(), "an empty next token counts as none");

    QJsonObject envelope{{QStringLiteral("objects"), page.objects.items},
                         {QStringLiteral("more"), page.more}};
    if (page.next)
        envelope.insert(QStringLiteral("next"), *page.next);
    const QByteArray written = QJsonDocument(envelope).toJson(QJsonDocument::Compact);
    const StixObjectsPage back = StixObjectsPage::fromAnswer(QJsonValue(envelope), written);
    kav::fuzz::check(samePage(page, back), "envelope written back from a page");

    records<TaxiiServer>(page, "TAXII servers");
    records<TaxiiCollection>(page, "TAXII collections");
    records<StixObject>(page, "STIX objects");
    return 0;
}
