#include "screens/qr_scanner/qr_scanner_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "platform/camera_feed.h"
#include "presentation/kit/color_box.h"
#include "presentation/kit/layout.h"
#include "presentation/kit/state_view.h"
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/frame_ticker.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/haptics.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/pressable.h"
#include "presentation/widgets/spinner.h"
#include "providers/provider_registry.h"
#include "providers/qr_provider.h"
#include "providers/url_provider.h"
#include "services/qr/qr_image_decoder.h"
#include "widgets/links/link_cards.h"
#include "widgets/links/qr_widgets.h"
#include "widgets/registry_bound_page.h"

#include <QClipboard>
#include <QDebug>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace kav::app {

namespace {

// The camera area's height: the scan frame with room for its caption around it.
constexpr int kCameraAreaHeight = QrScanOverlay::scanAreaSize + Space::xxxl + Space::lg;

// The padding of the result sheet.
Insets sheetInsets()
{
    return {Gap::lg, Gap::sm, Gap::lg, Gap::lg};
}

QString pickImageWithDialog(QWidget *parent)
{
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Choose a picture of a QR code"), QString(),
                                        QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)"));
}

// The live camera picture, scaled to cover the camera area (cropped, centred) within its rounded
// corners; black until the first picture arrives.
class CameraView : public QWidget {
public:
    static constexpr double kCornerRadius = Space::md;

    CameraView() { setObjectName(QStringLiteral("cameraView")); }

    void setFrame(const QImage &frame)
    {
        m_frame = frame;
        update();
    }
    const QImage &frame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath corners;
        corners.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
        painter.setClipPath(corners);
        painter.fillRect(rect(), Qt::black);
        if (m_frame.isNull())
            return;
        const QSizeF cover = QSizeF(m_frame.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
        const QRectF target(QPointF((width() - cover.width()) / 2, (height() - cover.height()) / 2), cover);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_frame);
    }

private:
    QImage m_frame;
};

// The camera area's ticker is used for its notion of "can be seen"; its ticks are not needed.
constexpr int kCameraTickerFrames = 12;

QCoro::Task<> blockInLinkLists(QPointer<UrlProvider> provider, QString domain)
{
    if (!provider)
        co_return;
    // The registry's link provider is not initialised by the root: read the stored lists first so
    // the block list is saved with its existing entries.
    co_await provider->loadLists();
    if (provider)
        co_await provider->addToBlacklist(domain);
}

} // namespace

QrScannerScreen::QrScannerScreen(QrProvider &provider, Options options, QWidget *parent)
    : FeatureScreen(QStringLiteral("qrScannerScreen"), parent), m_provider(provider),
      m_options(std::move(options))
{
    if (!m_options.pickImage)
        m_options.pickImage = pickImageWithDialog;
    if (!m_options.cameraFeed)
        m_options.cameraFeed = [](QObject *parent) { return loadCameraFeed(parent); };
    GlassTabPage::Options pageOptions;
    pageOptions.searchHint = QStringLiteral("Search history...");
    pageOptions.actions = {buildCameraActions()};
    setUpTabs(QStringLiteral("QR Scanner"),
              {{QStringLiteral("Scan"), QStringLiteral("camera")},
               {QStringLiteral("History"), QStringLiteral("history")},
               {QStringLiteral("Stats"), QStringLiteral("chart")}},
              true, std::move(pageOptions));
    // The scan tab stays for the screen's life: the camera and the typed content live in it.
    tab(0).add(buildScanTab());
    watch(m_provider);
    // The busy state follows at once: the form and the scrim are not rebuilt by a render.
    connect(&m_provider, &QrProvider::changed, this, &QrScannerScreen::showBusy);
    refresh();
    updateCamera();
}

QrScannerScreen::~QrScannerScreen()
{
    // The children (the camera area with its ticker) go after this object's own parts: nothing of
    // theirs may call back in meanwhile, and the camera stops now.
    disconnect(m_cameraTicker, nullptr, this, nullptr);
    m_cameraArea->removeEventFilter(this);
    if (m_feed) {
        disconnect(m_feed, nullptr, this, nullptr);
        if (m_feedRunning)
            m_feed->stop();
        delete m_feed;
    }
}

QWidget *QrScannerScreen::createPage()
{
    return new RegistryBoundPage(
        QStringLiteral("qrScannerScreen"), [](ProviderRegistry &registry) -> QWidget * {
            QPointer<UrlProvider> links(&registry.get<UrlProvider>());
            Options options;
            options.blockDomain = [links](const QString &domain) {
                startDetached(blockInLinkLists(links, domain), "QrScannerScreen.blockDomain");
            };
            return new QrScannerScreen(registry.get<QrProvider>(), std::move(options));
        });
}

