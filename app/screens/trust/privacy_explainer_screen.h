#pragma once
// "Your privacy": a shield emblem, a headline, the on-device badge and four cards on how the
// application treats personal data. Fixed content: no provider, no request.
#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

namespace kav::app {

struct TrustCardContent {
    QString icon;
    std::function<QColor()> color; // an ink that follows the brightness
    QString title;
    QString body;
};

class PrivacyExplainerScreen : public QWidget {
    Q_OBJECT
public:
    explicit PrivacyExplainerScreen(QWidget *parent = nullptr);

    static const QList<TrustCardContent> &cards();

private:
    QList<std::function<void()>> m_restyle;
};

} // namespace kav::app
