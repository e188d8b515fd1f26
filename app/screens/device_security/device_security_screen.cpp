#include "screens/device_security/device_security_screen.h"

#include "core/clock.h"
#include "presentation/kit/state_view.h"
#include "presentation/kit/tint_button.h"
#include "presentation/navigation/app_sheet.h"
#include "presentation/navigation/navigator.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/confirm_sheet.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "presentation/widgets/sheet_panel.h"
#include "presentation/widgets/spinner.h"
#include "presentation/widgets/victim_safety_notice.h"
#include "providers/device_security_provider.h"
#include "providers/provider_registry.h"
#include "widgets/registry_bound_page.h"
#include "widgets/settings/settings_widgets.h"

#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QTimer>

namespace kav::app {

namespace {

QColor lime()
{
    return argb(Palette::lime);
}
QColor red()
{
    return argb(Palette::coralRed);
}
QColor deepRed()
{
    return argb(Palette::deepRed);
}
QColor pink()
{
    return argb(Palette::pink);
}
QColor lavender()
{
    return argb(Palette::lilac);
}

QString ago(const QDateTime &time)
{
    return relativeAgo(time, Clock::instance().now());
}

QColor statusColour(CommandStatus status)
{
    switch (status) {
    case CommandStatus::executed:
        return lime();
    case CommandStatus::failed:
    case CommandStatus::expired:
        return red();
    case CommandStatus::pending:
        break;
    }
    return pink();
}

QColor severityColour(const QString &severity)
{
    if (severity == u"critical")
        return deepRed();
    if (severity == u"high")
        return red();
    return pink();
}

QColor riskColour(const QString &risk)
{
    if (risk == u"critical")
        return deepRed();
    if (risk == u"high")
        return red();
    if (risk == u"medium")
        return pink();
    return lime();
}

// A photo from a data URL, clipped to rounded corners, as wide as it is given.
class SelfieImage : public QWidget {
public:
    explicit SelfieImage(QImage image) : m_image(std::move(image))
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return m_image.width() > 0 ? width * m_image.height() / m_image.width() : 0;
    }
    QSize sizeHint() const override { return {px(Gap::xxxl) * 4, heightForWidth(px(Gap::xxxl) * 4)}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(rect(), px(Gap::sm), px(Gap::sm));
        painter.setClipPath(clip);
        painter.drawImage(rect(), m_image);
    }

private:
    QImage m_image;
};

} // namespace

DeviceSecurityScreen::DeviceSecurityScreen(DeviceSecurityProvider &provider, QWidget *parent)
    : FeatureScreen(QStringLiteral("DeviceSecurityScreen"), parent), m_provider(provider)
{
    GlassTabPage::Options options;
    options.searchHint = QStringLiteral("Search...");
    QPointer<DeviceSecurityScreen> self(this);
    QWidget *recover = iconButton(
        QStringLiteral("check_circle"), QStringLiteral("Mark as recovered"),
        [self] {
            if (self)
                self->run([](DeviceSecurityProvider &p) { return p.markAsRecovered(); },
                          "DeviceSecurityProvider.markAsRecovered");
        },
        IconSize::medium, Ink::accent);
    recover->setObjectName(QStringLiteral("markRecovered"));
    m_recover = recover;
    options.actions = {new QuickExitAction, recover};
    setUpTabs(QStringLiteral("Device Security"),
              {{QStringLiteral("Status"), QStringLiteral("shield")},
               {QStringLiteral("Anti-Theft"), QStringLiteral("smartphone")},
               {QStringLiteral("Location"), QStringLiteral("settings")},
               {QStringLiteral("SIM"), QStringLiteral("chart")}},
              true, std::move(options));
    watch(m_provider);
    refresh();
    startProvider(m_provider, &DeviceSecurityProvider::init, "DeviceSecurityProvider.init");
}

QWidget *DeviceSecurityScreen::createPage()
{
    return new RegistryBoundPage(QStringLiteral("DeviceSecurityScreen"),
                                 [](ProviderRegistry &registry) -> QWidget * {
                                     return new DeviceSecurityScreen(registry.get<DeviceSecurityProvider>());
                                 });
}

void DeviceSecurityScreen::run(std::function<QCoro::Task<>(DeviceSecurityProvider &)> action,
                               const char *what)
{
    act(m_provider, std::move(action), what);
}

void DeviceSecurityScreen::change(std::function<void(AntiTheftSettings &)> edit)
{
    AntiTheftSettings settings = m_provider.settings();
    edit(settings);
    run([settings](DeviceSecurityProvider &p) { return p.updateSettings(settings); },
        "DeviceSecurityProvider.updateSettings");
}

