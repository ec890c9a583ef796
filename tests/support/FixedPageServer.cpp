/*
 * Listens on one TCP address and port and serves connections one at a time on a background thread.
 * run polls in 20 ms slices, accepts, lets serve answer, then closes or resets the connection. The
 * destructor sets the stop flag, shuts the listener down and joins before closing it.
 */
#include "support/FixedPageServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

FixedPageServer::FixedPageServer (const std::string& address, int port, std::map<std::string, std::string> pagesToServe,
                                  Ending howToEnd)
    : pages (std::move (pagesToServe)),
      ending (howToEnd)
{
    listener = ::socket (AF_INET, SOCK_STREAM, 0);
    // SO_REUSEADDR lets a new server bind the port while an earlier one's connections linger in
    // TIME_WAIT.
    const int on = 1;
    ::setsockopt (listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof (on));

    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_port = htons ((uint16_t) port);

    // On a failed address, bind or listen, the socket is closed and no thread starts, so ok()
    // reports false.
    if (inet_pton (AF_INET, address.c_str(), &local.sin_addr) != 1
        || ::bind (listener, reinterpret_cast<const sockaddr*> (&local), sizeof (local)) != 0 || ::listen (listener, 8) != 0)
    {
        ::close (listener);
        listener = -1;
        return;
    }

    thread = std::thread ([this] { run(); });
}

FixedPageServer::~FixedPageServer()
{
    stop = true;

    // Wakes the thread's wait for a connection at once (a fuzz target makes one server per input).
    if (listener >= 0)
        ::shutdown (listener, SHUT_RDWR);

    if (thread.joinable())
        thread.join();

    if (listener >= 0)
        ::close (listener);
}

void FixedPageServer::run()
{
    while (! stop)
    {
        pollfd entry { listener, POLLIN, 0 };

        if (::poll (&entry, 1, 20) <= 0)
            continue;

        if (const int connection = ::accept (listener, nullptr, nullptr); connection >= 0)
        {
            serve (connection);

            // A zero linger time makes the close send a reset instead of the end of the stream.
            if (ending == Ending::reset)
            {
                const linger abort { 1, 0 };
                ::setsockopt (connection, SOL_SOCKET, SO_LINGER, &abort, sizeof (abort));
            }

            ::close (connection);
        }
    }
}

void FixedPageServer::serve (int connection)
{
    std::string request;
    char buffer[1024];

    // Reads until the blank line that ends the head or until 8192 bytes; a 2 s silence or a closed
    // peer ends it with no reply and no count.
    while (request.find ("\r\n\r\n") == std::string::npos && request.size() < 8192)
    {
        pollfd entry { connection, POLLIN, 0 };

        if (::poll (&entry, 1, 2000) <= 0)
            return;

        const auto count = ::recv (connection, buffer, sizeof (buffer), 0);

        if (count <= 0)
            return;

        request.append (buffer, (size_t) count);
    }

    ++served;

    // "GET <path> HTTP/1.1"
    const auto pathStart = request.find (' ') + 1;
    // From "GET /a HTTP/1.1" the first space is at 3, so the path runs from 4 up to the space at
    // 6: "/a".
    const auto path = request.substr (pathStart, request.find (' ', pathStart) - pathStart);
    const auto page = pages.find (path);

    if (page != pages.end())
        ::send (connection, page->second.data(), page->second.size(), MSG_NOSIGNAL);
}
