#include "core/iso_date_time.h"

#include <QHash>

#include <chrono>
#include <cstdlib>
#include <string>

namespace kav::app {

namespace {

constexpr qint64 kMsPerDay = 86400000;
constexpr qint64 kEpochJulianDay = 2440588; // 1970-01-01
constexpr int kMaxYear = 999999;            // six digits

// The local zone's offset from UTC at an instant, remembered per hour: asking the C library for
// every value makes it look at the zone file each time. An hour whose two ends have different
// offsets (a transition inside it) is asked about for each instant. The remembered offsets are
// dropped when TZ changes and once a minute, so a change of the system's zone is seen.
class LocalOffsets {
public:
    int at(qint64 utcSeconds)
    {
        refresh();
        const qint64 hour = floorDiv(utcSeconds, 3600);
        auto found = m_hours.constFind(hour);
        if (found == m_hours.cend()) {
            if (m_hours.size() >= 8192)
                m_hours.clear();
            found = m_hours.insert(hour, {ask(hour * 3600), ask(hour * 3600 + 3599)});
        }
        return found->first == found->second ? found->first : ask(utcSeconds);
    }

private:
    static qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
    static int ask(qint64 utcSeconds)
    {
        return QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::LocalTime).offsetFromUtc();
    }

    void refresh()
    {
        const auto now = std::chrono::steady_clock::now();
        const char *tz = std::getenv("TZ");
        const bool tzChanged = (tz == nullptr) != !m_hasTz || (tz && m_tz != tz);
        if (!tzChanged && now < m_expires)
            return;
        m_hours.clear();
        m_hasTz = tz != nullptr;
        m_tz = tz ? tz : "";
        m_expires = now + std::chrono::minutes(1);
    }