void DeviceSecurityScreen::render()
{
    const DeviceSecurityStatus &status = m_provider.status();
    if (m_recover)
        setShown(m_recover, status.isLost || status.isStolen);
    if (m_provider.isLoading()) {
        for (int i = 0; i < 4; ++i) {
            tab(i).clear();
            auto *loading = new StateView;
            loading->showLoading();
            tab(i).add(loading);
        }
        return;
    }
    renderStatus(tab(0));
    renderAntiTheft(tab(1));
    renderLocation(tab(2));
    renderSim(tab(3));
}

// ---- Status tab ------------------------------------------------------------------------------------

QWidget *DeviceSecurityScreen::statusCard()
{
    const DeviceSecurityStatus &status = m_provider.status();
    QString iconName = QStringLiteral("check_circle");
    QString title = QStringLiteral("Device Secure");
    QColor tint = lime();
    Ink ink = Ink::accent;
    if (status.isStolen) {
        iconName = QStringLiteral("danger_circle");
        title = QStringLiteral("Device Reported Stolen");
        tint = red();
        ink = Ink::danger;
    } else if (status.isLost) {
        iconName = QStringLiteral("object_scan");
        title = QStringLiteral("Device Marked Lost");
        tint = pink();
        ink = Ink::secondary;
    }
    QList<Item> lines{text(title, TextRole::title, ink)};
    if (status.lastSeen)
        lines << text(QStringLiteral("Last seen ") + ago(*status.lastSeen), TextRole::small, Ink::muted);
    QList<Item> items{
        row(Gap::md, {iconTile(iconName, tint, IconSize::xlarge), fill(column(Gap::xxs, lines))})};
    if (!status.isLost && !status.isStolen) {
        QPointer<DeviceSecurityScreen> self(this);
        TintButton *lost = tintButton(QStringLiteral("Mark Lost"), QStringLiteral("object_scan"),
                                      Ink::secondary, false, [self] {
                                          if (self)
                                              self->showMarkDialog(false);
                                      });
        TintButton *stolen = tintButton(QStringLiteral("Mark Stolen"), QStringLiteral("danger_circle"),
                                        Ink::danger, false, [self] {
                                            if (self)
                                                self->showMarkDialog(true);
                                        });
        lost->setObjectName(QStringLiteral("markLost"));
        stolen->setObjectName(QStringLiteral("markStolen"));
        items << row(Gap::md, {fill(lost), fill(stolen)});
    }
    return card(column(Gap::md, items), Gap::lg, {}, tint);
}

QWidget *DeviceSecurityScreen::agentCard()
{
    const bool running = m_provider.agentRunning();
    QList<Item> head{iconTile(QStringLiteral("shield"), running ? lime() : pink())};
    QList<Item> lines{
        text(running ? QStringLiteral("Anti-Theft Agent Active") : QStringLiteral("Anti-Theft Agent Stopped"),
             TextRole::title, running ? Ink::accent : Ink::secondary)};
    if (const auto polled = m_provider.agentLastPollAt())
        lines << text(QStringLiteral("Last check ") + ago(*polled), TextRole::small, Ink::muted);
    head << fill(column(Gap::xxs, lines));
    if (const int pending = m_provider.status().pendingCommands; pending > 0)
        head << badge(QStringLiteral("%1 pending").arg(pending), pink());
    QList<Item> items{row(Gap::md, head)};
    // The agent's own status lines (what its last cycle did with location, SIM and background polling,
    // and why a poll failed) are diagnostics: they open in a sheet rather than fill the page.
    if (!agentLines().isEmpty()) {
        QPointer<DeviceSecurityScreen> self(this);
        QWidget *details = linkButton(QStringLiteral("Agent Details"), [self] {
            if (self)
                self->showAgentDetails();
        });
        details->setObjectName(QStringLiteral("agentDetails"));
        items << aligned(details, Qt::AlignLeft);
    }
    return card(column(Gap::sm, items));
}

QList<std::pair<QString, QString>> DeviceSecurityScreen::agentLines() const
{
    QList<std::pair<QString, QString>> lines;
    const std::pair<QString, std::optional<QString>> rows[] = {
        {QStringLiteral("Location"), m_provider.agentLocationStatus()},
        {QStringLiteral("SIM"), m_provider.agentSimStatus()},
        {QStringLiteral("Background"), m_provider.agentBackgroundStatus()},
        {QStringLiteral("Agent error"), m_provider.agentLastError()}};
    for (const auto &[label, value] : rows)
        if (value)
            lines << std::pair{label, *value};
    return lines;
}

