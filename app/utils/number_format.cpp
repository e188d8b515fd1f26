#include "utils/number_format.h"

#include <cmath>

namespace kav::app {

namespace {

// A non-negative `value` in units of `unit` with one decimal, e.g. 1,450 in thousands: "1.5".
QString oneDecimal(qint64 value, qint64 unit)
{
    const qint64 tenthUnit = unit / 10;
    const qint64 tenths = value / tenthUnit + (value % tenthUnit >= tenthUnit / 2 ? 1 : 0);
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

} // namespace

QString formatCompactNumber(qint64 value)
{
    if (value >= 1000000)
        return oneDecimal(value, 1000000) + u'M';
    if (value < 1000)
        return QString::number(value);
    return oneDecimal(value, 1000) + u'K';
}

QString formatScorePercent(double score)
{
    if (std::isnan(score) || score < 0)
        return QStringLiteral("—");
    return QString::number(std::llround(score)) + u'%';
}

QString countedNoun(qint64 count, const QString &singular, const QString &plural)
{
    const QString &noun = count == 1 ? singular : (plural.isEmpty() ? singular + QLatin1Char('s') : plural);
    return QString::number(count) + QLatin1Char(' ') + noun;
}

QString formatGroupedNumber(qint64 value)
{
    // Digits of the magnitude, so the lowest value has no sign trouble.
    const QString digits = QString::number(value < 0 ? -(quint64(value)) : quint64(value));
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += u',';
        grouped += digits.at(i);
    }
    return value < 0 ? u'-' + grouped : grouped;
}

} // namespace kav::app
