#include "screens/scam/scam_detection_screen.h"

#include "core/async.h"
#include "core/clock.h"
#include "presentation/kit/page_scroll.h"
#include "presentation/kit/state_view.h"
#include "presentation/kit/text_area.h"
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/brand_text.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/glass_container.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/sheet_panel.h"
#include "providers/provider_registry.h"
#include "providers/scam_detection_provider.h"
#include "widgets/links/link_cards.h"
#include "widgets/registry_bound_page.h"
#include "widgets/screen_boxes.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>

#include <cmath>

namespace kav::app {

namespace {

QString pickWithDialog(QWidget *parent, ScamContentType type)
{
    const bool image = type == ScamContentType::image;
    return QFileDialog::getOpenFileName(
        parent, image ? QStringLiteral("Choose an image") : QStringLiteral("Choose a recording"), {},
        image ? QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.gif *.webp)")
              : QStringLiteral("Audio (*.mp3 *.m4a *.wav *.ogg *.aac *.flac)"));
}

QString patternIcon(ScamType type)
{
    switch (type) {
    case ScamType::impersonation:
        return QStringLiteral("user_cross");
    case ScamType::advanceFee:
        return QStringLiteral("dollar");
    case ScamType::techSupport:
        return QStringLiteral("headphones_round");
    case ScamType::romance:
        return QStringLiteral("heart");
    case ScamType::investment:
        return QStringLiteral("graph_up");
    case ScamType::lottery:
        return QStringLiteral("gift");
    case ScamType::jobOffer:
        return QStringLiteral("user_id");
    case ScamType::charity:
        return QStringLiteral("heart_shine");
    case ScamType::government:
        return QStringLiteral("server_square");
    default:
        break;
    }
    return QStringLiteral("danger_triangle");
}

QColor patternColor(ScamType type)
{
    switch (type) {
    case ScamType::phishing:
        return AppColors::errorInk();
    case ScamType::impersonation:
        return argb(Palette::deepRed);
    case ScamType::advanceFee:
        return AppColors::amberInk();
    case ScamType::techSupport:
        return argb(Palette::lilac);
    case ScamType::romance:
        return AppColors::secondaryInk();
    case ScamType::investment:
        return AppColors::accentInk();
    case ScamType::lottery:
        return argb(Palette::amber);
    case ScamType::jobOffer:
        return argb(Palette::periwinkle);
    case ScamType::charity:
        return argb(Palette::teal);
    case ScamType::government:
        return argb(Palette::mint);
    case ScamType::unknown:
        break;
    }
    return mutedInk();
}

// What a history card shows of the content: a picked file's name, else the first 50 characters.
QString contentPreview(const ScamAnalysisResult &result)
{
    if (result.displayName)
        return *result.displayName;
    return result.content.size() > 50 ? result.content.left(50) + QStringLiteral("...") : result.content;
}

QString ageText(const QDateTime &then)
{
    const qint64 minutes = then.secsTo(Clock::instance().now()) / 60;
    if (minutes < 60)
        return QStringLiteral("%1m ago").arg(std::max<qint64>(minutes, 0));
    if (minutes < 24 * 60)
        return QStringLiteral("%1h ago").arg(minutes / 60);
    return QStringLiteral("%1d ago").arg(minutes / (24 * 60));
}

} // namespace