void DeviceSecurityScreen::showAgentDetails()
{
    QList<Item> items;
    for (const auto &[label, value] : agentLines())
        items << column(Gap::xxs, {text(label, TextRole::label, Ink::muted, Wrap::oneLine),
                                   text(value, TextRole::small)});
    SheetPanelArgs args;
    args.title = QStringLiteral("Anti-Theft Agent");
    args.body = column(Gap::md, items);
    args.primaryLabel = QStringLiteral("Close");
    startDetached(
        [](QPointer<DeviceSecurityScreen> self, QWidget *panel) -> QCoro::Task<> {
            co_await showAppDialog(self, panel, QStringLiteral("deviceAgentDetails"));
        }(QPointer<DeviceSecurityScreen>(this), new SheetPanel(std::move(args))),
        "DeviceSecurityScreen.showAgentDetails");
}

QWidget *DeviceSecurityScreen::scoreCard()
{
    const std::optional<int> score = m_provider.status().securityScore;
    const ScoreBand band = scoreBand(score);
    Ink ink = Ink::muted;
    if (band == ScoreBand::poor)
        ink = Ink::danger;
    else if (band == ScoreBand::fair)
        ink = Ink::secondary;
    else if (band == ScoreBand::good)
        ink = Ink::accent;
    QPointer<DeviceSecurityScreen> self(this);
    QWidget *scan = linkButton(QStringLiteral("Scan"), [self] {
        if (self)
            self->run([](DeviceSecurityProvider &p) -> QCoro::Task<> { co_await p.auditVulnerabilities(); },
                      "DeviceSecurityProvider.auditVulnerabilities");
    });
    scan->setObjectName(QStringLiteral("auditScan"));
    return card(
        column(Gap::md,
               {row(Gap::lg, {text(score ? QString::number(*score) : QStringLiteral("—"), TextRole::display,
                                   ink, Wrap::oneLine),
                              fill(column(Gap::xxs, {text(QStringLiteral("Security Score"), TextRole::title),
                                                     text(scoreBandLine(band), TextRole::small, ink)})),
                              scan}),
                progressBar(score ? std::clamp(*score, 0, 100) / 100.0 : 0.0, ink)}));
}

QWidget *DeviceSecurityScreen::quickActions()
{
    const bool locating = m_provider.isLocating();
    const bool sending = m_provider.isSendingCommand();
    QPointer<DeviceSecurityScreen> self(this);
    struct Tile {
        const char *label;
        const char *icon;
        QColor colour;
        bool busy;
        std::function<void()> tap;
    };
    const Tile tiles[] = {
        {"Locate", "map_point", AppColors::accentInk(), locating,
         [self] {
             if (self)
                 self->run([](DeviceSecurityProvider &p) -> QCoro::Task<> { co_await p.locateDevice(); },
                           "DeviceSecurityProvider.locateDevice");
         }},
        {"Lock", "lock", lavender(), sending,
         [self] {
             if (self)
                 self->showLockDialog();
         }},
        {"Ring", "bell", AppColors::secondaryInk(), sending,
         [self] {
             if (self)
                 self->run([](DeviceSecurityProvider &p) -> QCoro::Task<> { co_await p.ringDevice(); },
                           "DeviceSecurityProvider.ringDevice");
         }},
        {"Wipe", "trash_bin_trash", AppColors::errorInk(), sending,
         [self] {
             if (self)
                 self->showWipeDialog();
         }},
    };
    QList<Item> items;
    for (const Tile &tile : tiles) {
        const QString label = QString::fromLatin1(tile.label);
        QWidget *glyph = tile.busy
                             ? static_cast<QWidget *>(new Spinner(iconPx(IconSize::medium), 2, tile.colour))
                             : icon(QString::fromLatin1(tile.icon), IconSize::large, Ink::fixed(tile.colour));
        GlassCard *box = card(
            column(Gap::xs,
                   {aligned(glyph, Qt::AlignHCenter),
                    aligned(text(label, TextRole::label, Ink::normal, Wrap::oneLine), Qt::AlignHCenter)}),
            Gap::md, tile.busy ? std::function<void()>() : tile.tap);
        box->setObjectName(QStringLiteral("action") + label);
        box->setAccessibleName(label);
        items << fill(box);
    }
    return row(Gap::sm, items);
}

