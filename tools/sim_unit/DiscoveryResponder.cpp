/*
 * Runs a UDP thread that answers the simulated unit's discovery probe. start binds the unicast
 * socket and takes its actual port, optionally binds a second socket on the broadcast address at
 * that same port, then launches run, which polls both in 20 ms slices until the stop signal fires.
 * Each readable socket yields one datagram, and only the exact probe text earns an answer, sent
 * from the unicast socket back to the sender. join waits for the thread, then closes both sockets.
 */
#include "DiscoveryResponder.h"

#include "UnitTexts.h"

#include <poll.h>
#include <sys/socket.h>

#include <cstring>

namespace SimUnit
{

DiscoveryResponder::DiscoveryResponder (Settings s, const FaultSet& faultSet, const StopSignal& stopSignal)
    : settings (std::move (s)), faults (faultSet), stop (stopSignal)
{
}

DiscoveryResponder::~DiscoveryResponder()
{
    join();
}

bool DiscoveryResponder::start()
{
    unicastSocket = Socket::udp();

    if (! unicastSocket.bindTo (settings.bindAddress, settings.port))
        return false;

    // The bound port is read back, which differs from settings.port when that is 0, and the
    // broadcast socket reuses it.
    port = unicastSocket.localPort();

    if (! settings.broadcastAddress.empty())
    {
        broadcastSocket = Socket::udp();

        // A failed broadcast bind fails start before the thread is launched.
        if (! broadcastSocket.bindTo (settings.broadcastAddress, port))
            return false;
    }

    thread = std::thread ([this] { run(); });
    return true;
}

void DiscoveryResponder::join()
{
    if (thread.joinable())
        thread.join();

    unicastSocket.close();
    broadcastSocket.close();
}

void DiscoveryResponder::run()
{
    while (! stop.isTriggered())
    {
        pollfd entries[2] = { { unicastSocket.descriptor(), POLLIN, 0 }, { broadcastSocket.descriptor(), POLLIN, 0 } };

        // Without a broadcast socket only the first entry is polled; timeouts and poll errors just
        // recheck the stop signal.
        if (::poll (entries, broadcastSocket.isValid() ? 2 : 1, 20) <= 0)
            continue;

        if (entries[0].revents != 0)
            answerOne (unicastSocket);

        if (entries[1].revents != 0)
            answerOne (broadcastSocket);
    }
}

void DiscoveryResponder::answerOne (Socket& from)
{
    char buffer[512];
    sockaddr_in sender {};
    socklen_t senderLength = sizeof (sender);
    const auto count = ::recvfrom (from.descriptor(), buffer, sizeof (buffer), MSG_DONTWAIT, reinterpret_cast<sockaddr*> (&sender), &senderLength);

    // A failed receive (count -1), or a datagram of any other length or content, is dropped
    // without an answer.
    if (count != (ssize_t) std::strlen (UnitTexts::probeText) || std::memcmp (buffer, UnitTexts::probeText, (size_t) count) != 0)
        return;

    const auto answer = UnitTexts::discoveryAnswer (settings.serial, faults);

    // answered counts only answers that sendto accepted.
    if (::sendto (unicastSocket.descriptor(), answer.data(), answer.size(), 0, reinterpret_cast<const sockaddr*> (&sender), senderLength) >= 0)
        ++answered;
}

} // namespace SimUnit
