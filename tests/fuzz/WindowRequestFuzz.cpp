// Frames from another process to the window layer: read off a socket as they arrive
// and answered, whatever their kinds, lengths and fields say.
#include "platform/window/WindowServer.h"
#include "platform/window/WireMessage.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // A socket pair holds this much without a reader.
    if (size > 60000)
        return 0;
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0)
        return 0;
    if (size == 0 || send(fds[0], data, size, MSG_NOSIGNAL) == static_cast<ssize_t>(size)) {
        shutdown(fds[0], SHUT_WR);
        platform::window::WireMessage request;
        while (request.Read(fds[1], 0)) {
            platform::window::WireMessage reply(platform::window::WireMessage::Reply);
            platform::window::WindowServer::Handle(request, reply);
        }
    }
    close(fds[0]);
    close(fds[1]);
    return 0;
}