void DeviceSecurityScreen::renderStatus(Column &column)
{
    column.clear();
    column.add(statusCard());
    if (const auto error = m_provider.error()) {
        QPointer<DeviceSecurityProvider> provider(&m_provider);
        QWidget *close = iconButton(QStringLiteral("close_circle"), QStringLiteral("Dismiss"), [provider] {
            if (provider)
                provider->clearError();
        });
        close->setObjectName(QStringLiteral("dismissError"));
        column.add(card(
            row(Gap::md,
                {aligned(icon(QStringLiteral("danger_circle"), IconSize::medium, Ink::danger), Qt::AlignTop),
                 fill(text(*error, TextRole::small)), aligned(close, Qt::AlignTop)}),
            Gap::lg, {}, red()));
    }
    if (const auto notice = m_provider.notice())
        column.add(
            card(row(Gap::md, {aligned(icon(QStringLiteral("clock_circle"), IconSize::medium, Ink::secondary),
                                       Qt::AlignTop),
                               fill(text(*notice, TextRole::small))})));
    if (const auto message = m_provider.agentDisplayMessage()) {
        QList<Item> items{
            row(Gap::sm, {icon(QStringLiteral("chat_dots"), IconSize::medium, Ink::accent),
                          fill(text(message->title, TextRole::strong, Ink::normal, Wrap::oneLine)),
                          text(ago(message->receivedAt), TextRole::caption, Ink::muted, Wrap::oneLine)})};
        if (!message->message.isEmpty())
            items << text(message->message, TextRole::small);
        column.add(card(kav::app::column(Gap::sm, items), Gap::lg, {}, lime()));
    }
    column.add(agentCard());
    column.add(scoreCard());
    column.add(text(QStringLiteral("Quick Actions"), TextRole::heading));
    column.add(quickActions());

    const QList<IssuedCommand> issued = m_provider.issuedCommands();
    if (!issued.isEmpty()) {
        column.add(text(QStringLiteral("Recent Commands"), TextRole::heading));
        for (const IssuedCommand &command : issued.mid(0, 5)) {
            const QColor colour = statusColour(command.status);
            QList<Item> lines{text(deviceCommandLabel(command.command), TextRole::strong)};
            if (command.detail && !command.detail->isEmpty())
                lines << text(*command.detail, TextRole::label, Ink::muted);
            lines << text(ago(command.issuedAt), TextRole::caption, Ink::faint);
            column.add(card(row(Gap::md, {iconTile(QStringLiteral("bolt_circle"), colour, IconSize::medium),
                                          fill(kav::app::column(Gap::xxs, lines)),
                                          badge(commandStatusLabel(command.status), colour)})));
        }
    }

    const QList<OSVulnerability> &vulnerabilities = m_provider.status().vulnerabilities;
    if (!vulnerabilities.isEmpty()) {
        column.add(row(Gap::sm, {fill(text(QStringLiteral("OS Vulnerabilities"), TextRole::heading)),
                                 badge(QStringLiteral("%1 found").arg(vulnerabilities.size()), red())}));
        for (const OSVulnerability &v : vulnerabilities) {
            const QColor colour = severityColour(v.severity);
            QList<Item> facts;
            if (v.isExploited)
                facts << badge(QStringLiteral("EXPLOITED IN THE WILD"), red());
            facts << fill(text(
                QStringLiteral("Affects %1 · CVSS %2").arg(v.affectedVersions).arg(v.cvssScore, 0, 'f', 1),
                TextRole::caption, Ink::muted, Wrap::oneLine));
            QList<Item> items{
                row(Gap::md, {iconTile(QStringLiteral("bug"), colour, IconSize::medium),
                              fill(kav::app::column(
                                  Gap::none, {text(v.id, TextRole::strong), text(v.title, TextRole::label)})),
                              badge(v.severity.toUpper(), colour)}),
                text(v.description, TextRole::small, Ink::muted), row(Gap::sm, facts)};
            if (v.patchedIn)
                items << row(Gap::xs, {icon(QStringLiteral("refresh"), IconSize::small, Ink::secondary),
                                       fill(text(QStringLiteral("Fixed in ") + *v.patchedIn,
                                                 TextRole::caption, Ink::secondary))});
            column.add(card(kav::app::column(Gap::sm, items)));
        }
    }
    column.addStretch();
}

// ---- Anti-Theft tab --------------------------------------------------------------------------------

QWidget *DeviceSecurityScreen::settingsTile(const QString &title, const QString &subtitle,
                                            const QString &iconName, const QColor &colour, bool value,
                                            std::function<void(bool)> onChange)
{
    auto *toggle = new SettingsSwitch;
    toggle->setCheckable(true);
    toggle->setChecked(value);
    if (colour != lime()) // a lime thumb would vanish on the lime track
        toggle->setWarningThumb(colour);
    toggle->setAccessibleName(title);
    toggle->setObjectName(QStringLiteral("switch") + QString(title).remove(u' '));
    connect(toggle, &SettingsSwitch::toggled, this,
            [onChange = std::move(onChange)](bool on) { onChange(on); });
    return card(
        row(Gap::md, {iconTile(iconName, colour, IconSize::medium),
                      fill(kav::app::column(Gap::none, {text(title, TextRole::strong),
                                                        text(subtitle, TextRole::label, Ink::muted)})),
                      toggle}),
        Gap::md);
}

