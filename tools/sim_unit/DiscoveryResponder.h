#pragma once

#include "FaultSet.h"
#include "Socket.h"
#include "StopSignal.h"

#include <atomic>
#include <string>
#include <thread>

namespace SimUnit
{

/** Answers the discovery probe. It listens on the unit's own address and, when one is given,
    on a broadcast address too; answers always leave from the unit's own address. */
class DiscoveryResponder
{
public:
    struct Settings
    {
        std::string bindAddress;
        std::string broadcastAddress; // empty: unicast probes only
        uint16_t port = 4029;
        std::string serial;
    };

    DiscoveryResponder (Settings settings, const FaultSet& faults, const StopSignal& stop);
    ~DiscoveryResponder();

    bool start();
    void join();

    uint16_t getPort() const   { return port; }
    int getProbesAnswered() const   { return answered.load(); }

private:
    void run();
    void answerOne (Socket& from);

    Settings settings;
    const FaultSet& faults;
    const StopSignal& stop;
    uint16_t port = 0;
    Socket unicastSocket, broadcastSocket;
    std::atomic<int> answered { 0 };
    std::thread thread;
};

} // namespace SimUnit
