#pragma once
// A page for places that create screens without access to the state holders (the feature drawer's
// table): it builds its content the first time it sits below a root that carries a ProviderRegistry,
// which is the case as soon as the navigator has adopted it.
#include <QWidget>

#include <functional>

namespace kav::app {

class ProviderRegistry;

class RegistryBoundPage : public QWidget {
    Q_OBJECT
public:
    using Builder = std::function<QWidget *(ProviderRegistry &registry)>;

    // `name` becomes the page's object name (the route name the navigator records).
    RegistryBoundPage(const QString &name, Builder build, QWidget *parent = nullptr);

    // The content once built, else nullptr.
    QWidget *content() const { return m_content; }

protected:
    bool event(QEvent *event) override;

private:
    void tryBuild();

    Builder m_build;
    QWidget *m_content = nullptr;
};

} // namespace kav::app