void DeviceSecurityScreen::renderAntiTheft(Column &column)
{
    column.clear();
    const AntiTheftSettings &s = m_provider.settings();
    column.add(text(QStringLiteral("Anti-Theft Settings"), TextRole::heading));
    QPointer<DeviceSecurityScreen> self(this);
    const auto set = [self](void (*apply)(AntiTheftSettings &, bool)) {
        return [self, apply](bool on) {
            if (self)
                self->change([apply, on](AntiTheftSettings &settings) { apply(settings, on); });
        };
    };
    column.add(settingsTile(QStringLiteral("Remote Locate"), QStringLiteral("Allow remote location tracking"),
                            QStringLiteral("map_point"), lime(), s.locateEnabled,
                            set([](AntiTheftSettings &x, bool on) { x.locateEnabled = on; })));
    column.add(settingsTile(QStringLiteral("Remote Lock"), QStringLiteral("Allow remote device locking"),
                            QStringLiteral("lock"), lavender(), s.lockEnabled,
                            set([](AntiTheftSettings &x, bool on) { x.lockEnabled = on; })));
    column.add(settingsTile(QStringLiteral("Remote Ring"), QStringLiteral("Allow remote sound alarm"),
                            QStringLiteral("bell"), pink(), s.ringEnabled,
                            set([](AntiTheftSettings &x, bool on) { x.ringEnabled = on; })));
    column.add(settingsTile(QStringLiteral("Remote Wipe"),
                            QStringLiteral("Allow remote data erasure (dangerous)"),
                            QStringLiteral("trash_bin_trash"), red(), s.wipeEnabled, [self](bool on) {
                                if (!self)
                                    return;
                                if (on)
                                    self->showEnableWipeDialog();
                                else
                                    self->change([](AntiTheftSettings &x) { x.wipeEnabled = false; });
                            }));
    column.add(settingsTile(QStringLiteral("SIM Monitoring"),
                            QStringLiteral("Alert when SIM card is changed"), QStringLiteral("sim_card"),
                            pink(), s.simMonitoringEnabled,
                            set([](AntiTheftSettings &x, bool on) { x.simMonitoringEnabled = on; })));
    column.add(settingsTile(QStringLiteral("Thief Selfie"),
                            QStringLiteral("Take photo after failed unlock attempts"),
                            QStringLiteral("object_scan"), deepRed(), s.thiefSelfieEnabled,
                            set([](AntiTheftSettings &x, bool on) { x.thiefSelfieEnabled = on; })));

    auto *slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QStringLiteral("attemptsSlider"));
    slider->setAccessibleName(QStringLiteral("Failed Unlock Attempts Before Action"));
    slider->setRange(3, 10);
    slider->setValue(std::clamp(s.maxUnlockAttempts, 3, 10));
    slider->setFocusPolicy(Qt::StrongFocus);
    connect(slider, &QSlider::valueChanged, this, [self](int value) {
        if (self)
            self->change([value](AntiTheftSettings &x) { x.maxUnlockAttempts = value; });
    });
    column.add(card(kav::app::column(
        Gap::sm, {text(QStringLiteral("Failed Unlock Attempts Before Action"), TextRole::strong),
                  row(Gap::md, {fill(slider), text(QString::number(s.maxUnlockAttempts), TextRole::title,
                                                   Ink::accent, Wrap::oneLine)})})));

    const QList<ThiefSelfie> selfies = m_provider.thiefSelfies();
    if (!selfies.isEmpty()) {
        column.add(text(QStringLiteral("Captured Photos"), TextRole::heading));
        QWidget *view = linkButton(QStringLiteral("View"), [self] {
            if (self)
                self->showSelfiesDialog();
        });
        view->setObjectName(QStringLiteral("viewPhotos"));
        column.add(card(row(Gap::md, {icon(QStringLiteral("camera"), IconSize::medium, Ink::danger),
                                      fill(text(QStringLiteral("%1 photos captured").arg(selfies.size()),
                                                TextRole::strong)),
                                      view}),
                        Gap::lg, {}, red()));
    } else if (s.thiefSelfieEnabled) {
        column.add(text(QStringLiteral("Captured Photos"), TextRole::heading));
        column.add(card(
            row(Gap::md, {aligned(icon(QStringLiteral("camera"), IconSize::medium, Ink::muted), Qt::AlignTop),
                          fill(text(QStringLiteral("No selfies captured. A photo is taken after repeated "
                                                   "failed unlock attempts and will appear here."),
                                    TextRole::small, Ink::muted))})));
    }
    column.addStretch();
}

