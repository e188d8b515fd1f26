#include "widgets/registry_bound_page.h"

#include "providers/provider_registry.h"

#include <QEvent>
#include <QVBoxLayout>

namespace kav::app {

RegistryBoundPage::RegistryBoundPage(const QString &name, Builder build, QWidget *parent)
    : QWidget(parent), m_build(std::move(build))
{
    setObjectName(name);
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tryBuild();
}

bool RegistryBoundPage::event(QEvent *event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        tryBuild();
    return QWidget::event(event);
}

void RegistryBoundPage::tryBuild()
{
    if (m_content || !m_build)
        return;
    ProviderRegistry *registry = ProviderRegistry::of(this);
    if (!registry)
        return;
    // Built once; the builder is dropped so that nothing it captured outlives its use.
    Builder build = std::move(m_build);
    m_build = nullptr;
    m_content = build(*registry);
    if (m_content)
        layout()->addWidget(m_content);
}

} // namespace kav::app
