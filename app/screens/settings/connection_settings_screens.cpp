// The server connection and VPN settings screens.
#include "screens/settings/settings_screen.h"

#include "core/async.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/app_sheet.h"
#include "presentation/widgets/brand_button.h"
#include "presentation/widgets/duotone_icon.h"
#include "presentation/widgets/kit.h"
#include "providers/settings_provider.h"
#include "widgets/settings/settings_widgets.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QUrl>
#include <QVBoxLayout>

namespace kav::app {

namespace {

// A text field without a frame of its own on a rounded box of the raised surface.
SurfaceBox *fieldBox(QLineEdit *field)
{
    field->setFrame(false);
    auto restyle = [field] {
        QPalette palette = field->palette();
        palette.setColor(QPalette::Base, argb(Palette::transparent));
        palette.setColor(QPalette::Text, surfaceInk());
        palette.setColor(QPalette::PlaceholderText, mutedInk());
        field->setPalette(palette);
        field->setFont(plainTextStyle(TypeSize::body, surfaceInk()).font());
    };
    followBrightness(field, restyle);
    auto *box = new SurfaceBox(field, 8, QMargins(Space::md, Space::md, Space::md, Space::md));
    box->setFill([] { return settingsRaisedSurface(); });
    return box;
}

} // namespace

// ---- ApiSettingsScreen -----------------------------------------------------------------------------

ApiSettingsScreen::ApiSettingsScreen(SettingsProvider &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("apiSettingsScreen"));
    SettingsProvider *provider = &m_settings;
    auto [content, column] = makeSettingsColumn();

    // Warning card.
    auto *warning = new QWidget;
    auto *warningRow = new QHBoxLayout(warning);
    warningRow->setContentsMargins(0, 0, 0, 0);
    warningRow->setSpacing(Space::md);
    auto *warningIcon = new DuotoneIcon(QStringLiteral("danger_triangle"), 24, AppColors::secondaryInk());
    followBrightness(warningIcon, [warningIcon] { warningIcon->setColor(AppColors::secondaryInk()); });
    warningRow->addWidget(warningIcon, 0, Qt::AlignTop);
    warningRow->addWidget(
        new StyledLabel(QStringLiteral("These settings are for advanced users. Incorrect "
                                       "configuration may cause the app to stop working."),
                        [] { return plainTextStyle(TypeSize::label, AppColors::secondaryInk()); }),
        1);
    auto *warningCard = new SurfaceBox(warning, 12, QMargins(Space::lg, Space::lg, Space::lg, Space::lg));
    warningCard->setFill([] { return AppColors::withAlpha(argb(Palette::pink), 20); });
    column->addWidget(warningCard);
    column->addSpacing(Space::xxl);

    m_custom = new SettingsSwitchTile(
        {.title = QStringLiteral("Use Custom Server"),
         .subtitle = QStringLiteral("Connect to a custom API server")},
        [this, provider](bool on) {
            startDetached(provider->updateApi(provider->apiSettings().withUseCustomServer(on)),
                          "saving the API settings");
            if (on)
                fillFields();
        });
    column->addWidget(surfaceSwitch(m_custom));
    column->addSpacing(Space::sm);

    // The two server cards, shown while the custom server is on.
    auto [cards, cardsColumn] = makeSettingsColumn();
    cardsColumn->addSpacing(Space::lg);
    m_url = new QLineEdit;
    m_url->setObjectName(QStringLiteral("serverUrlField"));
    m_url->setPlaceholderText(QStringLiteral("https://api.example.com"));
    auto [urlBox, urlColumn] = makeSettingsColumn();
    urlColumn->addWidget(fieldBox(m_url));
    m_urlProblem =
        new StyledLabel(QString(), [] { return plainTextStyle(TypeSize::label, AppColors::errorInk()); });
    m_urlProblem->setObjectName(QStringLiteral("serverUrlProblem"));
    m_urlProblem->setContentsMargins(Space::xxs, Space::sm, Space::xxs, 0);
    m_urlProblem->hide();
    urlColumn->addWidget(m_urlProblem);
    cardsColumn->addWidget(makeCaptionedCard(QStringLiteral("Server URL"), urlBox));
    cardsColumn->addSpacing(Space::xxl);
    m_apiKey = new QLineEdit;
    m_apiKey->setObjectName(QStringLiteral("apiKeyField"));
    m_apiKey->setEchoMode(QLineEdit::Password);
    m_apiKey->setPlaceholderText(QStringLiteral("Enter API key"));
    cardsColumn->addWidget(makeCaptionedCard(QStringLiteral("API Key"), fieldBox(m_apiKey)));
    m_serverCards = cards;
    column->addWidget(m_serverCards);
    connect(m_url, &QLineEdit::textEdited, this, &ApiSettingsScreen::urlEdited);
    connect(m_apiKey, &QLineEdit::textEdited, this, [provider](const QString &text) {
        startDetached(provider->updateApi(provider->apiSettings().withApiKey(text)),
                      "saving the API settings");
    });

