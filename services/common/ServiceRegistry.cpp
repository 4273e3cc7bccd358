#include "services/common/ServiceRegistry.h"

#include <atomic>

namespace Trelin::Services {

namespace {

std::atomic<ServiceRegistry *> g_inForce{nullptr};

} // namespace

ServiceRegistry::ServiceRegistry() : m_previous(g_inForce.exchange(this)), m_installed(true) {}

ServiceRegistry::ServiceRegistry(ProcessOwn) {}

ServiceRegistry::~ServiceRegistry()
{
    // Still in force while its services end, so that an ending service that asks for
    // another finds the one it used. One made meanwhile ends in turn.
    for (;;) {
        Holder last(nullptr, nullptr);
        {
            std::lock_guard lock(m_lock);
            if (m_entries.empty())
                break;
            last = std::move(m_entries.back().object);
            m_entries.pop_back();
        }
        last.reset();
    }
    if (m_installed) {
        ServiceRegistry *self = this;
        g_inForce.compare_exchange_strong(self, m_previous);
    }
}

ServiceRegistry &ServiceRegistry::Current()
{
    if (ServiceRegistry *registry = g_inForce.load())
        return *registry;
    return ProcessOwnRegistry();
}

ServiceRegistry &ServiceRegistry::ProcessOwnRegistry()
{
    // Never ends: each of its services ends at exit on its own (see Get), after
    // whatever it used was made, and so before that ends.
    static ServiceRegistry *const processOwn = new ServiceRegistry(ProcessOwn{});
    return *processOwn;
}

std::size_t ServiceRegistry::Size()
{
    std::lock_guard lock(m_lock);
    return m_entries.size();
}

void *ServiceRegistry::FindLocked(std::type_index type)
{
    for (const Entry &entry : m_entries)
        if (entry.type == type)
            return entry.object.get();
    return nullptr;
}

ServiceRegistry::Holder ServiceRegistry::Take(std::type_index type)
{
    std::lock_guard lock(m_lock);
    for (auto at = m_entries.begin(); at != m_entries.end(); ++at)
        if (at->type == type) {
            Holder taken = std::move(at->object);
            m_entries.erase(at);
            return taken;
        }
    return Holder(nullptr, nullptr);
}

} // namespace Trelin::Services
