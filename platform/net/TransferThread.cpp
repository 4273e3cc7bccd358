/*
 * Carries queued requests through libcurl on one background thread. Other threads only put a
 * Transfer in a queue under the mutex and wake the poll; the loop then empties the queues, applies
 * drops before starts, resumes paused transfers, lets libcurl work, settles finished attempts,
 * ends those past their time and sleeps until the next event. Arriving headers and body go from
 * libcurl's callbacks straight into the Transfer. The engine and its handles belong to the loop
 * while it runs, except for the wake-up call.
 */
#include "platform/net/TransferThread.h"

#include "platform/net/CurlLibrary.h"
#include "platform/net/CurlResponseFields.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <map>

#include "platform/net/Transfer.h"

namespace platform::net {
namespace {

const CurlLibrary &Curl() { return CurlLibrary::Get(); }

// The most a transfer receives in one piece on a link without a rate limit. Each
// piece is a hand-over to the reader's thread and a write there: at 128 KiB half as
// many as at 64 (docs/measuring.md has the figures of both). Each block lives in the
// library and in the pieces waiting for the reader (up to Transfer::kPauseAbove and
// one more).
constexpr long kReceiveBlock = 128 * 1024;

// Codes without a case here end as an internal error. A header callback that refuses its line
// makes libcurl report CURLE_WRITE_ERROR, so Finish puts the transfer's own refusal error in place
// of this one.
std::uint32_t MapError(CURLcode code)
{
    switch (code) {
    case CURLE_OK:
        return ERROR_SUCCESS;
    case CURLE_COULDNT_RESOLVE_HOST:
        return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT:
        return ERROR_INTERNET_TIMEOUT;
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return ERROR_INTERNET_INVALID_URL;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return ERROR_INTERNET_INVALID_CA;
    case CURLE_SSL_CLIENTCERT:
        return ERROR_INTERNET_CLIENT_AUTH_CERT_NEEDED;
    case CURLE_SSL_CONNECT_ERROR:
        return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_SEND_ERROR:
        return ERROR_INTERNET_CONNECTION_RESET;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
        return ERROR_INTERNET_CONNECTION_ABORTED;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_WRITE_ERROR:
        return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    default:
        return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

// libcurl's callbacks hold the address of this entry, so it must stay in place while its handle
// lives; std::map keeps it there when others come and go.
struct Running {
    std::shared_ptr<Transfer> transfer;
    CURL *easy = nullptr;
    curl_slist *headers = nullptr;
    std::string server;
};

// Any count other than the one given makes libcurl abort the transfer, so 0 is the refusal.
size_t OnHeader(char *data, size_t size, size_t count, void *user)
{
    auto *running = static_cast<Running *>(user);
    const size_t bytes = size * count;
    const CurlResponseFields fields(running->easy);
    return running->transfer->OnHeaderLine(std::string_view(data, bytes), fields) ? bytes : 0;
}

// On a pause libcurl keeps this piece and delivers the same bytes again after the resume, so
// OnBody may answer Pause only for bytes it has not queued.
size_t OnWrite(char *data, size_t size, size_t count, void *user)
{
    auto *running = static_cast<Running *>(user);
    const size_t bytes = size * count;
    return running->transfer->OnBody(data, bytes) == Transfer::Body::Pause ? CURL_WRITEFUNC_PAUSE : bytes;
}

// Called for a new socket before it connects, so a reused connection reports no connecting. The
// name is the host of the request's address, also when the socket leads to a proxy.
int OnSocket(void *user, curl_socket_t, curlsocktype purpose)
{
    if (purpose == CURLSOCKTYPE_IPCXN) {
        auto *running = static_cast<Running *>(user);
        running->transfer->OnConnecting(running->server);
    }
    return CURL_SOCKOPT_OK;
}

// Runs once the connection stands, new or reused, and before the request goes out.
int OnPrerequest(void *user, char *address, char *, int, int)
{
    static_cast<Running *>(user)->transfer->OnConnected(address ? address : "");
    return CURL_PREREQFUNC_OK;
}

// The parts of an address that decide whether a redirect leaves its server.
std::string Origin(CURLU *url)
{
    std::string origin;
    for (CURLUPart part : {CURLUPART_SCHEME, CURLUPART_HOST, CURLUPART_PORT}) {
        char *text = nullptr;
        // The default port is filled in, so an address without a port and one naming port 80 both
        // give "http|host|80|".
        if (Curl().url_get(url, part, &text, CURLU_DEFAULT_PORT) == CURLUE_OK && text) {
            origin += text;
            Curl().free(text);
        }
        origin += '|';
    }
    return origin;
}

} // namespace

// The map's key is the address of the Transfer its entry owns, so a key stays valid as long as its
// entry.
struct TransferThread::Engine {
    CURLM *multi = nullptr;
    CURLSH *share = nullptr;
    std::map<Transfer *, Running> running;

    Engine()
    {
        multi = Curl().multi_init();
        share = Curl().share_init();
        // Transfers that use the share have one cookie jar. It needs no lock functions because its
        // handles run on one thread.
        Curl().share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
    }
    ~Engine()
    {
        // Each easy handle goes before the multi and the share it is attached to; libcurl refuses
        // to free a share still in use.
        for (auto &[transfer, entry] : running)
            Release(entry);
        running.clear();
        Curl().multi_cleanup(multi);
        Curl().share_cleanup(share);
    }

    void Release(Running &entry)
    {
        // The handle uses the header list until it is cleaned up, so the list goes last. The nulls
        // let Begin fill the entry again, and make a second Release, or one after a failed
        // easy_init, harmless.
        Curl().multi_remove_handle(multi, entry.easy);
        Curl().easy_cleanup(entry.easy);
        Curl().slist_free_all(entry.headers);
        entry.easy = nullptr;
        entry.headers = nullptr;
    }

    // Sets up and adds the transfer's next attempt; false when libcurl refused it.
    bool Begin(Running &entry, const std::string &authorities)
    {
        const TransferSettings &s = entry.transfer->Settings();
        CURL *easy = Curl().easy_init();
        if (!easy)
            return false;
        // Stored before anything else can fail, so the caller's Release frees the handle whenever
        // Begin answers false.
        entry.easy = easy;
        CURLU *url = Curl().url();
        if (url && Curl().url_set(url, CURLUPART_URL, s.url.c_str(), 0) == CURLUE_OK) {
            char *host = nullptr;
            if (Curl().url_get(url, CURLUPART_HOST, &host, 0) == CURLUE_OK && host) {
                entry.server = host;
                Curl().free(host);
            }
        }
        Curl().url_cleanup(url);

        // libcurl copies string options, so a later change of the settings does not reach this
        // attempt.
        Curl().easy_setopt(easy, CURLOPT_URL, s.url.c_str());
        Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are left to FollowRedirect, which has the transfer count and report each one
        // and drop credentials.
        Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps libcurl from using signals for time-outs, which would disturb a process with
        // several threads.
        Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        Curl().easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
        // Bodies reach the caller as the server sent them.
        Curl().easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
        // The first checks the certificate's chain, the second that it names this host.
        Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!authorities.empty())
            Curl().easy_setopt(easy, CURLOPT_CAINFO, authorities.c_str());
        // An empty proxy also keeps the environment's proxy variables out.
        Curl().easy_setopt(easy, CURLOPT_PROXY, s.proxy.c_str());
        // Covers connecting only; the time-outs for receiving are judged by TimedOut in the loop.
        Curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s.connectTimeoutMs));
        if (s.maxBytesPerSecond > 0)
            Curl().easy_setopt(easy, CURLOPT_MAX_RECV_SPEED_LARGE, static_cast<curl_off_t>(s.maxBytesPerSecond));
        else
            // A large body comes in few pieces, each a hand-over to the reader's
            // thread, rather than in the library's 16 KB ones.
            Curl().easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBlock);
        if (!s.userAgent.empty())
            Curl().easy_setopt(easy, CURLOPT_USERAGENT, s.userAgent.c_str());
        if (!s.referrer.empty())
            Curl().easy_setopt(easy, CURLOPT_REFERER, s.referrer.c_str());
        if (!s.username.empty() || !s.password.empty()) {
            Curl().easy_setopt(easy, CURLOPT_USERNAME, s.username.c_str());
            Curl().easy_setopt(easy, CURLOPT_PASSWORD, s.password.c_str());
        }
        // A transfer without cookies stays off the share, so it neither sends the jar's cookies
        // nor adds to them.
        if (s.cookies) {
            Curl().easy_setopt(easy, CURLOPT_SHARE, share);
            Curl().easy_setopt(easy, CURLOPT_COOKIEFILE, "");
        }
        if (s.method == "HEAD") {
            Curl().easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else if (s.method == "POST") {
            Curl().easy_setopt(easy, CURLOPT_POST, 1L);
            // The size must come before COPYPOSTFIELDS, which copies that many bytes at once;
            // without it the body would end at its first zero byte.
            Curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(s.body.size()));
            Curl().easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, s.body.data());
        } else {
            Curl().easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        }
        for (const std::string &line : s.headers)
            entry.headers = Curl().slist_append(entry.headers, line.c_str());
        // No interim "100 Continue" round trip for bodies.
        entry.headers = Curl().slist_append(entry.headers, "Expect:");
        // This list is not copied, so the entry keeps it until Release.
        Curl().easy_setopt(easy, CURLOPT_HTTPHEADER, entry.headers);

        Curl().easy_setopt(easy, CURLOPT_HEADERFUNCTION, &OnHeader);
        Curl().easy_setopt(easy, CURLOPT_HEADERDATA, &entry);
        Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &OnWrite);
        Curl().easy_setopt(easy, CURLOPT_WRITEDATA, &entry);
        Curl().easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, &OnSocket);
        Curl().easy_setopt(easy, CURLOPT_SOCKOPTDATA, &entry);
        Curl().easy_setopt(easy, CURLOPT_PREREQFUNCTION, &OnPrerequest);
        Curl().easy_setopt(easy, CURLOPT_PREREQDATA, &entry);
        // The map's key, which the loop reads back from a finished handle.
        Curl().easy_setopt(easy, CURLOPT_PRIVATE, entry.transfer.get());
        return Curl().multi_add_handle(multi, easy) == CURLM_OK;
    }

    // A finished attempt: follows a redirect or ends the transfer.
    void Finish(Transfer *key, CURLcode code, const std::string &authorities)
    {
        auto found = running.find(key);
        if (found == running.end())
            return;
        Running &entry = found->second;
        // Keeps the transfer alive past the erase below, which drops the entry's share of it.
        std::shared_ptr<Transfer> transfer = entry.transfer;
        std::uint32_t error = MapError(code);
        if (const std::uint32_t refused = transfer->RefusedError())
            error = refused;

        if (error == ERROR_SUCCESS) {
            if (const auto location = transfer->RedirectLocation()) {
                error = FollowRedirect(entry, *location, authorities);
                // The entry stays in the map, now holding the handle of the next attempt.
                if (error == ERROR_SUCCESS)
                    return;
            }
        }
        // The entry goes before the transfer is told, so a Drop queued by its callback finds
        // nothing left to release.
        Release(entry);
        running.erase(found);
        transfer->OnFinished(error);
    }

    std::uint32_t FollowRedirect(Running &entry, const std::string &location, const std::string &authorities)
    {
        CURLU *url = Curl().url();
        if (!url)
            return ERROR_HTTP_REDIRECT_FAILED;
        // Stands for an unreadable Location, a scheme other than http or https, and a Redirect the
        // transfer refuses.
        std::uint32_t error = ERROR_HTTP_REDIRECT_FAILED;
        char *next = nullptr;
        char *scheme = nullptr;
        if (Curl().url_set(url, CURLUPART_URL, entry.transfer->Settings().url.c_str(), 0) == CURLUE_OK) {
            // Taken now because the next url_set overwrites the address. That call also resolves a
            // relative Location against it: from path /x/y, "z" leads to /x/z.
            const std::string before = Origin(url);
            if (Curl().url_set(url, CURLUPART_URL, location.c_str(), 0) == CURLUE_OK &&
                Curl().url_get(url, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK &&
                (std::string_view(scheme) == "http" || std::string_view(scheme) == "https") &&
                Curl().url_get(url, CURLUPART_URL, &next, 0) == CURLUE_OK) {
                // Going from http to https on one host counts as another server too, as
                // "http|host|80|" differs from "https|host|443|".
                const bool otherServer = Origin(url) != before;
                if (entry.transfer->Redirect(next, otherServer)) {
                    // Begin overwrites the handle and appends to the header list, so the old ones
                    // must go first or the handle would leak and the headers double. It reads the
                    // new address from the settings that Redirect changed.
                    Release(entry);
                    error = Begin(entry, authorities) ? ERROR_SUCCESS : ERROR_INTERNET_INTERNAL_ERROR;
                }
            }
        }
        Curl().free(next);
        Curl().free(scheme);
        Curl().url_cleanup(url);
        return error;
    }
};

