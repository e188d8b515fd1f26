#include "screens/privacy/privacy_protection_screen.h"

#include "presentation/kit/state_view.h"
#include "presentation/theme/app_colors.h"
#include "presentation/widgets/glass_card.h"
#include "presentation/widgets/kit.h"
#include "providers/privacy_provider.h"
#include "providers/provider_registry.h"
#include "widgets/registry_bound_page.h"

namespace kav::app {

namespace {

QWidget *trackerCard(const PrivacyTracker &tracker)
{
    QList<Item> lines{text(tracker.name, TextRole::strong, Ink::normal, Wrap::oneLine),
                      text(tracker.company, TextRole::label, Ink::muted, Wrap::oneLine)};
    if (!tracker.dataTypes.isEmpty())
        lines << text(QStringLiteral("Collects: ") + tracker.dataTypes.join(QStringLiteral(", ")),
                      TextRole::label, Ink::muted);
    return card(row(Gap::md, {aligned(iconTile(QStringLiteral("chart_square"), mutedInk(), IconSize::medium),
                                      Qt::AlignTop),
                              fill(column(Gap::xxs, lines))}));
}

QWidget *guidanceCard(const QString &iconName, const QString &title, const QString &body)
{
    return card(row(Gap::md, {aligned(iconTile(iconName, mutedInk(), IconSize::medium), Qt::AlignTop),
                              fill(column(Gap::xxs, {text(title, TextRole::title),
                                                     text(body, TextRole::small, Ink::muted)}))}));
}

} // namespace

PrivacyProtectionScreen::PrivacyProtectionScreen(PrivacyProvider &provider, QWidget *parent)
    : FeatureScreen(QStringLiteral("PrivacyProtectionScreen"), parent), m_provider(provider)
{
    setUpTabs(QStringLiteral("Privacy Protection"),
              {{QStringLiteral("Trackers"), QStringLiteral("chart_square")},
               {QStringLiteral("Camera & Mic"), QStringLiteral("camera")}},
              false);
    watch(m_provider);
    refresh();
    startProvider(m_provider, &PrivacyProvider::init, "PrivacyProvider.init");
}

QWidget *PrivacyProtectionScreen::createPage()
{
    return new RegistryBoundPage(QStringLiteral("PrivacyProtectionScreen"),
                                 [](ProviderRegistry &registry) -> QWidget * {
                                     return new PrivacyProtectionScreen(registry.get<PrivacyProvider>());
                                 });
}

void PrivacyProtectionScreen::render()
{
    renderTrackers(tab(0));
    renderCameraAndMic(tab(1));
}

void PrivacyProtectionScreen::renderTrackers(Column &column)
{
    column.clear();
    if (m_provider.isLoading()) {
        auto *view = new StateView;
        view->showLoading(QStringLiteral("Loading the tracker catalogue..."));
        column.add(view);
        return;
    }
    // A failed load waits for the next opening of the screen, which loads the catalogue again.
    if (m_provider.error()) {
        auto *view = new StateView;
        view->showUnavailable(*m_provider.error(), QStringLiteral("Tracker Catalogue Unavailable"),
                              QStringLiteral("forbidden"));
        column.add(view);
        return;
    }
    if (m_provider.trackers().isEmpty()) {
        auto *view = new StateView;
        view->showUnavailable(
            QStringLiteral("The backend returned no known trackers. This reference list will "
                           "populate once the catalogue is available."),
            QStringLiteral("No Trackers in Catalogue"), QStringLiteral("chart_square"));
        column.add(view);
        return;
    }
    const QColor pink = argb(Palette::pink);
    column.add(card(
        row(Gap::md,
            {aligned(iconTile(QStringLiteral("info_circle"), pink), Qt::AlignTop),
             fill(kav::app::column(
                 Gap::xxs,
                 {text(m_provider.summaryTitle(), TextRole::title, Ink::normal, Wrap::oneLine),
                  text(QStringLiteral("A reference list of tracking SDKs and analytics services Kavandor "
                                      "recognizes. This is informational — Kavandor does not intercept or "
                                      "block network traffic on this device."),
                       TextRole::small, Ink::muted)}))})));
    for (const TrackerGroup &group : m_provider.groups()) {
        column.add(sectionHeader(group.category));
        for (const PrivacyTracker &tracker : group.trackers)
            column.add(trackerCard(tracker));
    }
    column.addStretch();
}

void PrivacyProtectionScreen::renderCameraAndMic(Column &column)
{
    if (column.count() > 0)
        return; // fixed content, built once
    const QColor pink = argb(Palette::pink);
    column.add(card(kav::app::column(
        Gap::md,
        {row(Gap::md, {iconTile(QStringLiteral("camera"), pink),
                       fill(text(QStringLiteral("Camera & mic monitoring isn't possible on-device"),
                                 TextRole::title))}),
         text(QStringLiteral(
                  "iOS and Android deliberately do not expose other apps' camera or microphone use to "
                  "third-party apps like Kavandor. No API lets one app see when another app turns on the "
                  "camera or mic, so Kavandor cannot monitor this — and does not pretend to."),
              TextRole::small, Ink::muted),
         text(QStringLiteral(
                  "The same applies to other apps’ clipboard, location, and contacts access — the OS "
                  "keeps that private to each app."),
              TextRole::small, Ink::muted)})));
    column.add(text(QStringLiteral("Use your device's built-in privacy tools"), TextRole::heading));
    column.add(guidanceCard(
        QStringLiteral("eye"), QStringLiteral("Watch the on-screen indicators"),
        QStringLiteral("A green dot (camera) or orange dot (microphone) appears in the status bar "
                       "whenever an app is using them. iOS and Android 12+ both show these.")));
    column.add(guidanceCard(
        QStringLiteral("settings"), QStringLiteral("Review per-app permissions"),
        QStringLiteral("Open Settings > Privacy & Security (iOS) or Settings > Privacy > Permission "
                       "manager (Android) to see and revoke which apps can use your camera and "
                       "microphone.")));
    column.addStretch();
}

} // namespace kav::app
