#include "screens/qr_scanner/qr_scanner_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "platform/camera_feed.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/frame_ticker.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/glass_tab_page.h"
#include "presentation/widgets/haptics.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/kit_builders.h"
#include "presentation/widgets/pressable.h"
#include "providers/provider_registry.h"
#include "providers/qr_provider.h"
#include "providers/url_provider.h"
#include "services/qr/qr_image_decoder.h"
#include "widgets/links/link_parts.h"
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
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

namespace kav::app {

namespace {

void clearBox(QWidget *box)
{
    for (QWidget *child : box->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        child->hide();
        child->deleteLater();
    }
}

// Whether `widget` is (inside) the navigator's top route.
bool isTopRoute(Navigator *navigator, QWidget *widget)
{
    QWidget *top = navigator->topRouteWidget();
    return top && (top == widget || top->isAncestorOf(widget));
}

QVBoxLayout *boxLayout(QWidget *box)
{
    if (auto *layout = qobject_cast<QVBoxLayout *>(box->layout()))
        return layout;
    return columnIn(box, 12);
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
    static constexpr double kCornerRadius = 12;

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
    : QWidget(parent), m_provider(provider), m_options(std::move(options))
{
    setObjectName(QStringLiteral("qrScannerScreen"));
    if (!m_options.pickImage)
        m_options.pickImage = pickImageWithDialog;
    if (!m_options.cameraFeed)
        m_options.cameraFeed = [](QObject *parent) { return loadCameraFeed(parent); };
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] {
        if (auto *navigator = Navigator::of(this); navigator && isTopRoute(navigator, this))
            navigator->pop();
    });

    m_historyBox = plainBox();
    m_statsBox = plainBox();
    GlassTabPageOptions pageOptions;
    pageOptions.searchHint = QStringLiteral("Search history...");
    pageOptions.onSearchChanged = [this](const QString &text) {
        m_search = text.toLower();
        rebuild();
    };
    pageOptions.actions = {buildCameraActions()};
    const QMargins padding(16, 12, 16, 96);
    QList<GlassTab> tabs{
        {QStringLiteral("Scan"), QStringLiteral("camera"), makePageScroll(buildScanTab(), padding)},
        {QStringLiteral("History"), QStringLiteral("history"), makePageScroll(m_historyBox, padding)},
        {QStringLiteral("Stats"), QStringLiteral("chart"), makePageScroll(m_statsBox, padding)},
    };
    m_page = new GlassTabPage(QStringLiteral("QR Scanner"), tabs, true, pageOptions, this);
    layout->addWidget(m_page);
    connect(&m_provider, &QrProvider::changed, this, &QrScannerScreen::rebuild);
    rebuild();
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
    auto *tab = plainBox();
    auto *column = columnIn(tab, 12);

    auto *area = new QFrame;
    area->setObjectName(QStringLiteral("cameraArea"));
    area->setFixedHeight(300);
    area->setStyleSheet(QStringLiteral("QFrame#cameraArea{background:#101114;border-radius:12px;}"));
    // The camera library is opened when the area is first shown (see eventFilter).
    area->installEventFilter(this);
    m_cameraArea = area;
    auto *grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    m_cameraView = new CameraView;
    m_cameraView->hide();
    grid->addWidget(m_cameraView, 0, 0);
    grid->addWidget(new QrScanOverlay, 0, 0);
    auto *panel = plainBox();
    panel->setObjectName(QStringLiteral("noCameraPanel"));
    m_noCameraPanel = panel;
    auto *panelColumn = columnIn(panel, 10);
    panelColumn->setContentsMargins(16, 16, 16, 16);
    panelColumn->addStretch(1);
    panelColumn->addWidget(iconLabel(QStringLiteral("camera"), 64, QColor(255, 255, 255, 90)), 0,
                           Qt::AlignHCenter);
    // Under the icon, inside the scan frame drawn over the middle of the area, not across its edge.
    panelColumn->addSpacing(12);
    auto *choose =
        actionButton(QStringLiteral("Choose Image"), QStringLiteral("gallery"), AppColors::accentInk(), true);
    choose->setObjectName(QStringLiteral("chooseImageButton"));
    connect(choose, &QPushButton::clicked, this,
            [this] { startDetached(pickImage(), "QrScannerScreen.pickImage"); });
    m_chooseButton = choose;
    panelColumn->addWidget(choose, 0, Qt::AlignHCenter);
    panelColumn->addStretch(1);
    grid->addWidget(panel, 0, 0);
    m_scrim = new QFrame;
    m_scrim->setObjectName(QStringLiteral("analyzingScrim"));
    m_scrim->setStyleSheet(QStringLiteral("QFrame#analyzingScrim{background:%1;border-radius:12px;}")
                               .arg(cssColor(AppColors::overlay())));
    auto *scrimColumn = columnIn(m_scrim, 10);
    auto *busy = new QProgressBar;
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(80, 4);
    scrimColumn->addStretch(1);
    scrimColumn->addWidget(busy, 0, Qt::AlignHCenter);
    auto *analyzing = textLine(QStringLiteral("Analyzing QR code..."), 14, Qt::white, 500);
    analyzing->setAlignment(Qt::AlignCenter);
    scrimColumn->addWidget(analyzing);
    scrimColumn->addStretch(1);
    grid->addWidget(m_scrim, 0, 0);
    m_scrim->hide();
    column->addWidget(area);
    // With the live picture in the area, "Choose Image" moves under it.
    m_chooseRow = plainBox();
    m_chooseRow->setObjectName(QStringLiteral("chooseImageRow"));
    rowIn(m_chooseRow, 0)->setAlignment(Qt::AlignHCenter);
    m_chooseRow->hide();
    column->addWidget(m_chooseRow);
    m_cameraTicker = new FrameTicker(area, kCameraTickerFrames);
    connect(m_cameraTicker, &FrameTicker::tickingChanged, this, &QrScannerScreen::runCamera);

