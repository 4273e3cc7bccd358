#pragma once
// An HTTP server on 127.0.0.1 for the tests of the HTTP client and the weather
// service (header only: a test folder that includes it links cpp-httplib through
// its test.cmake, which also brings the library's own build definitions). It
// listens on a free port from construction to destruction and serves:
//   /raw/<n>        n bytes of a fixed pattern (Pattern), undecoded
//   /gzip/<n>       the same bytes gzip-compressed ("Content-Encoding: gzip")
//   /deflate/<n>    zlib-wrapped deflate ("Content-Encoding: DEFLATE", any letter case)
//   /rawdeflate/<n> deflate without its zlib header ("Content-Encoding: deflate")
//   /modified/<n>   n bytes with a Last-Modified value; 304 when If-Modified-Since matches it
//   /redirect/<k>   a 302 chain of k steps that ends at /raw/64
//   /slow/<n>       n bytes in small pieces with pauses (chunked)
//   /drip/<ms>      one byte every ms milliseconds until the client goes (at most a minute)
//   /cut/<n>        declares n bytes, sends half of them and drops the connection
//   /status/<code>  that status with a short body
//   /headers        echoes the request's header lines as its body
//   /body/<text>    text as the body with Content-Type text/xml
//   /crowded/<n>    n header fields of its own
//   POST /echo      the request body as the response body
// and whatever a test adds with Set(path, handler) before the first request.
// It counts requests and keeps the header lines of the last one.
#include <httplib.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace testsupport {

// Returns once the server's thread accepts connections: a stop before that
// would be lost and leave the thread in accept.
inline void WaitUntilListening(httplib::Server &server)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
}

class LoopbackHttpServer {
public:
    static constexpr const char *kLastModified = "Wed, 01 Jan 2020 00:00:00 GMT";

