#pragma once
// The QR page: read a code from a picture file the user picks (this build has no camera scanner),
// or paste its content; each content goes to the application's QrProvider and its verdict opens in a
// result sheet. Also the history of scans and their counters.
#include "models/api/link_models.h"
#include "presentation/widgets/glass_tab_page.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace kav::app {

class QrManualInput;
class QrProvider;

class QrScannerScreen : public QWidget {
    Q_OBJECT
public:
    // Returns the picked image's path, or an empty text when the user cancelled.
    using ImagePicker = std::function<QString(QWidget *parent)>;
    struct Options {
        ImagePicker pickImage;                            // default: a file dialog for pictures
        std::function<void(const QString &)> blockDomain; // none: the result card cannot block
    };

    QrScannerScreen(QrProvider &provider, Options options = {}, QWidget *parent = nullptr);
    ~QrScannerScreen() override;

    // The page the drawer and the Security Center open: builds the screen over the registry's
    // QrProvider; "Block" adds the domain to the link block list.
    static QWidget *createPage();

    QrProvider &provider() const { return m_provider; }
    GlassTabPage *page() const { return m_page; }
    QrManualInput *manualInput() const { return m_manual; }
    QWidget *scrim() const { return m_scrim; }

    QCoro::Task<> onManualInput(QString text);
    QCoro::Task<> pickImage();
    void showResultSheet(const QrScanResult &result);
    QCoro::Task<> reportFalsePositive(QString content);

private:
    void rebuild();
    QWidget *buildScanTab();
    QWidget *buildHistory();
    QWidget *buildStats();
    void confirmClearHistory();

    QrProvider &m_provider;
    Options m_options;
    QPointer<GlassTabPage> m_page;
    QrManualInput *m_manual = nullptr;
    QWidget *m_scrim = nullptr;
    QWidget *m_historyBox = nullptr;
    QWidget *m_statsBox = nullptr;
    QString m_search;
};

} // namespace kav::app
