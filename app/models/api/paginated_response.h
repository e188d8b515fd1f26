#pragma once
// One page of a list answer: the parsed items of "data" in the answer's order. The envelope keys
// "total", "limit", "page" (integers) and "has_more" (boolean) are checked for their JSON type
// and dropped; the client only ever asks for the first page.
#include "models/api/json_reader.h"

#include <QJsonObject>
#include <QList>

#include <concepts>
#include <functional>

namespace kav::app {

namespace detail {
// The "data" array of a page envelope; JsonFormatError "Unexpected list response: missing \"data\"
// array" when it is missing or not an array.
QJsonArray pageItems(const QJsonObject &body);
// Type checks of the envelope keys that come before the items ("total", "limit").
void checkPageCounts(const QJsonObject &body);
// Type checks of the envelope keys that come after the items ("page", "has_more").
void checkPagePosition(const QJsonObject &body);
} // namespace detail

template<typename T> struct PaginatedResponse {
    QList<T> data;

    // Every element of "data" must be an object (JsonTypeError otherwise) and goes through
    // `itemFromJson`, in order.
    static PaginatedResponse fromJson(const QJsonObject &body,
                                      const std::function<T(const QJsonObject &)> &itemFromJson)
    {
        const QJsonArray items = detail::pageItems(body);
        detail::checkPageCounts(body);
        PaginatedResponse page;
        page.data = json::listOf<T>(items, itemFromJson);
        detail::checkPagePosition(body);
        return page;
    }

    // The same with the item type's own reader.
    static PaginatedResponse fromJson(const QJsonObject &body) requires requires(const QJsonObject &o)
    {
        {
            T::fromJson(o)
            } -> std::convertible_to<T>;
    }
    {
        return fromJson(body, [](const QJsonObject &item) { return T::fromJson(item); });
    }
};

} // namespace kav::app
