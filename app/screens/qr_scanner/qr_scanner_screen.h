#pragma once
// The QR page: read a code with the camera where one is found, from a picture file the user picks,
// or paste its content; each content goes to the application's QrProvider and its verdict opens in a
// result sheet. Also the history of scans and their counters.
//
// The camera feed is made when the scan tab is first shown (the camera library is opened then, not
// at start). It runs only while the camera area can be seen and no code is being checked: a hidden
// tab, a page or sheet above, a minimised window or a detected code stop it. At most about five
// pictures a second are searched for a code, one at a time; the first code found stops the camera
// and goes the way of a picked picture's code. Without a feed or a camera the area offers
// "Choose Image" alone.
#include "models/api/link_models.h"
#include "platform/camera_feed.h"
#include "presentation/kit/feature_screen.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

namespace kav::app {

class FrameTicker;
class IconButton;
class QrManualInput;
class QrProvider;

class QrScannerScreen : public FeatureScreen {
    Q_OBJECT
public:
    // Returns the picked image's path, or an empty text when the user cancelled.
    using ImagePicker = std::function<QString(QWidget *parent)>;
    // Makes the camera feed, owned by `parent`; nullptr when there is none.
    using CameraFeedFactory = std::function<CameraFeed *(QObject *parent)>;
    struct Options {
        ImagePicker pickImage;                            // default: a file dialog for pictures
        std::function<void(const QString &)> blockDomain; // none: the result card cannot block
        CameraFeedFactory cameraFeed;                     // default: the camera library beside the module
    };
    // Pictures closer together than this are shown but not searched for a code.
    static constexpr std::chrono::milliseconds kDecodeInterval{200};

    QrScannerScreen(QrProvider &provider, Options options = {}, QWidget *parent = nullptr);
    ~QrScannerScreen() override;

    // The page the drawer and the Security Center open: builds the screen over the registry's
    // QrProvider; "Block" adds the domain to the link block list.
    static QWidget *createPage();

    QrProvider &provider() const { return m_provider; }
    QrManualInput *manualInput() const { return m_manual; }
    QWidget *scrim() const { return m_scrim; }
    // The camera parts: whether the live picture fills the camera area (else the no-camera panel
    // does), whether the feed was asked to run, and the header's actions.
    bool showsCamera() const;
    bool isCameraRunning() const { return m_feedRunning; }
    IconButton *torchAction() const { return m_torchAction; }
    IconButton *switchCameraAction() const { return m_switchAction; }

    QCoro::Task<> onManualInput(QString text);
    QCoro::Task<> pickImage();
    void showResultSheet(const QrScanResult &result);
    QCoro::Task<> reportFalsePositive(QString content);

protected:
    void render() override;
    void searchChanged(const QString &text) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showBusy();
    QWidget *buildScanTab();
    QWidget *buildCameraActions();
    void setUpCamera();
    bool hasCamera() const;
    void updateCamera();
    void runCamera(bool run);
    void onCameraFrame(const QImage &image);
    void toggleTorch();
    QCoro::Task<> checkCode(QString text, bool fromCamera);
    void renderHistory(Column &column);
    void renderStats(Column &column);
    void confirmClearHistory();

    QrProvider &m_provider;
    Options m_options;
    QrManualInput *m_manual = nullptr;
    QWidget *m_scrim = nullptr;
    QString m_search;

    // The camera.
    QWidget *m_cameraArea = nullptr;
    QWidget *m_cameraView = nullptr;
    QWidget *m_noCameraPanel = nullptr;
    QWidget *m_chooseButton = nullptr;
    QWidget *m_chooseRow = nullptr;
    FrameTicker *m_cameraTicker = nullptr;
    QWidget *m_cameraActions = nullptr;
    IconButton *m_torchAction = nullptr;
    IconButton *m_switchAction = nullptr;
    QPointer<CameraFeed> m_feed;
    bool m_feedRequested = false;
    bool m_feedRunning = false;
    bool m_cameraFailed = false;
    bool m_torchOn = false;
    bool m_checkingCameraCode = false; // from the first code found until its check has ended
    int m_openResultSheets = 0;
    std::optional<std::chrono::milliseconds> m_lastDecode;
    bool m_decoderMissingShown = false; // said once that camera pictures cannot be read here
};

} // namespace kav::app
