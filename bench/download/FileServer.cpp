// The server side of bench_download and bench_weather: a plain HTTP/1.1 file
// server in a process of its own, on loopback only, as a real server hands a file
// out: the kernel copies it from the file to the socket (sendfile), nothing of it
// passes through this program's memory.
//
//   download-file-server <folder>
//
// Prints "port N" once it listens on 127.0.0.1:N, then answers each connection
// (on a thread of its own) to GET /<name> with the file <folder>/<name> and closes
// it; a name ending in ".gz" goes out with "Content-Encoding: gzip". An unknown
// name, a name with a '/' or one starting with '.' answers 404. The program ends
// when its standard input closes (the bench ended, or died).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

bool SendAll(int socket, const std::string &text)
{
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = send(socket, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        sent += std::size_t(n);
    }
    return true;
}

void Serve(int socket, const std::string &folder)
{
    std::string request;
    char block[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        const ssize_t n = recv(socket, block, sizeof block, 0);
        if (n <= 0) {
            close(socket);
            return;
        }
        request.append(block, std::size_t(n));
    }
    std::string name;
    if (request.rfind("GET /", 0) == 0) {
        const std::size_t end = request.find(' ', 5);
        if (end != std::string::npos)
            name = request.substr(5, end - 5);
    }
    const int file = name.empty() || name[0] == '.' || name.find('/') != std::string::npos
                         ? -1
                         : open((folder + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (file < 0 || fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        SendAll(socket, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    } else {
        const bool gzip = name.size() > 3 && name.compare(name.size() - 3, 3, ".gz") == 0;
        std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                           std::to_string(info.st_size) + "\r\n";
        if (gzip)
            head += "Content-Encoding: gzip\r\n";
        head += "Connection: close\r\n\r\n";
        if (SendAll(socket, head)) {
            off_t offset = 0;
            while (offset < info.st_size) {
                if (sendfile(socket, file, &offset, std::size_t(info.st_size - offset)) <= 0)
                    break;
            }
        }
    }
    if (file >= 0)
        close(file);
    shutdown(socket, SHUT_WR);
    // The client reads to the end before the connection goes.
    while (recv(socket, block, sizeof block, 0) > 0) {
    }
    close(socket);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: download-file-server <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 || bind(listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(listener, 16) != 0 || getsockname(listener, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        std::fprintf(stderr, "download-file-server: cannot listen on loopback\n");
        return 1;
    }
    std::printf("port %d\n", ntohs(address.sin_port));
    std::fflush(stdout);
    // Ends the program when the bench closes its side of the pipe.
    std::thread([] {
        char byte;
        while (read(0, &byte, 1) > 0) {
        }
        _exit(0);
    }).detach();
    for (;;) {
        const int connection = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        std::thread(Serve, connection, folder).detach();
    }
}
