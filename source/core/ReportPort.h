#pragma once

#include <juce_core/juce_core.h>

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace RVL
{
// One socket per UDP port for the whole process, read on a thread of its own, that hands a
// copy of every datagram to each listener of the port. The operating system gives each
// unicast datagram to only one of several sockets bound to a port, so instances of the
// plug-in in one host process share this receiver instead of binding sockets of their own.
// The receiver's thread lives as long as the port has a listener.
class ReportPort : private juce::Thread
{
public:
    struct Datagram
    {
        std::string bytes;
        juce::String sender;
    };

    // What one listener has received and not yet taken: the newest maxQueued datagrams,
    // oldest first. Any thread may wait on it; the port's thread fills it.
    class Inbox
    {
    public:
        static constexpr std::size_t maxQueued = 32;

        // Waits until a datagram is queued or wake() is called, at most timeoutMs.
        void waitForDatagrams (int timeoutMs);
        std::vector<Datagram> takeAll();
        void wake();

    private:
        friend class ReportPort;
        void add (const Datagram& datagram);

        std::mutex lock;
        std::deque<Datagram> queued;
        juce::WaitableEvent arrived;
    };

    // Adds the inbox to the listeners of the port, binding the port's socket when it is the
    // first. Returns nullptr when the port is not above 0 or cannot be bound.
    static std::shared_ptr<ReportPort> join (int port, Inbox& inbox);

    // Once this returns, the inbox gets nothing more from the port.
    void leave (Inbox& inbox);

    ~ReportPort() override;

    static constexpr int readinessWaitMs = 100;
    static constexpr int maxDatagramBytes = 65535;
    static constexpr int stopTimeoutMs = 1000;

private:
    explicit ReportPort (int portNumber);

    void run() override;
    bool rebindSocket();
    void replaceSocket (std::unique_ptr<juce::DatagramSocket> newSocket);

    const int port;
    juce::HeapBlock<char> receiveBuffer;
    std::unique_ptr<juce::DatagramSocket> socket;

    // The thread that drops the last listener wakes the port's thread out of its socket
    // wait while that thread may be replacing the socket; this lock keeps the two apart.
    // Only the port's own thread replaces or closes the socket once it runs.
    std::mutex socketLock;

    std::mutex listenersLock;
    std::vector<Inbox*> listeners;

    JUCE_DECLARE_NON_COPYABLE (ReportPort)
};
} // namespace RVL