    column->addWidget(textLine(QStringLiteral("Or enter content manually:"), 14, AppColors::text2(), 500));
    m_manual = new QrManualInput(
        [this](const QString &text) { startDetached(onManualInput(text), "QrScannerScreen.onManualInput"); });
    column->addWidget(m_manual);
    column->addStretch(1);
    QWidget::setTabOrder(choose, m_manual->field());
    QWidget::setTabOrder(m_manual->field(), m_manual->analyzeButton());
    return tab;
}

QWidget *QrScannerScreen::buildCameraActions()
{
    m_cameraActions = transparentWidget(QStringLiteral("cameraActions"));
    auto *row = new QHBoxLayout(m_cameraActions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::md);
    m_torchAction = new IconButton(
        QStringLiteral("bolt"), 22, [this] { return m_torchOn ? AppColors::accentInk() : surfaceInk(); },
        [this] { toggleTorch(); });
    m_torchAction->setObjectName(QStringLiteral("torchAction"));
    m_torchAction->setToolTip(QStringLiteral("Torch"));
    m_torchAction->setCheckable(true);
    m_switchAction = new IconButton(QStringLiteral("camera"), 22, &surfaceInk, [this] {
        if (m_feed)
            m_feed->switchCamera();
    });
    m_switchAction->setObjectName(QStringLiteral("switchCameraAction"));
    m_switchAction->setToolTip(QStringLiteral("Switch Camera"));
    row->addWidget(m_torchAction);
    row->addWidget(m_switchAction);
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
    return QWidget::eventFilter(watched, event);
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

void QrScannerScreen::rebuild()
{
    m_manual->setLoading(m_provider.isScanning());
    m_scrim->setVisible(m_provider.isScanning());
    clearBox(m_historyBox);
    boxLayout(m_historyBox)->addWidget(buildHistory());
    clearBox(m_statsBox);
    boxLayout(m_statsBox)->addWidget(buildStats());
}

QWidget *QrScannerScreen::buildHistory()
{
    auto *box = plainBox();
    auto *column = columnIn(box, 0);
    QList<QrScanEntry> entries;
    for (const QrScanEntry &entry : m_provider.history()) {
        if (m_search.isEmpty() || entry.content.toLower().contains(m_search) ||
            QrHistoryItem::titleFor(entry).toLower().contains(m_search))
            entries.append(entry);
    }
    if (entries.isEmpty()) {
        column->addSpacing(80);
        column->addWidget(iconLabel(QStringLiteral("qr_code"), 64, withAlpha(AppColors::text2(), 100)), 0,
                          Qt::AlignHCenter);
        column->addSpacing(12);
        auto *title = textLine(QStringLiteral("No QR codes scanned yet"), 18, surfaceInk(), 700);
        title->setObjectName(QStringLiteral("emptyTitle"));
        title->setAlignment(Qt::AlignCenter);
        auto *line = textLine(QStringLiteral("Scan a QR code to see it here"), 13, AppColors::text2());
        line->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        column->addWidget(line);
        return box;
    }
    auto *header = plainBox();
    auto *headerRow = rowIn(header, 8);
    auto *count = textLine(QStringLiteral("%1 scans").arg(entries.size()), 14, AppColors::text2(), 600);
    count->setObjectName(QStringLiteral("historyCount"));
    headerRow->addWidget(count, 1);
    auto *clear = actionButton(QStringLiteral("Clear"), QStringLiteral("trash_bin_minimalistic"),
                               AppColors::errorInk());
    clear->setObjectName(QStringLiteral("clearButton"));
    connect(clear, &QPushButton::clicked, this, &QrScannerScreen::confirmClearHistory);
    headerRow->addWidget(clear);
    column->addWidget(header);
    column->addSpacing(8);
    for (const QrScanEntry &entry : entries) {
        std::function<void()> onTap;
        if (entry.result) {
            const QrScanResult result = *entry.result;
            onTap = [this, result] { showResultSheet(result); };
        }
        const QString id = entry.id;
        column->addWidget(new QrHistoryItem(entry, onTap, [this, id] { m_provider.removeFromHistory(id); }));
    }
    return box;
}

QWidget *QrScannerScreen::buildStats()
{
    auto *box = plainBox();
    auto *column = columnIn(box, 0);
    column->addWidget(new QrStatsCard(m_provider.stats()));
    const QList<QrScanEntry> threats = m_provider.recentThreats();
    if (!threats.isEmpty()) {
        column->addWidget(textLine(QStringLiteral("Recent Threats"), 16, surfaceInk(), 700));
        column->addSpacing(8);
        for (const QrScanEntry &entry : threats) {
            const QrScanResult result = *entry.result;
            column->addWidget(new QrHistoryItem(entry, [this, result] { showResultSheet(result); }, {}));
        }
    } else {
        auto *content = plainBox();
        auto *inner = columnIn(content, 8);
        inner->addWidget(iconLabel(QStringLiteral("shield_check"), 48, AppColors::accentInk()), 0,
                         Qt::AlignHCenter);
        auto *title = textLine(QStringLiteral("No threats detected"), 16, surfaceInk(), 700);
        title->setAlignment(Qt::AlignCenter);
        auto *line = textLine(QStringLiteral("All your scanned QR codes are safe"), 13, AppColors::text2());
        line->setAlignment(Qt::AlignCenter);
        inner->addWidget(title);
        inner->addWidget(line);
        column->addWidget(new GlassCard(content, GlassCard::Params{}));
    }
    return box;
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
    auto *content = plainBox();
    content->setObjectName(QStringLiteral("qrResultSheet"));
    auto *column = columnIn(content, 12);
    column->setContentsMargins(16, 8, 16, 16);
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
    column->addWidget(new QrResultCard(result, actions));
    auto *buttons = plainBox();
    auto *buttonRow = rowIn(buttons, 10);
    auto *copyButton = actionButton(QStringLiteral("Copy"), QStringLiteral("copy"), surfaceInk());
    copyButton->setObjectName(QStringLiteral("sheetCopyButton"));
    auto *again =
        actionButton(QStringLiteral("Scan Again"), QStringLiteral("qr_code"), AppColors::accentInk());
    again->setObjectName(QStringLiteral("scanAgainButton"));
    buttonRow->addWidget(copyButton, 1);
    buttonRow->addWidget(again, 1);
    column->addWidget(buttons);
    connect(copyButton, &QPushButton::clicked, content, copy);
    connect(again, &QPushButton::clicked, content, [content] {
        if (auto *navigator = Navigator::of(content))
            navigator->pop();
    });
    const SmsThreatLevel level = qrDisplayLevel(result.threatLevel);
    if (level == SmsThreatLevel::dangerous || level == SmsThreatLevel::critical) {
        auto *report = actionButton(QStringLiteral("Report False Positive"), QStringLiteral("flag"),
                                    AppColors::amberInk());
        report->setObjectName(QStringLiteral("reportButton"));
        connect(report, &QPushButton::clicked, content, [self, content, raw] {
            if (auto *navigator = Navigator::of(content))
                navigator->pop();
            if (self)
                startDetached(self->reportFalsePositive(raw), "QrScannerScreen.reportFalsePositive");
        });
        column->addWidget(report);
    }
    column->addStretch(1);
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
