#pragma once

#include "FaultSet.h"
#include "RequestLog.h"
#include "Socket.h"
#include "StopSignal.h"
#include "UnitState.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace SimUnit
{

/** The unit's HTTP server: one GET per connection, each connection on a thread of its own.
    Every request is recorded; "/knob?" requests set the unit's knobs, at once or, with an apply
    delay, that much after they arrived and in the order they arrived, while the reply goes out
    at once. */
class HttpServer
{
public:
    struct Settings
    {
        std::string bindAddress;
        uint16_t port = 0;
        std::string serial;
        uint16_t reportPort = 0;
        std::chrono::milliseconds slowReplyPause { 100 };
        std::chrono::milliseconds knobApplyDelay { 0 };
    };

    HttpServer (Settings settings, UnitState& state, const FaultSet& faults, RequestLog& log, const StopSignal& stop);
    ~HttpServer();

    /** Binds and starts accepting; false (with nothing running) when the address cannot be bound. */
    bool start();

    /** Joins every thread; the stop signal must have been triggered. */
    void join();

    /** Waits until the listener follows the refuse and silent-connect faults as they are now. */
    void syncListenerWithFaults();

    uint16_t getPort() const   { return port; }

private:
    enum class ListenerMode
    {
        accepting,
        closed,
        silent
    };

    struct Connection
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    static constexpr size_t maxConnections = 64;

    ListenerMode wantedMode() const;
    bool openListener (int backlog);
    void switchListener (ListenerMode mode);
    void fillAcceptQueue();
    void run();
    void reapFinishedConnections (bool waitForAll);
    void serve (Socket client);
    void reply (Socket& client, const std::string& path) const;
    void applyHeldKnobsUntil (std::chrono::steady_clock::time_point due);
    std::string readRequest (Socket& client) const;
    bool sendAll (Socket& client, const std::string& bytes) const;
    void sendSlowly (Socket& client, const std::string& bytes) const;
    void sendEndlessBody (Socket& client) const;
    void waitForClientClose (Socket& client) const;

    Settings settings;
    UnitState& state;
    const FaultSet& faults;
    RequestLog& log;
    const StopSignal& stop;

    uint16_t port = 0;
    Socket listener;
    std::vector<Socket> queueFillers;
    ListenerMode mode = ListenerMode::closed;
    std::mutex modeLock;
    std::condition_variable modeChanged;

    struct HeldKnobs
    {
        std::chrono::steady_clock::time_point due;
        std::string path;
    };

    // Knob requests waiting for their apply delay, in the order they arrived.
    std::mutex heldLock;
    std::deque<HeldKnobs> held;

    std::list<Connection> connections;
    std::thread acceptThread;
};

} // namespace SimUnit
