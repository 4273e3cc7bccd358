#pragma once
// One data connection asked of a connection manager: its status as reports arrive
// on the UI thread, and the proxy to use on it.
#include <functional>
#include <optional>

#include <boost/signals2/connection.hpp>

#include "foundation/BString.h"
#include "foundation/RefCounted.h"
#include "services/http/ConnectionStatus.h"

namespace Trelin::Services {

class IConnection : public RefCounted {
public:
    using StatusHandler = std::function<void(ConnectionStatus::Value)>;

    ~IConnection() override = default;
    // The handler stays connected for the life of the connection (UI thread).
    virtual boost::signals2::connection ConnectStatusHandler(StatusHandler handler) = 0;
    virtual bool IsValid() = 0;
    // Nothing: connect directly.
    virtual std::optional<Bstrlib::BString> GetProxy() = 0;
    // Blocks until the status is Connected or Failed; never on the UI thread, where
    // the reports arrive.
    virtual ConnectionStatus::Value WaitForConnection() = 0;
};

} // namespace Trelin::Services
