#pragma once
// The application-wide state holders, looked up by type.
//
// Entries are registered in a fixed order, each with a creation function. A holder is created the
// first time it is looked up with get<T>(), except the eager ones, which createEager() makes (in
// registration order) as soon as the root exists. Holders are destroyed in reverse registration
// order when the registry goes. Every holder is a QObject; when it has a changed() signal the
// registry passes each of its notifications on as providerChanged().
//
// Widgets reach the registry of the root they live in with ProviderRegistry::of(widget).
#include "core/async.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace kav::app {

// get<T>() for a type that has no entry.
class UnknownProviderError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

class ProviderRegistry : public QObject {
    Q_OBJECT
public:
    template<typename T> using Factory = std::function<std::unique_ptr<T>()>;

    explicit ProviderRegistry(QObject *parent = nullptr);
    ~ProviderRegistry() override;

    // Adds the entry for T after the existing ones. A second entry for the same type is refused
    // (std::logic_error).
    template<typename T> void add(Factory<T> create, bool eager = false)
    {
        static_assert(std::is_base_of_v<QObject, T>, "providers are QObjects");
        addEntry(
            typeid(T), [create = std::move(create)]() -> std::unique_ptr<QObject> { return create(); }, eager,
            T::staticMetaObject.className());
    }

    // A creation function that constructs T with no arguments.
    template<typename T> static Factory<T> construct()
    {
        return [] { return std::make_unique<T>(); };
    }
    // A creation function that constructs T, then starts (without awaiting) the operation `start`
    // on it; a failure of that operation is logged under `what`.
    template<typename T> static Factory<T> constructThenStart(QCoro::Task<> (T::*start)(), const char *what)
    {
        return [start, what] {
            auto holder = std::make_unique<T>();
            startDetached(((*holder).*start)(), what);
            return holder;
        };
    }

    // The holder of type T, created now when it does not exist yet. Throws UnknownProviderError when
    // T has no entry.
    template<typename T> T &get() { return *static_cast<T *>(obtain(typeid(T))); }
    // The holder of type T when it exists already (never creates one).
    template<typename T> T *find() const { return static_cast<T *>(existing(typeid(T))); }
    template<typename T> bool contains() const { return indexOf(typeid(T)) >= 0; }

    // Creates the eager entries that do not exist yet, in registration order.
    void createEager();

    int entryCount() const { return static_cast<int>(m_entries.size()); }
    // The type names of the entries, and of the eager ones only, in registration order.
    QStringList entryTypeNames() const;
    QStringList eagerTypeNames() const;
    // The type names of the holders created so far, in creation order (for diagnostics and tests).
    QStringList createdTypeNames() const;

    // The registry of the nearest object at or above `object` that carries one (see attachTo), or
    // nullptr.
    static ProviderRegistry *of(const QObject *object);
    // Makes `owner` and everything below it find this registry through of().
    void attachTo(QObject *owner);

Q_SIGNALS:
    // After a holder has been created.
    void providerCreated(QObject *provider);
    // After a holder notified its listeners.
    void providerChanged(QObject *provider);

private Q_SLOTS:
    void onHolderChanged();

private:
    struct Entry {
        std::type_index type;
        std::function<std::unique_ptr<QObject>()> create;
        bool eager = false;
        QString typeName;
        std::unique_ptr<QObject> holder;
        int creationIndex = -1;
        bool creating = false;
    };

    void addEntry(const std::type_info &type, std::function<std::unique_ptr<QObject>()> create, bool eager,
                  const char *typeName);
    int indexOf(const std::type_index &type) const;
    QObject *obtain(const std::type_index &type);
    QObject *existing(const std::type_index &type) const;
    QObject *createAt(int index);

    std::vector<Entry> m_entries;
    int m_created = 0;
};

} // namespace kav::app