TransferThread &TransferThread::Instance()
{
    static TransferThread instance;
    return instance;
}

TransferThread::TransferThread()
{
    static const CURLcode initialised = Curl().global_init(CURL_GLOBAL_DEFAULT);
    (void)initialised;
    // The engine must exist before the thread starts, since Run uses it at once, and libcurl's
    // global set-up must come before both.
    m_engine = std::make_unique<Engine>();
    m_thread = std::jthread([this](std::stop_token stop) { Run(std::move(stop)); });
}

TransferThread::~TransferThread()
{
    m_thread.request_stop();
    // The loop works on the engine until it returns, so the engine is freed only after the join.
    m_thread.join();
    m_engine.reset();
}

void TransferThread::Start(std::shared_ptr<Transfer> transfer)
{
    {
        std::lock_guard lock(m_mutex);
        m_starting.push_back(std::move(transfer));
    }
    // libcurl allows this call from any thread. A wake that comes while the loop is not polling is
    // kept and ends its next poll at once.
    Curl().multi_wakeup(m_engine->multi);
}

void TransferThread::Drop(std::shared_ptr<Transfer> transfer)
{
    {
        std::lock_guard lock(m_mutex);
        m_dropping.push_back(std::move(transfer));
    }
    Curl().multi_wakeup(m_engine->multi);
}

