#pragma once
// What the HTTP clients ask of a connection manager.
#include <boost/intrusive_ptr.hpp>

#include "services/http/IConnection.h"

namespace Trelin::Services {

class IConnectionManager {
public:
    virtual ~IConnectionManager() = default;
    // A new connection, Connecting until reports arrive.
    virtual boost::intrusive_ptr<IConnection> Connect() = 0;
    // For a request on connection that could not reach its server: 1 to try again
    // (on another proxy path), 0 to give up.
    virtual int TryAlternatePath(IConnection *connection) = 0;
    virtual void ReportConnectionResult(IConnection *connection, bool completed) = 0;
};

} // namespace Trelin::Services
