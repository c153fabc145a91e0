#include "ports.h"

#include "../config/unique_fd.h"
#include "proc_linux.h"

#include <algorithm>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace TSysKit {
namespace {

sockaddr_in address(in_addr_t host, int port) {
    sockaddr_in result{};
    result.sin_family = AF_INET;
    result.sin_addr.s_addr = htonl(host);
    result.sin_port = htons(static_cast<uint16_t>(port));
    return result;
}

} // namespace

bool IsPortInUse(int port, bool localOnly) {
    if (port < 0 || port > 65535) {
        return true;
    }
    vantrel::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    const sockaddr_in where = address(localOnly ? INADDR_LOOPBACK : INADDR_ANY, port);
    // On Linux, unlike elsewhere, a port that only has closed connections waiting out their time
    // cannot be bound without this; a port that something listens on stays taken with it. The
    // web server binds the same way, so it gets the port that the probe found free.
    const int reuse = 1;
    return !fd.valid() || ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0 ||
           ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0 ||
           ::listen(fd.get(), 1) != 0;
}

int FindFreePort(int first, bool localOnly) {
    for (int port = first; port <= 65535; ++port) {
        if (!IsPortInUse(port, localOnly)) {
            return port;
        }
    }
    return -1;
}

bool AcceptsConnections(int port) {
    if (port <= 0 || port > 65535) {
        return false;
    }
    vantrel::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const sockaddr_in where = address(INADDR_LOOPBACK, port);
    if (!fd.valid()) {
        return false;
    }
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0) {
        return true;
    }
    if (errno != EINPROGRESS) {
        return false;
    }
    pollfd wait{fd.get(), POLLOUT, 0};
    int error = 0;
    socklen_t length = sizeof error;
    return ::poll(&wait, 1, 200) == 1 && ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &length) == 0 &&
           error == 0;
}

bool ProcessListensOn(unsigned id, int port) {
    const auto listening = vantrel::platform::ListeningSocketInodes(port);
    if (id == 0 || listening.empty()) {
        return false;
    }
    const auto held = vantrel::platform::SocketInodesOf(id);
    return std::any_of(held.begin(), held.end(), [&](std::uint64_t inode) {
        return std::find(listening.begin(), listening.end(), inode) != listening.end();
    });
}

} // namespace TSysKit
