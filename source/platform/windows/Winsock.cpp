/*
 * Starts Winsock once per process; the static makes concurrent first calls wait.
 */
#include "platform/windows/Winsock.h"

#include <winsock2.h>

bool Winsock::start()
{
    static const bool started = []
    {
        WSADATA data {};
        return WSAStartup (MAKEWORD (2, 2), &data) == 0;
    }();

    return started;
}