ScamDetectionScreen::ScamDetectionScreen(ScamDetectionProvider &provider, FilePicker pickFile,
                                         QWidget *parent)
    : FeatureScreen(QStringLiteral("scamDetectionScreen"), parent), m_provider(provider),
      m_pickFile(pickFile ? std::move(pickFile) : FilePicker(pickWithDialog))
{
    GlassTabPageOptions options;
    options.searchHint = QStringLiteral("Search scams...");
    m_clear = iconButton(QStringLiteral("trash_bin_minimalistic"), QStringLiteral("Clear History"), [this] {
        startDetached(confirmClearHistory(), "ScamDetectionScreen.clearHistory");
    });
    m_clear->setObjectName(QStringLiteral("clearHistoryButton"));
    options.actions = {m_clear};
    setUpTabs(QStringLiteral("Scam Detection"),
              {{QStringLiteral("Analyze"), QStringLiteral("magnifer")},
               {QStringLiteral("History"), QStringLiteral("chart")},
               {QStringLiteral("Patterns"), QStringLiteral("link_round")}},
              true, std::move(options));

    // The Analyze tab keeps its fields across renders; the parts around them are made anew.
    Column &analyzeTab = tab(0);
    m_statsBox = column(Gap::none, {});
    analyzeTab.add(m_statsBox);
    analyzeTab.add(text(QStringLiteral("Select Content Type"), TextRole::title));
    QList<Item> chips;
    for (ScamContentType type : {ScamContentType::text, ScamContentType::url, ScamContentType::image,
                                 ScamContentType::voice, ScamContentType::phone}) {
        TintButton *chip =
            tintButton(label(type), {}, Ink::custom([this, type] {
                           return type == m_selected ? AppColors::accentInk() : AppColors::text2();
                       }),
                       false, [this, type] { selectType(type); });
        chip->setObjectName(QStringLiteral("typeChip_") + wireString(type));
        m_chips.append(chip);
        chips << chip;
    }
    chips << stretch();
    analyzeTab.add(sidewaysStrip(row(Gap::xs, chips)));

    m_text = new TextArea(5);
    m_text->setObjectName(QStringLiteral("scamTextField"));
    m_text->setAccessibleName(QStringLiteral("Message to analyze"));
    m_text->setPlaceholderText(QStringLiteral("Paste suspicious message or text..."));
    m_url = new QLineEdit;
    m_url->setObjectName(QStringLiteral("scamUrlField"));
    m_url->setPlaceholderText(QStringLiteral("Enter URL to check..."));
    m_phone = new QLineEdit;
    m_phone->setObjectName(QStringLiteral("scamPhoneField"));
    m_phone->setPlaceholderText(QStringLiteral("Enter phone number..."));
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_fileBox = column(Gap::none, {});
    analyzeTab.add(m_text);
    analyzeTab.add(m_url);
    analyzeTab.add(m_phone);
    analyzeTab.add(m_fileBox);

    TintButton *analyzeButton =
        tintButton(QStringLiteral("Analyze for Scams"), QStringLiteral("shield_check"),
                   Ink::custom([] { return argb(Palette::lime); }), true, [this] {
                       startDetached(analyze(), "ScamDetectionScreen.analyze");
                       refresh(); // the button is disabled at once: a second press starts nothing
                   });
    analyzeButton->setObjectName(QStringLiteral("analyzeScamButton"));
    analyzeButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_analyze = analyzeButton;
    for (QLineEdit *field : {m_url, m_phone})
        connect(field, &QLineEdit::returnPressed, m_analyze, &QAbstractButton::click);
    connect(m_text, &QPlainTextEdit::textChanged, this, &ScamDetectionScreen::contentEdited);
    connect(m_url, &QLineEdit::textChanged, this, &ScamDetectionScreen::contentEdited);
    analyzeTab.add(m_analyze);
    m_extrasBox = column(Gap::none, {});
    analyzeTab.add(m_extrasBox);
    analyzeTab.addStretch();

    watch(m_provider);
    refresh();
    startProvider(m_provider, &ScamDetectionProvider::init, "ScamDetectionProvider.init");
}

ScamDetectionScreen::~ScamDetectionScreen() = default;

QWidget *ScamDetectionScreen::createPage()
{
    return new RegistryBoundPage(QStringLiteral("scamDetectionScreen"),
                                 [](ProviderRegistry &registry) -> QWidget * {
                                     return new ScamDetectionScreen(registry.get<ScamDetectionProvider>());
                                 });
}

QString ScamDetectionScreen::sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(double(bytes) / 1024, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
}

void ScamDetectionScreen::selectType(ScamContentType type)
{
    if (type == m_selected)
        return;
    m_selected = type;
    m_picked.reset();
    m_pickedContent.clear();
    m_mediaNotice.reset();
    refresh();
}

