#pragma once
// SIM card information through the SIM plug-in. A desktop has none: getSimCards fails with
// engine::PlatformException("UNSUPPORTED", "not supported on this device").
#include <QCoro/QCoroTask>
#include <QList>
#include <QVariantMap>

namespace kav::app {

class SimInfo {
public:
    // One map per SIM card.
    static QCoro::Task<QList<QVariantMap>> getSimCards();
};

} // namespace kav::app