QWidget *QrScannerScreen::buildScanTab()
{
    auto *area = new ColorBox([] { return AppColors::withOpacity(Qt::black, 0.94); }, Space::md);
    area->setObjectName(QStringLiteral("cameraArea"));
    area->setFixedHeight(kCameraAreaHeight);
    // The camera library is opened when the area is first shown (see eventFilter).
    area->installEventFilter(this);
    m_cameraArea = area;
    auto *grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    m_cameraView = new CameraView;
    m_cameraView->hide();
    grid->addWidget(m_cameraView, 0, 0);
    grid->addWidget(new QrScanOverlay, 0, 0);

    auto *panel = new QWidget;
    panel->setAttribute(Qt::WA_TranslucentBackground);
    panel->setObjectName(QStringLiteral("noCameraPanel"));
    m_noCameraPanel = panel;
    auto *panelColumn = new QVBoxLayout(panel);
    panelColumn->setContentsMargins(px(Gap::lg), px(Gap::lg), px(Gap::lg), px(Gap::lg));
    panelColumn->setSpacing(px(Gap::md));
    panelColumn->addStretch(1);
    panelColumn->addWidget(
        icon(QStringLiteral("camera"), IconSize::hero, Ink::fixed(AppColors::withAlpha(Qt::white, 90))), 0,
        Qt::AlignHCenter);
    // Under the icon, inside the scan frame drawn over the middle of the area, not across its edge.
    panelColumn->addSpacing(px(Gap::md));
    auto *choose = tintButton(QStringLiteral("Choose Image"), QStringLiteral("gallery"), Ink::accent, true,
                              [this] { startDetached(pickImage(), "QrScannerScreen.pickImage"); });
    choose->setObjectName(QStringLiteral("chooseImageButton"));
    m_chooseButton = choose;
    panelColumn->addWidget(choose, 0, Qt::AlignHCenter);
    panelColumn->addStretch(1);
    grid->addWidget(panel, 0, 0);

    auto *scrim = new ColorBox(&AppColors::overlay, Space::md);
    scrim->setObjectName(QStringLiteral("analyzingScrim"));
    m_scrim = scrim;
    auto *scrimLayout = new QVBoxLayout(scrim);
    scrimLayout->setContentsMargins(0, 0, 0, 0);
    scrimLayout->addWidget(column(
        Gap::md, {stretch(), Item(new Spinner(iconPx(IconSize::xlarge), 3), 0, Qt::AlignHCenter),
                  centredText(QStringLiteral("Analyzing QR code..."), TextRole::body, Ink::fixed(Qt::white)),
                  stretch()}));
    grid->addWidget(m_scrim, 0, 0);
    m_scrim->hide();

    // With the live picture in the area, "Choose Image" moves under it.
    m_chooseRow = new QWidget;
    m_chooseRow->setAttribute(Qt::WA_TranslucentBackground);
    m_chooseRow->setObjectName(QStringLiteral("chooseImageRow"));
    auto *chooseLayout = new QHBoxLayout(m_chooseRow);
    chooseLayout->setContentsMargins(0, 0, 0, 0);
    chooseLayout->setAlignment(Qt::AlignHCenter);
    m_chooseRow->hide();
    m_cameraTicker = new FrameTicker(area, kCameraTickerFrames);
    connect(m_cameraTicker, &FrameTicker::tickingChanged, this, &QrScannerScreen::runCamera);

    m_manual = new QrManualInput(
        [this](const QString &text) { startDetached(onManualInput(text), "QrScannerScreen.onManualInput"); });
    QWidget *tab =
        column(Gap::md, {area, m_chooseRow,
                         text(QStringLiteral("Or enter content manually:"), TextRole::body, Ink::muted),
                         m_manual, stretch()});
    // The chain is set once the controls share one widget tree.
    QWidget::setTabOrder(choose, m_manual->field());
    QWidget::setTabOrder(m_manual->field(), m_manual->analyzeButton());
    return tab;
}