void ScamDetectionScreen::pickFile()
{
    if (m_isPicking)
        return;
    m_isPicking = true;
    refresh();
    const QString path = m_pickFile(this, m_selected);
    m_isPicking = false;
    if (!path.isEmpty()) {
        QFile file(path);
        const QString name = QFileInfo(path).fileName();
        if (file.size() > MaxMediaBytes) {
            m_mediaNotice =
                QStringLiteral("%1 is too large to analyze (limit %2).").arg(name, sizeText(MaxMediaBytes));
        } else if (!file.open(QIODevice::ReadOnly)) {
            m_mediaNotice = QStringLiteral("%1 could not be read.").arg(name);
        } else {
            const QByteArray bytes = file.read(MaxMediaBytes + 1);
            m_picked = PickedFile{name, qint64(bytes.size()), bytes};
            m_pickedContent = QString::fromLatin1(bytes.toBase64());
            m_mediaNotice.reset();
        }
    }
    refresh();
}

QCoro::Task<> ScamDetectionScreen::analyze()
{
    QPointer<ScamDetectionScreen> self(this);
    QPointer<ScamDetectionProvider> provider(&m_provider);
    switch (m_selected) {
    case ScamContentType::text:
        if (!m_text->toPlainText().isEmpty())
            co_await m_provider.analyzeText(m_text->toPlainText());
        co_return;
    case ScamContentType::url:
        if (!m_url->text().isEmpty())
            co_await m_provider.analyzeUrl(m_url->text());
        co_return;
    case ScamContentType::phone:
        if (!m_phone->text().isEmpty())
            co_await m_provider.checkPhone(m_phone->text());
        co_return;
    case ScamContentType::image:
    case ScamContentType::voice:
        break;
    }
    if (!m_picked || m_picked->bytes.isEmpty() || m_picked->size > MaxMediaBytes)
        co_return;
    const ScamContentType type = m_selected;
    const auto result = co_await m_provider.analyzeContent(m_pickedContent, type, m_picked->name);
    if (result || !self || !provider)
        co_return;
    const QString error = provider->error().value_or(QString());
    if (error.contains(QLatin1String("scam analysis failed")) || error.contains(QLatin1String("503")) ||
        error.contains(QLatin1String("Service Unavailable"))) {
        m_mediaNotice =
            m_selected == ScamContentType::image
                ? QStringLiteral(
                      "Image analysis isn't available right now — it isn't enabled on our servers.")
                : QStringLiteral(
                      "Voice analysis isn't available right now — it isn't enabled on our servers.");
        refresh();
    }
}

void ScamDetectionScreen::render()
{
    refillBox(m_statsBox, buildStats());
    const QList<ScamContentType> order{ScamContentType::text, ScamContentType::url, ScamContentType::image,
                                       ScamContentType::voice, ScamContentType::phone};
    for (int i = 0; i < m_chips.size(); ++i) {
        m_chips.at(i)->setAccessibleDescription(order.at(i) == m_selected ? QStringLiteral("selected")
                                                                          : QString());
        m_chips.at(i)->update();
    }
    const bool media = m_selected == ScamContentType::image || m_selected == ScamContentType::voice;
    m_text->setVisible(m_selected == ScamContentType::text);
    m_url->setVisible(m_selected == ScamContentType::url);
    m_phone->setVisible(m_selected == ScamContentType::phone);
    m_fileBox->setVisible(media);
    if (media)
        refillBox(m_fileBox, buildFileCard());
    m_analyze->setText(m_provider.isAnalyzing() ? QStringLiteral("Analyzing...")
                                                : QStringLiteral("Analyze for Scams"));
    m_analyze->setAccessibleName(m_analyze->text());
    QWidget *keeper = m_chips.value(order.indexOf(m_selected));
    if (m_selected == ScamContentType::text)
        keeper = m_text;
    else if (m_selected == ScamContentType::url)
        keeper = m_url;
    else if (m_selected == ScamContentType::phone)
        keeper = m_phone;
    setEnabledKeepingFocus(m_analyze, !m_provider.isAnalyzing() && (!media || m_picked), keeper);
    refillBox(m_extrasBox, buildAnalyzeExtras());
    renderHistory(tab(1));
    renderPatterns(tab(2));
    m_clear->setVisible(!m_provider.analysisHistory().isEmpty());
}

