/*
 * Runs each forecast fetch as a chain of callbacks. Download marks the city and calls Issue, which
 * submits a request and files it in m_requests under its id; OnStatusChange finds the entry by
 * that id and, once the request ends, stores the forecast or hands over to Retry or Failed. Retry
 * leads back to Issue through m_retries with the next attempt number. Status and failure are kept
 * by city code, so they outlast the single request. SetLog and SetStore belong before Start, which
 * reads both, and Start before Download, which needs the template and the cache.
 */
#include "services/weather/AccuWeatherDownloadThread.h"

#include "services/common/ServiceRegistry.h"

#include <stdexcept>

#include "platform/net/Internet.h"
#include "platform/text/Utf.h"
#include "services/common/LogLine.h"
#include "services/weather/ForecastParser.h"

namespace Trelin::Services::Weather {
namespace {

using Bstrlib::BString;

std::u16string LogText(const BString &text)
{
    return std::u16string(text.view());
}

} // namespace

AccuWeatherDownloadThread &AccuWeatherDownloadThread::Instance()
{
    // Its requests cancel themselves as it ends, and its waiting retries with them.
    return ServiceRegistry::Current().Get<AccuWeatherDownloadThread>(
        [] { return std::unique_ptr<AccuWeatherDownloadThread>(new AccuWeatherDownloadThread()); });
}

AccuWeatherDownloadThread::AccuWeatherDownloadThread() : m_httpClient(HTTP::WinInetHTTPClient::Instance()) {}

bool AccuWeatherDownloadThread::IsValidTemplate(const BString &text)
{
    // The second search starts behind the first match, 3 being the length of "%ls": in "a%lsb%ls"
    // the first is at 1, the search from 4 finds another at 5, and the template is refused.
    const int first = text.find(u"%ls");
    return first >= 0 && text.find(u"%ls", first + 3) < 0;
}

void AccuWeatherDownloadThread::Start()
{
    BString address;
    if (m_store)
        address = m_store->GetStringValue(Store::kPersistentProvider, BString(u"Weather.ServerURLOverride"));
    // A refused override is emptied, so the next block builds the default address just as if none
    // had been set.
    if (address.length() != 0 && !IsValidTemplate(address)) {
        LogLine::Write(m_log, 3, u"Weather.ServerURLOverride needs exactly one %ls; the default server is used.");
        address = BString();
    }
    if (address.length() == 0) {
        BString code = m_store ? m_store->GetStringValue(Store::kPersistentProvider, BString(u"Weather.AccessCode"))
                               : BString();
        if (code.length() == 0)
            code = BString(kDefaultAccessCode);
        // Only the access code is encoded, so the "%ls" for the city stays intact. The encoded
        // code cannot add a second one, because a "%" in it becomes "%25".
        address = BString(u"http://") + BString(kDefaultServer) +
                  u"/widget/qxv/forecast-data_v3.asp?locCode=%ls&ac=" + UrlEncode(code) + u"&version=1&device=lodrin";
    }
    m_urlTemplate = address;
    // A second Start rebuilds the template but keeps the cache, with the forecasts in it and the
    // log it was first given.
    if (!m_cache)
        m_cache = new ForecastCache(m_log ? m_log->GetLog(BString(u"AccuWeatherForecastDatabase")) : nullptr);
}

BString AccuWeatherDownloadThread::StatusName(const BString &code) const
{
    return BString(u"Weather.DownloadStatus.") + code;
}

int AccuWeatherDownloadThread::GetDownloadStatus(const CitiesDatabase::City &city)
{
    // Without a store every city reads as idle, so Download then holds no city back.
    return m_store ? m_store->GetIntValue(Store::kMemoryProvider, StatusName(city.accuweatherCode)) : kIdle;
}

void AccuWeatherDownloadThread::SetDownloadStatus(const BString &code, int value)
{
    if (m_store)
        m_store->SetIntValue(Store::kMemoryProvider, StatusName(code), value);
}

FetchFailure::Value AccuWeatherDownloadThread::GetFailure(const BString &code) const
{
    const auto found = m_failures.find(code);
    return found == m_failures.end() ? FetchFailure::None : found->second;
}

void AccuWeatherDownloadThread::SetFailure(const BString &code, FetchFailure::Value failure)
{
    // None is kept as a missing entry, which GetFailure reads back as None; the map holds only
    // cities with a failure.
    if (failure == FetchFailure::None)
        m_failures.erase(code);
    else
        m_failures[code] = failure;
}

void AccuWeatherDownloadThread::Failed(const CitiesDatabase::City &city, FetchFailure::Value failure)
{
    // Set before the status, whose watchers ask for it.
    SetFailure(city.accuweatherCode, failure);
    SetDownloadStatus(city.accuweatherCode, kFailed);
}

BString AccuWeatherDownloadThread::UrlEncode(const BString &text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::u16string out;
    // Works on the UTF-8 bytes, so one character may give several escapes: "é" is C3 A9 and
    // becomes "%C3%A9". The bytes must be unsigned, or the shift below would give a negative index
    // for those above 7F.
    for (unsigned char byte : platform::text::ToUtf8(text.view())) {
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            byte == '-' || byte == '_' || byte == '.' || byte == '~') {
            out.push_back(char16_t(byte));
        } else {
            out.push_back(u'%');
            out.push_back(char16_t(kHex[byte >> 4]));
            out.push_back(char16_t(kHex[byte & 15]));
        }
    }
    return BString(out);
}