QWidget *QrScannerScreen::buildCameraActions()
{
    const double side = iconPx(IconSize::large);
    m_torchAction = new IconButton(
        QStringLiteral("bolt"), side, [this] { return m_torchOn ? AppColors::accentInk() : surfaceInk(); },
        [this] { toggleTorch(); });
    m_torchAction->setObjectName(QStringLiteral("torchAction"));
    m_torchAction->setToolTip(QStringLiteral("Torch"));
    m_torchAction->setCheckable(true);
    m_switchAction = new IconButton(QStringLiteral("camera"), side, &surfaceInk, [this] {
        if (m_feed)
            m_feed->switchCamera();
    });
    m_switchAction->setObjectName(QStringLiteral("switchCameraAction"));
    m_switchAction->setToolTip(QStringLiteral("Switch Camera"));
    m_cameraActions = row(Gap::md, {m_torchAction, m_switchAction});
    m_cameraActions->setObjectName(QStringLiteral("cameraActions"));
    m_torchAction->hide();
    m_switchAction->hide();
    m_cameraActions->hide();
    return m_cameraActions;
}

bool QrScannerScreen::eventFilter(QObject *watched, QEvent *event)
{
    // First shown: the feed is made once this picture is on screen, so opening the camera library
    // does not hold up the page's first frame.
    if (watched == m_cameraArea && event->type() == QEvent::Show && !m_feedRequested)
        QTimer::singleShot(0, this, [this] { setUpCamera(); });
    return FeatureScreen::eventFilter(watched, event);
}

void QrScannerScreen::setUpCamera()
{
    if (m_feedRequested)
        return;
    m_feedRequested = true;
    m_feed = m_options.cameraFeed(this);
    if (m_feed) {
        connect(m_feed, &CameraFeed::frame, this, &QrScannerScreen::onCameraFrame);
        connect(m_feed, &CameraFeed::changed, this, &QrScannerScreen::updateCamera);
        connect(m_feed, &CameraFeed::failed, this, [this](const QString &message) {
            // Not the user's business: the area goes back to "Choose Image".
            qDebug().noquote() << QStringLiteral("QrScannerScreen: camera failed: ") + message;
            m_cameraFailed = true;
            updateCamera();
        });
    }
    updateCamera();
}

bool QrScannerScreen::hasCamera() const
{
    return m_feed && !m_cameraFailed && m_feed->cameraCount() > 0;
}

bool QrScannerScreen::showsCamera() const
{
    return !m_cameraView->isHidden();
}

void QrScannerScreen::updateCamera()
{
    const bool camera = hasCamera();
    m_cameraView->setVisible(camera);
    m_noCameraPanel->setVisible(!camera);
    m_chooseRow->setVisible(camera);
    if (camera && m_chooseButton->parentWidget() != m_chooseRow) {
        m_chooseRow->layout()->addWidget(m_chooseButton);
    } else if (!camera && m_chooseButton->parentWidget() != m_noCameraPanel) {
        // Back under the icon, inside the scan frame (after the stretch, icon and gap).
        static_cast<QVBoxLayout *>(m_noCameraPanel->layout())
            ->insertWidget(3, m_chooseButton, 0, Qt::AlignHCenter);
    }
    m_chooseButton->show();
    QWidget::setTabOrder(m_chooseButton, m_manual->field());

    const bool torch = camera && m_feed->hasTorch();
    const bool switchable = camera && m_feed->cameraCount() > 1;
    m_torchAction->setVisible(torch);
    m_switchAction->setVisible(switchable);
    m_cameraActions->setVisible(torch || switchable);

    // Runs while the area can be seen (the ticker's notion), unless a code found by it or a result
    // sheet is still open.
    m_cameraTicker->setWanted(camera && !m_checkingCameraCode && m_openResultSheets == 0);
    runCamera(m_cameraTicker->isTicking());
}

void QrScannerScreen::runCamera(bool run)
{
    if (!m_feed)
        run = false;
    if (run == m_feedRunning)
        return;
    m_feedRunning = run;
    if (!m_feed)
        return;
    if (run)
        m_feed->start();
    else
        m_feed->stop();
}

void QrScannerScreen::onCameraFrame(const QImage &image)
{
    if (!m_feedRunning)
        return; // a picture still on its way when the camera was stopped
    static_cast<CameraView *>(m_cameraView)->setFrame(image);
    if (m_checkingCameraCode)
        return;
    const std::chrono::milliseconds now = Clock::instance().elapsed();
    if (m_lastDecode && now - *m_lastDecode < kDecodeInterval)
        return;
    m_lastDecode = now;
    const QrDecodeResult decoded = decodeQrFrame(image);
    if (decoded.status == QrDecodeStatus::unavailable && !m_decoderMissingShown) {
        m_decoderMissingShown = true;
        showSnackBar(this, qrDecodeFailureText(decoded.status));
        return;
    }
    if (decoded.ok() && !decoded.text.isEmpty())
        startDetached(checkCode(decoded.text, true), "QrScannerScreen.cameraCode");
}

