#pragma once
// Where an HTTP client's Instance keeps it: in the service registry in force, so
// each application gets clients of its own that post to its own dispatcher. When
// the registry ends (its application ends, its dispatcher still alive) the client
// is detached before the registry lets go of it: its requests end without a
// report, and a reference that a script or another service still holds keeps a
// client that touches nothing of the ended application when it is released later.
#include <memory>

#include <boost/intrusive_ptr.hpp>

#include "services/common/ServiceRegistry.h"

namespace Trelin::Services::HTTP {

template <class Client>
class RegisteredClient {
public:
    // The registry's client, made on first use (the UI dispatcher must be registered).
    static boost::intrusive_ptr<Client> Get()
    {
        return ServiceRegistry::Current()
            .Get<RegisteredClient>([] { return std::unique_ptr<RegisteredClient>(new RegisteredClient()); })
            .m_client;
    }

    ~RegisteredClient() { m_client->Detach(); }
    RegisteredClient(const RegisteredClient &) = delete;
    RegisteredClient &operator=(const RegisteredClient &) = delete;

private:
    RegisteredClient() : m_client(new Client()) {}

    boost::intrusive_ptr<Client> m_client;
};

} // namespace Trelin::Services::HTTP