QWidget *ScamDetectionScreen::buildStats()
{
    auto tile = [](int value, const QString &caption, Ink ink) {
        return card(column(Gap::xxs, {centredText(QString::number(value), TextRole::display, ink),
                                      centredText(caption, TextRole::label, Ink::muted)}));
    };
    return row(Gap::md, {fill(tile(m_provider.totalScanned(), QStringLiteral("Scanned"), Ink::accent)),
                         fill(tile(m_provider.scamsDetected(), QStringLiteral("Detected"),
                                   Ink::fixed(argb(Palette::coralRed))))});
}

QWidget *ScamDetectionScreen::buildFileCard()
{
    const bool image = m_selected == ScamContentType::image;
    const QString line = m_picked ? QStringLiteral("%1 (%2)").arg(m_picked->name, sizeText(m_picked->size))
                         : image  ? QStringLiteral("Select a screenshot or image to analyze")
                                  : QStringLiteral("Select a voice message or audio file to analyze");
    QWidget *name = text(line, TextRole::small);
    name->setObjectName(QStringLiteral("pickedFileLabel"));
    TintButton *choose = tintButton(m_picked ? QStringLiteral("Change") : QStringLiteral("Choose"), {},
                                    Ink::accent, false, [this] { pickFile(); });
    choose->setObjectName(QStringLiteral("chooseFileButton"));
    choose->setEnabled(!m_isPicking);
    QList<Item> items{row(Gap::md, {icon(image ? QStringLiteral("gallery") : QStringLiteral("microphone"),
                                         IconSize::medium, Ink::accent),
                                    fill(name), choose})};
    if (m_mediaNotice) {
        QWidget *notice = text(*m_mediaNotice, TextRole::label, Ink::fixed(argb(Palette::pink)));
        notice->setObjectName(QStringLiteral("mediaNotice"));
        items << row(Gap::xs,
                     {icon(QStringLiteral("info_circle"), IconSize::small, Ink::fixed(argb(Palette::pink))),
                      fill(notice)});
    }
    return card(column(Gap::xs, items));
}

QWidget *ScamDetectionScreen::buildAnalyzeExtras()
{
    QList<Item> items;
    if (const auto &error = m_provider.error()) {
        QWidget *message = text(*error, TextRole::small, Ink::normal, Wrap::oneLine);
        message->setObjectName(QStringLiteral("scamError"));
        QPointer<ScamDetectionProvider> provider(&m_provider);
        QWidget *content =
            row(Gap::md,
                {icon(QStringLiteral("danger_circle"), IconSize::large, Ink::fixed(argb(Palette::coralRed))),
                 fill(message),
                 iconButton(
                     QStringLiteral("close_circle"), QStringLiteral("Dismiss"),
                     [provider] {
                         if (provider)
                             provider->clearError();
                     },
                     IconSize::medium, Ink::muted)});
        GlassCard::Params params;
        params.tintColor = AppColors::withAlpha(argb(Palette::coralRed), 38);
        items << new GlassCard(content, params);
    }
    // The last verdict shows only beside the content it was given for.
    const ScamAnalysisResult *result = m_provider.resultFor(m_selected, currentContent());
    m_resultShown = result != nullptr;
    if (result)
        items << resultCard(*result);
    return column(Gap::none, items);
}

QString ScamDetectionScreen::currentContent() const
{
    switch (m_selected) {
    case ScamContentType::text:
        return m_text->toPlainText();
    case ScamContentType::url:
        return m_url->text();
    case ScamContentType::phone:
        return m_phone->text();
    case ScamContentType::image:
    case ScamContentType::voice:
        break;
    }
    return m_picked ? m_pickedContent : QString();
}

