// The backend answer readers on arbitrary answer texts. Properties beyond "no crash":
//  - a reader ends with a value or one of the reading errors, never anything else;
//  - the same answer re-encoded (compact JSON, members in another order) reads to the same value,
//    or fails the same way;
//  - where a model writes itself back (toJson), reading that form gives the same form again;
//  - the TAXII lists read through the number scan of the answer's own text agree with the plain
//    reading wherever the text holds no real number where an integer belongs.
#include "fuzz_support.h"

#include "core/clock.h"
#include "models/api/exposure_models.h"
#include "models/api/intelligence_models.h"
#include "models/api/json_number_types.h"
#include "models/api/link_models.h"
#include "models/api/message_models.h"
#include "models/api/network_models.h"
#include "models/api/paginated_response.h"
#include "models/api/taxii_models.h"
#include "services/api/api_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <variant>

using namespace kav::app;

namespace {

template<typename T> using Outcome = std::variant<T, std::string>;

template<typename T, typename Read> Outcome<T> outcome(Read read)
{
    try {
        return read();
    } catch (const JsonTypeError &error) {
        return std::string(error.what());
    } catch (const JsonFormatError &error) {
        return std::string(error.what());
    }
}

template<typename T> bool same(const T &a, const T &b)
{
    if constexpr (std::equality_comparable<T>)
        return a == b;
    else if constexpr (requires(const T &t) { t.toJson(); })
        return a.toJson() == b.toJson();
    else if constexpr (requires(const T &t) { t.data; })
        return a.data.size() == b.data.size() && std::equal(a.data.begin(), a.data.end(), b.data.begin(),
                                                            same<typename decltype(a.data)::value_type>);
    else
        return true;
}

template<typename T> bool sameOutcome(const Outcome<T> &a, const Outcome<T> &b)
{
    if (a.index() != b.index())
        return false;
    if (a.index() == 1)
        return std::get<1>(a) == std::get<1>(b);
    return same(std::get<0>(a), std::get<0>(b));
}

// Reads `object` and its re-encoded copy with T::fromJson and compares; then the toJson round trip.
template<typename T> void objectModel(const QJsonObject &object, const QJsonObject &copy, const char *name)
{
    const auto first = outcome<T>([&] { return T::fromJson(object); });
    const auto second = outcome<T>([&] { return T::fromJson(copy); });
    kav::fuzz::check(sameOutcome(first, second), name);
    if constexpr (requires(const T &t) { t.toJson(); }) {
        if (first.index() == 0) {
            const QJsonObject written = std::get<0>(first).toJson();
            const auto back = outcome<T>([&] { return T::fromJson(written); });
            kav::fuzz::check(back.index() == 0 && std::get<0>(back).toJson() == written, name);
        }
    }
}

template<typename T> void pageOf(const QJsonObject &object, const QJsonObject &copy, const char *name)
{
    using Page = PaginatedResponse<T>;
    const auto first = outcome<Page>([&] { return Page::fromJson(object); });
    const auto second = outcome<Page>([&] { return Page::fromJson(copy); });
    kav::fuzz::check(sameOutcome(first, second), name);
}

template<typename T>
void taxiiList(const QByteArray &text, const QJsonArray &items, const QJsonArray &copy, const char *name)
{
    const JsonNumberTypes numbers = JsonNumberTypes::scan(text);
    const auto plain = outcome<QList<T>>([&] { return T::listFromJson(JsonListWithNumbers{items, {}}); });
    const auto plainCopy = outcome<QList<T>>([&] { return T::listFromJson(JsonListWithNumbers{copy, {}}); });
    kav::fuzz::check(sameOutcome(plain, plainCopy), name);
    const auto scanned = outcome<QList<T>>([&] {
        return T::listFromJson(JsonListWithNumbers{items, numbers});
    });
    // The scan only ever refuses more (a real where an integer belongs); what it accepts reads the same.
    if (scanned.index() == 0)
        kav::fuzz::check(sameOutcome(scanned, plain), name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    kav::fuzz::ensureApplication();
    static ManualClock clock; // dates missing from an answer take "now": keep it fixed
    static ScopedClock scoped(clock);

    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    // The scan must cope with anything; it is not compared with Qt's parser, which it need not match.
    const JsonNumberTypes numbers = JsonNumberTypes::scan(text);
    (void)numbers.member(QStringLiteral("data")).element(0).isReal(QStringLiteral("id"));

    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return 0;
    const QByteArray compact = document.toJson(QJsonDocument::Compact);
    const QJsonDocument copy = QJsonDocument::fromJson(compact);
    // Qt's reader takes raw control characters inside strings, which its writer then escapes
    // differently: such a text has no stable re-encoding to compare with.
    if (copy != document)
        return 0;

    if (document.isArray()) {
        const QJsonArray items = document.array();
        taxiiList<TaxiiServer>(text, items, copy.array(), "TAXII servers");
        taxiiList<TaxiiCollection>(text, items, copy.array(), "TAXII collections");
        taxiiList<StixObject>(text, items, copy.array(), "STIX objects");
        return 0;
    }

    const QJsonObject object = document.object();
    const QJsonObject other = copy.object();
    pageOf<ThreatIndicator>(object, other, "page of indicators");
    pageOf<Campaign>(object, other, "page of campaigns");
    pageOf<ThreatActor>(object, other, "page of actors");
    objectModel<ThreatIndicator>(object, other, "indicator");
    objectModel<Campaign>(object, other, "campaign");
    objectModel<ThreatActor>(object, other, "actor");
    objectModel<IndicatorCheckResult>(object, other, "indicator check");
    objectModel<MitreTechnique>(object, other, "MITRE technique");
    objectModel<BreachCheckResult>(object, other, "breach check");
    objectModel<SmsAnalysisResult>(object, other, "message analysis");
    objectModel<UrlReputationResult>(object, other, "URL reputation");
    objectModel<DomainReputation>(object, other, "domain reputation");
    objectModel<WifiAuditResult>(object, other, "Wi-Fi audit");
    return 0;
}