// ---- Location tab ----------------------------------------------------------------------------------

QWidget *DeviceSecurityScreen::locationCard(const DeviceLocation &location, bool current)
{
    QList<Item> facts{icon(QStringLiteral("clock_circle"), IconSize::small, Ink::muted),
                      text(ago(location.timestamp), TextRole::caption, Ink::muted, Wrap::oneLine)};
    if (location.accuracyMeters)
        facts << icon(QStringLiteral("map_point"), IconSize::small, Ink::muted)
              << text(locationAccuracyText(*location.accuracyMeters), TextRole::caption, Ink::muted,
                      Wrap::oneLine);
    facts << stretch();
    QList<Item> head{iconTile(QStringLiteral("map_point"), current ? lime() : mutedInk(), IconSize::medium),
                     fill(column(Gap::xxs, {text(location.address.value_or(QStringLiteral("Unknown Address")),
                                                 TextRole::strong),
                                            text(coordinatesText(location.latitude, location.longitude),
                                                 TextRole::mono, Ink::muted, Wrap::oneLine),
                                            row(Gap::xs, facts)}))};
    if (current)
        head << aligned(badge(QStringLiteral("Latest"), lime()), Qt::AlignTop);
    return card(row(Gap::md, head), Gap::lg, {}, current ? lime() : QColor());
}

void DeviceSecurityScreen::renderLocation(Column &column)
{
    column.clear();
    if (const auto &last = m_provider.status().lastKnownLocation) {
        column.add(text(QStringLiteral("Last Known Location"), TextRole::heading));
        column.add(locationCard(*last, true));
    }
    const bool locating = m_provider.isLocating();
    QPointer<DeviceSecurityScreen> self(this);
    TintButton *locate = filledButton(
        locating ? QStringLiteral("Locating...") : QStringLiteral("Locate Now"),
        [self] {
            if (self && !self->m_provider.isLocating())
                self->run([](DeviceSecurityProvider &p) -> QCoro::Task<> { co_await p.locateDevice(); },
                          "DeviceSecurityProvider.locateDevice");
        },
        Ink::fixed(lime()), Ink::fixed(argb(Palette::nearBlack)), TextRole::strong, true);
    locate->setObjectName(QStringLiteral("locateNow"));
    locate->setLeadingIcon(QStringLiteral("map_point"));
    locate->setEnabled(!locating);
    column.add(locate);
    const QList<DeviceLocation> history = m_provider.locationHistory();
    if (!history.isEmpty()) {
        column.add(text(QStringLiteral("Location History"), TextRole::heading));
        for (const DeviceLocation &location : history.mid(0, 10))
            column.add(locationCard(location, false));
    }
    column.addStretch();
}

// ---- SIM tab ---------------------------------------------------------------------------------------

QWidget *DeviceSecurityScreen::simCard(const SIMInfo &sim)
{
    const bool lit = sim.isTrusted || sim.isActive;
    QList<Item> lines{text(sim.carrier.value_or(QStringLiteral("Unknown Carrier")), TextRole::strong),
                      text(sim.iccid, TextRole::mono, Ink::muted, Wrap::oneLine)};
    if (sim.phoneNumber)
        lines << text(*sim.phoneNumber, TextRole::label, Ink::muted);
    QWidget *trailing = nullptr;
    if (sim.isTrusted) {
        trailing = badge(QStringLiteral("Trusted"), lime());
    } else {
        QPointer<DeviceSecurityScreen> self(this);
        const QString iccid = sim.iccid;
        trailing = linkButton(QStringLiteral("Trust"), [self, iccid] {
            if (self)
                self->run([iccid](DeviceSecurityProvider &p) { return p.addTrustedSIM(iccid); },
                          "DeviceSecurityProvider.addTrustedSIM");
        });
        trailing->setObjectName(QStringLiteral("trust_") + sim.iccid);
    }
    return card(
        row(Gap::md, {iconTile(QStringLiteral("sim_card"), lit ? lime() : mutedInk(), IconSize::medium),
                      fill(column(Gap::xxs, lines)), trailing}),
        Gap::lg, {}, sim.isTrusted ? lime() : QColor());
}