    LoopbackHttpServer()
    {
        // One request per connection: a client's idle connection never holds a
        // server thread (and so Stop) until its keep-alive time runs out.
        m_server.set_keep_alive_max_count(1);
        m_server.set_pre_routing_handler([this](const httplib::Request &request, httplib::Response &) {
            std::lock_guard lock(m_mutex);
            ++m_requests;
            m_lastHeaders.clear();
            for (const auto &[name, value] : request.headers)
                m_lastHeaders += name + ": " + value + "\n";
            m_lastTarget = request.target;
            return httplib::Server::HandlerResponse::Unhandled;
        });
        m_server.Get(R"(/raw/(\d+))", [](const httplib::Request &request, httplib::Response &response) {
            response.set_content(Pattern(Count(request)), "application/octet-stream");
        });
        m_server.Get(R"(/gzip/(\d+))", [](const httplib::Request &request, httplib::Response &response) {
            response.set_header("Content-Encoding", "gzip");
            response.set_content(CompressedPattern(Count(request), 31), "application/octet-stream");
        });
        m_server.Get(R"(/deflate/(\d+))", [](const httplib::Request &request, httplib::Response &response) {
            response.set_header("Content-Encoding", "DEFLATE");
            response.set_content(CompressedPattern(Count(request), 15), "application/octet-stream");
        });
        m_server.Get(R"(/rawdeflate/(\d+))", [](const httplib::Request &request, httplib::Response &response) {
            response.set_header("Content-Encoding", "deflate");
            response.set_content(CompressedPattern(Count(request), -15), "application/octet-stream");
        });
        m_server.Get(R"(/modified/(\d+))", [](const httplib::Request &request, httplib::Response &response) {
            response.set_header("Last-Modified", kLastModified);
            if (request.get_header_value("If-Modified-Since") == kLastModified) {
                response.status = 304;
                return;
            }
            response.set_content(Pattern(Count(request)), "application/octet-stream");
        });
        m_server.Get(R"(/redirect/(\d+))", [](const httplib::Request &request, httplib::Response &response) {
            const std::size_t steps = Count(request);
            response.status = 302;
            response.set_header("Location", steps <= 1 ? "/raw/64" : "/redirect/" + std::to_string(steps - 1));
        });
        m_server.Get(R"(/slow/(\d+))", [](const httplib::Request &request, httplib::Response &response) {
            const std::string body = Pattern(Count(request));
            response.set_chunked_content_provider("application/octet-stream",
                                                  [body](std::size_t offset, httplib::DataSink &sink) {
                                                      if (offset >= body.size()) {
                                                          sink.done();
                                                          return true;
                                                      }
                                                      std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                                      const std::size_t piece = std::min<std::size_t>(512, body.size() - offset);
                                                      return sink.write(body.data() + offset, piece);
                                                  });
        });
        m_server.Get(R"(/drip/(\d+))", [](const httplib::Request &request, httplib::Response &response) {
            const std::size_t every = std::max<std::size_t>(1, Count(request));
            response.set_chunked_content_provider("application/octet-stream",
                                                  [every](std::size_t offset, httplib::DataSink &sink) {
                                                      if (offset * every >= 60000) {
                                                          sink.done();
                                                          return true;
                                                      }
                                                      std::this_thread::sleep_for(std::chrono::milliseconds(every));
                                                      return sink.write("d", 1);
                                                  });
        });
        m_server.Get(R"(/cut/(\d+))", [](const httplib::Request &request, httplib::Response &response) {
            const std::string body = Pattern(Count(request));
            response.set_content_provider(body.size(), "application/octet-stream",
                                          [body](std::size_t offset, std::size_t, httplib::DataSink &sink) {
                                              if (offset >= body.size() / 2)
                                                  return false; // drops the connection
                                              return sink.write(body.data() + offset, body.size() / 2 - offset);
                                          });
        });
        m_server.Get(R"(/status/(\d+))", [](const httplib::Request &request, httplib::Response &response) {
            response.status = static_cast<int>(Count(request));
            response.set_content("status body", "application/octet-stream");
        });
        m_server.Get("/headers", [this](const httplib::Request &, httplib::Response &response) {
            std::lock_guard lock(m_mutex);
            response.set_content(m_lastHeaders, "application/octet-stream");
        });
        m_server.Get(R"(/body/(.*))", [](const httplib::Request &request, httplib::Response &response) {
            response.set_content(request.matches[1].str(), "text/xml");
        });
        m_server.Post("/echo", [](const httplib::Request &request, httplib::Response &response) {
            response.set_content(request.body, "application/octet-stream");
        });
        m_server.Get(R"(/crowded/(\d+))", [](const httplib::Request &request, httplib::Response &response) {
            for (std::size_t i = 0; i < Count(request); ++i)
                response.set_header("X-Field-" + std::to_string(i), "value");
            response.set_content("crowded", "application/octet-stream");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
    }

    ~LoopbackHttpServer() { Stop(); }
    LoopbackHttpServer(const LoopbackHttpServer &) = delete;
    LoopbackHttpServer &operator=(const LoopbackHttpServer &) = delete;

    // A route of the test's own; before Start.
    void Set(const std::string &pattern, httplib::Server::Handler handler) { m_server.Get(pattern, std::move(handler)); }

    void Start()
    {
        if (m_thread.joinable())
            return;
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        WaitUntilListening(m_server);
    }

    void Stop()
    {
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    int Port() const { return m_port; }
    std::string Url(const std::string &path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
    std::u16string Url16(const std::string &path) const
    {
        const std::string url = Url(path);
        return std::u16string(url.begin(), url.end());
    }
    int Requests()
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    std::string LastHeaders()
    {
        std::lock_guard lock(m_mutex);
        return m_lastHeaders;
    }
    std::string LastTarget()
    {
        std::lock_guard lock(m_mutex);
        return m_lastTarget;
    }

    // n bytes that are not all alike, the same for every n (made once per n).
    static std::string Pattern(std::size_t n)
    {
        return Cached(n, 0, [n] {
            std::string bytes(n, '\0');
            std::uint32_t state = 12345;
            for (std::size_t i = 0; i < n; ++i) {
                state = state * 1103515245u + 12345u;
                bytes[i] = static_cast<char>("abcdefghij\n"[(state >> 16) % 11]);
            }
            return bytes;
        });
    }

    // windowBits 31: gzip, 15: zlib, -15: raw deflate.
    static std::string Compress(const std::string &data, int windowBits)
    {
        z_stream stream{};
        deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
        std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 32, '\0');
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
        stream.avail_in = static_cast<uInt>(data.size());
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        deflate(&stream, Z_FINISH);
        out.resize(stream.total_out);
        deflateEnd(&stream);
        return out;
    }

    // The pattern of n bytes compressed, made once per n and kind.
    static std::string CompressedPattern(std::size_t n, int windowBits)
    {
        return Cached(n, windowBits == 0 ? 1 : windowBits, [n, windowBits] { return Compress(Pattern(n), windowBits); });
    }

private:
    template <class Make>
    static std::string Cached(std::size_t n, int kind, Make make)
    {
        static std::mutex mutex;
        static std::map<std::pair<std::size_t, int>, std::string> made;
        {
            std::lock_guard lock(mutex);
            if (const auto found = made.find({n, kind}); found != made.end())
                return found->second;
        }
        std::string bytes = make();
        std::lock_guard lock(mutex);
        return made.emplace(std::make_pair(n, kind), std::move(bytes)).first->second;
    }

    static std::size_t Count(const httplib::Request &request)
    {
        return static_cast<std::size_t>(std::strtoul(request.matches[1].str().c_str(), nullptr, 10));
    }

    httplib::Server m_server;
    int m_port = -1;
    std::thread m_thread;
    std::mutex m_mutex;
    int m_requests = 0;
    std::string m_lastHeaders;
    std::string m_lastTarget;
};

// A forward HTTP proxy on 127.0.0.1: it takes requests in absolute form
// ("GET http://127.0.0.1:port/path") and fetches them from the loopback server
// they name, counting what it forwarded.
class ForwardProxy {
public:
    ForwardProxy()
    {
        m_server.set_keep_alive_max_count(1);
        m_server.set_pre_routing_handler([this](const httplib::Request &request, httplib::Response &response) {
            const std::string prefix = "http://127.0.0.1:";
            if (request.target.compare(0, prefix.size(), prefix) != 0) {
                response.status = 400;
                return httplib::Server::HandlerResponse::Handled;
            }
            const std::string rest = request.target.substr(prefix.size());
            const std::size_t slash = rest.find('/');
            const int port = std::atoi(rest.substr(0, slash).c_str());
            const std::string path = slash == std::string::npos ? "/" : rest.substr(slash);
            httplib::Client client("127.0.0.1", port);
            client.set_decompress(false);
            httplib::Headers headers;
            for (const auto &[name, value] : request.headers) {
                if (name != "Host" && name != "Proxy-Connection" && name != "Connection")
                    headers.emplace(name, value);
            }
            const httplib::Result result = client.Get(path, headers);
            if (!result) {
                response.status = 502;
                return httplib::Server::HandlerResponse::Handled;
            }
            response.status = result->status;
            for (const auto &[name, value] : result->headers) {
                if (name != "Content-Length" && name != "Transfer-Encoding" && name != "Connection" &&
                    name != "Keep-Alive")
                    response.set_header(name, value);
            }
            response.body = result->body;
            ++m_forwarded;
            return httplib::Server::HandlerResponse::Handled;
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        WaitUntilListening(m_server);
    }
    ~ForwardProxy()
    {
        m_server.stop();
        m_thread.join();
    }
    ForwardProxy(const ForwardProxy &) = delete;
    ForwardProxy &operator=(const ForwardProxy &) = delete;

    int Port() const { return m_port; }
    int Forwarded() const { return m_forwarded.load(); }

private:
    httplib::Server m_server;
    int m_port = -1;
    std::thread m_thread;
    std::atomic<int> m_forwarded{0};
};

} // namespace testsupport
