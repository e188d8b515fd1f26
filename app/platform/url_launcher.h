#pragma once
// Opening links with the desktop's handlers through the URL-launcher plug-in. canLaunch is true when
// a handler is registered for the link's scheme; launch answers false when no handler is registered or
// the desktop could not open the link, and fails with engine::PlatformException for a malformed link.
#include <QCoro/QCoroTask>
#include <QUrl>

namespace kav::app {

enum class LaunchMode { platformDefault, externalApplication };

class UrlLauncher {
public:
    static QCoro::Task<bool> canLaunch(QUrl url);
    static QCoro::Task<bool> launch(QUrl url, LaunchMode mode = LaunchMode::platformDefault);
};

} // namespace kav::app
