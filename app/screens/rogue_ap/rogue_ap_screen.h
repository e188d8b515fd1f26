#pragma once
// "Rogue AP Detection": nearby access points, the threats among them and the trusted ones, with the
// scan's progress, the joined network and four counters above the tabs; a details sheet per access
// point, a confirmation before removing a trusted one and a sheet with the three alert switches.
// Reads the root's RogueAPProvider, re-renders on its changed() and initialises it on every opening.
// Keeps only the search text (the tab page's). When the device offers no Wi-Fi scan, the Nearby and Threats
// tabs say that nearby networks were not checked and the counters show no numbers.
#include "presentation/kit/feature_screen.h"
#include "providers/rogue_ap_provider.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace kav::app {

class RogueAPScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit RogueAPScreen(RogueAPProvider &provider, QWidget *parent = nullptr);
    // A page over the root's provider (for the drawer).
    static QWidget *createPage();

    // "Excellent", "Good", "Fair", "Weak", "Very Weak".
    static QString signalQuality(int dbm);
    // The name shown for an access point: "<Hidden Network>" for an empty one.
    static QString displayName(const DetectedAP &ap);
    // "Today", "Yesterday", "3 days ago", else "5/3/2025".
    static QString relativeDate(const QDateTime &addedAt, const QDateTime &now);
    // Whether the search text (any case) is part of the name or the hardware address.
    static bool matches(const QString &search, const QString &ssid, const QString &bssid);

    void showDetails(const DetectedAP &ap);
    void showSettings();

protected:
    void render() override;

private:
    QWidget *buildHeader();
    QWidget *scanFailedView();
    void renderNearby(Column &column);
    void renderThreats(Column &column);
    void renderTrusted(Column &column);
    void confirmRemoval(const TrustedAP &trusted);
    void openSheet(QWidget *content, const QString &name);

    RogueAPProvider &m_provider;
    QString m_search;
    QWidget *m_actionHolder = nullptr;
    QWidget *m_action = nullptr;
    QWidget *m_headerHolder = nullptr;
    QWidget *m_header = nullptr;
};

} // namespace kav::app
