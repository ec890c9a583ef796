#pragma once

// Winsock 2.2 for the platform layer's own sockets.
class Winsock
{
public:
    // Whether Winsock could be started. The first call starts it, once for the process; it
    // stays started, as JUCE's sockets and the host's may still use it.
    static bool start();
};
