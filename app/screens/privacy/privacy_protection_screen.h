#pragma once
// The privacy protection page: the backend's reference catalogue of tracking SDKs and analytics
// services by category (Trackers), and a fixed explanation of why other applications' camera and
// microphone use cannot be watched from here, with the system's own tools to use instead (Camera &
// Mic). It reads the application's PrivacyProvider and loads the catalogue on every opening.
#include "presentation/kit/feature_screen.h"

namespace kav::app {

class PrivacyProvider;

class PrivacyProtectionScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit PrivacyProtectionScreen(PrivacyProvider &provider, QWidget *parent = nullptr);

    // A page that finds the application's provider once the navigator has taken it in.
    static QWidget *createPage();

protected:
    void render() override;

private:
    void renderTrackers(Column &column);
    void renderCameraAndMic(Column &column);

    PrivacyProvider &m_provider;
};

} // namespace kav::app