void ScamDetectionScreen::contentEdited()
{
    if ((m_provider.resultFor(m_selected, currentContent()) != nullptr) != m_resultShown)
        refillBox(m_extrasBox, buildAnalyzeExtras());
}

QWidget *ScamDetectionScreen::resultCard(const ScamAnalysisResult &result)
{
    const QColor risk = argb(result.riskColor());
    const Ink riskInk = Ink::fixed(AppColors::glyphInk(risk));
    const Ink secondLine = Ink::custom(&AppColors::text2);
    QList<Item> head{
        icon(result.isScam ? QStringLiteral("danger_triangle") : QStringLiteral("check_circle"),
             IconSize::xlarge, riskInk),
        fill(column(Gap::xxs,
                    {text(result.isScam ? QStringLiteral("Scam Detected") : QStringLiteral("Looks Safe"),
                          TextRole::pageTitle, riskInk, Wrap::oneLine),
                     text(QStringLiteral("%1% sure").arg(int(std::trunc(result.confidence * 100))),
                          TextRole::small, secondLine, Wrap::oneLine)})),
        badge(result.riskLevel(), risk)};
    if (result.offline)
        head << badge(QStringLiteral("Offline analysis"), argb(Palette::pink));
    QList<Item> items{row(Gap::md, head)};
    if (result.offline)
        items << text(QStringLiteral("We couldn't reach our servers, so this result comes from limited "
                                     "checks on your device instead of our full analysis."),
                      TextRole::label, secondLine);
    if (result.scamType)
        items << row(Gap::sm, {icon(QStringLiteral("tag"), IconSize::small, secondLine),
                               fill(text(QStringLiteral("Type: ") + label(*result.scamType), TextRole::small,
                                         Ink::normal, Wrap::oneLine))});
    const QStringList indicators = result.indicators();
    if (!indicators.isEmpty()) {
        items << text(QStringLiteral("Warning Signs Found"), TextRole::title, Ink::normal, Wrap::oneLine);
        for (const QString &indicator : indicators.mid(0, 5))
            items << row(Gap::sm, {icon(QStringLiteral("alt_arrow_right"), IconSize::small, riskInk),
                                   fill(text(indicator, TextRole::small, Ink::normal, Wrap::oneLine))});
    }
    if (!result.recommendations.isEmpty()) {
        items << text(QStringLiteral("Recommendations"), TextRole::title, Ink::normal, Wrap::oneLine);
        for (const QString &recommendation : result.recommendations)
            items << row(Gap::sm,
                         {icon(QStringLiteral("lightbulb"), IconSize::small, Ink::fixed(argb(Palette::pink))),
                          fill(text(recommendation, TextRole::small, Ink::normal, Wrap::oneLine))});
    }
    QWidget *content = column(Gap::md, items);
    content->setObjectName(QStringLiteral("scamResultCard"));
    GlassCard::Params params;
    params.tintColor = AppColors::withAlpha(risk, 30);
    return new GlassCard(content, params);
}

void ScamDetectionScreen::renderHistory(Column &column)
{
    column.clear();
    const auto &history = m_provider.analysisHistory();
    if (history.isEmpty()) {
        auto *empty = new StateView;
        empty->showEmpty(QStringLiteral("chart"), QStringLiteral("No History"),
                         QStringLiteral("Your scam analysis history will appear here"));
        column.add(empty);
        return;
    }
    for (const ScamAnalysisResult &result : history) {
        const QColor risk = argb(result.riskColor());
        const Ink secondLine = Ink::custom(&AppColors::text2);
        QList<Item> side{badge(result.riskLevel(), risk)};
        if (result.offline)
            side << badge(QStringLiteral("Offline analysis"), argb(Palette::pink));
        side << text(ageText(result.analyzedAt), TextRole::caption, secondLine, Wrap::oneLine);
        QWidget *content =
            row(Gap::md,
                {icon(result.isScam ? QStringLiteral("danger_triangle") : QStringLiteral("check_circle"),
                      IconSize::large, Ink::fixed(AppColors::glyphInk(risk))),
                 fill(kav::app::column(
                     Gap::xxs, {text(label(result.contentType), TextRole::strong, Ink::normal, Wrap::oneLine),
                                text(contentPreview(result), TextRole::label, secondLine, Wrap::oneLine)})),
                 kav::app::column(Gap::xs, side)});
        GlassCard::Params params;
        params.onTap = [this, result] { showDetail(result); };
        column.add(new GlassCard(content, params));
    }
    column.addStretch();
}

