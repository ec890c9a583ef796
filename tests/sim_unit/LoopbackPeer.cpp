/*
 * Plays the client side against a simulated unit over loopback. get opens a TCP connection, sends
 * one fixed GET and gathers the reply. connects only tests whether a connection completes, and
 * boundUdp, send and receive exchange single datagrams. Every wait for incoming data or for a
 * connection to complete goes through poll with a caller-given timeout, so a silent unit ends a
 * call instead of hanging it.
 */
#include "LoopbackPeer.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

// Returns at once with connected false when the blocking connect fails. Each loop pass waits up to
// idle for data. A poll timeout or error returns with closedByUnit still false, while a recv of
// zero or less sets closedByUnit. The limit is checked before each read, so bytes can pass it by
// up to 4095. With the default 1 << 20, a reply may end anywhere from 1048576 to 1052671 bytes.
LoopbackPeer::Reply LoopbackPeer::get (const std::string& address, uint16_t port, const std::string& path,
                                       std::chrono::milliseconds idle, size_t byteLimit)
{
    Reply reply;
    auto socket = SimUnit::Socket::tcp();
    sockaddr_in target {};
    SimUnit::Socket::makeAddress (address, port, target);

    if (::connect (socket.descriptor(), reinterpret_cast<const sockaddr*> (&target), sizeof (target)) != 0)
        return reply;

    reply.connected = true;
    // Connection: close asks the unit to end the connection after replying, which is how a
    // complete reply shows up as closedByUnit.
    const auto request = "GET " + path + " HTTP/1.1\r\nHost: " + address + "\r\nConnection: close\r\n\r\n";
    ::send (socket.descriptor(), request.data(), request.size(), MSG_NOSIGNAL);

    while (reply.bytes.size() < byteLimit)
    {
        pollfd entry { socket.descriptor(), POLLIN, 0 };

        if (::poll (&entry, 1, (int) idle.count()) <= 0)
            return reply;

        char buffer[4096];
        const auto count = ::recv (socket.descriptor(), buffer, sizeof (buffer), 0);

        if (count <= 0)
        {
            reply.closedByUnit = true;
            return reply;
        }

        reply.bytes.append (buffer, (size_t) count);
        ++reply.reads;
    }

    return reply;
}

// The connect is non-blocking, so its own result is not read. poll waits for the socket to become
// writable, and SO_ERROR then gives 0 on success or the failure, such as ECONNREFUSED. error
// starts as ETIMEDOUT, so a poll that times out reports that.
bool LoopbackPeer::connects (const std::string& address, uint16_t port, std::chrono::milliseconds timeout, int* errnoOut)
{
    auto socket = SimUnit::Socket::tcp();
    socket.setNonBlocking (true);
    sockaddr_in target {};
    SimUnit::Socket::makeAddress (address, port, target);
    ::connect (socket.descriptor(), reinterpret_cast<const sockaddr*> (&target), sizeof (target));

    pollfd entry { socket.descriptor(), POLLOUT, 0 };
    int error = ETIMEDOUT;

    if (::poll (&entry, 1, (int) timeout.count()) > 0)
    {
        socklen_t length = sizeof (error);
        ::getsockopt (socket.descriptor(), SOL_SOCKET, SO_ERROR, &error, &length);
    }

    if (errnoOut != nullptr)
        *errnoOut = error;

    return error == 0;
}

// Port 0 lets the system pick a free port, which localPort reads afterwards.
SimUnit::Socket LoopbackPeer::boundUdp (const std::string& address)
{
    auto socket = SimUnit::Socket::udp();
    socket.bindTo (address, 0);
    return socket;
}

// Fire and forget: the sendto result is not checked.
void LoopbackPeer::send (const SimUnit::Socket& from, const std::string& address, uint16_t port, const std::string& text)
{
    sockaddr_in target {};
    SimUnit::Socket::makeAddress (address, port, target);
    ::sendto (from.descriptor(), text.data(), text.size(), 0, reinterpret_cast<const sockaddr*> (&target), sizeof (target));
}

// A zero timeout only checks for a datagram already waiting, which the tests use to drain the
// socket. The 64 KiB buffer is larger than any UDP payload, so a datagram is never cut short.
std::optional<LoopbackPeer::Datagram> LoopbackPeer::receive (const SimUnit::Socket& on, std::chrono::milliseconds timeout)
{
    pollfd entry { on.descriptor(), POLLIN, 0 };

    if (::poll (&entry, 1, (int) timeout.count()) <= 0)
        return std::nullopt;

    char buffer[65536];
    sockaddr_in source {};
    socklen_t length = sizeof (source);
    const auto count = ::recvfrom (on.descriptor(), buffer, sizeof (buffer), 0, reinterpret_cast<sockaddr*> (&source), &length);

    if (count < 0)
        return std::nullopt;

    return Datagram { std::string (buffer, (size_t) count), SimUnit::Socket::addressText (source) };
}
