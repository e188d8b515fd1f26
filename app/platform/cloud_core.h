#pragma once
// The cloud-services core in the host program. This build has no cloud-services platform: initialise
// fails with engine::PlatformException("unavailable", "unavailable on this build").
#include <QCoro/QCoroTask>
#include <QStringList>

namespace kav::app {

class CloudCore {
public:
    // The names of the initialised apps (none on this build).
    static QCoro::Task<QStringList> apps();
    static QCoro::Task<> initializeCore();
    static QCoro::Task<> initializeApp();
};

} // namespace kav::app