BString AccuWeatherDownloadThread::MakeForecastUrl(const BString &code) const
{
    // The code is put in literally, never read as a format.
    BString url = m_urlTemplate;
    const int at = url.find(u"%ls");
    // Before Start the template is empty, nothing is found, and the result is an empty address.
    if (at >= 0)
        url.replace(at, 3, UrlEncode(code));
    return url;
}

void AccuWeatherDownloadThread::Download(const CitiesDatabase::City &city)
{
    // A city waiting for a retry still reads as downloading, since Retry leaves the status alone,
    // so it is held back here too. After a failure or a stored forecast a new download may begin.
    const int status = GetDownloadStatus(city);
    if (status == kQueued || status == kDownloading) {
        LogLine::Write(m_log, 0, LogText(city.cityName) + u" already queued or downloading, so not adding to queue.");
        return;
    }
    // The old reason goes before the status changes, so a watcher of the status does not see it
    // beside a new download.
    SetFailure(city.accuweatherCode, FetchFailure::None);
    SetDownloadStatus(city.accuweatherCode, kQueued);
    LogLine::Write(m_log, 0, u"Queued up " + LogText(city.cityName) + u" for download.");
    SetDownloadStatus(city.accuweatherCode, kDownloading);
    LogLine::Write(m_log, 0, u"doing city " + LogText(city.cityName));
    Issue(city, 1);
}

void AccuWeatherDownloadThread::Issue(const CitiesDatabase::City &city, int attempt)
{
    const lodrin::WebURL url(MakeForecastUrl(city.accuweatherCode));
    boost::intrusive_ptr<HTTP::MemoryWebRequest> request(new HTTP::MemoryWebRequest(m_httpClient, url));
    const HTTP::RequestID id =
        request->Submit([this](HTTP::RequestID requestId, HTTP::Status::Value status) { OnStatusChange(requestId, status); });
    // The id is known only once Submit returns. The entry's reference keeps the request alive
    // until the entry is removed.
    m_requests[id] = DownloadEntry{request, city, attempt};
}

void AccuWeatherDownloadThread::Retry(const DownloadEntry &entry)
{
    if (entry.attempt >= kMaxAttempts) {
        LogLine::Write(m_log, 3, u"Giving up on the forecast for " + LogText(entry.city.accuweatherCode) +
                                     u": no usable reply.");
        Failed(entry.city, FetchFailure::UnusableReply);
        return;
    }
    // The wait doubles with each attempt: 500 ms after the first, 1000 ms after the second; the
    // third ends above as failed.
    const auto delay = kFirstRetryDelay * (1 << (entry.attempt - 1));
    // The delayed call takes its own copy of the city, because the entry belongs to the caller and
    // is gone when the call runs.
    const CitiesDatabase::City city = entry.city;
    const int next = entry.attempt + 1;
    m_retries.After(delay, [this, city, next] { Issue(city, next); });
}