void ScamDetectionScreen::showDetail(const ScamAnalysisResult &result)
{
    QWidget *content = text(result.displayName.value_or(result.content), TextRole::small);
    if (auto *selectable = qobject_cast<BrandTextLabel *>(content))
        selectable->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QWidget *body = column(
        Gap::md,
        {resultCard(result),
         text(QStringLiteral("Original Content"), TextRole::title, Ink::normal, Wrap::oneLine), content});
    SheetPanelArgs args;
    args.title = label(result.contentType);
    args.body = makePageScroll(body);
    args.primaryLabel = QStringLiteral("Close");
    startDetached(
        [](QPointer<ScamDetectionScreen> self, SheetPanel *panel) -> QCoro::Task<> {
            if (self)
                co_await showAppSheet(self, panel, 0.7, QStringLiteral("scamDetailSheet"));
        }(this, new SheetPanel(args)),
        "ScamDetectionScreen.showDetail");
}

void ScamDetectionScreen::renderPatterns(Column &column)
{
    column.clear();
    const auto &patterns = m_provider.patterns();
    if (m_provider.isLoadingPatterns() || patterns.isEmpty()) {
        auto *view = new StateView;
        view->setObjectName(QStringLiteral("patternsState"));
        QPointer<ScamDetectionProvider> provider(&m_provider);
        if (m_provider.isLoadingPatterns())
            view->showLoading();
        else if (m_provider.error())
            view->showError(*m_provider.error(), [provider] {
                if (provider)
                    startDetached(provider->loadPatterns(), "ScamDetectionProvider.loadPatterns");
            });
        else
            view->showEmpty(QStringLiteral("link_round"), QStringLiteral("No Patterns"),
                            QStringLiteral("Scam patterns will be displayed here"));
        column.add(view);
        return;
    }
    for (const ScamPattern &pattern : patterns) {
        const QColor ink = patternColor(pattern.scamType);
        QList<Item> texts{text(pattern.name(), TextRole::strong, Ink::normal, Wrap::oneLine),
                          text(label(pattern.scamType), TextRole::label, Ink::fixed(ink), Wrap::oneLine),
                          text(pattern.description, TextRole::small, Ink::custom(&AppColors::text2))};
        if (!pattern.indicators.isEmpty()) {
            QList<Item> chips;
            for (const QString &indicator : pattern.indicators.mid(0, 5))
                chips << aligned(badge(indicator, mutedInk()), Qt::AlignLeft);
            texts << kav::app::column(Gap::xs, chips);
        }
        QWidget *content =
            row(Gap::md,
                {aligned(icon(patternIcon(pattern.scamType), IconSize::large, Ink::fixed(ink)), Qt::AlignTop),
                 fill(kav::app::column(Gap::xs, texts))});
        column.add(new GlassCard(content));
    }
    column.addStretch();
}

QCoro::Task<> ScamDetectionScreen::confirmClearHistory()
{
    QPointer<ScamDetectionScreen> self(this);
    QPointer<ScamDetectionProvider> provider(&m_provider);
    ConfirmSheetArgs args;
    args.title = QStringLiteral("Clear History");
    args.message = QStringLiteral("Are you sure you want to clear all analysis history?");
    args.confirmLabel = QStringLiteral("Clear");
    const bool confirmed = co_await showConfirmSheet(this, args);
    if (confirmed && provider)
        provider->clearHistory();
}

} // namespace kav::app