void TransferThread::Wake()
{
    // Carries no data: the loop asks each running transfer through TakeResume.
    Curl().multi_wakeup(m_engine->multi);
}

void TransferThread::SetTrustedAuthorities(std::string pemFile)
{
    // Attempts begun in a later round use the new file, redirects included; one already under way
    // keeps its own.
    std::lock_guard lock(m_mutex);
    m_authorities = std::move(pemFile);
}

void TransferThread::Run(std::stop_token stop)
{
    Engine &engine = *m_engine;
    // The stop wakes the poll below, as a start or a drop does.
    const std::stop_callback wakeOnStop(stop, [&engine] { Curl().multi_wakeup(engine.multi); });
    while (!stop.stop_requested()) {
        std::vector<std::shared_ptr<Transfer>> starting, dropping;
        std::string authorities;
        {
            std::lock_guard lock(m_mutex);
            // The queues are emptied under the lock and worked through without it, because a
            // status callback that calls Start or Drop would otherwise lock the mutex twice.
            starting.swap(m_starting);
            dropping.swap(m_dropping);
            authorities = m_authorities;
        }
        // Drops come first, so a transfer started and dropped within one round never reaches
        // libcurl.
        for (auto &transfer : dropping) {
            starting.erase(std::remove(starting.begin(), starting.end(), transfer), starting.end());
            if (auto found = engine.running.find(transfer.get()); found != engine.running.end()) {
                engine.Release(found->second);
                engine.running.erase(found);
            }
        }
        for (auto &transfer : starting) {
            // Closed already, though its Drop may still be on the way; that one will find no
            // entry.
            if (transfer->IsClosed())
                continue;
            Running &entry = engine.running[transfer.get()];
            entry.transfer = transfer;
            if (!engine.Begin(entry, authorities)) {
                engine.Release(entry);
                engine.running.erase(transfer.get());
                transfer->OnFinished(ERROR_INTERNET_INTERNAL_ERROR);
            }
        }
        for (auto &[key, entry] : engine.running) {
            // TakeResume clears the request, so it is asked only when there is a handle to resume.
            if (entry.easy && key->TakeResume())
                Curl().easy_pause(entry.easy, CURLPAUSE_CONT);
        }

        int active = 0;
        Curl().multi_perform(engine.multi, &active);
        int left = 0;
        while (CURLMsg *message = Curl().multi_info_read(engine.multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            Transfer *key = nullptr;
            Curl().easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &key);
            // The result is passed by value because the message does not outlive the removal of
            // its handle in Finish.
            engine.Finish(key, message->data.result, authorities);
        }

        // Receive time-outs, and how long to sleep.
        const auto now = std::chrono::steady_clock::now();
        // The longest sleep, used when no transfer has an earlier deadline.
        auto wake = now + std::chrono::hours(1);
        for (auto it = engine.running.begin(); it != engine.running.end();) {
            Transfer *transfer = it->first;
            if (transfer->TimedOut(now)) {
                // Holds the transfer for OnFinished, as erasing the entry may drop its last other
                // owner.
                std::shared_ptr<Transfer> keep = it->second.transfer;
                engine.Release(it->second);
                it = engine.running.erase(it);
                keep->OnFinished(ERROR_INTERNET_TIMEOUT);
                continue;
            }
            wake = std::min(wake, transfer->Deadline());
            ++it;
        }
        long curlTimeout = -1;
        Curl().multi_timeout(engine.multi, &curlTimeout);
        // The cast cuts fractions off, so 1 is added: 2.7 ms become 3 and the poll does not end
        // just short of the deadline, only to go round again.
        long sleepMs = static_cast<long>(
            std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count() + 1);
        // A negative value means libcurl has no timer of its own.
        if (curlTimeout >= 0)
            sleepMs = std::min(sleepMs, curlTimeout);
        // A deadline 5 ms past gives -4, which becomes 0: the poll only looks and returns.
        sleepMs = std::clamp(sleepMs, 0L, static_cast<long>(INT_MAX));
        Curl().multi_poll(engine.multi, nullptr, 0, static_cast<int>(sleepMs), nullptr);
    }
}

} // namespace platform::net