QWidget *DeviceSecurityScreen::simEventCard(const SIMChangeEvent &event)
{
    const QColor colour = riskColour(event.riskLevel);
    const bool tinted = event.riskLevel == u"critical" || event.riskLevel == u"high";
    return card(
        row(Gap::md, {iconTile(QStringLiteral("sim_card"), colour, IconSize::medium),
                      fill(column(Gap::xxs, {text(event.description(), TextRole::strong),
                                             text(ago(event.detectedAt), TextRole::caption, Ink::muted)})),
                      badge(event.riskLevel.toUpper(), colour)}),
        Gap::lg, {}, tinted ? colour : QColor());
}

void DeviceSecurityScreen::renderSim(Column &column)
{
    column.clear();
    if (const auto status = m_provider.agentSimStatus())
        column.add(card(row(
            Gap::md, {aligned(icon(QStringLiteral("sim_card"), IconSize::medium, Ink::accent), Qt::AlignTop),
                      fill(text(*status, TextRole::small))})));
    const QList<SIMInfo> sims = m_provider.currentSims();
    const QList<SIMChangeEvent> events = m_provider.simEvents();
    if (!sims.isEmpty()) {
        column.add(text(QStringLiteral("Current SIM Cards"), TextRole::heading));
        column.add(
            text(QStringLiteral("Android does not expose real ICCIDs to apps — entries marked \"sub:\" are "
                                "stable subscription fingerprints used for change detection."),
                 TextRole::caption, Ink::muted));
        for (const SIMInfo &sim : sims)
            column.add(simCard(sim));
    }
    if (!events.isEmpty()) {
        column.add(text(QStringLiteral("SIM Change Events"), TextRole::heading));
        for (const SIMChangeEvent &event : events)
            column.add(simEventCard(event));
    }
    if (sims.isEmpty() && events.isEmpty()) {
        auto *empty = new StateView;
        empty->showEmpty(
            QStringLiteral("sim_card"), QStringLiteral("No SIM Data"),
            QStringLiteral("SIM card information will appear here once the agent has reported it"));
        column.add(empty);
    }
    column.addStretch();
}

// ---- Dialogs ---------------------------------------------------------------------------------------

void DeviceSecurityScreen::showMarkDialog(bool stolen)
{
    ConfirmSheetArgs args;
    args.title = stolen ? QStringLiteral("Mark as Stolen") : QStringLiteral("Mark as Lost");
    args.message =
        stolen ? QStringLiteral("This will activate all anti-theft features and enable continuous tracking.")
               : QStringLiteral("This will enable tracking features and help locate your device.");
    args.confirmLabel = stolen ? QStringLiteral("Mark Stolen") : QStringLiteral("Mark Lost");
    args.destructive = stolen;
    startDetached(
        [](QPointer<DeviceSecurityScreen> self, ConfirmSheetArgs args, bool stolen) -> QCoro::Task<> {
            if (!self)
                co_return;
            const bool confirmed = co_await showConfirmSheet(self, args);
            if (!confirmed || !self)
                co_return;
            if (stolen)
                self->run([](DeviceSecurityProvider &p) { return p.markAsStolen(); },
                          "DeviceSecurityProvider.markAsStolen");
            else
                self->run([](DeviceSecurityProvider &p) { return p.markAsLost(); },
                          "DeviceSecurityProvider.markAsLost");
        }(QPointer<DeviceSecurityScreen>(this), args, stolen),
        "DeviceSecurityScreen.showMarkDialog");
}

void DeviceSecurityScreen::showEnableWipeDialog()
{
    ConfirmSheetArgs args;
    args.title = QStringLiteral("Enable Remote Wipe");
    args.message = QStringLiteral(
        "WARNING: Enabling this allows remote erasure of all data. Only enable if you understand the risks.");
    args.confirmLabel = QStringLiteral("Enable");
    args.destructive = true;
    startDetached(
        [](QPointer<DeviceSecurityScreen> self, ConfirmSheetArgs args) -> QCoro::Task<> {
            if (!self)
                co_return;
            const bool confirmed = co_await showConfirmSheet(self, args);
            if (!self)
                co_return;
            if (confirmed)
                self->change([](AntiTheftSettings &x) { x.wipeEnabled = true; });
            else
                self->requestRender(); // the switch goes back to off
        }(QPointer<DeviceSecurityScreen>(this), args),
        "DeviceSecurityScreen.showEnableWipeDialog");
}

