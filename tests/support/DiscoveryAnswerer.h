#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// Answers every discovery datagram it receives on UDP port 4029 with a fixed list of
// datagrams, sent from its own address to the prober, and sends the list again for the
// given number of rounds, one round every roundGapMs. For answers that a well-behaved unit
// never gives. Sockets are made in the namespace of the constructing thread.
class DiscoveryAnswerer
{
public:
    DiscoveryAnswerer (const std::string& address, const std::string& broadcastAddress, std::vector<std::string> answers,
                       int rounds = 1, int roundGapMs = 0);
    ~DiscoveryAnswerer();

    DiscoveryAnswerer (const DiscoveryAnswerer&) = delete;
    DiscoveryAnswerer& operator= (const DiscoveryAnswerer&) = delete;

    bool ok() const          { return unicast >= 0 && broadcast >= 0; }
    int probesSeen() const   { return probes; }

private:
    void run();
    void answer (int socketHandle);

    const std::vector<std::string> answers;
    const int rounds;
    const int roundGapMs;
    int unicast = -1;
    int broadcast = -1;
    std::atomic<int> probes { 0 };
    std::atomic<bool> stop { false };
    std::thread thread;
};
