#pragma once

#include <cstdint>
#include <string>

#include <netinet/in.h>

namespace SimUnit
{

/** Owns one POSIX socket descriptor and closes it on destruction. */
class Socket
{
public:
    Socket() = default;
    explicit Socket (int descriptor);
    ~Socket();

    Socket (Socket&& other) noexcept;
    Socket& operator= (Socket&& other) noexcept;
    Socket (const Socket&) = delete;
    Socket& operator= (const Socket&) = delete;

    static Socket udp();
    static Socket tcp();

    /** Binds to a literal IPv4 address (no name lookup); port 0 picks a free port. */
    bool bindTo (const std::string& address, uint16_t port);
    bool setNonBlocking (bool shouldBeNonBlocking);
    bool setOption (int level, int option, int value);

    uint16_t localPort() const;
    int descriptor() const   { return fd; }
    bool isValid() const     { return fd >= 0; }
    void close();

    /** Fills a socket address from dotted IPv4 text; false for anything else. */
    static bool makeAddress (const std::string& address, uint16_t port, sockaddr_in& result);
    static std::string addressText (const sockaddr_in& address);

private:
    int fd = -1;
};

} // namespace SimUnit
