#include "core/iso_date_time.h"

#include <QRegularExpression>
#include <QTimeZone>

namespace kav::app {

std::optional<QDateTime> parseIsoDateTime(QStringView text)
{
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"                       // date
                       R"((?:[T ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)" // time
                       R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));           // zone
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;

    const auto number = [&match](int group) { return match.capturedView(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    if (!date.isValid())
        return std::nullopt;

    int milliseconds = 0;
    if (match.hasCaptured(7)) {
        const QStringView fraction = match.capturedView(7).left(3);
        milliseconds = fraction.toInt();
        for (qsizetype i = fraction.size(); i < 3; ++i)
            milliseconds *= 10;
    }
    const QTime time(number(4), number(5), number(6), milliseconds);
    if (!time.isValid())
        return std::nullopt;

    if (!match.hasCaptured(8))
        return QDateTime(date, time);

    int offsetSeconds = 0;
    if (match.hasCaptured(9)) {
        const int hours = number(10);
        const int minutes = number(11);
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetSeconds = (hours * 60 + minutes) * 60 * (match.capturedView(9) == u"-" ? -1 : 1);
    }
    const QDateTime instant(date, time, QTimeZone(offsetSeconds));
    if (!instant.isValid())
        return std::nullopt;
    return instant.toLocalTime();
}

QString toIsoString(const QDateTime &dateTime)
{
    return dateTime.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace kav::app
