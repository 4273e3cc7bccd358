#pragma once
// The operator's first-start bootstrap: reads the device's MEID, own number
// (MSISDN) and NAI once, at construction, and posts them as a form to the
// operator's https address through the bootstrap's own HTTP client, reporting
// progress through OnStatus and the end through OnCompletion ("Closed", or the
// address a redirect names, as text only). Beside it, the checks the first-start
// page makes before posting: a data connection other than the cellular one,
// a file older than an hour, and forcing a data connection.
//
// UI thread only. A request still running when the bootstrap goes is cancelled.
#include <cstdint>
#include <memory>

#include <boost/intrusive_ptr.hpp>

#include "foundation/BString.h"
#include "foundation/Event.h"
#include "foundation/IScopedLog.h"
#include "operators/dravik/CDravikHTTPClient.h"
#include "operators/dravik/DeviceIdentities.h"
#include "operators/dravik/DravikBootstrapStatus.h"
#include "services/http/MemoryStream.h"
#include "tavra/include/WebURL.h"

namespace Trelin::Services::DravikBootstrap {

class CDravikBootstrap {
public:
    // log: handed to the shell's main HTTP client when given. identities: where
    // the identities come from (the emulated phone's when null).
    explicit CDravikBootstrap(boost::intrusive_ptr<Log::IScopedLog> log = nullptr,
                              IDeviceIdentitySource *identities = nullptr);
    virtual ~CDravikBootstrap();
    CDravikBootstrap(const CDravikBootstrap &) = delete;
    CDravikBootstrap &operator=(const CDravikBootstrap &) = delete;

    // Cancels any request, then posts the identities to the address. Only an https
    // address is taken: any other ends at once in Error (with OnStatus).
    void Start(const Bstrlib::BString &url);
    // Cancels the request silently and returns to Idle; without one does nothing.
    void Stop();
    // The receive time-out of later requests; -1 for the platform's own.
    void SetTimeout(int milliseconds) { m_timeout = milliseconds; }
    int GetStatus() const { return m_status; }
    Bstrlib::BString GetMEID() const { return m_identities.meid; }
    Bstrlib::BString GetMSISDN() const { return m_identities.msisdn; }
    Bstrlib::BString GetNAI() const { return m_identities.nai; }
    // Always the text of an empty address: a redirect's address is given only to
    // OnCompletion's handlers.
    Bstrlib::BString GetRedirectURL() const { return m_redirectURL.ToString(); }

    // A connection other than the cellular one holds an IP address.
    static bool IsOnline();
    // The file was last written more than 60 whole minutes ago (universal time);
    // also true for a file that cannot be opened, which needs fetching as well.
    static bool IsUpdated(const Bstrlib::BString &path);
    // Connected (2) when a data connection to one of the destination networks
    // came up, else Disconnected (10). Blocks up to a minute per network.
    static int ConnectToNetwork();

    // The form posted for these identities, each value URL-encoded from UTF-8.
    static std::string FormBody(const DeviceIdentities &identities);

    lodrin::event<void(int)> OnStatus;
    lodrin::event<void(Bstrlib::BString)> OnCompletion;

protected:
    virtual void HandleRequestStatus(HTTP::RequestID id, HTTP::DravikHTTPStatus::Value status,
                                     const std::shared_ptr<const std::string> &data, std::uint32_t length);
    virtual void HandleResponseHeaders(HTTP::RequestID id, const HTTP::ResponseHeaders &headers);

private:
    void SetStatus(DravikBootstrapStatus::Value status);

    HTTP::RequestID m_requestId = 0;
    boost::intrusive_ptr<HTTP::CDravikHTTPClient> m_client;
    DravikBootstrapStatus::Value m_status = DravikBootstrapStatus::Idle;
    lodrin::WebURL m_redirectURL;
    HTTP::HttpRequest m_request;
    std::shared_ptr<HTTP::MemoryStream> m_body;
    std::int32_t m_timeout = -1;
    bool m_redirected = false;
    DeviceIdentities m_identities;
};

} // namespace Trelin::Services::DravikBootstrap