void AccuWeatherDownloadThread::ClearRequests()
{
    m_requests.clear();
    m_retries.CancelAll();
}

void AccuWeatherDownloadThread::CancelRequests()
{
    // The ids are held only in the map, so cancelling must come before ClearRequests empties it.
    for (const auto &[id, entry] : m_requests)
        m_httpClient->CancelRequest(id);
    ClearRequests();
}

boost::intrusive_ptr<ForecastInfo> AccuWeatherDownloadThread::ParseForecast(char *text, Log::IScopedLog *log)
{
    return ForecastParser::Parse(text, log);
}

void AccuWeatherDownloadThread::OnStatusChange(HTTP::RequestID id, HTTP::Status::Value status)
{
    LogLine::Write(m_log, 0, u"onstatuschange " + LogLine::Number(static_cast<long long>(id)) + u" " +
                                 LogLine::Number(status));
    // An id is missing once its request has ended or ClearRequests has dropped it; a late status
    // then changes nothing.
    const auto found = m_requests.find(id);
    if (found == m_requests.end()) {
        LogLine::Write(m_log, 2, u"Ignoring extraneous status message - this should not happen.");
        return;
    }
    // The comparisons here and below rely on the order of the status values. The flag is set in
    // the map before the copy is taken, so the copy carries it.
    if (status >= HTTP::Status::ConnectingToServer && status < HTTP::Status::Completed)
        found->second.triedServer = true;
    // A copy, since erasing invalidates the iterator; its reference also keeps the request alive
    // while the reply is read. The entry goes first, as Retry files the next attempt under a new
    // id.
    const DownloadEntry entry = found->second;
    if (status >= HTTP::Status::Completed)
        m_requests.erase(found);

    if (status == HTTP::Status::Completed) {
        const std::shared_ptr<HTTP::MemoryWebResponse> response = entry.request->GetResponse();
        // A reply other than 200 fails at once without a retry; a missing response is logged as 0.
        if (!response || response->GetHeaders().statusCode != 200) {
            LogLine::Write(m_log, 3, u"The forecast server answered " +
                                         LogLine::Number(response ? static_cast<long long>(response->GetHeaders().statusCode) : 0LL) +
                                         u" for " + LogText(entry.city.accuweatherCode) + u".");
            Failed(entry.city, FetchFailure::ServerError);
            return;
        }
        HTTP::MemoryStream &body = *response->GetBody();
        LogLine::Write(m_log, 0, u"Size of memory stream: " + LogLine::Number(static_cast<long long>(body.Size())));
        if (body.Size() == 0) {
            Retry(entry);
            return;
        }
        // A body that fills the stream leaves no room for the terminator: it was cut.
        if (!body.put('\0')) {
            Failed(entry.city, FetchFailure::UnusableReply);
            return;
        }
        try {
            boost::intrusive_ptr<ForecastInfo> forecast = ParseForecast(body.MutableData(), m_log.get());
            forecast->lastUpdate = Time::GetNow();
            forecast->city = entry.city;
            // Thrown so that a missing cache takes the same path as a parse error: the whole
            // forecast is fetched again.
            if (!m_cache)
                throw std::runtime_error("no forecast cache");
            m_cache->Store(forecast);
        } catch (const std::exception &) {
            Retry(entry);
            return;
        }
        // Stored is published only once the cache holds the forecast, so a watcher can read it
        // there. Idle follows at once: stored is a brief signal, not a lasting state.
        SetDownloadStatus(entry.city.accuweatherCode, kStored);
        SetDownloadStatus(entry.city.accuweatherCode, kIdle);
        return;
    }
    if (status >= HTTP::Status::Failed) {
        LogLine::Write(m_log, 3, u"Error downloading forecast for " + LogText(entry.city.accuweatherCode) +
                                     u", last WSA error code is " + LogLine::Number(platform::net::GetLastError()));
        // Before any connection to the server the data connection itself failed.
        Failed(entry.city, entry.triedServer ? FetchFailure::ServerNotReached : FetchFailure::NoDataConnection);
    }
}

} // namespace Trelin::Services::Weather
