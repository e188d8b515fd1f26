#pragma once
// The boundary between the module and the camera library (libkavcamera.so in the module's own
// folder), which holds everything that needs Qt Multimedia so that the module never loads those
// libraries at start. The library is opened on first use and exports one C entry that makes a
// CameraDevice reporting to a CameraDeviceSink. Both sides are plain virtual interfaces declared here
// alone: no meta-object of the module has to cross (the module's symbols are hidden), and nothing of
// Qt Multimedia appears on this side. CameraFeed (camera_feed.h) wraps a device for the module.
#include <QImage>
#include <QString>

namespace kav::app {

// What the device reports, always on the thread that created it (the UI thread).
class CameraDeviceSink {
public:
    // A picture from the running camera (the device drops pictures while one is still unread).
    virtual void cameraFrame(const QImage &frame) = 0;
    // The camera could not be opened or stopped working; `message` is the platform's text.
    virtual void cameraFailed(const QString &message) = 0;
    // The number of cameras or whether the current one has a torch may have changed.
    virtual void cameraChanged() = 0;

protected:
    ~CameraDeviceSink() = default;
};

class CameraDevice {
public:
    virtual ~CameraDevice() = default;

    // Cameras the system offers now (0: nothing to start).
    virtual int cameraCount() const = 0;
    // Starts or stops the current camera; both do nothing when there is nothing to do.
    virtual void start() = 0;
    virtual void stop() = 0;
    // Moves on to the next camera (kept running when it was).
    virtual void switchCamera() = 0;
    // Whether the current camera has a torch (often known only once it runs).
    virtual bool hasTorch() const = 0;
    virtual void setTorch(bool on) = 0;
};

} // namespace kav::app

// The library's one export: a new device reporting to `sink` (not owned; it outlives the device).
extern "C" {
typedef kav::app::CameraDevice *(*KavCameraCreateFunction)(kav::app::CameraDeviceSink *sink);
}
#define KAV_CAMERA_CREATE_SYMBOL "kavandor_camera_create"
#define KAV_CAMERA_LIBRARY_FILE_NAME "libkavcamera.so"
