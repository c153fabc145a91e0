#pragma once

#include <arpa/inet.h>
#include <cstdint>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vantrel::test {

// Another program's listener on a loopback port, for as long as the object lives.
class ListeningSocket {
public:
    explicit ListeningSocket(int port) : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(static_cast<std::uint16_t>(port));
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int reuse = 1; // closed connections of earlier tests may still wait on the port
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
        listening_ =
            ::bind(fd_, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 && ::listen(fd_, 4) == 0;
    }
    ~ListeningSocket() { ::close(fd_); }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

    // False when another program listens there already, which takes the port just as well.
    bool listening() const { return listening_; }
    // Connections that reached it so far (each is taken and closed).
    int connections() {
        for (int fd; (fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
            ++connections_;
            ::close(fd);
        }
        return connections_;
    }

private:
    int fd_;
    bool listening_ = false;
    int connections_ = 0;
};

} // namespace vantrel::test
