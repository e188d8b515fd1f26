#include "platform/camera_feed.h"

#include "platform/camera_device.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QLibrary>

#include <dlfcn.h>

#include <memory>

namespace kav::app {

namespace {

void logCamera(const QString &line)
{
    qDebug().noquote() << QStringLiteral("CameraFeed: ") + line;
}

// The library's entry, or nullptr with `error` saying why it could not be resolved.
KavCameraCreateFunction resolveCreate(const QString &path, QString *error)
{
    QLibrary library(path);
    // Devices made by the library may outlive any one feed's bookkeeping: it is never unloaded.
    library.setLoadHints(QLibrary::PreventUnloadHint);
    auto create = reinterpret_cast<KavCameraCreateFunction>(library.resolve(KAV_CAMERA_CREATE_SYMBOL));
    if (!create)
        *error = library.errorString();
    return create;
}

bool hasCameraNode(const QString &nodes)
{
    return !QDir(nodes).entryList({QStringLiteral("video*")}, QDir::System | QDir::Files).isEmpty();
}

// A CameraFeed over the library's device; the device reports back through this object. Until there
// is a device (no camera node yet), it reports no camera and remembers whether it should run.
class LibraryCameraFeed final : public CameraFeed, private CameraDeviceSink {
public:
    // The device is made at once.
    LibraryCameraFeed(KavCameraCreateFunction create, QObject *parent)
        : CameraFeed(parent), m_device(create(this))
    {
    }
    // The library at `path` is opened once `nodes` holds a camera node.
    LibraryCameraFeed(QString path, const QString &nodes, QObject *parent)
        : CameraFeed(parent), m_path(std::move(path)), m_nodes(nodes), m_watcher(new QFileSystemWatcher(this))
    {
        if (!m_watcher->addPath(nodes))
            logCamera(QStringLiteral("cannot watch ") + nodes + QStringLiteral(" for a camera"));
        connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] { nodesChanged(); });
    }
    // The device goes first: it reports to this object until it is gone.
    ~LibraryCameraFeed() override { m_device.reset(); }

    bool isValid() const { return m_device != nullptr; }

    int cameraCount() const override { return m_device ? m_device->cameraCount() : 0; }
    void start() override
    {
        m_wanted = true;
        if (m_device)
            m_device->start();
    }
    void stop() override
    {
        m_wanted = false;
        if (m_device)
            m_device->stop();
    }
    void switchCamera() override
    {
        if (m_device)
            m_device->switchCamera();
    }
    bool hasTorch() const override { return m_device && m_device->hasTorch(); }
    void setTorch(bool on) override
    {
        if (m_device)
            m_device->setTorch(on);
    }

private:
    void cameraFrame(const QImage &image) override { Q_EMIT frame(image); }
    void cameraFailed(const QString &message) override { Q_EMIT failed(message); }
    void cameraChanged() override { Q_EMIT changed(); }

    void nodesChanged()
    {
        if (m_device || !m_watcher || !hasCameraNode(m_nodes))
            return;
        // One attempt: a library that cannot be loaded now will not load later either.
        m_watcher->deleteLater();
        m_watcher = nullptr;
        QString error;
        const KavCameraCreateFunction create = resolveCreate(m_path, &error);
        if (create)
            m_device.reset(create(this));
        if (!m_device) {
            const QString why = create ? QStringLiteral("the camera library made no device")
                                       : QStringLiteral("camera library not loaded: ") + error;
            logCamera(why);
            Q_EMIT failed(why);
            return;
        }
        logCamera(QStringLiteral("a camera node appeared; camera library opened"));
        if (m_wanted)
            m_device->start();
        Q_EMIT changed();
    }

    std::unique_ptr<CameraDevice> m_device;
    QString m_path;
    QString m_nodes;
    QFileSystemWatcher *m_watcher = nullptr;
    bool m_wanted = false;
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

QString cameraNodeFolder()
{
#ifdef Q_OS_LINUX
    return QStringLiteral("/dev");
#else
    return {};
#endif
}

CameraFeed *loadCameraFeed(QObject *parent, const QString &folder, const QString &nodes)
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
    if (!nodes.isEmpty() && !hasCameraNode(nodes)) {
        logCamera(QStringLiteral("no camera node in ") + nodes +
                  QStringLiteral("; the camera library waits for one"));
        return new LibraryCameraFeed(path, nodes, parent);
    }
    QString error;
    const KavCameraCreateFunction create = resolveCreate(path, &error);
    if (!create) {
        logCamera(QStringLiteral("camera library not loaded: ") + error);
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
