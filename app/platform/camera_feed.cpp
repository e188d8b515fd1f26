#include "platform/camera_feed.h"

#include "platform/camera_device.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <dlfcn.h>

#include <memory>

namespace kav::app {

namespace {

void logCamera(const QString &line)
{
    qDebug().noquote() << QStringLiteral("CameraFeed: ") + line;
}

// A CameraFeed over the library's device; the device reports back through this object.
class LibraryCameraFeed final : public CameraFeed, private CameraDeviceSink {
public:
    LibraryCameraFeed(KavCameraCreateFunction create, QObject *parent)
        : CameraFeed(parent), m_device(create(this))
    {
    }
    // The device goes first: it reports to this object until it is gone.
    ~LibraryCameraFeed() override { m_device.reset(); }

    bool isValid() const { return m_device != nullptr; }

    int cameraCount() const override { return m_device->cameraCount(); }
    void start() override { m_device->start(); }
    void stop() override { m_device->stop(); }
    void switchCamera() override { m_device->switchCamera(); }
    bool hasTorch() const override { return m_device->hasTorch(); }
    void setTorch(bool on) override { m_device->setTorch(on); }

private:
    void cameraFrame(const QImage &image) override { Q_EMIT frame(image); }
    void cameraFailed(const QString &message) override { Q_EMIT failed(message); }
    void cameraChanged() override { Q_EMIT changed(); }

    std::unique_ptr<CameraDevice> m_device;
};

} // namespace

QString moduleFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<const void *>(&moduleFolder), &info) || !info.dli_fname)
        return {};
    const QString path = QString::fromLocal8Bit(info.dli_fname);
    if (!QDir::isAbsolutePath(path))
        return {};
    return QFileInfo(path).absolutePath();
}

CameraFeed *loadCameraFeed(QObject *parent, const QString &folder)
{
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder)) {
        logCamera(QStringLiteral("no absolute folder to look for the camera library in"));
        return nullptr;
    }
    const QString path = QDir(folder).filePath(QStringLiteral(KAV_CAMERA_LIBRARY_FILE_NAME));
    if (!QFileInfo(path).isFile()) {
        logCamera(QStringLiteral("no camera library at ") + path);
        return nullptr;
    }
    QLibrary library(path);
    // Devices made by the library may outlive any one feed's bookkeeping: it is never unloaded.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    auto create = reinterpret_cast<KavCameraCreateFunction>(library.resolve(KAV_CAMERA_CREATE_SYMBOL));
    if (!create) {
        logCamera(QStringLiteral("camera library not loaded: ") + library.errorString());
        return nullptr;
    }
    auto feed = std::make_unique<LibraryCameraFeed>(create, parent);
    if (!feed->isValid()) {
        logCamera(QStringLiteral("the camera library made no device"));
        return nullptr;
    }
    return feed.release();
}

} // namespace kav::app