void QrScannerScreen::toggleTorch()
{
    m_torchOn = !m_torchOn;
    m_torchAction->setChecked(m_torchOn);
    m_torchAction->update();
    if (m_feed)
        m_feed->setTorch(m_torchOn);
}

void QrScannerScreen::searchChanged(const QString &text)
{
    m_search = text.toLower();
    requestRender();
}

void QrScannerScreen::showBusy()
{
    m_manual->setLoading(m_provider.isScanning());
    setShown(m_scrim, m_provider.isScanning());
}

void QrScannerScreen::render()
{
    showBusy();
    renderHistory(tab(1));
    renderStats(tab(2));
}

void QrScannerScreen::renderHistory(Column &column)
{
    column.clear();
    QList<QrScanEntry> entries;
    for (const QrScanEntry &entry : m_provider.history()) {
        if (m_search.isEmpty() || entry.content.toLower().contains(m_search) ||
            QrHistoryItem::titleFor(entry).toLower().contains(m_search))
            entries.append(entry);
    }
    if (entries.isEmpty()) {
        auto *empty = new StateView;
        empty->setObjectName(QStringLiteral("historyState"));
        empty->showEmpty(QStringLiteral("qr_code"), QStringLiteral("No QR codes scanned yet"),
                         QStringLiteral("Scan a QR code to see it here"));
        column.add(empty);
        return;
    }
    auto *clearAll = tintButton(QStringLiteral("Clear"), QStringLiteral("trash_bin_minimalistic"),
                                Ink::danger, false, [this] { confirmClearHistory(); });
    clearAll->setObjectName(QStringLiteral("clearButton"));
    QList<Item> items{historyHeader(QStringLiteral("%1 scans").arg(entries.size()), clearAll)};
    for (const QrScanEntry &entry : entries) {
        std::function<void()> onTap;
        if (entry.result) {
            const QrScanResult result = *entry.result;
            onTap = [this, result] { showResultSheet(result); };
        }
        const QString id = entry.id;
        items << new QrHistoryItem(entry, onTap, [this, id] { m_provider.removeFromHistory(id); });
    }
    column.add(kav::app::column(Gap::sm, items));
}

void QrScannerScreen::renderStats(Column &column)
{
    column.clear();
    column.add(new QrStatsCard(m_provider.stats()));
    const QList<QrScanEntry> threats = m_provider.recentThreats();
    if (!threats.isEmpty()) {
        QList<Item> items{text(QStringLiteral("Recent Threats"), TextRole::title)};
        for (const QrScanEntry &entry : threats) {
            const QrScanResult result = *entry.result;
            items << new QrHistoryItem(entry, [this, result] { showResultSheet(result); }, {});
        }
        column.add(kav::app::column(Gap::sm, items));
    } else {
        column.add(card(kav::app::column(
            Gap::sm,
            {Item(icon(QStringLiteral("shield_check"), IconSize::hero, Ink::accent), 0, Qt::AlignHCenter),
             centredText(QStringLiteral("No threats detected"), TextRole::title),
             centredText(QStringLiteral("All your scanned QR codes are safe"), TextRole::small,
                         Ink::muted)})));
    }
    column.addStretch();
}

QCoro::Task<> QrScannerScreen::onManualInput(QString text)
{
    if (text.isEmpty())
        co_return;
    co_await checkCode(text, false);
}

QCoro::Task<> QrScannerScreen::pickImage()
{
    const QString path = m_options.pickImage(this);
    if (path.isEmpty())
        co_return;
    const QrDecodeResult decoded = decodeQrImageFile(path);
    if (!decoded.ok() || decoded.text.isEmpty()) {
        showSnackBar(this, decoded.ok() ? qrDecodeFailureText(QrDecodeStatus::noCode)
                                        : qrDecodeFailureText(decoded.status));
        co_return;
    }
    co_await checkCode(decoded.text, false);
}

QCoro::Task<> QrScannerScreen::checkCode(QString text, bool fromCamera)
{
    QPointer<QrScannerScreen> self(this);
    if (fromCamera) {
        // The first code found stops the camera until its check has ended (and its result sheet,
        // if any, has closed): nothing else is read meanwhile.
        m_checkingCameraCode = true;
        Haptics::mediumImpact();
        updateCamera();
    }
    const QString contentType = QrProvider::detectContentType(text);
    const auto verdict = co_await m_provider.scanQrCode(text, contentType);
    if (!self)
        co_return;
    if (verdict)
        showResultSheet(*verdict);
    if (fromCamera) {
        m_checkingCameraCode = false;
        updateCamera();
    }
}

