#include "core/ReportPort.h"

#include "platform/DatagramIo.h"
#include "platform/SocketHandle.h"

#include <algorithm>
#include <map>

namespace RVL
{
namespace
{
// The receivers of the process by port number. Entries only observe: the listeners own
// the receivers, so a receiver goes with its last listener.
struct PortRegistry
{
    std::mutex lock;
    std::map<int, std::weak_ptr<ReportPort>> ports;
};

PortRegistry& registry()
{
    // Goes when the plug-in's library is unloaded, after the host has deleted its instances
    // and with them every receiver; a registry left behind would be lost with the library.
    static PortRegistry instance;
    return instance;
}
} // namespace

void ReportPort::Inbox::waitForDatagrams (int timeoutMs)
{
    arrived.wait ((double) timeoutMs);
}

std::vector<ReportPort::Datagram> ReportPort::Inbox::takeAll()
{
    const std::lock_guard<std::mutex> guard (lock);
    std::vector<Datagram> taken (std::make_move_iterator (queued.begin()), std::make_move_iterator (queued.end()));
    queued.clear();
    return taken;
}

void ReportPort::Inbox::wake()
{
    arrived.signal();
}

void ReportPort::Inbox::add (const Datagram& datagram)
{
    {
        const std::lock_guard<std::mutex> guard (lock);

        // A listener that falls behind keeps the newest reports: each one describes the
        // unit as a whole, so older ones are worth nothing once a newer one is there.
        if (queued.size() == maxQueued)
            queued.pop_front();

        queued.push_back (datagram);
    }

    arrived.signal();
}

std::shared_ptr<ReportPort> ReportPort::join (int port, Inbox& inbox)
{
    if (port < 1)
        return nullptr;

    // Goes only after the registry's lock, which its destructor takes.
    std::shared_ptr<ReportPort> unbound;

    auto& ports = registry();
    const std::lock_guard<std::mutex> guard (ports.lock);
    auto shared = ports.ports[port].lock();

    if (shared == nullptr)
    {
        shared.reset (new ReportPort (port));

        if (! shared->socket->bindToPort (port))
        {
            unbound = std::move (shared);
            return nullptr;
        }

        shared->startThread();
        ports.ports[port] = shared;
    }

    const std::lock_guard<std::mutex> listenersGuard (shared->listenersLock);
    shared->listeners.push_back (&inbox);
    return shared;
}

void ReportPort::leave (Inbox& inbox)
{
    const std::lock_guard<std::mutex> guard (listenersLock);
    listeners.erase (std::remove (listeners.begin(), listeners.end(), &inbox), listeners.end());
}

ReportPort::ReportPort (int portNumber)
    : juce::Thread ("UDP Report Port"),
      port (portNumber),
      socket (std::make_unique<juce::DatagramSocket> (false)) // made with address reuse
{
    receiveBuffer.calloc (maxDatagramBytes + 1);
}

ReportPort::~ReportPort()
{
    signalThreadShouldExit();

    {
        const std::lock_guard<std::mutex> guard (socketLock);

        if (socket != nullptr)
            SocketHandle::wakeWaiters (socket->getRawSocketHandle());
    }

    stopThread (stopTimeoutMs);

    auto& ports = registry();
    const std::lock_guard<std::mutex> guard (ports.lock);
    const auto entry = ports.ports.find (port);

    // A new receiver may already have taken the port over.
    if (entry != ports.ports.end() && entry->second.expired())
        ports.ports.erase (entry);
}

void ReportPort::replaceSocket (std::unique_ptr<juce::DatagramSocket> newSocket)
{
    std::unique_ptr<juce::DatagramSocket> oldSocket;

    {
        const std::lock_guard<std::mutex> guard (socketLock);
        oldSocket = std::exchange (socket, std::move (newSocket));
    }

    // Closed outside the lock: the waking thread only ever touches the installed socket.
    oldSocket.reset();
}

void ReportPort::run()
{
    while (! threadShouldExit())
    {
        const auto readiness = (socket != nullptr && socket->getRawSocketHandle() >= 0)
                                   ? socket->waitUntilReady (true, readinessWaitMs)
                                   : -1;

        if (readiness < 0)
        {
            if (! rebindSocket())
                break;

            continue;
        }

        if (readiness == 0)
            continue;

        std::string sender;
        const auto bytesRead = DatagramIo::receiveOne (socket->getRawSocketHandle(), receiveBuffer.get(),
                                                       (size_t) maxDatagramBytes, sender);

        if (bytesRead < 1 || threadShouldExit())
            continue;

        const Datagram datagram { std::string (receiveBuffer.get(), (size_t) bytesRead), juce::String (sender) };
        const std::lock_guard<std::mutex> guard (listenersLock);

        for (auto* inbox : listeners)
            inbox->add (datagram);
    }

    replaceSocket (nullptr);
}

// After a socket error: a fresh socket on the port, with pauses so that a persistent
// failure does not spin. Returns false when the thread is asked to exit.
bool ReportPort::rebindSocket()
{
    if (threadShouldExit())
        return false;

    replaceSocket (nullptr);
    wait (200);

    if (threadShouldExit())
        return false;

    auto freshSocket = std::make_unique<juce::DatagramSocket> (false);
    const auto bound = freshSocket->bindToPort (port);
    replaceSocket (std::move (freshSocket));

    if (! bound)
        wait (500);

    return true;
}
} // namespace RVL