    column->addSpacing(Space::lg);
    m_webSocket = new SettingsSwitchTile(
        {.title = QStringLiteral("WebSocket Connection"),
         .subtitle = QStringLiteral("Enable real-time updates")},
        [provider](bool on) {
            startDetached(provider->updateApi(provider->apiSettings().withEnableWebSocket(on)),
                          "saving the API settings");
        });
    column->addWidget(surfaceSwitch(m_webSocket));
    column->addSpacing(Space::xxl);

    m_timeout = new SettingsDropDown;
    m_timeout->setObjectName(QStringLiteral("connectionTimeout"));
    m_timeout->addItem(QStringLiteral("15 seconds"), 15);
    m_timeout->addItem(QStringLiteral("30 seconds"), 30);
    m_timeout->addItem(QStringLiteral("60 seconds"), 60);
    connect(m_timeout, &QComboBox::activated, this, [provider, box = m_timeout](int index) {
        const int seconds = box->itemData(index).toInt();
        startDetached(provider->updateApi(provider->apiSettings().withConnectionTimeout(seconds)),
                      "saving the API settings");
    });
    column->addWidget(makeCaptionedCard(QStringLiteral("Connection Timeout"), m_timeout));
    column->addSpacing(Space::xxl);

    m_test = new BrandButton(
        QStringLiteral("Test Connection"),
        [this] { startDetached(testConnection(), "testing the connection"); }, BrandButtonVariant::primary,
        true);
    m_test->setObjectName(QStringLiteral("testConnectionButton"));
    m_test->setIcon(QStringLiteral("wi_fi_router"));
    column->addWidget(m_test);

    placeSettingsPage(this, QStringLiteral("API Configuration"), content);
    fillFields();
    refresh();
    connect(&m_settings, &SettingsProvider::changed, this, [this] { refresh(); });
}

QString ApiSettingsScreen::urlProblemText() const
{
    return m_urlProblem->isHidden() ? QString() : m_urlProblem->text();
}

void ApiSettingsScreen::refresh()
{
    const ApiSettings &s = m_settings.apiSettings();
    m_custom->setValue(s.useCustomServer());
    m_webSocket->setValue(s.enableWebSocket());
    m_serverCards->setVisible(s.useCustomServer());
    const int index = m_timeout->findData(s.connectionTimeout());
    if (m_timeout->currentIndex() != index)
        m_timeout->setCurrentIndex(index);
}

// The fields show the stored values when they appear; afterwards they keep what the user typed, so a
// field the user has emptied stays empty.
void ApiSettingsScreen::fillFields()
{
    const ApiSettings &s = m_settings.apiSettings();
    if (m_url->text().isEmpty()) {
        m_url->setText(s.serverUrl());
        const QString problem =
            s.serverUrl().isEmpty() ? QString() : SettingsProvider::serverUrlProblem(s.serverUrl());
        m_urlProblem->setText(problem);
        m_urlProblem->setVisible(!problem.isEmpty());
    }
    if (m_apiKey->text().isEmpty() && s.apiKey())
        m_apiKey->setText(*s.apiKey());
}

