#pragma once
// Ids made from the injectable clock's milliseconds since the epoch, strictly increasing: two ids made
// in the same millisecond (or after the clock was set back) still differ.
#include "core/clock.h"

#include <QString>

namespace kav::app {

class MillisecondIds {
public:
    QString next()
    {
        qint64 ms = Clock::instance().now().toMSecsSinceEpoch();
        if (ms <= m_last)
            ms = m_last + 1;
        m_last = ms;
        return QString::number(ms);
    }

private:
    qint64 m_last = 0;
};

} // namespace kav::app
