#pragma once
// The camera as the screens see it: a live picture and a few controls. The real feed is the camera
// library beside the module (camera_device.h), opened on first use; tests give screens a fake.
#include <QImage>
#include <QObject>
#include <QString>

namespace kav::app {

class CameraFeed : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Cameras the system offers now; 0 means there is nothing to show.
    virtual int cameraCount() const = 0;
    // Starts or stops the current camera; nothing happens when there is nothing to do.
    virtual void start() = 0;
    virtual void stop() = 0;
    // Moves on to the next camera.
    virtual void switchCamera() = 0;
    // Whether the current camera has a torch (often known only once it runs).
    virtual bool hasTorch() const = 0;
    virtual void setTorch(bool on) = 0;

Q_SIGNALS:
    // A picture from the running camera.
    void frame(const QImage &image);
    // The camera could not be opened or stopped working.
    void failed(const QString &message);
    // cameraCount() or hasTorch() may have changed.
    void changed();
};

// The folder of the shared object holding this code (the module's data folder in the program), or
// an empty text when the loader did not give an absolute path: the camera library is looked for
// there and nowhere else, never in the working directory.
QString moduleFolder();

// The folder whose device nodes tell whether the system has a camera at all: on Linux every camera
// (V4L2, and libcamera's and PipeWire's cameras on top of it) has a video node in /dev. Empty where
// there is no such sign, and the library is then opened at once.
QString cameraNodeFolder();

// The feed of the camera library in `folder` (an absolute path; a relative one is refused), owned by
// `parent`; nullptr when the library is missing or cannot be loaded (one debug line says why). The
// library stays loaded once opened.
//
// While `nodes` (cameraNodeFolder()) holds no video node, the library is not opened: the camera
// stack it brings in is several megabytes that a machine without a camera would keep for nothing.
// The feed then reports no camera and watches the folder; once a node appears it opens the library
// and reports changed() (or failed() when the library cannot be loaded).
CameraFeed *loadCameraFeed(QObject *parent, const QString &folder = moduleFolder(),
                           const QString &nodes = cameraNodeFolder());

} // namespace kav::app
