#pragma once
// "Your protection": the home shell's Protect tab. Six shields, each a card that pushes its feature
// screen as a page. A shield whose screen is not part of this build shows its card disabled; the
// screens are handed in by id ("forensics", "privacy", "scam", "hidden_vpn", "secure_call",
// "dark_web"); by default the forensics, scam, hidden VPN & proxy and secure-call screens are there.
#include "widgets/home/drawer_entry.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace kav::app {

class ShieldsScreen : public QWidget {
    Q_OBJECT
public:
    struct Shield {
        QString id;
        QString icon;
        QString title;
        QString subtitle;
        std::function<QColor()> tint;
    };
    // Room kept for the home shell's floating header and its navigation bar.
    static constexpr int headerSpace = 82;
    static constexpr int navigationSpace = 96;

    // The six shields, in order.
    static const QList<Shield> &shields();
    // The screens this build has, by shield id: "forensics", "scam", "hidden_vpn" and "secure_call".
    static QHash<QString, ScreenFactory> standardPages();

    explicit ShieldsScreen(QHash<QString, ScreenFactory> pages = standardPages(), QWidget *parent = nullptr);

private:
    void open(const QString &id);

    QHash<QString, ScreenFactory> m_pages;
};

} // namespace kav::app
