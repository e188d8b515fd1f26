#include "providers/provider_registry.h"

#include "core/async.h"

#include <QMetaMethod>
#include <QVariant>

#include <algorithm>

namespace kav::app {

namespace {
constexpr const char *registryProperty = "_kav_provider_registry";
}

ProviderRegistry::ProviderRegistry(QObject *parent) : QObject(parent) {}

ProviderRegistry::~ProviderRegistry()
{
    // Later entries may use earlier ones while they go: destroy from the last entry to the first.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (it->holder) {
            disconnect(it->holder.get(), nullptr, this, nullptr);
            it->holder.reset();
        }
    }
}

void ProviderRegistry::addEntry(const std::type_info &type, std::function<std::unique_ptr<QObject>()> create,
                                bool eager, const char *typeName)
{
    if (indexOf(type) >= 0)
        throw std::logic_error(std::string("ProviderRegistry: a second entry for ") + typeName);
    m_entries.push_back(
        Entry{type, std::move(create), eager, QString::fromLatin1(typeName), nullptr, -1, false});
}

int ProviderRegistry::indexOf(const std::type_index &type) const
{
    for (int i = 0; i < static_cast<int>(m_entries.size()); ++i) {
        if (m_entries[i].type == type)
            return i;
    }
    return -1;
}

QObject *ProviderRegistry::existing(const std::type_index &type) const
{
    const int index = indexOf(type);
    return index >= 0 ? m_entries[index].holder.get() : nullptr;
}

QObject *ProviderRegistry::obtain(const std::type_index &type)
{
    const int index = indexOf(type);
    if (index < 0)
        throw UnknownProviderError(std::string("ProviderRegistry: no provider of type ") + type.name());
    if (QObject *holder = m_entries[index].holder.get())
        return holder;
    return createAt(index);
}

QObject *ProviderRegistry::createAt(int index)
{
    Entry &entry = m_entries[index];
    if (entry.creating)
        throw std::logic_error("ProviderRegistry: " + entry.typeName.toStdString() +
                               " looked itself up while being created");
    entry.creating = true;
    std::unique_ptr<QObject> holder;
    try {
        holder = entry.create();
    } catch (...) {
        m_entries[index].creating = false;
        throw;
    }
    // The creation function may have looked up other holders; index again rather than trust `entry`.
    Entry &created = m_entries[index];
    created.creating = false;
    if (!holder)
        throw std::logic_error("ProviderRegistry: the creation function of " +
                               created.typeName.toStdString() + " made nothing");
    QObject *raw = holder.get();
    created.holder = std::move(holder);
    created.creationIndex = m_created++;

    const QMetaObject *meta = raw->metaObject();
    const int signalIndex = meta->indexOfSignal("changed()");
    if (signalIndex >= 0) {
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("onHolderChanged()"));
        connect(raw, meta->method(signalIndex), this, slot);
    }
    Q_EMIT providerCreated(raw);
    return raw;
}

void ProviderRegistry::onHolderChanged()
{
    if (QObject *holder = sender())
        Q_EMIT providerChanged(holder);
}

void ProviderRegistry::createEager()
{
    for (int i = 0; i < static_cast<int>(m_entries.size()); ++i) {
        if (m_entries[i].eager && !m_entries[i].holder)
            createAt(i);
    }
}

QStringList ProviderRegistry::entryTypeNames() const
{
    QStringList names;
    for (const Entry &entry : m_entries)
        names << entry.typeName;
    return names;
}

QStringList ProviderRegistry::eagerTypeNames() const
{
    QStringList names;
    for (const Entry &entry : m_entries) {
        if (entry.eager)
            names << entry.typeName;
    }
    return names;
}

QStringList ProviderRegistry::createdTypeNames() const
{
    std::vector<const Entry *> created;
    for (const Entry &entry : m_entries) {
        if (entry.holder)
            created.push_back(&entry);
    }
    std::sort(created.begin(), created.end(),
              [](const Entry *a, const Entry *b) { return a->creationIndex < b->creationIndex; });
    QStringList names;
    for (const Entry *entry : created)
        names << entry->typeName;
    return names;
}

ProviderRegistry *ProviderRegistry::of(const QObject *object)
{
    for (const QObject *o = object; o; o = o->parent()) {
        const QVariant value = o->property(registryProperty);
        if (value.isValid())
            return qobject_cast<ProviderRegistry *>(value.value<QObject *>());
    }
    return nullptr;
}

void ProviderRegistry::attachTo(QObject *owner)
{
    owner->setProperty(registryProperty, QVariant::fromValue<QObject *>(this));
}

} // namespace kav::app