void QrScannerScreen::showResultSheet(const QrScanResult &result)
{
    QPointer<QrScannerScreen> self(this);
    auto *content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    content->setObjectName(QStringLiteral("qrResultSheet"));
    const QString raw = result.rawContent;
    auto copy = [self, raw] {
        QGuiApplication::clipboard()->setText(raw);
        if (self)
            showSnackBar(self, QStringLiteral("Copied to clipboard"), {}, std::chrono::milliseconds(2000));
    };
    QrResultCard::Actions actions;
    actions.onCopy = copy;
    if (m_options.blockDomain && QrProvider::detectContentType(raw) == QLatin1String("url")) {
        const QString domain = UrlProvider::extractDomain(raw);
        actions.onBlock = [self, domain, block = m_options.blockDomain] {
            block(domain);
            if (self)
                showSnackBar(self, domain + QStringLiteral(" added to blacklist"));
        };
    }
    auto *copyButton = tintButton(QStringLiteral("Copy"), QStringLiteral("copy"), Ink::normal, false, copy);
    copyButton->setObjectName(QStringLiteral("sheetCopyButton"));
    QPointer<QWidget> sheetContent(content);
    auto *again = tintButton(QStringLiteral("Scan Again"), QStringLiteral("qr_code"), Ink::accent, false,
                             [sheetContent] {
                                 if (!sheetContent)
                                     return;
                                 if (auto *navigator = Navigator::of(sheetContent))
                                     navigator->pop();
                             });
    again->setObjectName(QStringLiteral("scanAgainButton"));
    QList<Item> items{new QrResultCard(result, actions), row(Gap::md, {fill(copyButton), fill(again)})};
    const SmsThreatLevel level = qrDisplayLevel(result.threatLevel);
    if (level == SmsThreatLevel::dangerous || level == SmsThreatLevel::critical) {
        auto *report = tintButton(QStringLiteral("Report False Positive"), QStringLiteral("flag"),
                                  Ink::warning, false, [self, sheetContent, raw] {
                                      if (sheetContent)
                                          if (auto *navigator = Navigator::of(sheetContent))
                                              navigator->pop();
                                      if (self)
                                          startDetached(self->reportFalsePositive(raw),
                                                        "QrScannerScreen.reportFalsePositive");
                                  });
        report->setObjectName(QStringLiteral("reportButton"));
        items << report;
    }
    items << stretch();
    fillWith(content, padded(column(Gap::md, items), sheetInsets()));
    // The camera rests while the sheet is open and starts again when it closes, however it closes.
    ++m_openResultSheets;
    updateCamera();
    startDetached(
        [](QPointer<QrScannerScreen> screen, QWidget *sheet) -> QCoro::Task<> {
            const QString routeName = QStringLiteral("qrResultSheet");
            co_await showAppSheet(screen, sheetSurface(sheet), 0.7, routeName);
            if (!screen)
                co_return;
            --screen->m_openResultSheets;
            screen->updateCamera();
        }(self, content),
        "QrScannerScreen.resultSheet");
}

QCoro::Task<> QrScannerScreen::reportFalsePositive(QString content)
{
    QPointer<QrScannerScreen> self(this);
    const bool reported = co_await m_provider.reportFalsePositive(content);
    if (!self)
        co_return;
    const QString text = reported ? QStringLiteral("False positive reported")
                                  : m_provider.error().value_or(QStringLiteral("Failed to submit report"));
    showSnackBar(this, text, {}, std::chrono::milliseconds(3000));
}

void QrScannerScreen::confirmClearHistory()
{
    ConfirmSheetArgs args;
    args.title = QStringLiteral("Clear History");
    args.message = QStringLiteral("Are you sure you want to clear all scan history?");
    args.confirmLabel = QStringLiteral("Clear");
    args.destructive = true;
    startDetached(
        [](QPointer<QrScannerScreen> screen, ConfirmSheetArgs sheet) -> QCoro::Task<> {
            const bool confirmed = co_await showConfirmSheet(screen, sheet);
            if (confirmed && screen)
                screen->provider().clearHistory();
        }(QPointer<QrScannerScreen>(this), args),
        "QrScannerScreen.clearHistory");
}

} // namespace kav::app
