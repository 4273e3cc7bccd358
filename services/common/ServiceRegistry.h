#pragma once
// The owner of the process's service objects (the contact store, the music player
// and its store, the icon loader, the launch managers, ...). Their accessors make
// each on first use inside the registry in force, and the registry ends them when
// it ends, the last made first: a service made while another was being made (one
// that it uses) ends after it. The application holds a registry for its life, so
// nothing of one application's services reaches the next one; code that runs with
// no application (service tests, the plug-in) uses the process's own registry,
// whose services end at exit each where a function's static made at the same
// moment would. Any thread.
#include <cstdlib>
#include <memory>
#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Trelin::Services {

class ServiceRegistry {
public:
    // Puts the new registry in force until it ends.
    ServiceRegistry();
    // Ends its services, the last made first, and puts the registry that was in
    // force before it back in force.
    ~ServiceRegistry();
    ServiceRegistry(const ServiceRegistry &) = delete;
    ServiceRegistry &operator=(const ServiceRegistry &) = delete;

    // The registry in force: the newest one alive, else the process's own.
    static ServiceRegistry &Current();

    // The service of type T, made by make() (a std::unique_ptr<T>) when there is
    // none yet; make may ask for other services.
    template <class T, class Make>
    T &Get(Make make)
    {
        std::lock_guard lock(m_lock);
        if (void *found = FindLocked(typeid(T)))
            return *static_cast<T *>(found);
        std::unique_ptr<T> made = make();
        T &service = *made;
        m_entries.push_back(Entry{typeid(T), Holder(made.release(), &Delete<T>)});
        if (!m_installed)
            std::atexit(&EndAtExit<T>);
        return service;
    }

    // The service of type T when it has been made, else null.
    template <class T>
    T *Find()
    {
        std::lock_guard lock(m_lock);
        return static_cast<T *>(FindLocked(typeid(T)));
    }

    // Ends the service of type T now, when there is one; the next Get makes a new one.
    template <class T>
    void End()
    {
        Holder taken = Take(typeid(T));
        // Ends outside the lock: its end may ask for other services.
        taken.reset();
    }

    // How many services it holds.
    std::size_t Size();

private:
    using Holder = std::unique_ptr<void, void (*)(void *)>;
    struct Entry {
        std::type_index type;
        Holder object;
    };
    struct ProcessOwn {};

    explicit ServiceRegistry(ProcessOwn);
    static ServiceRegistry &ProcessOwnRegistry();
    template <class T>
    static void Delete(void *object)
    {
        delete static_cast<T *>(object);
    }
    template <class T>
    static void EndAtExit()
    {
        ProcessOwnRegistry().End<T>();
    }
    void *FindLocked(std::type_index type);
    Holder Take(std::type_index type);

    std::recursive_mutex m_lock;
    std::vector<Entry> m_entries;
    ServiceRegistry *m_previous = nullptr;
    bool m_installed = false;
};

} // namespace Trelin::Services
