/*
 * Both connects share connectWithin: probeConnect keeps only its result code and closes any socket
 * it opened, while connectTo keeps the socket and drops the code.
 */
#include "platform/TcpSockets.h"

#include "platform/SocketHandle.h"

int TcpSockets::probeConnect (const std::string& ipv4Address, int port, int timeoutMs, OpenSockets& openSockets)
{
    int handle = -1;
    const auto result = connectWithin (ipv4Address, port, timeoutMs, openSockets, handle);

    if (handle >= 0)
        SocketHandle::close (handle);

    return result;
}

int TcpSockets::connectTo (const std::string& ipv4Address, int port, int timeoutMs, OpenSockets& openSockets)
{
    int handle = -1;
    connectWithin (ipv4Address, port, timeoutMs, openSockets, handle);
    return handle;
}