    QHash<qint64, std::pair<int, int>> m_hours;
    std::string m_tz;
    bool m_hasTz = false;
    std::chrono::steady_clock::time_point m_expires{};
};

LocalOffsets &localOffsets()
{
    thread_local LocalOffsets offsets;
    return offsets;
}

// A small cursor over the text.
class Scanner {
public:
    explicit Scanner(QStringView text) : m_text(text) {}
    bool atEnd() const { return m_pos >= m_text.size(); }
    char16_t peek(qsizetype ahead = 0) const
    {
        return m_pos + ahead < m_text.size() ? m_text.at(m_pos + ahead).unicode() : u'\0';
    }
    bool take(char16_t c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }
    static bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
    qsizetype digitRun() const
    {
        qsizetype n = 0;
        while (isDigit(peek(n)))
            ++n;
        return n;
    }
    // Exactly `count` digits as a number, or -1.
    int number(qsizetype count)
    {
        int value = 0;
        for (qsizetype i = 0; i < count; ++i) {
            const char16_t c = peek();
            if (!isDigit(c))
                return -1;
            value = value * 10 + (c - u'0');
            ++m_pos;
        }
        return value;
    }
    void skip(qsizetype count) { m_pos += count; }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

struct Fields {
    int year = 0, month = 0, day = 0;
    int hour = 0, minute = 0, second = 0, msec = 0;
    bool hasZone = false;
    int offsetSeconds = 0;
};

std::optional<Fields> scan(QStringView text)
{
    Scanner in(text);
    Fields f;
    int sign = 1;
    if (in.take(u'-'))
        sign = -1;
    else
        in.take(u'+');

    // Date: extended "Y-MM-DD" (or "Y-MMDD") with 4 to 6 year digits, or basic "YMMDD".
    const qsizetype run = in.digitRun();
    if (in.peek(run) == u'-') {
        if (run < 4 || run > 6)
            return std::nullopt;
        f.year = in.number(run);
        in.take(u'-');
    } else {
        if (run < 8 || run > 10)
            return std::nullopt;
        f.year = in.number(run - 4);
    }
    f.year *= sign;
    if ((f.month = in.number(2)) < 0)
        return std::nullopt;
    in.take(u'-');
    if ((f.day = in.number(2)) < 0)
        return std::nullopt;

    if (in.atEnd())
        return f;
    if (!in.take(u'T') && !in.take(u' '))
        return std::nullopt;
    if ((f.hour = in.number(2)) < 0)
        return std::nullopt;
    const auto field = [&in](int &out) {
        const bool colon = in.peek() == u':';
        if (!Scanner::isDigit(in.peek(colon ? 1 : 0)))
            return false;
        in.skip(colon ? 1 : 0);
        out = in.number(2);
        return out >= 0;
    };
    if (field(f.minute) && field(f.second) && (in.peek() == u'.' || in.peek() == u',') &&
        Scanner::isDigit(in.peek(1))) {
        in.skip(1);
        const qsizetype digits = in.digitRun();
        const qsizetype kept = std::min<qsizetype>(digits, 3);
        f.msec = in.number(kept);
        for (qsizetype i = kept; i < 3; ++i)
            f.msec *= 10;
        in.skip(digits - kept);
    }
    if (f.minute < 0 || f.second < 0)
        return std::nullopt;

    if (in.atEnd())
        return f;
    // Zone: " "? "Z", or " "? sign hh (":"? mm)?
    const qsizetype spaced = in.peek() == u' ' ? 1 : 0;
    const char16_t designator = in.peek(spaced);
    if (designator == u'Z' || designator == u'z') {
        in.skip(spaced + 1);
        f.hasZone = true;
    } else if (designator == u'+' || designator == u'-') {
        in.skip(spaced + 1);
        const int hours = in.number(2);
        int minutes = 0;
        if (hours < 0)
            return std::nullopt;
        if (!in.atEnd()) {
            in.take(u':');
            if ((minutes = in.number(2)) < 0)
                return std::nullopt;
        }
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        f.hasZone = true;
        f.offsetSeconds = (hours * 60 + minutes) * 60 * (designator == u'-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    if (!in.atEnd())
        return std::nullopt;
    return f;
}

qint64 floorDivMs(qint64 ms, qint64 unit)
{
    return ms / unit - ((ms % unit != 0) && (ms < 0));
}

} // namespace

std::optional<IsoTime> parseIsoTime(QStringView text)
{
    const auto fields = scan(text);
    if (!fields)
        return std::nullopt;
    const Fields &f = *fields;
    const QDate date(f.year, f.month, f.day);
    if (!date.isValid() || f.hour > 23 || f.minute > 59 || f.second > 59)
        return std::nullopt;

    // The written time as milliseconds on a UTC scale.
    const qint64 wallMs = (date.toJulianDay() - kEpochJulianDay) * kMsPerDay +
                          ((f.hour * 60 + f.minute) * 60 + f.second) * qint64(1000) + f.msec;
    LocalOffsets &offsets = localOffsets();
    qint64 utcMs = 0;
    if (f.hasZone) {
        utcMs = wallMs - f.offsetSeconds * qint64(1000);
    } else {
        // The instant whose local wall time is `wallMs`. In a gap no offset fits: the offset from
        // before the gap moves the time forward by the gap's length.
        const qint64 wallSeconds = floorDivMs(wallMs, 1000);
        const int first = offsets.at(wallSeconds - offsets.at(wallSeconds));
        const int second = offsets.at(wallSeconds - first);
        int offset = std::min(first, second);
        if (second == first || offsets.at(wallSeconds - second) == second)
            offset = second;
        utcMs = wallMs - offset * qint64(1000);
    }
    const int localOffset = offsets.at(floorDivMs(utcMs, 1000));
    QDateTime local = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::OffsetFromUTC, localOffset);
    if (!local.isValid() || std::abs(local.date().year()) > kMaxYear)
        return std::nullopt;
    return IsoTime{std::move(local), f.hasZone};
}

std::optional<QDateTime> parseIsoDateTime(QStringView text)
{
    const auto parsed = parseIsoTime(text);
    if (!parsed)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(parsed->local.toMSecsSinceEpoch(), Qt::LocalTime);
}

QString toIsoString(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    const QDateTime local = dateTime.timeSpec() == Qt::LocalTime ? dateTime : dateTime.toLocalTime();
    const QDate date = local.date();
    const QTime time = local.time();
    const int year = date.year();
    if (std::abs(year) > kMaxYear)
        return {};
    QString out;
    out.reserve(26);
    if (year >= 0 && year <= 9999)
        out += QStringLiteral("%1").arg(year, 4, 10, QLatin1Char('0'));
    else
        out += (year < 0 ? u'-' : u'+') + QStringLiteral("%1").arg(std::abs(year), 6, 10, QLatin1Char('0'));
    out += QStringLiteral("-%1-%2T%3:%4:%5.%6")
               .arg(date.month(), 2, 10, QLatin1Char('0'))
               .arg(date.day(), 2, 10, QLatin1Char('0'))
               .arg(time.hour(), 2, 10, QLatin1Char('0'))
               .arg(time.minute(), 2, 10, QLatin1Char('0'))
               .arg(time.second(), 2, 10, QLatin1Char('0'))
               .arg(time.msec(), 3, 10, QLatin1Char('0'));
    return out;
}

QString toIsoStringWithOffset(const QDateTime &dateTime)
{
    QString text = toIsoString(dateTime);
    if (text.isEmpty())
        return text;
    const int offset = dateTime.toLocalTime().offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    text += (offset < 0 ? u'-' : u'+') + QStringLiteral("%1:%2")
                                             .arg(minutes / 60, 2, 10, QLatin1Char('0'))
                                             .arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return text;
}

} // namespace kav::app
