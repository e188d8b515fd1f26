#include "screens/desktop/desktop_scanner_settings_screen.h"

#include "presentation/kit/layout.h"
#include "presentation/theme/app_colors.h"
#include "presentation/theme/brand.h"
#include "presentation/widgets/glass_card.h"
#include "widgets/settings/settings_widgets.h"

#include <QVBoxLayout>

#include <exception>
#include <stdexcept>

namespace kav::app {

namespace {

struct SwitchRow {
    const char *title;
    const char *subtitle;
    bool DesktopScanConfig::*field;
};

const SwitchRow kRows[] = {
    {"Auto Scan on Startup", "Scan when app launches", &DesktopScanConfig::autoStartup},
    {"Launch Agents", "User and system launch agents", &DesktopScanConfig::launchAgents},
    {"Launch Daemons", "System launch daemons", &DesktopScanConfig::launchDaemons},
    {"Login Items", "Apps that open at login", &DesktopScanConfig::loginItems},
    {"Kernel Extensions", "System extensions and drivers", &DesktopScanConfig::kernelExt},
    {"Browser Extensions", "Safari, Chrome, Firefox extensions", &DesktopScanConfig::browserExt},
    {"Cron Jobs", "Scheduled tasks", &DesktopScanConfig::cron},
    {"Deep Scan", "More thorough scanning (slower)", &DesktopScanConfig::deep},
    {"Hash Verification", "Compute file hashes for threat intel", &DesktopScanConfig::hashVerify},
};

QWidget *noteBox()
{
    auto *body =
        row(Gap::md,
            {aligned(icon(QStringLiteral("info_circle"), IconSize::medium, Ink::secondary), Qt::AlignTop),
             fill(text(QStringLiteral("Configure which persistence mechanisms to scan and how "
                                      "often to check for suspicious items."),
                       TextRole::small, Ink::secondary))});
    GlassContainer::Params params;
    params.tintColor = argb(Palette::pink);
    params.padding = QMargins(Space::lg, Space::md, Space::lg, Space::md);
    return new GlassContainer(body, params);
}

} // namespace

DesktopScannerSettingsScreen::DesktopScannerSettingsScreen(QWidget *parent)
    : FeatureScreen(QStringLiteral("desktopScannerSettingsScreen"), parent),
      m_config(DesktopScanConfig::load())
{
    auto [content, column] = makeSettingsColumn();
    column->addWidget(noteBox());
    column->addSpacing(Space::xxl);

    // A named copy: a lambda may not capture a structured binding (clang 14).
    QVBoxLayout *switchColumn = column;
    auto addSwitch = [&](const SwitchRow &row) {
        auto *tile = new SettingsSwitchTile({QString::fromUtf8(row.title), QString::fromUtf8(row.subtitle)},
                                            [this, field = row.field](bool value) {
                                                DesktopScanConfig next = m_config;
                                                next.*field = value;
                                                setAndSave(next);
                                            });
        m_switches.append(tile);
        switchColumn->addWidget(surfaceSwitch(tile));
        switchColumn->addSpacing(Space::sm);
    };

    column->addWidget(makeSettingsSectionHeader(QStringLiteral("Automatic Scanning")));
    addSwitch(kRows[0]);
    m_interval = new SettingsDropDown;
    m_interval->setObjectName(QStringLiteral("scanInterval"));
    m_interval->setAccessibleName(QStringLiteral("Scan Interval"));
    m_interval->addItem(QStringLiteral("Every 6 hours"), 6);
    m_interval->addItem(QStringLiteral("Every 12 hours"), 12);
    m_interval->addItem(QStringLiteral("Daily"), 24);
    m_interval->addItem(QStringLiteral("Weekly"), 168);
    connect(m_interval, &QComboBox::activated, this, [this](int index) {
        DesktopScanConfig next = m_config;
        next.intervalHours = m_interval->itemData(index).toInt();
        setAndSave(next);
    });
    m_intervalCard = makeCaptionedCard(QStringLiteral("Scan Interval"), m_interval);
    column->addWidget(m_intervalCard);
    column->addSpacing(Space::xxl);

    column->addWidget(makeSettingsSectionHeader(QStringLiteral("Scan Targets")));
    for (int i = 1; i <= 6; ++i)
        addSwitch(kRows[i]);
    column->addSpacing(Space::lg);
    column->addWidget(makeSettingsSectionHeader(QStringLiteral("Advanced")));
    addSwitch(kRows[7]);
    addSwitch(kRows[8]);

    placeSettingsPage(this, QStringLiteral("Persistence Scanner"), content);
    refresh();
}

void DesktopScannerSettingsScreen::setAndSave(const DesktopScanConfig &config)
{
    m_config = config;
    refresh();
    // The page keeps showing the values chosen; that they were not stored is said once.
    if (!m_config.save())
        showFailure(QStringLiteral("Failed to save the scanner settings: "),
                    std::make_exception_ptr(std::runtime_error("the preference file could not be written")),
                    "DesktopScannerSettingsScreen.save");
}

void DesktopScannerSettingsScreen::render()
{
    for (int i = 0; i < m_switches.size(); ++i)
        m_switches.at(i)->setValue(m_config.*kRows[i].field);
    m_intervalCard->setVisible(m_config.autoStartup);
    const int index = m_interval->findData(m_config.intervalHours);
    m_interval->setCurrentIndex(index);
}

} // namespace kav::app
