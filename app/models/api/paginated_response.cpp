#include "models/api/paginated_response.h"

namespace kav::app::detail {

QJsonArray pageItems(const QJsonObject &body)
{
    const QJsonValue items = body.value(QStringLiteral("data"));
    if (!items.isArray())
        throw JsonFormatError(QStringLiteral("Unexpected list response: missing \"data\" array"));
    return items.toArray();
}

void checkPageCounts(const QJsonObject &body)
{
    json::optInt(body, QStringLiteral("total"));
    json::optInt(body, QStringLiteral("limit"));
}

void checkPagePosition(const QJsonObject &body)
{
    json::optInt(body, QStringLiteral("page"));
    json::optBool(body, QStringLiteral("has_more"));
}

} // namespace kav::app::detail
