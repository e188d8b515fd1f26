// The camera library (libkavcamera.so): the CameraDevice of camera_device.h over Qt Multimedia. It is
// the only code of the program that links Qt Multimedia; the module opens it on first use.
#include "platform/camera_device.h"

#include <QCamera>
#include <QCameraDevice>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QVideoFrame>
#include <QVideoSink>

#include <memory>

namespace kav::app {

namespace {

// Enough to read a code held up to the lens and to fill the camera area, and no more: every shown
// picture is converted on the UI thread.
constexpr qint64 kMaxFramePixels = 1280 * 720;
constexpr float kMinFrameRate = 10;

qint64 pixelsOf(const QCameraFormat &format)
{
    return qint64(format.resolution().width()) * format.resolution().height();
}

// The largest format within kMaxFramePixels at a usable rate (the faster one of two the same size);
// a null format (the camera's own choice) when none is.
QCameraFormat pickFormat(const QCameraDevice &device)
{
    QCameraFormat best;
    for (const QCameraFormat &format : device.videoFormats()) {
        const qint64 pixels = pixelsOf(format);
        if (pixels > kMaxFramePixels || format.maxFrameRate() < kMinFrameRate)
            continue;
        if (best.isNull() || pixels > pixelsOf(best) ||
            (pixels == pixelsOf(best) && format.maxFrameRate() > best.maxFrameRate()))
            best = format;
    }
    return best;
}

class QtCameraDevice final : public QObject, public CameraDevice {
public:
    explicit QtCameraDevice(CameraDeviceSink *sink) : m_sink(sink)
    {
        m_session.setVideoSink(&m_videoSink);
        // The sink may report from the media framework's own thread: keep only the newest picture
        // and hand it over on this object's thread, one at a time.
        connect(
            &m_videoSink, &QVideoSink::videoFrameChanged, this,
            [this](const QVideoFrame &frame) { keepFrame(frame); }, Qt::DirectConnection);
        connect(&m_devices, &QMediaDevices::videoInputsChanged, this, [this] { camerasChanged(); });
        const QCameraDevice initial = QMediaDevices::defaultVideoInput();
        if (!initial.isNull())
            m_cameraId = initial.id();
    }

    ~QtCameraDevice() override
    {
        m_running = false;
        disconnect(&m_videoSink, nullptr, this, nullptr);
        closeCamera();
        m_session.setVideoSink(nullptr);
    }

    int cameraCount() const override { return int(QMediaDevices::videoInputs().size()); }

    void start() override
    {
        if (m_running)
            return;
        if (!m_camera)
            openCamera();
        if (!m_camera)
            return;
        m_running = true;
        m_camera->start();
    }

    void stop() override
    {
        if (!m_running)
            return;
        m_running = false;
        m_camera->stop();
        QMutexLocker lock(&m_frameLock);
        m_latest = QVideoFrame();
    }

    void switchCamera() override
    {
        const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
        if (cameras.size() < 2)
            return;
        qsizetype at = 0;
        while (at < cameras.size() && cameras.at(at).id() != m_cameraId)
            ++at;
        m_cameraId = cameras.at(at < cameras.size() ? (at + 1) % cameras.size() : 0).id();
        reopen();
    }

    bool hasTorch() const override { return m_camera && m_camera->isTorchModeSupported(QCamera::TorchOn); }

    void setTorch(bool on) override
    {
        m_torch = on;
        applyTorch();
    }

private:
    QCameraDevice currentDevice() const
    {
        const QList<QCameraDevice> cameras = QMediaDevices::videoInputs();
        for (const QCameraDevice &camera : cameras) {
            if (camera.id() == m_cameraId)
                return camera;
        }
        const QCameraDevice fallback = QMediaDevices::defaultVideoInput();
        return fallback.isNull() && !cameras.isEmpty() ? cameras.first() : fallback;
    }

    void openCamera()
    {
        const QCameraDevice device = currentDevice();
        if (device.isNull())
            return;
        m_cameraId = device.id();
        m_camera = std::make_unique<QCamera>(device);
        if (const QCameraFormat format = pickFormat(device); !format.isNull())
            m_camera->setCameraFormat(format);
        connect(m_camera.get(), &QCamera::errorOccurred, this,
                [this](QCamera::Error error, const QString &text) {
                    if (error != QCamera::NoError)
                        m_sink->cameraFailed(text);
                });
        connect(m_camera.get(), &QCamera::activeChanged, this, [this](bool active) {
            if (active)
                applyTorch();
            m_sink->cameraChanged();
        });
        m_session.setCamera(m_camera.get());
    }

    void closeCamera()
    {
        if (!m_camera)
            return;
        m_camera->disconnect(this);
        m_camera->stop();
        m_session.setCamera(nullptr);
        m_camera.reset();
        QMutexLocker lock(&m_frameLock);
        m_latest = QVideoFrame();
    }

    // A new camera object for the current id, running when the old one was.
    void reopen()
    {
        const bool wasRunning = m_running;
        m_running = false;
        closeCamera();
        if (wasRunning)
            start();
        m_sink->cameraChanged();
    }

    void camerasChanged()
    {
        if (m_camera) {
            bool present = false;
            for (const QCameraDevice &camera : QMediaDevices::videoInputs())
                present = present || camera.id() == m_cameraId;
            if (!present)
                reopen();
        }
        m_sink->cameraChanged();
    }

    void applyTorch()
    {
        if (!m_camera)
            return;
        const QCamera::TorchMode mode = m_torch ? QCamera::TorchOn : QCamera::TorchOff;
        if (m_camera->isTorchModeSupported(mode))
            m_camera->setTorchMode(mode);
    }

    // Any thread.
    void keepFrame(const QVideoFrame &frame)
    {
        QMutexLocker lock(&m_frameLock);
        m_latest = frame;
        if (m_deliveryPosted)
            return;
        m_deliveryPosted = true;
        QMetaObject::invokeMethod(
            this, [this] { deliverFrame(); }, Qt::QueuedConnection);
    }

    void deliverFrame()
    {
        QVideoFrame frame;
        {
            QMutexLocker lock(&m_frameLock);
            frame = std::move(m_latest);
            m_latest = QVideoFrame();
            m_deliveryPosted = false;
        }
        if (!m_running || !frame.isValid())
            return;
        const QImage image = frame.toImage();
        if (!image.isNull())
            m_sink->cameraFrame(image);
    }

    CameraDeviceSink *m_sink;
    QMutex m_frameLock;
    QVideoFrame m_latest;
    bool m_deliveryPosted = false;
    QMediaDevices m_devices;
    QMediaCaptureSession m_session;
    QVideoSink m_videoSink;
    std::unique_ptr<QCamera> m_camera;
    QByteArray m_cameraId;
    bool m_running = false;
    bool m_torch = false;
};

} // namespace

} // namespace kav::app

extern "C" __attribute__((visibility("default"))) kav::app::CameraDevice *
kavandor_camera_create(kav::app::CameraDeviceSink *sink)
{
    return sink ? new kav::app::QtCameraDevice(sink) : nullptr;
}
