/*
 * Binds UDP sockets on port 4029 to the answerer's own address and to the broadcast address, and
 * serves both from one thread. The thread polls in 20 ms slices so that the destructor's stop flag
 * is seen soon. It passes each ready socket to answer, which replies through the unicast socket.
 * The sockets close only after the thread has joined.
 */
#include "support/DiscoveryAnswerer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace
{
// A UDP socket bound to the address at port 4029, or -1 once anything made is closed after a
// failed socket, address or bind.
int boundSocket (const std::string& address)
{
    const int handle = ::socket (AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_port = htons (4029);

    if (handle < 0 || inet_pton (AF_INET, address.c_str(), &local.sin_addr) != 1
        || ::bind (handle, reinterpret_cast<const sockaddr*> (&local), sizeof (local)) != 0)
    {
        if (handle >= 0)
            ::close (handle);

        return -1;
    }

    return handle;
}
} // namespace

DiscoveryAnswerer::DiscoveryAnswerer (const std::string& address, const std::string& broadcastAddress, std::vector<std::string> answersToSend,
                                      int roundsToSend, int gapMs)
    : answers (std::move (answersToSend)), rounds (roundsToSend), roundGapMs (gapMs), unicast (boundSocket (address)), broadcast (boundSocket (broadcastAddress))
{
    // Without both sockets no thread starts.
    if (ok())
        thread = std::thread ([this] { run(); });
}

DiscoveryAnswerer::~DiscoveryAnswerer()
{
    stop = true;

    if (thread.joinable())
        thread.join();

    for (const auto handle : { unicast, broadcast })
        if (handle >= 0)
            ::close (handle);
}

void DiscoveryAnswerer::run()
{
    while (! stop)
    {
        pollfd entries[2] = { { unicast, POLLIN, 0 }, { broadcast, POLLIN, 0 } };

        if (::poll (entries, 2, 20) <= 0)
            continue;

        for (const auto& entry : entries)
            if (entry.revents != 0)
                answer (entry.fd);
    }
}

// Answers go out through the unicast socket, so their source is the answerer's address.
void DiscoveryAnswerer::answer (int socketHandle)
{
    char buffer[512];
    sockaddr_in sender {};
    socklen_t senderLength = sizeof (sender);

    if (::recvfrom (socketHandle, buffer, sizeof (buffer), MSG_DONTWAIT, reinterpret_cast<sockaddr*> (&sender), &senderLength) < 0)
        return;

    ++probes;

    // With 3 rounds and a 100 ms gap the list leaves at about 0, 100 and 200 ms, and meanwhile
    // this thread reads no other probe.
    for (int round = 0; round < rounds && ! stop; ++round)
    {
        if (round > 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (roundGapMs));

        for (const auto& text : answers)
            ::sendto (unicast, text.data(), text.size(), 0, reinterpret_cast<const sockaddr*> (&sender), senderLength);
    }
}
