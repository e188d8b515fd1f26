#pragma once
// The installed-app inventory in three tabs: the app list with the scan card and the filters, the
// risk sections and the statistics. The page holds nothing itself: it is rendered from the
// application's AppSecurityProvider whenever that changes, and every control calls the provider.
// Where the inventory cannot be read on this system, every tab says so and why, never a clean result.
#include "presentation/kit/feature_screen.h"

#include <QPointer>

namespace kav::app {

class AppSecurityProvider;
class DropDown;
struct AnalyzedApp;

class AppSecurityScreen : public FeatureScreen {
    Q_OBJECT
public:
    explicit AppSecurityScreen(AppSecurityProvider &provider, QWidget *parent = nullptr);

    // The Apps tab's sort order (the kit's drop-down); none while the inventory cannot be read here.
    DropDown *sortDropDown() const;

    // " malware app" with the plural from 2: "1 malware app detected!", "3 malware apps detected!".
    static QString malwareBannerText(int count);

protected:
    void render() override;

private:
    void renderApps(Column &column);
    void renderRisks(Column &column);
    void renderStats(Column &column);
    QWidget *sortRow();
    QWidget *scanCard();
    QWidget *filterChips();

    AppSecurityProvider &m_provider;
    QPointer<DropDown> m_sort;
};

} // namespace kav::app