// An accepted address is stored as typed; a refused one is not stored and the reason is shown. An
// emptied field is stored empty, which leaves the application on the build's server.
void ApiSettingsScreen::urlEdited(const QString &text)
{
    const QString problem = text.trimmed().isEmpty() ? QString() : SettingsProvider::serverUrlProblem(text);
    m_urlProblem->setText(problem);
    m_urlProblem->setVisible(!problem.isEmpty());
    if (problem.isEmpty())
        startDetached(m_settings.updateApi(m_settings.apiSettings().withServerUrl(text)),
                      "saving the API settings");
}

QCoro::Task<> ApiSettingsScreen::testConnection()
{
    QPointer<ApiSettingsScreen> self(this);
    showSnackBar(this, QStringLiteral("Testing connection..."));
    const bool ok = co_await m_settings.testBackendConnection();
    if (!self)
        co_return;
    if (ok)
        showResultSnackBar(self, QStringLiteral("Connection successful!"), argb(Palette::lime));
    else
        showResultSnackBar(self, QStringLiteral("Connection failed"), argb(Palette::coralRed));
}

// ---- VpnSettingsScreen -----------------------------------------------------------------------------

VpnSettingsScreen::VpnSettingsScreen(QWidget *parent)
    : VpnSettingsScreen(NexwalHandoffController::defaultLaunch(), NexwalHandoffController::defaultCanLaunch(),
                        parent)
{
}

VpnSettingsScreen::VpnSettingsScreen(NexwalHandoffController::LaunchFunction launch,
                                     NexwalHandoffController::CanLaunchFunction canLaunch, QWidget *parent)
    : QWidget(parent), m_launch(std::move(launch)), m_canLaunch(std::move(canLaunch))
{
    setObjectName(QStringLiteral("vpnSettingsScreen"));
    auto [inner, column] = makeSettingsColumn();
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(Space::sm + Space::xxs);
    auto *lockIcon = new DuotoneIcon(QStringLiteral("shield_network"), 22, surfaceInk());
    followBrightness(lockIcon, [lockIcon] { lockIcon->setColor(surfaceInk()); });
    titleRow->addWidget(lockIcon, 0, Qt::AlignVCenter);
    titleRow->addWidget(
        new StyledLabel(QStringLiteral("VPN by Nexwal"),
                        [] { return plainTextStyle(TypeSize::bodyLarge, surfaceInk(), 600); }),
        1);
    column->addLayout(titleRow);
    column->addSpacing(Space::sm);
    column->addWidget(
        new StyledLabel(QStringLiteral("Kavandor uses the Nexwal app for the VPN tunnel. Open Nexwal to "
                                       "connect \u2014 or download it if you don't have it yet."),
                        [] {
                            TextStyle style = plainTextStyle(TypeSize::small, mutedInk());
                            style.lineHeight = 1.4;
                            return style;
                        }));
    column->addSpacing(Space::md + Space::xxs);
    m_open = new BrandButton(
        QStringLiteral("Open Nexwal"), [this] { startDetached(openNexwal(), "opening Nexwal"); },
        BrandButtonVariant::primary, true);
    m_open->setObjectName(QStringLiteral("openNexwalButton"));
    m_open->setIcon(QStringLiteral("square_arrow_right_up"));
    column->addWidget(m_open);

    auto *card = new SurfaceBox(inner, 16, QMargins(Space::lg, Space::lg, Space::lg, Space::lg));
    card->setObjectName(QStringLiteral("nexwalHandoffCard"));
    auto [content, contentColumn] = makeSettingsColumn();
    contentColumn->addWidget(card);
    placeSettingsPage(this, QStringLiteral("VPN Settings"), content);
}

QCoro::Task<> VpnSettingsScreen::openNexwal()
{
    // The controller belongs to this hand-off alone, so leaving the screen does not cut it short.
    auto controller = std::make_shared<NexwalHandoffController>(m_launch, m_canLaunch);
    QPointer<VpnSettingsScreen> self(this);
    bool failed = false;
    QObject::connect(controller->statusStream(), &VpnStatusStream::status, controller->statusStream(),
                     [&failed](VpnStatus status) { failed = failed || status == VpnStatus::error; });
    co_await controller->connect();
    controller->dispose();
    if (failed && self) {
        showSnackBar(self,
                     QStringLiteral("Couldn't open ") + NexwalHandoffController::downloadPage().toString());
    }
}

} // namespace kav::app
