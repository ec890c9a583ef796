/*
 * Wraps one IPv4 socket descriptor with move-only ownership: moving hands the descriptor over and
 * leaves -1 behind, and close() or destruction closes it once. Static helpers create close-on-exec
 * UDP or TCP sockets and convert between dotted text and sockaddr_in.
 */
#include "Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <utility>

namespace SimUnit
{

Socket::Socket (int descriptor) : fd (descriptor) {}

Socket::~Socket()
{
    close();
}

Socket::Socket (Socket&& other) noexcept : fd (std::exchange (other.fd, -1)) {}

Socket& Socket::operator= (Socket&& other) noexcept
{
    // A self-move would otherwise close the descriptor and then take back -1.
    if (this != &other)
    {
        close();
        fd = std::exchange (other.fd, -1);
    }

    return *this;
}

Socket Socket::udp()
{
    // A failed socket() gives -1, an invalid Socket that isValid and bindTo reject.
    return Socket (::socket (AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
}

Socket Socket::tcp()
{
    return Socket (::socket (AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
}

bool Socket::bindTo (const std::string& address, uint16_t port)
{
    sockaddr_in local {};

    if (! isValid() || ! makeAddress (address, port, local))
        return false;

    // SO_REUSEADDR lets a port still held by closing connections be bound again.
    setOption (SOL_SOCKET, SO_REUSEADDR, 1);
    return ::bind (fd, reinterpret_cast<const sockaddr*> (&local), sizeof (local)) == 0;
}

bool Socket::setNonBlocking (bool shouldBeNonBlocking)
{
    const auto flags = ::fcntl (fd, F_GETFL, 0);

    if (flags < 0)
        return false;

    return ::fcntl (fd, F_SETFL, shouldBeNonBlocking ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)) == 0;
}

bool Socket::setOption (int level, int option, int value)
{
    return ::setsockopt (fd, level, option, &value, sizeof (value)) == 0;
}

uint16_t Socket::localPort() const
{
    sockaddr_in local {};
    socklen_t length = sizeof (local);

    if (::getsockname (fd, reinterpret_cast<sockaddr*> (&local), &length) != 0)
        return 0;

    return ntohs (local.sin_port);
}

void Socket::close()
{
    // The descriptor is set to -1 before it is closed, so a second close does nothing.
    if (fd >= 0)
        ::close (std::exchange (fd, -1));
}

bool Socket::makeAddress (const std::string& address, uint16_t port, sockaddr_in& result)
{
    result = {};
    result.sin_family = AF_INET;
    result.sin_port = htons (port);
    // inet_pton returns 1 only for valid dotted IPv4 text, so a name such as localhost fails.
    return ::inet_pton (AF_INET, address.c_str(), &result.sin_addr) == 1;
}

std::string Socket::addressText (const sockaddr_in& address)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop (AF_INET, &address.sin_addr, text, sizeof (text));
    return text;
}

} // namespace SimUnit