void DeviceSecurityScreen::showFieldDialog(const QString &title, const QString &lead, const QString &prompt,
                                           const QString &hint, const QString &confirmLabel, Ink confirmInk,
                                           std::function<bool(const QString &)> accept,
                                           std::function<void(const QString &)> confirmed,
                                           const QString &routeName)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(QStringLiteral("dialogField"));
    edit->setPlaceholderText(hint);
    QList<Item> items{text(title, TextRole::heading, confirmInk)};
    if (!lead.isEmpty())
        items << text(lead, TextRole::small, Ink::danger);
    items << text(prompt, TextRole::small, Ink::muted) << edit;
    QWidget *cancel = tintButton(QStringLiteral("Cancel"), QString(), Ink::muted, false, [edit] {
        if (Navigator *navigator = Navigator::of(edit))
            navigator->pop();
    });
    cancel->setObjectName(QStringLiteral("dialogCancel"));
    const auto submit = [edit, accept] {
        if (!accept(edit->text()))
            return; // the dialog stays open
        if (Navigator *navigator = Navigator::of(edit))
            navigator->pop(QVariant(edit->text()));
    };
    QWidget *confirm = tintButton(confirmLabel, QString(), confirmInk, true, submit);
    confirm->setObjectName(QStringLiteral("dialogConfirm"));
    connect(edit, &QLineEdit::returnPressed, confirm, submit);
    items << row(Gap::sm, {stretch(), cancel, confirm});
    QWidget *content = padded(column(Gap::md, items), Insets::all(Gap::xl));
    startDetached(
        [](QPointer<DeviceSecurityScreen> self, QWidget *content, QString routeName,
           std::function<void(const QString &)> confirmed) -> QCoro::Task<> {
            if (!self) {
                delete content;
                co_return;
            }
            const RouteValue value = co_await showAppDialog(self, content, routeName);
            if (self && value && value->isValid())
                confirmed(value->toString());
        }(QPointer<DeviceSecurityScreen>(this), content, routeName, std::move(confirmed)),
        "DeviceSecurityScreen.showFieldDialog");
}

void DeviceSecurityScreen::showLockDialog()
{
    QPointer<DeviceSecurityScreen> self(this);
    showFieldDialog(
        QStringLiteral("Lock Device"), QString(),
        QStringLiteral("Enter a message to display on the lock screen:"),
        QStringLiteral("e.g., \"Call +1234567890 if found\""), QStringLiteral("Lock"), Ink::accent,
        [](const QString &) { return true; },
        [self](const QString &message) {
            if (self)
                self->run(
                    [message](DeviceSecurityProvider &p) -> QCoro::Task<> { co_await p.lockDevice(message); },
                    "DeviceSecurityProvider.lockDevice");
        },
        QStringLiteral("deviceLockDialog"));
}

void DeviceSecurityScreen::showWipeDialog()
{
    QPointer<DeviceSecurityScreen> self(this);
    showFieldDialog(
        QStringLiteral("Wipe Device"),
        QStringLiteral("WARNING: This will permanently erase ALL data on the device. This action cannot be "
                       "undone."),
        QStringLiteral("Type \"WIPE\" to confirm:"), QStringLiteral("WIPE"), QStringLiteral("Wipe Device"),
        Ink::danger, [](const QString &typed) { return typed == u"WIPE"; },
        [self](const QString &) {
            if (self)
                self->run([](DeviceSecurityProvider &p) -> QCoro::Task<> { co_await p.wipeDevice(); },
                          "DeviceSecurityProvider.wipeDevice");
        },
        QStringLiteral("deviceWipeDialog"));
}

void DeviceSecurityScreen::showSelfiesDialog()
{
    QList<Item> items;
    for (const ThiefSelfie &selfie : m_provider.thiefSelfies()) {
        QImage image;
        if (const auto jpeg = inlineJpeg(selfie.imageUrl))
            image = QImage::fromData(*jpeg, "JPEG");
        QWidget *picture = image.isNull()
                               ? text(remoteImageText(selfie.imageUrl), TextRole::small, Ink::muted)
                               : static_cast<QWidget *>(new SelfieImage(image));
        QString line = QStringLiteral("Trigger: ") + selfie.triggerType;
        if (selfie.capturedAt)
            line += QStringLiteral(" · ") + ago(*selfie.capturedAt);
        items << column(Gap::xs, {picture, text(line, TextRole::caption, Ink::muted)});
    }
    SheetPanelArgs args;
    args.title = QStringLiteral("Captured Photos");
    args.body = column(Gap::md, items);
    args.primaryLabel = QStringLiteral("Close");
    startDetached(
        [](QPointer<DeviceSecurityScreen> self, QWidget *panel) -> QCoro::Task<> {
            co_await showAppDialog(self, panel, QStringLiteral("deviceSelfies"));
        }(QPointer<DeviceSecurityScreen>(this), new SheetPanel(std::move(args))),
        "DeviceSecurityScreen.showSelfiesDialog");
}

} // namespace kav::app
